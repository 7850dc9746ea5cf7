// Position and size of graph-view nodes, kept in their data containers.
#pragma once
#include "c4d_types.h"

class BaseContainer;
class BaseList2D;

// Graph-node layout (sub-container 1000 of sub-container 1001 of the node's data).
void GetGraphNodePosition(const BaseList2D* node, Int32& x, Int32& y);
void GetGraphNodeBounds(const BaseList2D* node, Int32& x, Int32& y, Int32& right, Int32& bottom);
void EnsureGraphNodeLayout(BaseContainer& data, Float32 width, Float32 height);
// The layout sub-container of a graph node's data container (x under 100, y under 101),
// created with the editor's defaults when missing.
BaseContainer* GetGraphNodePositionContainer(BaseContainer& data, Float32 width, Float32 height);
void SetGraphNodeBounds(BaseList2D* node, Int32 x, Int32 y, Int32 right, Int32 bottom);
// The four integers of a "%d;%d;%d;%d" text (as scene files keep a node's box); true
// only when all four read as 32-bit integers, each after optional blanks and separated by
// ';'. Text after the fourth number is ignored. values is left alone on false.
bool ParseGraphNodeCoords(const char* text, Int32 values[4]);
