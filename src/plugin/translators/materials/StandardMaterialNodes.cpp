/*
 * Builds small shader chains from the records filled by ReadStandardMaterialSettings and wires
 * each chain's last node to a target parameter. The colour builders decide through NeedsLayer
 * whether a bare texture node is enough or a mixing layer must sit between texture and target;
 * their texture nodes come from CreateHostShaderNode, which treats the two network kinds
 * differently. When a builder returns null, nothing has been connected to the target.
 * CreateAlphaNetworkMaterial runs the opacity chain inside a material of its own.
 */
#include "plugin/translators/materials/StandardMaterialNodes.h"

#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_graphview.h"
#include "plugin/colour/ColorSpaceKeywords.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "c4d_customdata.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"

namespace sp = ShaderParamTable;

namespace {

// A null node or target is silently skipped. CreateOpacityNode relies on this: it asks for its
// texture node with a null target and connects the end of the chain itself.
void ConnectOutput(OstrelShaderNode* node, OstrelShaderNode* target, const OstrelShaderParam& targetParam) {
  if (node && target) OstrelShaderNetwork::Connect(node, sp::OUTPUT, target, targetParam);
}

// The kind is checked before the casts, because only a graph-view wrapper has a GvNode behind it.
// Null therefore also means a node graph's node, and CreateOpacityNode branches on that.
GvNode* GvNodeOf(OstrelShaderNode* node) {
  if (!node || node->GetKind() != OSTREL_NODE_KIND_GV) return nullptr;
  return static_cast<GvNode*>(static_cast<OstrelBaseShaderNode*>(node)->GetObject());
}

}  // namespace

ShaderNodePtr CreateEntryNode(const MaterialNodeBuild& build, const char* entry, Int32 x, Int32 y, const char* name) {
  ShaderNodePtr node(OstrelShaderNetwork::CreateShaderNode(build.graph, kOstrelShaderNodeId,
                                                           static_cast<Int32>(HashName(entry)), x, y, nullptr));
  if (node) node->SetName(String(name));
  return node;
}

ShaderNodePtr CreateHostShaderNode(const MaterialNodeBuild& build, BaseList2D* shader, Int32 x, Int32 y,
                                   OstrelShaderNode* target, const OstrelShaderParam& targetParam, const String& name,
                                   bool linearBitmap) {
  if (!shader || !OstrelShaderNetwork::IsC4DShaderId(shader->GetType())) return nullptr;
  ShaderNodePtr node(
      OstrelShaderNetwork::CreateShaderNode(build.graph, ID_C4D_SHADER_GV_OPERATOR, shader->GetType(), x, y, nullptr));
  if (!node) return nullptr;
  node->SetName(name);
  if (GvNode* gv = GvNodeOf(node.get())) {
    // The node may hold a shader of its own for the type: the copy replaces it.
    if (BaseShader* held = gv->GetFirstShader()) {
      held->Remove();
      BaseShader::Free(held);
    }
    // The clone leaves the material's own shader where it is. InsertShader hands the clone to the
    // node, and the link in the node's container then points at it.
    if (auto* copy = static_cast<BaseShader*>(shader->GetClone())) {
      if (shader->GetType() == Xbitmap && linearBitmap) copy->GetDataInstance()->SetInt32(BITMAPSHADER_COLORPROFILE, BITMAPSHADER_COLORPROFILE_LINEAR);
      gv->InsertShader(copy);
      gv->GetOpContainerInstance()->SetLink(C4D_SHADER_NODE_SHADER, copy);
    }
  }
  if (node->GetKind() == OSTREL_NODE_KIND_GRAPH && shader->IsInstanceOf(Xbase)) {
    // A node material's node takes the shader's settings on its ports.
    const maxon::GraphNode& graphNode = static_cast<OstrelGraphShaderNode*>(node.get())->GetGraphNode();
    ConvertHostShaderToNode(static_cast<BaseShader*>(shader), graphNode);
    // Set after the conversion, so the linear colour space is the last value written to the port.
    if (shader->GetType() == Xbitmap && linearBitmap)
      (void)SetGraphPortValue(graphNode, maxon::Id("color_space"), maxon::Data(maxon::String(kColorSpaceLinearSrgb)));
  }
  ConnectOutput(node.get(), target, targetParam);
  return node;
}

ShaderNodePtr CreateOpacityNode(const MaterialNodeBuild& build, const AlphaSettings& alpha, Int32 x, Int32 y,
                                OstrelShaderNode* target, const OstrelShaderParam& targetParam, const String& name) {
  if (!alpha.texture) return nullptr;
  ShaderNodePtr texture = CreateHostShaderNode(build, alpha.texture, x, y, nullptr, OstrelShaderParam(), name, false);
  if (!texture) {
    LogError("Failed to create opacity shader in %s", build.materialName.c_str());
    return nullptr;
  }
  if (alpha.fromImage) {
    if (GvNode* gv = GvNodeOf(texture.get())) {
      // The bitmap reads the image's alpha channels.
      LayerSet layers;
      layers.SetMode(LAYERSETMODE_ALPHAS);
      if (BaseShader* shader = gv->GetFirstShader())
        shader->GetDataInstance()->SetData(BITMAPSHADER_ALPHA, GeData(CUSTOMDATATYPE_LAYERSET, layers));
    } else {
      // In a node graph the bitmap is an "image" node: it reads the alpha channel alone, as
      // the bitmap's alpha selection renders.
      texture->SetBool(sp::image::SINGLE_CHANNEL, true);
      texture->SetInt32(sp::image::START_CHANNEL, 3);
    }
  }
  ShaderNodePtr result = std::move(texture);
  // If the complement cannot be made, the texture stays the result and is connected without
  // inversion; only the log tells. On success the move drops the texture's wrapper while its node
  // stays in the network.
  if (alpha.invert) {
    ShaderNodePtr complement = CreateEntryNode(build, EntryNames::kComplement, x - 150, y, (name.GetUtf8() + "_inv").c_str());
    if (complement) {
      OstrelShaderNetwork::Connect(result.get(), sp::OUTPUT, complement.get(), sp::complement::INPUT);
      result = std::move(complement);
    } else {
      LogError("Failed to create complement shader in %s", build.materialName.c_str());
    }
  }
  ConnectOutput(result.get(), target, targetParam);
  return result;
}

namespace {

// The first layer always overwrites, and the second applies the channel's mix mode on top. Only
// the colour's input is set here; the other is left to the caller. For subtract the inputs are
// swapped, so the texture lies in layer 1 at weight 1 and the colour is taken away from it in
// layer 2.
void SetLayerSettings(OstrelShaderNode* layer, const ChannelSettings& channel) {
  layer->SetBool(sp::layer_rgba::ENABLE1, true);
  layer->SetFloat(sp::layer_rgba::MIX1, channel.mix1);
  layer->SetInt32(sp::layer_rgba::OPERATION1, 0);
  layer->SetBool(sp::layer_rgba::ENABLE2, true);
  layer->SetFloat(sp::layer_rgba::MIX2, channel.mix2);
  layer->SetInt32(sp::layer_rgba::OPERATION2, channel.operation);
  layer->SetColor(channel.swapInputs ? sp::layer_rgba::INPUT2 : sp::layer_rgba::INPUT1, channel.color);
}

}  // namespace

ShaderNodePtr CreateLayerColorNode(const MaterialNodeBuild& build, const ChannelSettings& channel, Int32 x, Int32 y,
                                   OstrelShaderNode* target, const OstrelShaderParam& targetParam, const String& name) {
  // No layer is needed in two cases: without a texture, where the call returns null and the target
  // keeps its value, and with overwrite at a mix2 of 1, where the texture hides the colour
  // entirely.
  if (!channel.NeedsLayer())
    return CreateHostShaderNode(build, channel.texture, x, y, target, targetParam, name, false);
  ShaderNodePtr layer = CreateEntryNode(build, EntryNames::kLayerRgba, x, y, (name.GetUtf8() + "_mix").c_str());
  if (!layer) {
    LogError("Failed to create layer_color shader in %s", build.materialName.c_str());
    return nullptr;
  }
  SetLayerSettings(layer.get(), channel);
  CreateHostShaderNode(build, channel.texture, x - 150, y, layer.get(),
                       channel.swapInputs ? sp::layer_rgba::INPUT1 : sp::layer_rgba::INPUT2, name, false);
  ConnectOutput(layer.get(), target, targetParam);
  return layer;
}

ShaderNodePtr CreateLayerColorMaskNode(const MaterialNodeBuild& build, const ChannelMaskSettings& channel, Int32 x,
                                       Int32 y, OstrelShaderNode* target, const OstrelShaderParam& targetParam,
                                       const String& name) {
  if (!channel.NeedsLayer())
    return CreateHostShaderNode(build, channel.color.texture, x, y, target, targetParam, name, false);
  ShaderNodePtr layer = CreateEntryNode(build, EntryNames::kLayerRgba, x, y, (name.GetUtf8() + "_mix").c_str());
  if (!layer) {
    LogError("Failed to create layer_color shader in %s", build.materialName.c_str());
    return nullptr;
  }
  SetLayerSettings(layer.get(), channel.color);
  layer->SetBool(sp::layer_rgba::ENABLE3, true);
  layer->SetFloat(sp::layer_rgba::MIX3, channel.maskMix);
  layer->SetInt32(sp::layer_rgba::OPERATION3, kLayerOperationMultiply);
  const OstrelShaderParam& textureInput = channel.color.swapInputs ? sp::layer_rgba::INPUT1 : sp::layer_rgba::INPUT2;
  // Each stage moves 150 units left. With x at 0 and a colour texture, that texture sits at -150
  // and the mask at -300; without one the mask takes -150.
  Int32 maskX = x - 150;
  if (channel.color.texture) {
    CreateHostShaderNode(build, channel.color.texture, x - 150, y, layer.get(), textureInput, name, false);
    maskX = x - 300;
  } else {
    // Black stands in for the missing texture. ReadReflectance gives such a channel the add
    // operation unless its inputs are swapped, and adding black leaves the colour as it is;
    // overwriting would darken it.
    layer->SetColor(textureInput, Vector(0.0));
  }
  // The plain mask colour goes in first because CreateLayerColorNode connects nothing when the
  // mask has no texture. With a texture, its connection feeds the input instead.
  layer->SetColor(sp::layer_rgba::INPUT3, channel.mask.color);
  CreateLayerColorNode(build, channel.mask, maskX, y, layer.get(), sp::layer_rgba::INPUT3,
                       String(name.GetUtf8() + "_mask"));
  ConnectOutput(layer.get(), target, targetParam);
  return layer;
}

ShaderNodePtr CreateDisplacementMapNode(const MaterialNodeBuild& build, const DisplacementSettings& displacement,
                                        Int32 x, Int32 y, OstrelShaderNode* target, const OstrelShaderParam& targetParam,
                                        const String& name) {
  if (!displacement.isBitmap)
    return CreateHostShaderNode(build, displacement.texture, x, y, target, targetParam, name, false);
  ShaderNodePtr image = CreateEntryNode(build, EntryNames::kImage, x, y, name.GetUtf8().c_str());
  if (!image) {
    LogError("Failed to create iamge shader in %s", build.materialName.c_str());
    return nullptr;
  }
  // ReadDisplacement sets isBitmap only for a non-null Xbitmap shader, so the texture can be
  // dereferenced here. The file name is passed on as stored in the shader, not resolved.
  image->SetFilename(sp::image::FILENAME, displacement.texture->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME));
  // The bias is an integer parameter of the renderer.
  image->SetInt32(sp::image::MIPMAP_BIAS, kFinestMipmapBias);
  ConnectOutput(image.get(), target, targetParam);
  return image;
}

BaseMaterial* CreateAlphaNetworkMaterial(const AlphaSettings& alpha, const String& name, const std::string& materialName) {
  if (!alpha.texture || !(alpha.invert || alpha.fromImage)) return nullptr;
  BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  if (!material) return nullptr;
  material->SetName(name);
  const OstrelMaterialGraph graph = OstrelShaderNetwork::ReadMaterialGraph(material);
  const MaterialNodeBuild build{graph, materialName};
  // If the chain cannot be built, the material is still returned with nothing connected to its
  // root, so a non-null result does not prove that an alpha was set up.
  if (ShaderNodePtr opacity = CreateOpacityNode(build, alpha, 0, 0, nullptr, OstrelShaderParam(), String("alpha")))
    OstrelShaderNetwork::ConnectToRoot(opacity.get(), sp::OUTPUT, OSTREL_ROOT_PORT_SHADER);
  return material;
}
