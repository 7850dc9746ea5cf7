// Port lists and port owners of node-material graph nodes, as the graph readers take them:
// a node's input list, a port list's child by name, the node that owns a port, and typed
// attribute reads.
#pragma once
#include <utility>

#include "maxon/graph.h"

// The host's error texts of calls on a node without graph.
inline constexpr const char* kNodeWithoutNodeSystem = "Illegal state: Condition this->GetNodeSystem() not fulfilled. ";
inline constexpr const char* kPortWithoutPath = "Assertion failed: Condition !n.GetPath().IsEmpty() not fulfilled. ";

// Moves a node value into place (the graph readers move port lists and owners).
inline void MoveGraphNodeRecord(maxon::GraphNode& target, maxon::GraphNode&& source) { target = std::move(source); }
// The node's input port list "<".
maxon::Result<maxon::GraphNode> GetInputPortList(const maxon::GraphNode& node);
// The node owning a port: its parents walked up to the first whose path is a node's.
maxon::Result<maxon::GraphNode> GetPortOwnerNode(const maxon::GraphNode& port);
// The child port of that name in a port list (invalid when there is none).
maxon::Result<maxon::GraphNode> FindPortInList(const maxon::GraphNode& portList, const char* portName);
// An attribute of a node or port; with a type given (valid), a value of another type is an
// error. An absent attribute gives an empty value.
maxon::Result<maxon::Data> GetGraphNodeAttribute(const maxon::GraphNode& node, const maxon::Id& attribute,
                                                 const maxon::DataType& type = maxon::DataType());

// Inside a node being instantiated: each of its input ports feeds each of its output ports
// (wire mode 1048576); the first host error is returned, no ports is success.
maxon::Result<void> ConnectInputsToOutputs(const maxon::GraphNode& root);
