/*
 * Thin accessors over the host's graph nodes that hand failures back as results instead of
 * throwing or asserting. A reader usually gets a node's input list, looks up a port in it by name,
 * reads that port's attributes, and climbs from a port back to its node. Empty nodes are caught
 * before the host is asked for lists, paths or children. ConnectInputsToOutputs stands apart: it
 * changes the graph by wiring a node's inputs straight through to its outputs.
 */
#include "plugin/shader/graph/NodeGraphPorts.h"

#include <vector>

#include "plugin/shader/graph/NodeSpaceIds.h"

// The emptiness test comes first, so a node without graph gives the caller an error result
// carrying the host's own text.
maxon::Result<maxon::GraphNode> GetInputPortList(const maxon::GraphNode& node) {
  if (node.IsEmpty()) return maxon::Error(maxon::String(kNodeWithoutNodeSystem));
  return node.GetPortList(maxon::PORT_DIR::INPUT);
}

// Climbs parent by parent and tests each stop, beginning with the argument itself, so passing a
// node returns that same node. For a port directly in a port list, the walk passes the port and
// the list before it reaches the node.
maxon::Result<maxon::GraphNode> GetPortOwnerNode(const maxon::GraphNode& port) {
  if (port.IsEmpty()) return maxon::Error(maxon::String(kNodeWithoutNodeSystem));
  maxon::GraphNode owner = port;
  for (;;) {
    const maxon::NodePath path = owner.GetPath();
    // This is what ends the climb when no ancestor is a node: a path that has become empty leaves
    // nothing to climb to, so the loop stops with an error instead of running on.
    if (path.IsEmpty()) return maxon::Error(maxon::String(kPortWithoutPath));
    if (path.GetKind() == maxon::NODE_KIND::NODE) return owner;
    MoveGraphNodeRecord(owner, owner.GetParent());
  }
}

// Looks among the list's children without filtering by kind. A null name is searched as an empty
// Id, so the pointer itself never reaches the Id constructor.
maxon::Result<maxon::GraphNode> FindPortInList(const maxon::GraphNode& portList, const char* portName) {
  if (portList.IsEmpty()) return maxon::Error(maxon::String(maxon::kGraphNodeWithoutGraph));
  return portList.FindChild(maxon::Id(portName ? portName : ""), maxon::NODE_KIND::ALL_MASK);
}

maxon::Result<maxon::Data> GetGraphNodeAttribute(const maxon::GraphNode& node, const maxon::Id& attribute,
                                                 const maxon::DataType& type) {
  maxon::Result<maxon::Data> value = node.GetValue(attribute);
  // Three cases skip the type check: a failed read, a call without a wanted type, and an absent
  // attribute. The last must pass as an empty value, because comparing its type would turn "not
  // set" into a type error.
  if (!value || !type.IsValid() || value.GetValue().IsEmpty()) return value;
  // Types must match exactly and nothing is converted: asking for a Float64 where an Int64 is
  // stored gives an error naming both types, stored one first.
  if (!(value.GetValue().GetType() == type)) return maxon::DataTypeError(value.GetValue().GetType(), type);
  return value;
}

// Builds the full cross product, so two outputs and three inputs give six wires. The first failing
// call ends the work, and wires made before it are not taken back here.
maxon::Result<void> ConnectInputsToOutputs(const maxon::GraphNode& root) {
  constexpr maxon::Wires kInnerWire = 1048576;
  std::vector<maxon::GraphNode> outputs, inputs;
  if (auto listed = root.GetPortList(maxon::PORT_DIR::OUTPUT).GetChildren(outputs, maxon::NODE_KIND::OUTPORT); !listed)
    return listed;
  // A node without outputs succeeds before its input list is even requested. Without inputs the
  // loops below simply do nothing, which is success too.
  if (outputs.empty()) return maxon::OK;
  if (auto listed = root.GetPortList(maxon::PORT_DIR::INPUT).GetChildren(inputs, maxon::NODE_KIND::INPORT); !listed)
    return listed;
  for (const maxon::GraphNode& output : outputs)
    for (const maxon::GraphNode& input : inputs)
      if (auto connected = input.Connect(output, kInnerWire); !connected) return connected;
  return maxon::OK;
}
