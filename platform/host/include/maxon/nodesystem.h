// maxon::NodeSystemClass: the host's base node-system class
// ("net.maxon.corenode.basenodesystemclass"). A node space's node system derives from it
// and overrides the decisions it makes itself; the base answers the rest.
//
// Instantiation: a template built with a node-system class (NodeTemplate::nodeSystemClass)
// makes the host call the class's InstantiateImpl for every node made from it, once the
// node's ports are built from the template, and again whenever a value is written to one
// of the node's template parameters (input ports whose attribute
// graph_attributes::TEMPLATE_PARAMETER is true); ports added before stay on a node that is
// instantiated again.
#pragma once
#pragma GCC visibility push(default)
#include "maxon/data.h"
#include "maxon/graph.h"
#include "maxon/result.h"

namespace maxon {

// Conversion flags of a connection: none, a value conversion, or no conversion possible.
inline constexpr Int CONVERSION_FLAGS_NONE = 0;
inline constexpr Int CONVERSION_FLAGS_CONVERTING = 1;
inline constexpr Int CONVERSION_FLAGS_INCONVERTIBLE = 1024;

class NodeSystemClass {
public:
  virtual ~NodeSystemClass() = default;
  // Flags of a connection from an output of type from into an input of type to: none for
  // equal types, converting between numbers, colours and vectors, inconvertible otherwise.
  virtual Result<Int> GetConversionFlags(const DataType& to, const DataType& from) const;
  // Whether nodes of the template (its asset id and version; an empty id for none) belong
  // to this node system: the base accepts every template.
  virtual Result<bool> SupportsImpl(const AssetIdWithVersion& templ) const;
  // Finishes root, a node of the template templateId whose ports the host built, open for
  // modification inside the graph's transaction; arguments hold the values of the node's
  // template parameters by port id. An error takes the new node out again (AddChild answers
  // the error). The base is the host's default instantiation: it adds nothing, and fails
  // ("Unknown node asset: <id>") for a template id no node can be made from.
  virtual Result<void> InstantiateImpl(const GraphNode& root, const Id& templateId, const DataDictionary& arguments) const;
};

}  // namespace maxon
#pragma GCC visibility pop
