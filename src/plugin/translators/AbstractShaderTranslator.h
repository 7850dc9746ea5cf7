// Base of every translator that turns one shader node into one renderer shader node.
//
// The shader node is held through its OstrelShaderNode wrapper (owned, rebuilt when the
// element is replaced): a host shader (kind 0) or a graph-view node (kind 1). The base
// decides the element path (an optional prefix, "|" and the node's name), motion blur (only
// "gobo" entries) and offers the helpers with which subclasses write a parameter value and
// link the parameter's input to the renderer node of the shader connected upstream.
// Subclasses supply the node entry and the export.
//
// Node-material graph nodes (kind 2) come with the graph-node exporter; until it is
// built, IsGraphNode answers false and every branch takes the plain-kind behaviour.
#pragma once
#include <memory>
#include <string>

#include "plugin/translators/AbstractTranslator.h"

class OstrelColorManager;
class OstrelShaderNode;
class OstrelShaderParam;

class AbstractShaderTranslator : public AbstractTranslator {
public:
  // Host-element form: wraps a graph-view node (host type ID_GV_NODE) in an
  // OstrelGvShaderNode, anything else in an OstrelBaseShaderNode.
  AbstractShaderTranslator(const char* className, BaseList2D* element, RenderContext* context);
  ~AbstractShaderTranslator() override;

  bool RefreshElement() override;
  // None here: subclasses answer the entry the shader node stands for.
  const char* GetNodeEntryName() override { return nullptr; }
  // Only the entry "gobo", exactly, is motion-blurred.
  bool IsMotionBlurred() override;
  // The name of GetGvNode (else the element), after "prefix|" when a prefix is set.
  String GetElementPath() override;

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
  String _namePrefix;
  bool _hasNamePrefix = false;
};
