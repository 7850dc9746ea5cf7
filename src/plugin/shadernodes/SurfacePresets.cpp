#include "plugin/shadernodes/SurfacePresets.h"

#include <array>
#include <cmath>
#include <vector>

#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/core/RendererSession.h"

namespace {

// The parameters a surface shader's presets read and write; radius scale and uniform radius
// exist on one of the two shaders only.
struct SurfaceParams {
  OstrelShaderParam materialType, metalPreset, subsurfacePreset;
  OstrelShaderParam metalness, transmission, subsurface, thinWalled;
  OstrelShaderParam baseWeight, specularWeight;
  OstrelShaderParam baseColor, specularColor, subsurfaceColor, subsurfaceRadius;
  OstrelShaderParam radiusScale, uniformRadius;
};

const SurfaceParams& StandardSurface() {
  namespace p = ShaderParamTable::standard_surface;
  static const SurfaceParams params{p::MATERIAL_TYPE, p::METAL_PRESETS,    p::SSS_PRESETS,      p::METALNESS,
                                    p::TRANSMISSION,  p::SUBSURFACE,       p::THIN_WALLED,      p::BASE,
                                    p::SPECULAR,      p::BASE_COLOR,       p::SPECULAR_COLOR,   p::SUBSURFACE_COLOR,
                                    p::SUBSURFACE_RADIUS, OstrelShaderParam(), p::UNIFORM_SSS_RADIUS};
  return params;
}

const SurfaceParams& OpenPbrSurface() {
  namespace p = ShaderParamTable::openpbr_surface;
  static const SurfaceParams params{p::MATERIAL_TYPE,      p::METAL_PRESETS,     p::SUBSURFACE_PRESETS,
                                    p::BASE_METALNESS,     p::TRANSMISSION_WEIGHT, p::SUBSURFACE_WEIGHT,
                                    p::GEOMETRY_THIN_WALLED, p::BASE_WEIGHT,     p::SPECULAR_WEIGHT,
                                    p::BASE_COLOR,         p::SPECULAR_COLOR,    p::SUBSURFACE_COLOR,
                                    p::SUBSURFACE_RADIUS,  p::SUBSURFACE_RADIUS_SCALE, OstrelShaderParam()};
  return params;
}

// Rows of the material type; a weight below 0 leaves the base and specular weights alone.
struct MaterialTypeRow {
  Float metalness, transmission, subsurface;
  bool thinWalled;
  Float weight;
};

constexpr MaterialTypeRow kDielectric{0.0, 0.0, 0.0, false, -1.0};
constexpr std::array<MaterialTypeRow, 4> kMaterialTypes = {{
    {1.0, 0.0, 0.0, false, 1.0},   // 2 metal
    {0.0, 1.0, 0.0, false, -1.0},  // 3 transmissive
    {0.0, 0.0, 1.0, false, -1.0},  // 4 subsurface
    {0.0, 0.0, 0.5, true, -1.0},   // 5 thin translucent
}};

// Complex index of refraction of the eleven metals (values 1 to 11).
struct Metal {
  Vector n, k;
};
const std::array<Metal, 11> kMetals = {{
    {{1.3424, 0.96526, 0.61692}, {7.4737, 6.3996, 5.3036}},         // aluminum
    {{0.27105, 0.67693, 1.3164}, {3.6092, 2.6247, 2.2921}},         // copper
    {{0.18309, 0.42203, 1.373}, {3.4241, 2.3461, 1.7706}},          // gold
    {{2.9114, 2.9497, 2.5845}, {3.0893, 2.9318, 2.767}},            // iron
    {{1.91, 1.83, 1.44}, {3.51, 3.4, 3.18}},                        // lead
    {{0.44156, 0.31501, 0.21917}, {6.0633, 5.0363, 4.0295}},        // magnesium
    {{2.0733, 1.5523, 1.0606}, {5.3383, 4.651, 3.8628}},            // mercury
    {{2.0592, 1.8179, 1.621}, {3.7574, 3.274, 2.6932}},             // nickel
    {{2.3757, 2.0847, 1.8453}, {4.2654, 3.7153, 3.1365}},           // platinum
    {{0.15943, 0.14512, 0.13547}, {3.929, 3.19, 2.3809}},           // silver
    {{0.042564, 0.051964, 0.077088}, {2.7655, 2.2872, 1.7494}},     // sodium
}};

// Subsurface looks (values 1 to 10): colour and per-channel radius.
struct Subsurface {
  Vector color, radius;
};
const std::array<Subsurface, 10> kSubsurfaces = {{
    {{0.43, 0.21, 0.17}, {1.161, 0.388, 0.175}},
    {{0.44, 0.22, 0.14}, {0.944, 0.335, 0.179}},
    {{0.99, 0.94, 0.83}, {1.503, 0.466, 0.254}},
    {{0.22, 0.01, 0.0}, {0.476, 0.057, 0.039}},
    {{0.93, 0.91, 0.88}, {0.851, 0.557, 0.395}},
    {{0.86, 0.74, 0.29}, {1.427, 0.723, 0.204}},
    {{0.89, 0.89, 0.8}, {1.842, 1.044, 0.35}},
    {{0.57, 0.31, 0.17}, {0.367, 0.137, 0.068}},
    {{0.75, 0.57, 0.47}, {0.482, 0.169, 0.109}},
    {{0.95, 0.93, 0.85}, {1.09, 0.658, 0.251}},
}};

// The tables hold rendering-space colours; the node stores colours in the space its kind
// uses. Converts them in order, in one renderer session, before anything is written.
std::vector<Vector> ToNodeColorSpace(const OstrelShaderNode& node, std::vector<Vector> colors) {
  BeginRendererSession(0, true, true, nullptr);
  OstrelColorManager* manager = GetDocumentColorManager(node.GetDocument());
  manager->BeginTransforms();
  const Int32 role =
      node.GetKind() == OSTREL_NODE_KIND_GRAPH ? manager->GetHostOcioFlag() : manager->GetProfileConversionMode();
  for (Vector& color : colors) color = manager->ConvertVector(color, role, false);
  manager->EndTransforms();
  EndRendererSession();
  return colors;
}

void ApplyMaterialType(OstrelShaderNode& node, const SurfaceParams& p) {
  if (!node.IsValid()) return;
  const Int32 type = node.GetInt32(p.materialType);
  if (type == 0) return;
  const MaterialTypeRow& row = type >= 2 && type <= 5 ? kMaterialTypes[type - 2] : kDielectric;
  node.SetFloat(p.metalness, row.metalness);
  node.SetFloat(p.transmission, row.transmission);
  node.SetFloat(p.subsurface, row.subsurface);
  node.SetBool(p.thinWalled, row.thinWalled);
  if (row.weight >= 0.0) {
    node.SetFloat(p.baseWeight, row.weight);
    node.SetFloat(p.specularWeight, row.weight);
  }
}

void ResetMaterialType(OstrelShaderNode& node, const SurfaceParams& p) {
  if (node.IsValid()) node.SetInt32(p.materialType, 0);
}

// Reflectivity and edge tint of a metal, clamped to what a colour can hold: values outside
// the table have no finite edge tint and only reset the preset.
void ApplyMetalPreset(OstrelShaderNode& node, const SurfaceParams& p) {
  if (!node.IsValid()) return;
  const Int32 metal = node.GetInt32(p.metalPreset);
  if (metal == 0) return;
  if (metal >= 1 && metal <= static_cast<Int32>(kMetals.size())) {
    Vector reflectivity, edgeTint;
    ComplexIorToReflectivity(kMetals[metal - 1].n, kMetals[metal - 1].k, reflectivity, edgeTint);
    const std::vector<Vector> colors = ToNodeColorSpace(node, {reflectivity, edgeTint});
    node.SetVector(p.baseColor, colors[0]);
    node.SetVector(p.specularColor, colors[1]);
    if (node.GetFloat(p.metalness) == 0.0) node.SetFloat(p.metalness, 1.0);
  }
  node.SetInt32(p.metalPreset, 0);
}

}  // namespace

void ApplyStandardSurfaceMaterialType(OstrelShaderNode& node) { ApplyMaterialType(node, StandardSurface()); }
void ResetStandardSurfaceMaterialType(OstrelShaderNode& node) { ResetMaterialType(node, StandardSurface()); }
void ApplyStandardSurfaceMetalPreset(OstrelShaderNode& node) { ApplyMetalPreset(node, StandardSurface()); }
void ApplyOpenPbrMaterialType(OstrelShaderNode& node) { ApplyMaterialType(node, OpenPbrSurface()); }
void ResetOpenPbrMaterialType(OstrelShaderNode& node) { ResetMaterialType(node, OpenPbrSurface()); }
void ApplyOpenPbrMetalPreset(OstrelShaderNode& node) { ApplyMetalPreset(node, OpenPbrSurface()); }

// Preset values outside the table keep the node's own colour and radius.
void ApplyStandardSurfaceSssPreset(OstrelShaderNode& node) {
  const SurfaceParams& p = StandardSurface();
  if (!node.IsValid()) return;
  const Int32 preset = node.GetInt32(p.subsurfacePreset);
  if (preset == 0) return;
  Vector color = node.GetVector(p.subsurfaceColor);
  Vector radius = node.GetVector(p.subsurfaceRadius);
  if (preset >= 1 && preset <= static_cast<Int32>(kSubsurfaces.size())) {
    color = kSubsurfaces[preset - 1].color;
    radius = kSubsurfaces[preset - 1].radius;
  }
  color = ToNodeColorSpace(node, {color})[0];
  node.SetVector(p.subsurfaceColor, color);
  node.SetVector(p.subsurfaceRadius, radius);
  node.SetBool(p.uniformRadius, false);
  node.SetInt32(p.subsurfacePreset, 0);
}

// The radius as the red radius and a scale relative to it; values outside the table write
// black and zero.
void ApplyOpenPbrSubsurfacePreset(OstrelShaderNode& node) {
  const SurfaceParams& p = OpenPbrSurface();
  if (!node.IsValid()) return;
  const Int32 preset = node.GetInt32(p.subsurfacePreset);
  if (preset == 0) return;
  Vector color, scale;
  Float radius = 0.0;
  if (preset >= 1 && preset <= static_cast<Int32>(kSubsurfaces.size())) {
    const Subsurface& row = kSubsurfaces[preset - 1];
    color = row.color;
    radius = row.radius.x;
    scale = row.radius * (1.0 / radius);
  }
  const std::vector<Vector> colors = ToNodeColorSpace(node, {color, scale});
  node.SetColor(p.subsurfaceColor, colors[0]);
  node.SetFloat(p.subsurfaceRadius, radius);
  node.SetColor(p.radiusScale, colors[1]);
  node.SetInt32(p.subsurfacePreset, 0);
}
