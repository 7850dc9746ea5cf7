// Tables of MaterialX's standard names that the renderer's nodes map to.
#include "materialx_standard.h"

#include <array>
#include <utility>

#include "ox/types.h"

namespace ox {
namespace {

// The inputs of MaterialX's standard_surface (version 1.38 and later).
constexpr std::array<std::string_view, 42> kStandardSurfaceInputs = {
    "base",          "base_color",         "diffuse_roughness",
    "metalness",     "specular",           "specular_color",
    "specular_roughness", "specular_IOR",  "specular_anisotropy",
    "specular_rotation", "transmission",   "transmission_color",
    "transmission_depth", "transmission_scatter", "transmission_scatter_anisotropy",
    "transmission_dispersion", "transmission_extra_roughness", "subsurface",
    "subsurface_color", "subsurface_radius", "subsurface_scale",
    "subsurface_anisotropy", "sheen",      "sheen_color",
    "sheen_roughness", "coat",             "coat_color",
    "coat_roughness", "coat_anisotropy",   "coat_rotation",
    "coat_IOR",      "coat_normal",        "coat_affect_color",
    "coat_affect_roughness", "thin_film_thickness", "thin_film_IOR",
    "emission",      "emission_color",     "opacity",
    "thin_walled",   "normal",             "tangent"};

using NamePair = std::pair<std::string_view, std::string_view>;  // renderer, MaterialX

// No name repeats on either side of this table, so Find can search it in both directions and each
// listed name survives a round trip.
constexpr NamePair kColourSpaces[] = {
    {"sRGB", "srgb_texture"}, {"linear sRGB", "lin_rec709"}, {"ACEScg", "acescg"}, {"raw", "raw"}};

// Modes spelled alike on both sides are listed too, since a mode missing here turns into an empty
// string. Only "black" changes its name, to "constant".
constexpr NamePair kWrapModes[] = {
    {"periodic", "periodic"}, {"clamp", "clamp"}, {"black", "constant"}, {"mirror", "mirror"}};

// Matches whole names, case included. An empty view means no match, so no table entry may be an
// empty string. The views returned from a table point at string literals and stay valid.
template <size_t N>
std::string_view Find(const NamePair (&table)[N], std::string_view name, bool fromRenderer) {
  for (const NamePair& pair : table)
    if ((fromRenderer ? pair.first : pair.second) == name) return fromRenderer ? pair.second : pair.first;
  return {};
}

}  // namespace

// Several renderer types share one result, so the type cannot be told back from it: the byte,
// short and int types all become "integer". Callers have to test for null before building a string
// from the result.
const char* MtlxType(uint8_t type) {
  switch (type) {
    case OX_TYPE_BOOLEAN: return "boolean";
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_UINT:
    case OX_TYPE_USHORT: return "integer";
    case OX_TYPE_FLOAT:
    case OX_TYPE_HALF: return "float";
    case OX_TYPE_RGB: return "color3";
    case OX_TYPE_RGBA: return "color4";
    case OX_TYPE_VECTOR: return "vector3";
    case OX_TYPE_VECTOR2: return "vector2";
    case OX_TYPE_MATRIX: return "matrix44";
    case OX_TYPE_STRING:
    case OX_TYPE_ENUM: return "string";
    case OX_TYPE_CLOSURE: return "surfaceshader";
    default: return nullptr;
  }
}

bool IsStandardSurfaceInput(std::string_view name) {
  for (std::string_view input : kStandardSurfaceInputs)
    if (input == name) return true;
  return false;
}

// "ACEScg" becomes "acescg", while a name such as "my_space" comes back unchanged.
std::string MtlxColourSpace(std::string_view renderer) {
  const std::string_view found = Find(kColourSpaces, renderer, true);
  return std::string(found.empty() ? renderer : found);
}

std::string RendererColourSpace(std::string_view mtlx) {
  const std::string_view found = Find(kColourSpaces, mtlx, false);
  return std::string(found.empty() ? mtlx : found);
}

// An empty result makes the writer leave the address mode out and keep the value as an own
// attribute.
std::string MtlxAddressMode(std::string_view renderer) { return std::string(Find(kWrapModes, renderer, true)); }
std::string RendererWrapMode(std::string_view mtlx) { return std::string(Find(kWrapModes, mtlx, false)); }

}  // namespace ox
