/*
 * Turns shader nodes into the flat materials of the ray caster, which the scene keeps in lists and
 * refers to by index. MaterialOf picks the shader for a shape and looks it up in a cache; on a
 * miss ShaderMaterial reads the node, going through LayeredMaterial and back into itself for
 * stacks. A link into the surface colour is resolved by TextureOf, then RampOf, which append to
 * the scene's own lists. Index 0 means the default material, so the scene must hold that one
 * before the first shader is read, and an override has to be set before the shapes are looked up.
 */
#include "render_materials.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core_internal.h"
#include "ox/array.h"
#include "ox/message.h"
#include "ox/node.h"
#include "ox/node_entry.h"
#include "ox/params.h"
#include "ox/texture.h"
#include "render_node_values.h"

namespace ox::render {

// An "image" node linked into a surface colour; -1 for any other source. A file that
// cannot be read renders its missing-texture colour, with one warning per file.
int MaterialReader::TextureOf(const OtNode* shader, const OtNode* source, int component) {
  // A null source, meaning nothing is linked, is accepted here and in RampOf, so callers can pass
  // on the result of a link query unchecked.
  if (!source || !OxNodeIs(source, "image")) return -1;
  raycast::Texture texture;
  texture.path = OxNodeGetStr(source, "filename").str();
  const OtRGBA missing = OxNodeGetRGBA(source, "missing_texture_color");
  texture.missing_color = {missing.r, missing.g, missing.b};
  unsigned width = 0, height = 0;
  // The resolution query serves as the test for a readable file; the width and height themselves
  // are not used.
  texture.missing = !OxTextureGetResolution(texture.path.c_str(), &width, &height);
  // The path goes into the set only when the file is missing, and insert reports true just the
  // first time, so several image nodes naming one bad file give one warning.
  if (texture.missing && warned_textures_.insert(texture.path).second)
    ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(shader),
                     "[render] image %s: cannot read texture \"%s\"; rendering its missing-texture colour",
                     OxNodeGetName(source).c_str(), texture.path.c_str());
  texture.sscale = OxNodeGetFlt(source, "sscale");
  texture.tscale = OxNodeGetFlt(source, "tscale");
  texture.soffset = OxNodeGetFlt(source, "soffset");
  texture.toffset = OxNodeGetFlt(source, "toffset");
  texture.sflip = OxNodeGetBool(source, "sflip");
  texture.tflip = OxNodeGetBool(source, "tflip");
  texture.swap_st = OxNodeGetBool(source, "swap_st");
  // Any wrap mode other than "clamp" leaves the flag false.
  texture.sclamp = std::string_view(OxNodeGetStr(source, "swrap").c_str()) == "clamp";
  texture.tclamp = std::string_view(OxNodeGetStr(source, "twrap").c_str()) == "clamp";
  texture.single_channel = OxNodeGetBool(source, "single_channel");
  texture.start_channel = OxNodeGetByte(source, "start_channel");
  texture.multiply = ToVec3(OxNodeGetRGB(source, "multiply"));
  texture.offset = ToVec3(OxNodeGetRGB(source, "offset"));
  texture.component = component;
  // Each call adds its own entry, even for an image seen before, since the linked component
  // belongs to the link and not to the image. A missing file gets an entry too, so its colour can
  // be rendered.
  scene_.textures.push_back(texture);
  return static_cast<int>(scene_.textures.size()) - 1;
}

// A "ramp_rgb" or "ramp_float" node linked into a surface colour; -1 for any other source.
int MaterialReader::RampOf(const OtNode* source, int component) {
  const bool colour = source && OxNodeIs(source, "ramp_rgb");
  if (!colour && !(source && OxNodeIs(source, "ramp_float"))) return -1;
  raycast::Ramp ramp;
  static const std::pair<std::string_view, raycast::Ramp::Type> kTypes[] = {
      {"v", raycast::Ramp::Type::V},          {"u", raycast::Ramp::Type::U},
      {"diagonal", raycast::Ramp::Type::Diagonal}, {"radial", raycast::Ramp::Type::Radial},
      {"circular", raycast::Ramp::Type::Circular}, {"box", raycast::Ramp::Type::Box}};
  const std::string_view type = OxNodeGetStr(source, "type").c_str();
  // A type name not in the table leaves the ramp's default type in place.
  for (const auto& [name, value] : kTypes)
    if (type == name) ramp.type = value;
  ramp.input = OxNodeGetFlt(source, "input");
  ramp.component = component;
  const OtArray* positions = OxNodeGetArray(source, "position");
  const OtArray* values = OxNodeGetArray(source, colour ? "color" : "value");
  const OtArray* interpolations = OxNodeGetArray(source, "interpolation");
  // Surplus entries of the longer array are ignored: 3 positions with 2 values make 2 knots. If
  // either array is absent the ramp is still added, with no knots.
  const uint32_t count = positions && values ? std::min(OxArrayGetNumElements(positions), OxArrayGetNumElements(values)) : 0;
  // Knots in position order; equal positions keep their array order.
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  // Sorting indices instead of the positions keeps the three arrays in step: positions 0.8, 0.2,
  // 0.2 give the order 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return OxArrayGetFlt(positions, a) < OxArrayGetFlt(positions, b);
  });
  for (const uint32_t i : order) {
    ramp.positions.push_back(OxArrayGetFlt(positions, i));
    if (colour) {
      ramp.colors.push_back(ToVec3(OxArrayGetRGB(values, i)));
    } else {
      // A float ramp is stored as grey, so both kinds of ramp share the colors list.
      const float grey = OxArrayGetFlt(values, i);
      ramp.colors.push_back({grey, grey, grey});
    }
    // Looked up by the knot's original index, not its sorted place. A missing or shorter array
    // falls back to 1 for the knots it does not cover.
    ramp.interpolations.push_back(interpolations && i < OxArrayGetNumElements(interpolations)
                                      ? OxArrayGetInt(interpolations, i) : 1);
  }
  scene_.ramps.push_back(std::move(ramp));
  return static_cast<int>(scene_.ramps.size()) - 1;
}

// The shape's first shader ("shader" holds one node, or an array of them).
const OtNode* MaterialReader::FirstShader(const OtNode* shape) {
  const OtNode* shader = nullptr;
  const ox::ParamRef ref = ox::FindParamRef(shape, "shader");
  // The parameter's stored type decides which getter applies. An empty array, or a shape without
  // the parameter, ends as null.
  if (ref.slot && ref.slot->value.type == OX_TYPE_ARRAY) {
    const OtArray* shaders = OxNodeGetArray(shape, "shader");
    if (shaders && OxArrayGetNumElements(shaders) > 0)
      shader = static_cast<const OtNode*>(OxArrayGetPtr(shaders, 0));
  } else if (ref.slot) {
    shader = static_cast<const OtNode*>(OxNodeGetPtr(shape, "shader"));
  }
  return shader;
}

int MaterialReader::MaterialOf(const OtNode* shape) {
  // The override wins even for a shape that has no shader of its own.
  const OtNode* shader = override_ ? override_ : FirstShader(shape);
  if (!shader) return 0;
  // Shapes that share a shader share one material index, so its textures and ramps are added to
  // the scene only once for all of them.
  if (auto found = materials_.find(shader); found != materials_.end()) return found->second;
  scene_.materials.push_back(ShaderMaterial(shader));
  const int index = static_cast<int>(scene_.materials.size()) - 1;
  materials_.emplace(shader, index);
  return index;
}

// A "layer_shader" stacks its enabled inputs bottom first, each over the ones below by its
// mix. The caster shades a surface with one material: a layer that fully covers replaces
// what lies below, a partial one blends its colour in. A mix driven by a link (a mask)
// counts as covering: the caster has no per-point masks.
raycast::Material MaterialReader::LayeredMaterial(const OtNode* layers, int depth) {
  raycast::Material result;
  bool any = false;
  for (int n = 1; n <= 8; ++n) {
    const std::string suffix = std::to_string(n);
    if (!OxNodeGetBool(layers, OtString(("enable" + suffix).c_str()))) continue;
    int output = -1, component = -1;
    const OtNode* input = OxNodeGetLinkOutput(layers, OtString(("input" + suffix).c_str()), output, component);
    if (!input) continue;
    const OtString mixName(("mix" + suffix).c_str());
    const float mix = OxNodeIsLinked(layers, mixName) ? 1.0f : OxNodeGetFlt(layers, mixName);
    // Skipped before the input is read, so an invisible layer adds no textures or ramps to the
    // scene.
    if (mix <= 0.0f) continue;
    const raycast::Material layer = ShaderMaterial(input, depth + 1);
    // The lowest visible layer is taken whole whatever its mix, as there is nothing below to blend
    // with. A later full layer replaces every field, not just the colour.
    if (!any || mix >= 1.0f) {
      result = layer;
      any = true;
      continue;
    }
    // An albedo of 0.8 under a layer of 0.2 with mix 0.25 becomes 0.6 + 0.05 = 0.65. Only the
    // albedo is blended; emission, shadow transmission and the rest stay those of the layers
    // below.
    result.albedo = result.albedo * (1.0f - mix) + layer.albedo * mix;
    // An index can name the image or ramp of one layer only, which would not show the blend, so
    // the result falls back to the plain albedo.
    result.texture = result.ramp = -1;
  }
  return result;
}

raycast::Material MaterialReader::ShaderMaterial(const OtNode* shader, int depth) {
  raycast::Material material;
  // Stacks nest only a few levels; a linked cycle must not recurse for ever.
  if (OxNodeIs(shader, "layer_shader")) return depth < 16 ? LayeredMaterial(shader, depth) : material;
  // Stays null for shaders whose colour links are not followed, such as matte and aov_write_float.
  const char* colorInput = nullptr;
  if (OxNodeIs(shader, "matte")) {
    material.hold_out = true;
  } else if (OxNodeIs(shader, "standard_surface")) {
    material.weight = OxNodeGetFlt(shader, "base");
    // The weight is already multiplied into the albedo and also kept on its own: base 0.8 with a
    // colour of 0.5 stores an albedo of 0.4 and a weight of 0.8.
    material.albedo = ToVec3(OxNodeGetRGB(shader, "base_color")) * material.weight;
    colorInput = "base_color";
    material.emission = ToVec3(OxNodeGetRGB(shader, "emission_color")) * OxNodeGetFlt(shader, "emission");
  } else if (OxNodeIs(shader, "openpbr_surface")) {
    material.weight = OxNodeGetFlt(shader, "base_weight");
    material.albedo = ToVec3(OxNodeGetRGB(shader, "base_color")) * material.weight;
    colorInput = "base_color";
  } else if (OxNodeIs(shader, "lambert")) {
    material.weight = OxNodeGetFlt(shader, "Kd");
    material.albedo = ToVec3(OxNodeGetRGB(shader, "Kd_color")) * material.weight;
    colorInput = "Kd_color";
  } else if (OxNodeIs(shader, "aov_write_float")) {
    material.albedo = {0, 0, 0};
    material.aov_name = OxNodeGetStr(shader, "aov_name").c_str();
    material.aov_value = OxNodeGetFlt(shader, "aov_input");
  } else if (HasParam(shader, "color")) {
    material.albedo = ToVec3(OxNodeGetRGB(shader, "color"));
    colorInput = "color";
  }
  // Runs for every shader kind that gets this far, as the parameter may be a float or a colour. An
  // opacity of 0.25 lets 0.75 of the light through in shadows; without the parameter the default
  // stays.
  if (const OtParamEntry* opacity = OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(shader), "opacity")) {
    const float grey = OxParamGetType(opacity) == OX_TYPE_FLOAT ? OxNodeGetFlt(shader, "opacity") : 0.0f;
    const raycast::Vec3 seen = OxParamGetType(opacity) == OX_TYPE_RGB ? ToVec3(OxNodeGetRGB(shader, "opacity"))
                                                                      : raycast::Vec3{grey, grey, grey};
    material.shadow_transmission = raycast::Vec3{1, 1, 1} - seen;
  }
  if (colorInput) {
    int output = -1, component = -1;
    const OtNode* source = OxNodeGetLinkOutput(shader, colorInput, output, component);
    material.texture = TextureOf(shader, source, component);
    // A ramp is tried only when the source was not an image, so at most one of the two indices is
    // set here.
    if (material.texture < 0) material.ramp = RampOf(source, component);
  }
  return material;
}

int MaterialReader::WithEmission(int material, raycast::Vec3 emission) {
  // Copied by value because the push_back below may move the list's storage, and because other
  // shapes may share the original. The copy is not cached, so later lookups of the shader still
  // find the material without the added emission.
  raycast::Material copy = scene_.materials[static_cast<std::size_t>(material)];
  copy.emission += emission;
  scene_.materials.push_back(copy);
  return static_cast<int>(scene_.materials.size()) - 1;
}

}  // namespace ox::render
