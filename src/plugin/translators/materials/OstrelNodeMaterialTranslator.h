// Node material (standard material in node mode with a graph of the renderer's node space)
// → the renderer nodes of its shader nodes. The translator makes no node of its own: it
// owns one shader translator per shader node of the graph (kept out of the render's
// translation graph, found by node path), drives their life cycle, turns the graph's
// connections into renderer links at step 0 and presents the node behind the end node's
// "shader" port as the material's node and the translator behind "displacement" as its
// root shader. Connections into the end node never become links.
//
// The graph is read as a flattened snapshot (groups dissolved, reroutes bypassed, the solo
// node on the surface root). Updates are differences against the snapshot of the last
// step-0 export: added nodes get translators, removed ones lose theirs, nodes the host
// reports modified are relinked, added and removed connections link and unlink; a shader
// whose outputs changed (dirty bit 4) makes every link be made anew.
// Dirty state: the material's checksums, the graph's modification stamp and every shader
// translator's dirty state. A graph that cannot be read keeps the previous snapshot (one
// error line) so that nothing is torn down by a failed read.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/translators/framework/AbstractMaterialTranslator.h"

class AbstractShaderTranslator;

class OstrelNodeMaterialTranslator : public AbstractMaterialTranslator {
public:
  OstrelNodeMaterialTranslator(BaseList2D* material, RenderContext* context);
  ~OstrelNodeMaterialTranslator() override;

  // A replaced material keeps its shader translators, re-bound to the new graph and made
  // all-dirty.
  bool RefreshElement() override;
  bool HasShaderClassification(Int32 bits) override;
  void Init() override;
  std::string GetNameSuffix() override { return _nodeName; }
  OtNode* GetNode() const override;
  // Forwarded to the shader translators only.
  void EnsureNode() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  void PropagateUpdateFlags() override;
  // Passed on to the shader translators that changed: they are not in the translation graph.
  void OnUpdated() override;
  // The shader translators are disconnected and deleted.
  void OnRemoved() override;
  const char* GetNodeEntryName() override { return ""; }
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  // The material with the translator and component behind the end node's "alpha" port.
  void FillMaterialInfo(void* info) override;
  AbstractTranslator* FindGraphNode(const maxon::NodePath& path) override;
  void FindRootShader() override;

  // Exports dirty shader translators; at step 0 unlinks removed and links added
  // connections and takes the current snapshot as the previous one.
  virtual void BuildShaderNetwork(OstrelGraphShaderNetwork& current, OstrelGraphShaderNetwork& previous, Int32 step);

  const OstrelGraphShaderNetwork& GetCurrentNetwork() const { return _currentNetwork; }
  size_t GetShaderTranslatorCount() const { return _nodeTranslators.size(); }

private:
  struct PathHash {
    size_t operator()(const maxon::NodePath& path) const { return static_cast<size_t>(path.GetHashCode()); }
  };
  using TranslatorMap = std::unordered_map<maxon::NodePath, std::unique_ptr<AbstractShaderTranslator>, PathHash>;

  // Reads the graph into the current snapshot; on failure logs and keeps the last good one.
  bool ReadNetwork();
  // Marks the translators of the nodes the host reports modified since the last snapshot.
  void CollectGraphChanges();
  AbstractShaderTranslator* CreateNodeTranslator(const maxon::NodePath& path);
  void LabelNodes();
  // The output component a connection takes from its source translator.
  std::string SourceComponent(AbstractTranslator* source, const maxon::Id& sourcePort) const;

  OstrelGraphShaderNetwork _currentNetwork;
  OstrelGraphShaderNetwork _previousNetwork;
  bool _networkRead = false;
  OstrelGraphShaderNetworkDiff _diff;
  Int _graphStamp = 0;
  TranslatorMap _nodeTranslators;
  std::vector<maxon::GraphNode> _changedGraphNodes;
  bool _relinkAll = false;
  std::string _nodeName;
  std::string _shortName;
};
