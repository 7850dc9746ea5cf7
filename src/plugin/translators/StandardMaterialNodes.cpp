/*
 * Builds small graph-view networks around copies of host shaders, so that the scene's own shaders
 * stay untouched. The material builder allocates a network material and asks for the opacity
 * chain, which in turn gets its texture node from the host-shader builder. The last node of the
 * chain is then wired to the material's "shader" root. A failed texture node ends the chain, while
 * a failed inversion only drops the inversion.
 */
#include "plugin/translators/StandardMaterialNodes.h"

#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_graphview.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/HashName.h"
#include "plugin/util/Logging.h"

namespace {

// The bitmap's alpha selector: 2 reads the image's alpha channel.
constexpr Int32 kBitmapAlphaFromImage = 2;
// Port ids of the renderer's "complement" node: its input, and the output of every node.
Int32 ComplementInputPort() { return static_cast<Int32>(HashName("complement.input")); }
constexpr Int32 kOutputPort = 0;

}  // namespace

GvNode* CreateHostShaderGvNode(GvNodeMaster* master, BaseList2D* shader, Int32 x, Int32 y, const String& name,
                               bool linearBitmap) {
  // The type is checked before a node is made, so a refused shader leaves nothing behind in the
  // master.
  if (!master || !shader || !OstrelShaderNetwork::IsC4DShaderId(shader->GetType())) return nullptr;
  GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(master, ID_C4D_SHADER_GV_OPERATOR, shader->GetType(), x, y,
                                                         nullptr);
  if (!node) return nullptr;
  node->SetName(name);
  // The node may have made a shader of its own for the type: the copy replaces it.
  if (BaseShader* held = node->GetFirstShader()) {
    // The shader is unlinked from the node's list before it is freed; otherwise the list would
    // keep a dangling entry.
    held->Remove();
    BaseShader::Free(held);
  }
  auto* copy = static_cast<BaseShader*>(shader->GetClone());
  // Without a copy the node is still returned, but it holds no shader, so callers have to test
  // GetFirstShader().
  if (!copy) return node;
  // The profile is set on the copy, which leaves the scene's bitmap with its own setting.
  if (shader->GetType() == Xbitmap && linearBitmap) copy->GetDataInstance()->SetInt32(BITMAPSHADER_COLORPROFILE, 1);
  // The node's shader list takes the copy first, then the link names it as the shader the node
  // uses.
  node->InsertShader(copy);
  node->GetOpContainerInstance()->SetLink(C4D_SHADER_NODE_SHADER, copy);
  return node;
}

GvNode* CreateOpacityGvNode(GvNodeMaster* master, const AlphaSettings& alpha, Int32 x, Int32 y, const String& name,
                            const std::string& materialName) {
  if (!alpha.texture) return nullptr;
  GvNode* texture = CreateHostShaderGvNode(master, alpha.texture, x, y, name, false);
  if (!texture) {
    LogError("Failed to create opacity shader in %s", materialName.c_str());
    return nullptr;
  }
  // Changing the alpha selector here is possible because the node holds a copy: the same bitmap
  // can feed colour elsewhere unchanged.
  if (alpha.fromImage) {
    if (BaseShader* shader = texture->GetFirstShader()) {
      shader->GetDataInstance()->SetInt32(BITMAPSHADER_ALPHA, kBitmapAlphaFromImage);
    }
  }
  // Whichever node is returned is the end of the chain, so callers connect its output port without
  // knowing whether it is inverted.
  if (!alpha.invert) return texture;
  GvNode* complement = OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelShaderNodeId,
                                                               static_cast<Int32>(HashName("complement")), x - 150, y,
                                                               nullptr);
  if (!complement) {
    LogError("Failed to create complement shader in %s", materialName.c_str());
    return texture;
  }
  // A texture node named "alpha" gets a complement named "alpha_inv".
  complement->SetName(String(name.GetUtf8() + "_inv"));
  OstrelShaderNetwork::ConnectGvNodes(texture, kOutputPort, complement, ComplementInputPort());
  return complement;
}

BaseMaterial* CreateAlphaNetworkMaterial(const AlphaSettings& alpha, const String& name, const std::string& materialName) {
  // A plain alpha texture, neither inverted nor read from the image alpha, needs no network and
  // gives null.
  if (!alpha.texture || !(alpha.invert || alpha.fromImage)) return nullptr;
  BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  if (!material) return nullptr;
  material->SetName(name);
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(material);
  // The material is returned even when the chain cannot be built; its root then stays unconnected.
  if (GvNode* opacity = CreateOpacityGvNode(master, alpha, 0, 0, String("alpha"), materialName))
    OstrelShaderNetwork::ConnectToGvRoot(opacity, kOutputPort, OSTREL_ROOT_PORT_SHADER);
  return material;
}
