// Shader-link parameters: beside its plain value a parameter keeps a record (mode,
// constant, texture shader, material) in the element's shader-link container
// (GetObjectSubContainer). These helpers rebuild the record from the companion parameters
// older versions wrote, and set the texture behind a link to automatic colour space.
#pragma once
#include "c4d.h"

// Value kinds of a shader-link parameter's constant.
enum : Int32 { SHADERLINK_VALUE_INT = 15, SHADERLINK_VALUE_FLOAT = 19, SHADERLINK_VALUE_VECTOR = 23, SHADERLINK_VALUE_COLOR = 3 };
// Entries of a shader-link record.
enum : Int32 { SHADERLINK_MODE = 101, SHADERLINK_VALUE = 102, SHADERLINK_SHADER = 103, SHADERLINK_MATERIAL = 104 };
enum : Int32 { SHADERLINK_MODE_CONSTANT = 1, SHADERLINK_MODE_TEXTURE = 2, SHADERLINK_MODE_MATERIAL = 3 };
// Colour space of a bitmap shader: its name, and whether it was set automatically.
enum : Int32 { SHADER_COLORSPACE_NAME = 10101, SHADER_COLORSPACE_AUTO = 10102 };

// Rebuilds the record of "<entry>.<parameter>" (stored under paramId) from the companions
// "<full name>.type" (mode - 1), "<full name>_shader" and "<full name>_material", with the
// parameter's own value as the constant, then mirrors the constant into the parameter.
void AddShaderLinkDescription(BaseList2D* element, Int32 paramId, const char* entryName, const char* paramName,
                              Int32 valueKind);
// The texture behind the parameter's shader link gets the automatic colour space.
void ShaderLinkSetAutoColorSpace(BaseList2D* element, Int32 paramId);
