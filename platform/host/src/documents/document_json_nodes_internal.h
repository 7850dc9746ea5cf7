// Node materials in JSON documents: a material's node graphs ("nodeGraphs"), built and read
// through the host's node-graph API, so that a node space's templates, node system and
// change observers run as when a user edits the graph.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "maxon/data.h"
#include "maxon/graph.h"

#pragma GCC visibility push(default)  // the SDK classes keep their exported visibility
class BaseList2D;
class BaseMaterial;
#pragma GCC visibility pop

namespace host_documents_json {

// A port that links to an element by its name ({"link": name}) or by the id the document gives
// it ({"linkId": n}): set once every element of the document exists.
struct PendingPortLink {
  BaseMaterial* material = nullptr;
  maxon::Id space;
  maxon::NodePath node;           // the node's path in the graph (below groups too)
  std::vector<std::string> port;  // the input port's path of ids
  std::string target;  // the element's name, when linked by name
  Int32 targetId = 0;  // the element's id in the document, when linked by id
  std::string where;
};

// Builds the material's node graphs from the document's list, adding its ports' links to
// `links`. Empty on success, else the reason with its place (where names the material).
// nodeIds: the document's node ids are the nodes' own (a saved document), not names.
std::string BuildNodeGraphs(BaseMaterial& material, const nlohmann::json& graphs, const std::string& where,
                            std::vector<PendingPortLink>& links, bool nodeIds = false);
// Sets a pending link to its target. Empty on success, else the reason with its place.
std::string SetPortLink(const PendingPortLink& link, BaseList2D* target);
// Sets input ports of a node of the material's graph of the node space (the node by its id,
// else the first under the root by its name) to values of the document's form (an object of
// port id → value, "a/b" for a child port), in one graph transaction, as the node editor's
// attributes set what a user types. Empty on success, else the reason with its place (the
// transaction then leaves the graph as it was).
std::string SetNodePorts(BaseMaterial& material, const maxon::Id& space, const std::string& node,
                         const nlohmann::json& ports, const std::string& where);
// Connects an output port to an input port of nodes of the material's graph of the node space
// ([node, port id, child port id...], each node by its id or else its name), in one graph
// transaction, as the user's wire dropped on the input in the node editor: what fed the input
// is replaced. Empty on success, else the reason with its place when the graph lacks what the
// edit names; a connection the graph itself refuses leaves the graph as it was and puts the
// graph's message in *refusal. Without `commit` the connection is only tried: the transaction
// ends without a commit either way, so a caller learns what the edit would meet first.
std::string ConnectNodePorts(BaseMaterial& material, const maxon::Id& space, const std::vector<std::string>& from,
                             const std::vector<std::string>& to, const std::string& where, std::string* refusal,
                             bool commit = true);
// A link's target in the document's form ({"link": name} or {"linkId": n}); null, with the
// reason in the text, for one the document cannot name. The document's writer gives it.
using LinkWriter = std::function<nlohmann::json(BaseList2D* target, std::string& dropped)>;
// The material's node graphs in the document's form; an empty list for a material without.
// Each port value the form cannot hold is named in `dropped` ("nodeGraphs[0] node N port P:
// why").
nlohmann::json WriteNodeGraphs(const BaseMaterial& material, const LinkWriter& linkOf, std::vector<std::string>& dropped);

}  // namespace host_documents_json
