// What stands for a node of a node material's graph where the host shows elements (the
// attribute manager shows the node's parameters through it).
#pragma once
#pragma GCC visibility push(default)
#include "c4d_basematerial.h"
#include "maxon/graph.h"
#include "maxon/nodepath.h"

// The element type of such stand-ins.
constexpr Int32 NODE_ELEMENT_TYPE = 5713;

// The element for the node at the path of the material's graph of the node space: one per
// node, made on first request, owned by the graph, named after the node's id. An error when
// the material has no graph of that space or the path names no node in it.
maxon::Result<BaseList2D*> GetBaseListForNode(BaseMaterial* material, const maxon::Id& space,
                                              const maxon::NodePath& path);
#pragma GCC visibility pop
