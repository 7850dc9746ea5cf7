// The host's node library ("net.maxon.node.interface.nodeslib") and its registry of
// built-in nodes ("net.maxon.node.registry.builtinnodes"). A node template names the ports a
// node gets when it is instantiated. A lazy template is built on its first use by the
// creator it was made with; the registry finds templates by node id for every graph. A
// template built from a description reads the node's "data" section from the registered
// description databases (maxon/datadescriptiondatabase.h): every entry classified "input"
// or "output" becomes a port of its data type ("net.maxon.description.data.base.datatype",
// an Id) with its default value ("net.maxon.description.data.base.defaultvalue"); every
// attribute entry classified "data" (command "attribute") becomes an attribute of the node,
// set to its default value on every node made from the template. A port of a port-bundle type
// gets the bundle's child ports instead of a value type: a gradient
// ("net.maxon.render.portbundle.gradient") one knot port "_0", "_1", ... per the entry's
// variadic count ("net.maxon.description.data.base.variadiccount"), each with "position"
// (Float64) and "color" (ColorA); a spline ("net.maxon.render.portbundle.spline") the port
// "points" with the two knots of a new curve, each with "positionx" and "positiony"
// (Float64). New knots are made from the same knot template (AddPort).
//
// Description finalizers ("net.maxon.node.registry.descriptionfinalizers") registered under
// a node id finish that node's template built from its description: the finalizer gets the
// root of a node made from the template, inside a transaction of its own, and the values it
// writes to the ports ("…defaultvalue") become the template's defaults. Its error fails the
// template.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "maxon/data.h"
#include "maxon/registration.h"
#include "maxon/result.h"

namespace maxon {

// One port of a node template: its id, data type and default value, its child ports, and
// for a port whose entries a user adds (curve knots, list entries) the template of one
// entry, which AddPort instantiates.
struct NodeTemplatePort {
  Id id;
  DataType type;
  Data defaultValue;
  std::vector<NodeTemplatePort> children;
  std::shared_ptr<NodeTemplatePort> entry;
};

class NodeSystemClass;
class GraphNode;

struct NodeTemplate {
  std::vector<NodeTemplatePort> inputs;
  std::vector<NodeTemplatePort> outputs;
  // The class that instantiates nodes of the template (maxon/nodesystem.h); none: the
  // template's ports are the whole node.
  std::shared_ptr<const NodeSystemClass> nodeSystemClass;
  // The node's own attributes (GraphNode::GetValue by their id) and their starting values.
  std::vector<std::pair<Id, Data>> attributes;
};

using NodeTemplateCreatorFunc = std::function<Result<NodeTemplate>()>;

// A template built once, on first use; copies share the built template.
class LazyNodeTemplate {
public:
  LazyNodeTemplate() = default;
  const Id& GetId() const;
  bool IsValid() const { return _state != nullptr; }
  // The built template; a failed build is answered again on every use.
  Result<NodeTemplate> Get() const;

private:
  friend Result<LazyNodeTemplate> CreateLazyTemplate(const Id&, NodeTemplateCreatorFunc);
  struct State;
  std::shared_ptr<State> _state;
};

// A lazy template of the node id whose creator runs on first use; an error for an empty id
// or no creator.
Result<LazyNodeTemplate> CreateLazyTemplate(const Id& nodeId, NodeTemplateCreatorFunc creator);
// The template of a node id from its "data" description section.
Result<NodeTemplate> BuildNodeFromDescription(const Id& nodeId);
// Registers a template under its node id; an error when the id is taken. Releasing the
// handle unregisters it.
Result<RegistrationHandle> RegisterBuiltinNode(const Id& nodeId, const LazyNodeTemplate& nodeTemplate);
// The registered template of a node id; an error when there is none. The repository
// argument names where assets are looked up; built-in nodes are found in every repository.
Result<LazyNodeTemplate> LoadTemplate(const Id& repository, const Id& nodeId);
// Number of registered built-in nodes.
Int GetBuiltinNodeCount();

using DescriptionFinalizer = std::function<Result<void>(const GraphNode& root)>;
namespace DescriptionFinalizers {
// Registers the finalizer of a node id; an error for an empty id or finalizer, or when the
// id is taken. Releasing the handle unregisters it.
Result<RegistrationHandle> Register(const Id& nodeId, DescriptionFinalizer finalizer);
Int GetCount();
}  // namespace DescriptionFinalizers

}  // namespace maxon
#pragma GCC visibility pop
