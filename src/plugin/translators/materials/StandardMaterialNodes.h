// Builders of the shader networks that stand for parts of a standard material, for either
// network kind (a shader-network material's graph-view network or a node material's
// graph): a host-shader node holding a copy of a host shader, the opacity chain of the
// alpha channel, the mixing layers of colour channels, the displacement map, and the
// shader-network material that carries an inverted or image alpha at render time.
// Positions are graph-view editor coordinates (a node graph ignores them). Every builder
// that gets a target connects its result's "output" to the target's parameter; the
// returned wrapper belongs to the caller (the node stays in its network). Failures are
// logged with the standard material's name.
#pragma once
#include <memory>
#include <string>

#include "c4d.h"
#include "plugin/translators/materials/StandardMaterialSettings.h"

class BaseMaterial;
class OstrelMaterialGraph;
class OstrelShaderNode;
class OstrelShaderParam;

using ShaderNodePtr = std::unique_ptr<OstrelShaderNode>;

// The parts every builder shares: the network built into and the name failures report.
struct MaterialNodeBuild {
  const OstrelMaterialGraph& graph;
  std::string materialName;
};

// A renderer shader node of the entry at (x, y), named name; null when it cannot be made.
ShaderNodePtr CreateEntryNode(const MaterialNodeBuild& build, const char* entry, Int32 x, Int32 y, const char* name);

// A host-shader node holding a copy of the shader (a bitmap read as linear data when
// linearBitmap is set); null, silently, for a null shader or a type without a host-shader
// row.
ShaderNodePtr CreateHostShaderNode(const MaterialNodeBuild& build, BaseList2D* shader, Int32 x, Int32 y,
                                   OstrelShaderNode* target, const OstrelShaderParam& targetParam, const String& name,
                                   bool linearBitmap);
// The alpha texture's node (its image alpha selected when fromImage), behind a
// "complement" 150 units to the left when inverted; null without alpha texture.
ShaderNodePtr CreateOpacityNode(const MaterialNodeBuild& build, const AlphaSettings& alpha, Int32 x, Int32 y,
                                OstrelShaderNode* target, const OstrelShaderParam& targetParam, const String& name);
// A channel colour: a "layer_rgba" mixing colour and texture when the channel needs one,
// else the texture's node (null without texture: the target keeps its plain value).
ShaderNodePtr CreateLayerColorNode(const MaterialNodeBuild& build, const ChannelSettings& channel, Int32 x, Int32 y,
                                   OstrelShaderNode* target, const OstrelShaderParam& targetParam, const String& name);
// A colour with a mask: a three-layer "layer_rgba" when colour or mask need one.
ShaderNodePtr CreateLayerColorMaskNode(const MaterialNodeBuild& build, const ChannelMaskSettings& channel, Int32 x,
                                       Int32 y, OstrelShaderNode* target, const OstrelShaderParam& targetParam,
                                       const String& name);
// The displacement texture: a bitmap becomes an "image" node reading its file at the
// finest mip level, anything else a host-shader node.
ShaderNodePtr CreateDisplacementMapNode(const MaterialNodeBuild& build, const DisplacementSettings& displacement,
                                        Int32 x, Int32 y, OstrelShaderNode* target, const OstrelShaderParam& targetParam,
                                        const String& name);

// A new shader-network material named name whose "shader" root is fed by the opacity chain
// of the alpha; null unless the alpha texture is inverted or uses the image alpha, or when
// no material can be allocated. Not inserted anywhere: the caller owns it.
BaseMaterial* CreateAlphaNetworkMaterial(const AlphaSettings& alpha, const String& name, const std::string& materialName);
