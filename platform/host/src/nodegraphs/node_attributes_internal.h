// The attribute view of a graph node: the element that stands for the node in the attribute
// manager (GetBaseListForNode) describes the node's input ports that its UI description hands to
// a registered UI conversion, shows their values through it and stores the user's changes back
// into the ports.
#pragma once
#include <memory>
#include <optional>

#include "c4d_baselist.h"
#include "maxon/graph.h"

namespace host_nodegraphs {

// Gives the element that stands for the node at the path its attribute view.
void AttachNodeAttributes(BaseList2D& element, const std::shared_ptr<maxon::GraphModelImpl>& graph,
                          const maxon::NodePath& path);

// The parameter under which the element's attributes show the node's input port of that id;
// nothing when the element stands for no node or no UI conversion shows that port.
std::optional<DescID> NodePortParameter(BaseList2D& element, const maxon::Id& port);

// The element that owns the graph of the node the element stands for (its material); null
// for other elements and for a node whose graph is gone.
BaseList2D* NodeElementOwner(BaseList2D& element);

}  // namespace host_nodegraphs
