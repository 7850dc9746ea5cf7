#pragma once
// How the renderer's shader nodes meet MaterialX's standard library: which nodes and inputs
// have a standard counterpart, and the names of values that differ between the two.
#include <cstdint>
#include <string>
#include <string_view>

namespace ox {

// Renderer nodes without a standard counterpart are written as elements of this prefix
// followed by their entry name, declared by a nodedef of the document.
inline constexpr std::string_view kOwnCategoryPrefix = "ostrel_";
// Renderer parameters that no standard input carries travel as element attributes of this
// prefix followed by the parameter name, with the value as scene files write it.
inline constexpr std::string_view kOwnAttributePrefix = "ostrel_";

// The MaterialX type of a renderer value type; null where MaterialX has none.
const char* MtlxType(uint8_t type);
// Whether MaterialX's standard_surface has the input (of the renderer parameter's type).
bool IsStandardSurfaceInput(std::string_view name);
// Colour-space names: the renderer's to MaterialX's and back; unknown names stay as they are.
std::string MtlxColourSpace(std::string_view renderer);
std::string RendererColourSpace(std::string_view mtlx);
// Texture wrap modes: the renderer's to MaterialX's address modes (empty for none) and back.
std::string MtlxAddressMode(std::string_view renderer);
std::string RendererWrapMode(std::string_view mtlx);

}  // namespace ox
