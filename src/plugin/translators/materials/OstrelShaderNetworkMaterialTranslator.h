// Shader-network material (1033991) → the renderer nodes of its shaders. The translator
// makes no node of its own: every graph-view node of the network stands for an element (a
// renderer shader node itself, a host shader, a referenced material) whose translator the
// factory makes; this one acquires them, names their nodes after the material, and turns
// the network's node-to-node connections into renderer links. The source of the "shader"
// root port is the material's surface node, that of "displacement" its root shader.
//
// Updates are differences: each step-0 export links what was connected since the last one
// and unlinks what was disconnected; a shader whose outputs changed (dirty bit 4) has its
// outgoing links made again; a re-resolved material has every link made anew.
// Dirty state: the material's checksums, and every shader translator's dirty state (bit 1
// data, bit 4 outputs). No motion keys. Scene-file exports of materials label the nodes
// with the material's name.
//
// Ownership: the shader translators live in the render's translation graph; the snapshots
// hold plain pointers into the network, re-read at every Init and RefreshElement.
#pragma once
#include <string>
#include <vector>

#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/translators/framework/AbstractMaterialTranslator.h"

class OstrelShaderNetworkMaterialTranslator : public AbstractMaterialTranslator {
public:
  OstrelShaderNetworkMaterialTranslator(BaseList2D* material, RenderContext* context);

  // Re-reads the network when the material was re-resolved; every link is then made anew.
  bool RefreshElement() override;
  // Asks the shader on the "displacement" root port for bits 32, else the "shader" port's;
  // true when that shader is unclassified or generic.
  bool HasShaderClassification(Int32 bits) override;
  void Init() override;
  std::string GetNameSuffix() override { return _nodeName; }
  // The node of the translator of the "shader" root port's (resolved) source.
  OtNode* GetNode() const override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return ""; }
  void PrepareMotionKeys(Int32 keyCount) override { (void)keyCount; }
  void Export(Int32 step) override;
  // The mask of the material's settings: a shader (1), a node of the network (2) or a
  // linked element (3).
  void FillMaterialInfo(void* info) override;
  void FindRootShader() override;

  // Links what current connects and previous does not, unlinks the reverse, relinks the
  // outputs of shaders whose outputs changed, and makes previous a copy of current.
  virtual void BuildShaderNetwork(OstrelGvShaderNetwork& current, OstrelGvShaderNetwork& previous);

  // Clears the snapshot and reads the material's network into it (none without master).
  void ReadNetwork();

  const OstrelGvShaderNetwork& GetCurrentNetwork() const { return _currentNetwork; }
  const std::vector<AbstractTranslator*>& GetShaderTranslators() const { return _shaderTranslators; }
  bool IsNetworkChanged() const { return _networkChanged; }

private:
  void LabelNodes();

  OstrelGvShaderNetwork _currentNetwork;
  OstrelGvShaderNetwork _previousNetwork;
  bool _networkChanged = false;
  std::vector<AbstractTranslator*> _shaderTranslators;  // not owned
  std::string _nodeName;
  std::string _shortName;
  bool _relinkOutputs = false;
};

// Mask settings of a shader-network material's data container.
enum : Int32 {
  SHADER_NETWORK_MASK_SHADER = 206,      // Link: a shader
  SHADER_NETWORK_MASK_ELEMENT = 209,     // Link: an element
  SHADER_NETWORK_MASK_MODE = 211,        // Int32: 0 none, 1 shader, 2 node, 3 element
  SHADER_NETWORK_MASK_IMAGE_ALPHA = 212, // Bool: a bitmap shader's own alpha
  SHADER_NETWORK_MASK_NODE_ID = 213,     // Int32: id of the node
  SHADER_NETWORK_MASK_NODE_ALPHA = 214,  // Bool: the node's alpha
};
