// The state a shader-link parameter keeps beside its plain value, in the element's
// per-parameter container of that parameter (GetObjectSubContainer): the mode, the constant,
// the texture shader and the material (datatypes/ShaderLinks.h and the shader-link GUI write
// it; the translators read it).
#pragma once
#include "c4d_types.h"

// Entries of a shader-link state.
enum : Int32 { SHADERLINK_MODE = 101, SHADERLINK_VALUE = 102, SHADERLINK_SHADER = 103, SHADERLINK_MATERIAL = 104 };
enum : Int32 { SHADERLINK_MODE_CONSTANT = 1, SHADERLINK_MODE_TEXTURE = 2, SHADERLINK_MODE_MATERIAL = 3 };
// Value kinds of a shader-link parameter's constant.
enum : Int32 { SHADERLINK_VALUE_INT = 15, SHADERLINK_VALUE_FLOAT = 19, SHADERLINK_VALUE_VECTOR = 23, SHADERLINK_VALUE_COLOR = 3 };
