// Walks over linked renderer nodes (shader networks, instance chains) and queries of the
// arrays they hold.
#pragma once
#include <set>

#include "ox/ox.h"

using OxNodeSet = std::set<OtNode*>;
// Inserts every node linked directly into the node's parameters (whole, components and
// ramp array elements).
void CollectLinkedNodes(const OtNode* node, OxNodeSet& nodes);
// Inserts the node and everything upstream of it.
void CollectUpstreamNodes(OtNode* node, OxNodeSet& nodes);
// Upstream networks of every shader in the shape's "shader" array.
void CollectShapeShaderNodes(const OtNode* shape, OxNodeSet& nodes);
// True for a "polymesh" or a chain of "ginstance" nodes ending at one.
bool ResolvesToPolymesh(const OtNode* node);
double PolymeshSurfaceArea(const OtNode* polymesh);
bool ArrayContainsPointer(const OtArray* array, const void* pointer);
// Sets an array parameter; with reset and an array, the parameter is cleared first.
void SetNodeArray(OtNode* node, OtString param, OtArray* array, bool reset);
