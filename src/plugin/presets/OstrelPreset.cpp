/*
 * Computes the compact preset key and tests, by building a preset's material and looking at its
 * root shader, whether the preset suits a shader type.
 */
#include "plugin/presets/OstrelPreset.h"

#include <memory>

#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/shader/ShaderNetworkIds.h"

namespace {
constexpr Int32 kGvShaderTypeId = 200;
}  // namespace

Int32 PresetKeyOf(const char* text) { return static_cast<Int32>(HashName(text)); }

Bool OstrelPreset::IsForShader(Int32 shaderType) const {
  if (!IsMaterialAsset()) return false;
  // A temporary copy, freed below on the one path past the null test. Colours stay unconverted
  // because only types are compared.
  BaseMaterial* material = CreateMaterial(false);
  if (!material) return false;
  bool matches = false;
  // Network materials keep the type in the root node's container; others are asked through their
  // root shader node.
  if (material->GetType() == kOstrelShaderNetworkMaterialId) {
    GvNode* root = OstrelShaderNetwork::GetGvShaderRootNode(OstrelShaderNetwork::GetNodeMaster(material));
    matches = root && root->GetOperatorContainer().GetInt32(kGvShaderTypeId) == shaderType;
  } else if (const std::unique_ptr<OstrelShaderNode> node(OstrelShaderNetwork::GetRootNode(material, OSTREL_ROOT_PORT_SHADER)); node) {
    matches = node->GetKind() == 2 && node->GetTypeId() == shaderType;
  }
  BaseMaterial::Free(material);
  return matches;
}
