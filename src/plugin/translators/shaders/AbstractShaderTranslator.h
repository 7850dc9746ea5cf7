// Base of every translator that turns one shader node into one renderer shader node.
//
// The shader node is held through its OstrelShaderNode wrapper (owned, rebuilt when the
// element is replaced): a host shader (kind 0), a graph-view node (kind 1) or a node of a
// node material's graph (kind 2). The base decides the element path (an optional prefix,
// "|" and the node's name), motion blur (only "gobo" entries) and offers the helpers with
// which subclasses write a parameter value and link the parameter's input to the renderer
// node of the shader connected upstream. Subclasses supply the node entry and the export
// of kinds 0 and 1.
//
// A graph node has no host element. Its translator owns an OstrelGraphNodeExporter that
// names the node, gives its entry, exports every shown parameter from the node's ports and
// answers input sources; it is dirty only while the node-material translator has marked it
// changed (SetGraphNodeChanged) since the last snapshot.
#pragma once
#include <memory>
#include <string>

#include "plugin/translators/framework/AbstractTranslator.h"

namespace maxon {
class GraphNode;
}
class BaseMaterial;
class OstrelColorManager;
class OstrelGraphNodeExporter;
class OstrelShaderNode;
class OstrelShaderParam;

class AbstractShaderTranslator : public AbstractTranslator {
public:
  // Host-element form: wraps a graph-view node (host type ID_GV_NODE) in an
  // OstrelGvShaderNode, anything else in an OstrelBaseShaderNode.
  AbstractShaderTranslator(const char* className, BaseList2D* element, RenderContext* context);
  // Graph form: a node of the material's graph (no host element), exported by the
  // translator's own OstrelGraphNodeExporter.
  AbstractShaderTranslator(const char* className, const maxon::GraphNode& node, BaseMaterial* material,
                           RenderContext* context);
  ~AbstractShaderTranslator() override;

  bool IsEnabled() override;
  bool RefreshElement() override;
  String GetElementName() override;
  void Init() override;
  // Graph nodes: the exporter's entry; none for other kinds (subclasses answer it).
  const char* GetNodeEntryName() override;
  // Only the entry "gobo", exactly, is motion-blurred.
  bool IsMotionBlurred() override;
  // The name of GetGvNode (else the element), after "prefix|" when a prefix is set; the
  // exporter's path for graph nodes.
  String GetElementPath() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  void CheckElementReplaced() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  Int32 GetProfileConversionMode() override;

  // The graph-view node the translator stands for; null here.
  virtual BaseList2D* GetGvNode() { return nullptr; }
  // An empty text clears the prefix.
  virtual void SetNamePrefix(const std::string& prefix);

  bool IsGraphNode() const;
  OstrelShaderNode* GetShaderNode() const { return _shaderNode.get(); }
  // The colour conversion mode of a shader node's colours.
  static Int32 GetColorMode(const OstrelShaderNode* node, OstrelColorManager& colorManager);
  // Sets the graph node's changed flag; nothing for other kinds.
  void SetGraphNodeChanged(bool changed);
  // Finds the graph node again in the (re-resolved) material at the stored path.
  void RebindGraphNode(BaseMaterial* material);
  OstrelGraphNodeExporter* GetGraphExporter() const { return _graphExporter.get(); }

  // ---- Parameter export helpers (Export of subclasses). ----
  void ExportBoolValue(const OstrelShaderParam& param, OtNode* node, OtString input);
  void ExportIntValue(const OstrelShaderParam& param, OtNode* node, OtString input);
  void ExportFloatInput(const OstrelShaderParam& param, OtNode* node, OtString input);
  // valueType 4 (float) replicates the float into the three channels. With an adapter the
  // upstream shader feeds the adapter's "input" and the adapter feeds the node's input.
  void ExportColorInput(const OstrelShaderParam& param, OtNode* node, OtString input, Int32 valueType,
                        OtNode* adapter);
  void ExportVectorInput(const OstrelShaderParam& param, OtNode* node, OtString input, Int32 valueType,
                         OtNode* adapter);
  // Links the upstream node's output into the input, or unlinks the input.
  void LinkInput(const OstrelShaderParam& param, OtNode* node, OtString input);
  // The renderer node connected upstream of the parameter and its output name (empty: the
  // whole output); both empty without a connection, upstream translator or node.
  void GetInputSource(const OstrelShaderParam& param, OtNode*& source, std::string& output);
  bool IsInputConnected(const OstrelShaderParam& param);

protected:
  void WrapElement();

  std::unique_ptr<OstrelShaderNode> _shaderNode;
  std::unique_ptr<OstrelGraphNodeExporter> _graphExporter;
  String _namePrefix;
  bool _hasNamePrefix = false;
};
