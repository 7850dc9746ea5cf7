// Shader-link parameters: beside its plain value a parameter keeps a state (mode, constant,
// texture shader, material) in the element's per-parameter containers
// (GetObjectSubContainer). These helpers rebuild the state from the companion parameters
// older versions wrote, set the texture behind a link to the automatic colour space, and
// tell which linked shader belongs to the element.
#pragma once
#include "c4d.h"
#include "plugin/util/documents/ShaderLinkIds.h"

// Colour space of a texture shader: its name, and whether the plug-in set it.
enum : Int32 { SHADER_COLORSPACE_NAME = 10101, SHADER_COLORSPACE_AUTO = 10102 };

// The ids of the companions older versions wrote beside the shader link "<node>.<parameter>":
// "<node>.<parameter>.type", "<node>.<parameter>_shader" and "<node>.<parameter>_material".
struct ShaderLinkCompanionIds {
  Int32 type;
  Int32 shader;
  Int32 material;
  bool Contains(Int32 id) const { return id == type || id == shader || id == material; }
};
ShaderLinkCompanionIds GetShaderLinkCompanionIds(const char* nodeName, const char* paramName);

// Rebuilds the state of "<node>.<parameter>" (stored under paramId) from the companions
// "<key>.type" (mode - 1), "<key>_shader" and "<key>_material", with the parameter's own
// value as the constant, then sets the parameter to the constant. A "_shader" link to
// anything but a shader of the element's own list is not taken over. valueKind is one of
// the SHADERLINK_VALUE_* kinds.
void GatherShaderLinkCompanions(BaseList2D* element, Int32 paramId, const char* nodeName, const char* paramName,
                                Int32 valueKind);
// The texture shader behind the parameter's link gets the colour space "auto".
void ShaderLinkSetAutoColorSpace(BaseList2D* element, Int32 paramId);
// The shader a state links under 103 when it is a shader of the element's own list; null for
// none and for a link to anything else (which the element must neither change nor free).
BaseShader* GetOwnLinkedShader(const BaseList2D& element, const BaseContainer& state);
