// Serialisation data of node graphs ("net.maxon.node.interface.serializationdata") and the
// import adapters ("net.maxon.node.registry.importadapters") that see it: when a graph is
// written, every registered adapter's BeforeWrite gets the data first; when a graph is read,
// every adapter's AfterRead gets it before the nodes are made.
//
// The data is a tree of entries: the graph's root, its nodes (kind NODE, with the asset id
// of their template as base template, and group nodes with their nodes below), each node's
// input list "<" (kind INPUTS) and the input ports in it (kind INPORT) whose attribute
// "net.maxon.description.data.base.defaultvalue" holds the port's own value. Connections
// and output ports are not part of it.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <memory>
#include <vector>

#include "maxon/data.h"
#include "maxon/graph.h"
#include "maxon/registration.h"

namespace maxon {

class SerializationEntry {
public:
  SerializationEntry() = default;
  SerializationEntry(NODE_KIND kind, const Id& id, const Id& baseTemplate = Id())
      : _kind(kind), _id(id), _baseTemplate(baseTemplate) {}
  SerializationEntry(SerializationEntry&&) = default;
  SerializationEntry& operator=(SerializationEntry&&) = default;

  NODE_KIND GetKind() const { return _kind; }
  const Id& GetId() const { return _id; }
  const Id& GetBaseTemplate() const { return _baseTemplate; }
  DataDictionary& GetAttributes() { return _attributes; }
  const DataDictionary& GetAttributes() const { return _attributes; }
  // Hands every child to the visitor until it answers false or an error (which is returned).
  Result<bool> GetChildren(const std::function<Result<bool>(SerializationEntry&)>& visitor);
  const std::vector<std::unique_ptr<SerializationEntry>>& Children() const { return _children; }
  // The child of that id; null when none.
  SerializationEntry* FindChild(const Id& id);
  // The child of that id, added (kind INPUTS for "<", else INPORT) when missing.
  Result<SerializationEntry*> FindOrAddChild(const Id& id);
  SerializationEntry& AddChild(SerializationEntry child);

private:
  NODE_KIND _kind = NODE_KIND::NODE;
  Id _id;
  Id _baseTemplate;
  DataDictionary _attributes;
  std::vector<std::unique_ptr<SerializationEntry>> _children;
};

class ImportAdapter {
public:
  virtual ~ImportAdapter() = default;
  virtual Result<void> BeforeWrite(SerializationEntry& data) = 0;
  virtual Result<void> AfterRead(SerializationEntry& data) = 0;
};

namespace ImportAdapters {
// Registers an adapter under an id; an error when the id is taken. The handle unregisters it.
Result<RegistrationHandle> Register(const Id& id, std::shared_ptr<ImportAdapter> adapter);
Int GetCount();
}  // namespace ImportAdapters

// The serialisation data of a graph, after every adapter's BeforeWrite.
Result<SerializationEntry> WriteGraph(const GraphModelRef& graph);
// Makes the nodes of the data under the graph's root (inside the caller's transaction),
// after every adapter's AfterRead; the first error stops and is returned.
Result<void> ReadGraph(const GraphModelRef& graph, SerializationEntry data);

}  // namespace maxon
#pragma GCC visibility pop
