#include "api/PublishedGraphNode.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "c4d_basematerial.h"
#include "plugin/util/logging/Logging.h"

namespace {

// Word positions inside the value.
constexpr size_t kGraphWord = 0;
constexpr size_t kKeyWord = 8;

std::string NameOf(const BaseMaterial* material) { return material ? material->GetName().GetUtf8() : std::string(); }

// The numbers of the graphs values were published from. A graph is held weakly: an entry
// whose graph is gone names nothing and is dropped at the next publication.
class GraphNumbers {
public:
  static GraphNumbers& Get() {
    static GraphNumbers numbers;
    return numbers;
  }

  UInt64 NumberOf(const maxon::GraphModelRef& graph) {
    const std::lock_guard lock(_mutex);
    std::erase_if(_graphs, [](const Entry& entry) { return entry.second.expired(); });
    for (const auto& [number, held] : _graphs)
      if (held.lock() == graph.GetImpl()) return number;
    _graphs.emplace_back(_next, graph.GetImpl());
    return _next++;
  }

  bool Names(UInt64 number, const maxon::GraphModelRef& graph) {
    const std::lock_guard lock(_mutex);
    for (const auto& [known, held] : _graphs)
      if (known == number) return held.lock() == graph.GetImpl();
    return false;
  }

private:
  using Entry = std::pair<UInt64, std::weak_ptr<maxon::GraphModelImpl>>;
  std::mutex _mutex;
  UInt64 _next = 1;  // never 0: a published value is never the empty node
  std::vector<Entry> _graphs;
};

}  // namespace

tamrik_lib::NodesGraphNode PublishGraphNode(const BaseMaterial* material, const maxon::GraphNode& node) {
  tamrik_lib::NodesGraphNode value;
  if (!material || !node.IsValid()) return value;
  const UInt64 graph = GraphNumbers::Get().NumberOf(node.GetGraph());
  const Int64 key = node.GetElementKey();
  std::memcpy(value.bytes + kGraphWord, &graph, sizeof graph);
  std::memcpy(value.bytes + kKeyWord, &key, sizeof key);
  return value;
}

maxon::GraphNode ResolveGraphNode(const BaseMaterial* material, const maxon::GraphModelRef& graph,
                                  const tamrik_lib::NodesGraphNode* value) {
  if (!material || !graph.IsValid() || !value || value->IsEmpty()) return maxon::GraphNode();
  UInt64 number = 0;
  Int64 key = 0;
  std::memcpy(&number, value->bytes + kGraphWord, sizeof number);
  std::memcpy(&key, value->bytes + kKeyWord, sizeof key);
  if (!GraphNumbers::Get().Names(number, graph)) {
    // The element number means nothing in another graph.
    LogError("Node of another material ignored in material: %s", NameOf(material).c_str());
    return maxon::GraphNode();
  }
  const maxon::GraphNode node(graph, key);
  if (!node.IsValid() || node.GetKind() != maxon::NODE_KIND::NODE || node.GetPath().IsEmpty()) return maxon::GraphNode();
  return node;
}
