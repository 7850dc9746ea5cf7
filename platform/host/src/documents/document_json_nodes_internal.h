// Node materials in JSON documents: a material's node graphs ("nodeGraphs"), built and read
// through the host's node-graph API, so that a node space's templates, node system and
// change observers run as when a user edits the graph.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

class BaseMaterial;

namespace host_documents_json {

// Builds the material's node graphs from the document's list. Empty on success, else the
// reason with its place (where names the material).
std::string BuildNodeGraphs(BaseMaterial& material, const nlohmann::json& graphs, const std::string& where);
// The material's node graphs in the document's form; an empty list for a material without.
nlohmann::json WriteNodeGraphs(const BaseMaterial& material);

}  // namespace host_documents_json
