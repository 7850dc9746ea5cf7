// Serialisation data of node graphs and the import adapters that see it.
#include "maxon/serialization.h"

#include <map>
#include <mutex>
#include <utility>

#include "host_testing_nodes.h"
#include "port_lists_internal.h"

namespace maxon {

namespace {

// The mutex guards entries. The map is sorted by Id, so adapters run in Id order, whatever order
// they were registered in.
struct Adapters {
  std::mutex mutex;
  std::map<Id, std::shared_ptr<ImportAdapter>> entries;
};
Adapters& TheAdapters() {
  static Adapters adapters;
  return adapters;
}

// Copies the shared pointers under the lock so that WriteGraph and ReadGraph call the adapters
// with the mutex free. An adapter can then register another without blocking, and one released
// meanwhile lives until the copied list is gone.
std::vector<std::shared_ptr<ImportAdapter>> RegisteredAdapters() {
  Adapters& adapters = TheAdapters();
  std::lock_guard lock(adapters.mutex);
  std::vector<std::shared_ptr<ImportAdapter>> list;
  for (const auto& [id, adapter] : adapters.entries) list.push_back(adapter);
  return list;
}

// Gives an empty Id when the attribute can't be read or holds another type; ReadNodes later takes
// an entry without a base template as a group.
Id AssetOf(const GraphNode& node) {
  Result<Data> asset = node.GetValue(graph_attributes::ASSET_ID);
  const auto* id = asset ? asset.GetValue().GetTypedPtr<AssetIdWithVersion>() : nullptr;
  return id ? id->id : Id();
}

// Fills an entry the caller has already made for the node: first the input ports, then the child
// nodes, by recursion. The first error ends the whole walk.
Result<void> WriteNode(const GraphNode& node, SerializationEntry& entry) {
  std::vector<GraphNode> inputs;
  if (const GraphNode list = node.GetPortList(PORT_DIR::INPUT); !list.IsEmpty())
    if (auto listed = list.GetChildren(inputs, NODE_KIND::INPORT); !listed) return listed;
  if (!inputs.empty()) {
    SerializationEntry& list = entry.AddChild(SerializationEntry(NODE_KIND::INPUTS, INPUT_LIST));
    for (const GraphNode& port : inputs) {
      SerializationEntry& written = list.AddChild(SerializationEntry(NODE_KIND::INPORT, port.GetId()));
      Result<Data> value = port.GetValue(graph_attributes::VALUE);
      // A port without a value keeps its entry, only without the attribute, so ReadValues can
      // still restore the port itself.
      if (value && value.GetValue().IsPopulated()) written.GetAttributes().Set(DESCRIPTION_DATA_BASE_DEFAULTVALUE, value.GetValue());
    }
  }
  std::vector<GraphNode> children;
  if (auto listed = node.GetChildren(children, NODE_KIND::NODE); !listed) return listed;
  for (const GraphNode& child : children) {
    SerializationEntry& written = entry.AddChild(SerializationEntry(NODE_KIND::NODE, child.GetId(), AssetOf(child)));
    if (auto done = WriteNode(child, written); !done) return done;
  }
  return OK;
}

Result<void> ReadValues(const GraphNode& node, SerializationEntry& entry) {
  SerializationEntry* list = entry.FindChild(INPUT_LIST);
  if (!list) return OK;
  const GraphNode inputs = node.GetPortList(PORT_DIR::INPUT);
  for (const auto& port : list->Children()) {
    const Data* value = port->GetAttributes().Find(DESCRIPTION_DATA_BASE_DEFAULTVALUE);
    Result<GraphNode> found = inputs.FindChild(port->GetId(), NODE_KIND::INPORT);
    if (!found) return found.GetError();
    // A port the data names but the node lacks is added before its value is set. The result goes
    // back into found, so the check below catches a failed AddPort too.
    if (!found.GetValue().IsValid()) found = inputs.AddPort(port->GetId());
    if (!found) return found.GetError();
    if (value)
      if (auto set = found.GetValue().SetValue(DESCRIPTION_DATA_BASE_DEFAULTVALUE, *value); !set) return set;
  }
  return OK;
}

// Makes each node before its port values and its own children, since both need it to exist. A node
// with a template goes through the graph when it sits directly under the root, and through its
// parent when deeper.
Result<void> ReadNodes(const GraphNode& parent, SerializationEntry& entry) {
  for (const auto& child : entry.Children()) {
    if (child->GetKind() != NODE_KIND::NODE) continue;
    Result<GraphNode> made = Error(String("no node"));
    if (child->GetBaseTemplate().IsEmpty()) {
      made = host_testing::AddGroupNode(parent, child->GetId(), {}, {});  // a group of the user's
    } else if (parent == parent.GetGraph().GetRoot()) {
      made = parent.GetGraph().AddChild(child->GetId(), child->GetBaseTemplate());
    } else {
      made = host_testing::AddChildNode(parent, child->GetId(), child->GetBaseTemplate());
    }
    if (!made) return made.GetError();
    if (auto done = ReadValues(made.GetValue(), *child); !done) return done;
    if (auto done = ReadNodes(made.GetValue(), *child); !done) return done;
  }
  return OK;
}

}  // namespace

// Visits direct children only. A false from the visitor ends the loop without an error and is
// passed on; with no children the result is true.
Result<bool> SerializationEntry::GetChildren(const std::function<Result<bool>(SerializationEntry&)>& visitor) {
  for (const auto& child : _children) {
    Result<bool> goOn = visitor(*child);
    if (!goOn) return goOn.GetError();
    if (!goOn.GetValue()) return false;
  }
  return true;
}

SerializationEntry* SerializationEntry::FindChild(const Id& id) {
  for (const auto& child : _children)
    if (child->GetId() == id) return child.get();
  return nullptr;
}

// A new entry gets its kind from the id alone: "<" gives INPUTS, anything else INPORT. An entry
// for a node has to come from AddChild, where the caller sets the kind.
Result<SerializationEntry*> SerializationEntry::FindOrAddChild(const Id& id) {
  if (SerializationEntry* found = FindChild(id)) return found;
  return &AddChild(SerializationEntry(id == INPUT_LIST ? NODE_KIND::INPUTS : NODE_KIND::INPORT, id));
}

// Each child has its own heap allocation, so the returned reference stays good when more siblings
// are added.
SerializationEntry& SerializationEntry::AddChild(SerializationEntry child) {
  _children.push_back(std::make_unique<SerializationEntry>(std::move(child)));
  return *_children.back();
}

namespace ImportAdapters {

Result<RegistrationHandle> Register(const Id& id, std::shared_ptr<ImportAdapter> adapter) {
  if (!adapter) return Error(String("Illegal argument: no import adapter for ") + id.ToString());
  Adapters& adapters = TheAdapters();
  std::lock_guard lock(adapters.mutex);
  if (adapters.entries.count(id)) return Error(String("The import adapter is registered already: ") + id.ToString());
  adapters.entries[id] = std::move(adapter);
  // The id is captured by value because the function outlives this call.
  return RegistrationHandle([id] {
    Adapters& registered = TheAdapters();
    std::lock_guard released(registered.mutex);
    registered.entries.erase(id);
  });
}

Int GetCount() {
  Adapters& adapters = TheAdapters();
  std::lock_guard lock(adapters.mutex);
  return static_cast<Int>(adapters.entries.size());
}

}  // namespace ImportAdapters

Result<SerializationEntry> WriteGraph(const GraphModelRef& graph) {
  if (!graph.IsValid()) return Error(String(kGraphNodeWithoutGraph));
  SerializationEntry root(NODE_KIND::NODE, Id());
  if (auto written = WriteNode(graph.GetRoot(), root); !written) return written.GetError();
  for (const auto& adapter : RegisteredAdapters())
    if (auto done = adapter->BeforeWrite(root); !done) return done.GetError();
  return root;
}

// Adapters run over the whole data before the first node is made, so an error from one stops the
// read ahead of ReadNodes.
Result<void> ReadGraph(const GraphModelRef& graph, SerializationEntry data) {
  if (!graph.IsValid()) return Error(String(kGraphNodeWithoutGraph));
  for (const auto& adapter : RegisteredAdapters())
    if (auto done = adapter->AfterRead(data); !done) return done;
  return ReadNodes(graph.GetRoot(), data);
}

}  // namespace maxon
