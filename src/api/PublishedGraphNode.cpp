#include "api/PublishedGraphNode.h"

#include <cstring>

#include "c4d_basematerial.h"
#include "plugin/util/values/Logging.h"

namespace {

// Word positions inside the value.
constexpr size_t kMaterialWord = 0;
constexpr size_t kKeyWord = 8;

std::string NameOf(const BaseMaterial* material) { return material ? material->GetName().GetUtf8() : std::string(); }

}  // namespace

tamrik_lib::NodesGraphNode PublishGraphNode(const BaseMaterial* material, const maxon::GraphNode& node) {
  tamrik_lib::NodesGraphNode value;
  if (!material || !node.IsValid()) return value;
  const Int64 key = node.GetElementKey();
  std::memcpy(value.bytes + kMaterialWord, &material, sizeof material);
  std::memcpy(value.bytes + kKeyWord, &key, sizeof key);
  return value;
}

maxon::GraphNode ResolveGraphNode(const BaseMaterial* material, const maxon::GraphModelRef& graph,
                                  const tamrik_lib::NodesGraphNode* value) {
  if (!material || !graph.IsValid() || !value || value->IsEmpty()) return maxon::GraphNode();
  const BaseMaterial* owner = nullptr;
  Int64 key = 0;
  std::memcpy(&owner, value->bytes + kMaterialWord, sizeof owner);
  std::memcpy(&key, value->bytes + kKeyWord, sizeof key);
  if (owner != material) {
    // The element number means nothing in another material's graph.
    LogError("Node of another material ignored in material: %s", NameOf(material).c_str());
    return maxon::GraphNode();
  }
  const maxon::GraphNode node(graph, key);
  if (!node.IsValid() || node.GetKind() != maxon::NODE_KIND::NODE || node.GetPath().IsEmpty()) return maxon::GraphNode();
  return node;
}
