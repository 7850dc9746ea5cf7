/*
 * Turns shader nodes into entries of the scene's material, program, texture and AOV lists, which
 * refer to each other by index. MaterialOf is the way in for shapes: it picks the override or the
 * shape's first shader, has ShaderMaterial compile it once, and remembers the index under the
 * shader node. A network that reads user data then gets a further copy for each shape, with that
 * shape's values filled in. Background and AOV shaders go through the same compiler but leave a
 * program rather than a material. The lists grow at their end, so an index handed out earlier
 * stays good.
 */
#include "render_materials.h"

#include <algorithm>
#include <utility>

#include "base/core_internal.h"
#include "ox/array.h"
#include "ox/message.h"
#include "ox/node.h"
#include "ox/node_entry.h"
#include "ox/params.h"
#include "shading/render_node_values.h"

namespace ox::render {

// Answers one value per name, in the order of the names, because the network finds its user data
// by slot number. A name that is missing or not constant still takes up its slot, with alpha -1.
std::vector<shading::Value> ShapeUserValues(const OtNode* shape, const std::vector<std::string>& names) {
  std::vector<shading::Value> values;
  values.reserve(names.size());
  for (const std::string& name : names) {
    const ox::ParamRef ref = ox::FindParamRef(shape, OtString(name));
    const bool constant = ref.user_param && ref.user_param->category == OX_USERDEF_CONSTANT;
    shading::Value value = constant ? ParamValue(shape, name) : shading::Value{0, 0, 0, -1};
    // Without this, a constant whose alpha is, say, -0.5 would look absent to the network.
    if (constant && value.a < 0) value.a = 0;  // a negative alpha of its own is still a value
    values.push_back(value);
  }
  return values;
}

int MaterialReader::TextureOf(const OtNode*, const OtNode* source, int component) {
  if (!source || !OxNodeIs(source, "image")) return -1;
  raycast::Texture texture = ReadImageTexture(source, context_);
  texture.component = component;
  scene_.textures.push_back(texture);
  return static_cast<int>(scene_.textures.size()) - 1;
}

// The shape's first shader ("shader" holds one node, or an array of them).
const OtNode* MaterialReader::FirstShader(const OtNode* shape) {
  const OtNode* shader = nullptr;
  const ox::ParamRef ref = ox::FindParamRef(shape, "shader");
  if (ref.slot && ref.slot->value.type == OX_TYPE_ARRAY) {
    // An empty array leaves the shader null, the same answer as a shape with no shader at all, so
    // MaterialOf falls back to material 0.
    const OtArray* shaders = OxNodeGetArray(shape, "shader");
    if (shaders && OxArrayGetNumElements(shaders) > 0)
      shader = static_cast<const OtNode*>(OxArrayGetPtr(shaders, 0));
  } else if (ref.slot) {
    shader = static_cast<const OtNode*>(OxNodeGetPtr(shape, "shader"));
  }
  return shader;
}

// Works in two stages: first the material of the shader, shared by the shapes that use it, then,
// when its network has user-data names, a copy for this shape. For instance, a shader compiled to
// material 3 and used by two shapes may give them materials 4 and 5; 3 stays behind as the pattern
// to copy. Asking again for the same shape returns the same index.
int MaterialReader::MaterialOf(const OtNode* shape) {
  const OtNode* shader = override_ ? override_ : FirstShader(shape);
  if (!shader) return 0;
  int index = 0;
  if (auto found = materials_.find(shader); found != materials_.end()) {
    index = found->second;
  } else {
    std::vector<std::string> user_names;
    scene_.materials.push_back(ShaderMaterial(shader, user_names));
    index = static_cast<int>(scene_.materials.size()) - 1;
    materials_.emplace(shader, index);
    // The names are kept under the material's index, and an entry here is what marks a material as
    // needing a copy per shape.
    if (!user_names.empty()) user_names_.emplace(index, std::move(user_names));
  }
  const auto names = user_names_.find(index);
  if (names == user_names_.end()) return index;
  // The network reads user data: the shape's own values, in a material of its own.
  if (auto copy = shape_materials_.find({index, shape}); copy != shape_materials_.end()) return copy->second;
  raycast::Material material = scene_.materials[static_cast<std::size_t>(index)];
  material.user_data = ShapeUserValues(shape, names->second);
  scene_.materials.push_back(std::move(material));
  const int own = static_cast<int>(scene_.materials.size()) - 1;
  shape_materials_.emplace(std::make_pair(index, shape), own);
  // The copy carries the names too, so that UserNames answers for the index the caller receives,
  // not just for the shared pattern.
  user_names_.emplace(own, names->second);
  return own;
}

const std::vector<std::string>* MaterialReader::UserNames(int material) const {
  const auto names = user_names_.find(material);
  return names == user_names_.end() ? nullptr : &names->second;
}

// Compiles the network, runs it once, and then either keeps the resulting constants or stores the
// program in the scene. On return `user_names` is empty unless the program is kept, which is how
// MaterialOf knows whether copies are needed.
raycast::Material MaterialReader::ShaderMaterial(const OtNode* shader, std::vector<std::string>& user_names) {
  raycast::Material material;
  if (OxNodeIs(shader, "matte")) {
    material.hold_out = true;
    return material;
  }
  // Shadow rays pass a surface by its own "opacity" (the value set on the shader).
  if (const OtParamEntry* opacity = OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(shader), "opacity")) {
    const float grey = OxParamGetType(opacity) == OX_TYPE_FLOAT ? OxNodeGetFlt(shader, "opacity") : 0.0f;
    const raycast::Vec3 seen = OxParamGetType(opacity) == OX_TYPE_RGB ? ToVec3(OxNodeGetRGB(shader, "opacity"))
                                                                      : raycast::Vec3{grey, grey, grey};
    // Shadow transmission is the complement of opacity, per channel: an opacity of 0.25 lets 0.75
    // of the light through.
    material.shadow_transmission = raycast::Vec3{1, 1, 1} - seen;
  }
  shading::Program program;
  NetworkCompiler compiler(program, context_, user_names);
  const shading::ClosureRegisters closure = compiler.Closure(shader);
  if (compiler.Failed()) {
    context_.WarnOnce("too large:" + OxNodeGetName(shader).str(),
                      "[render] shader " + OxNodeGetName(shader).str() + ": its network is too large; it renders grey");
    user_names.clear();
    return material;
  }
  // The registers are sized from the finished program, so this has to follow the compilation.
  shading::ScopedRegisters registers(program.RegisterCount());
  // The values at a plain point: the constants of a network without links; of one with
  // links, whether it lets light through (the caster then evaluates it at every point).
  program.Run(shading::Point{}, registers.data());
  for (const NetworkCompiler::AovWrite& write : compiler.AovWrites()) {
    const int slot = AovSlot(write.name);
    // The register serves a material that keeps its program; the value read here serves one whose
    // program is dropped below.
    if (slot >= 0) material.aov_writes.push_back({slot, write.reg, registers[write.reg], write.blend});
  }
  const shading::Value transmission = registers[closure.transmission];
  material.transmission = transmission.Rgb();
  // The closure's transmission register carries two things: the colour in r, g, b and the index of
  // refraction in alpha.
  material.ior = transmission.a;
  material.transmissive = std::max({transmission.r, transmission.g, transmission.b}) > 0.0f;
  if (!compiler.Linked()) {
    material.albedo = registers[closure.albedo].Rgb();
    material.emission = registers[closure.emission].Rgb();
    const shading::Value o = registers[closure.opacity];
    // Opacity becomes one number, the mean of the channels: (1, 0.5, 0) gives 0.5.
    material.opacity = std::clamp((o.r + o.g + o.b) / 3.0f, 0.0f, 1.0f);
    user_names.clear();
    return material;
  }
  // The index is taken before the push, when the list's size is the place the program is about to
  // get.
  material.program = static_cast<int>(scene_.programs.size());
  material.closure = closure;
  // The program yields the emission at each point, so the constant starts at zero and is left for
  // what WithEmission adds.
  material.emission = {};
  scene_.programs.push_back(std::move(program));
  return material;
}

// `reg` is set even when the network fails, so the result has to be tested for -1 before the
// register is used.
int MaterialReader::BackgroundProgram(const OtNode* shader, const std::string& param, uint16_t& reg) {
  shading::Program program;
  std::vector<std::string> user_names;
  NetworkCompiler compiler(program, context_, user_names);
  reg = compiler.Input(shader, param);
  if (compiler.Failed()) {
    context_.WarnOnce("too large:" + OxNodeGetName(shader).str(),
                      "[render] background " + OxNodeGetName(shader).str() + ": its network is too large; its own colour is shown");
    return -1;
  }
  scene_.programs.push_back(std::move(program));
  return static_cast<int>(scene_.programs.size()) - 1;
}

void MaterialReader::ReadAovShaders(const OtNode* options) {
  const OtArray* shaders = HasParam(options, "aov_shaders") ? OxNodeGetArray(options, "aov_shaders") : nullptr;
  if (!shaders || OxArrayGetType(shaders) != OX_TYPE_NODE) return;
  for (uint32_t i = 0; i < OxArrayGetNumElements(shaders); ++i) {
    const auto* shader = static_cast<const OtNode*>(OxArrayGetPtr(shaders, i));
    if (!shader || OxNodeIsDisabled(shader)) continue;
    const std::string name = OxNodeGetName(shader).str();
    shading::Program program;
    std::vector<std::string> user_names;
    NetworkCompiler compiler(program, context_, user_names);
    // The closure itself is not needed; compiling it is what collects the AOV writes read below.
    compiler.Closure(shader);
    if (compiler.Failed()) {
      context_.WarnOnce("too large:" + name, "[render] AOV shader " + name + ": its network is too large; it writes nothing");
      continue;
    }
    if (compiler.AovWrites().empty()) {
      context_.WarnOnce("no aov:" + name, "[render] AOV shader " + name + " writes no AOV; it changes nothing");
      continue;
    }
    raycast::AovShader aov;
    // Slots are claimed after the checks above, so a shader that is left out uses up none. The
    // value stays empty because the program is kept and run for each point.
    for (const NetworkCompiler::AovWrite& write : compiler.AovWrites())
      if (const int slot = AovSlot(write.name); slot >= 0) aov.writes.push_back({slot, write.reg, {}, write.blend});
    aov.program = static_cast<int>(scene_.programs.size());
    scene_.programs.push_back(std::move(program));
    scene_.aov_shaders.push_back(std::move(aov));
  }
}

// Finds the name or appends it, so shaders that write the same AOV share a slot. A full list still
// answers for the names it already holds.
int MaterialReader::AovSlot(const std::string& name) {
  std::vector<std::string>& names = scene_.custom_aovs;
  if (const auto found = std::find(names.begin(), names.end(), name); found != names.end())
    return static_cast<int>(found - names.begin());
  if (names.size() >= raycast::kMaxCustomAovs) {
    context_.WarnOnce("aov:" + name, "[render] AOV \"" + name + "\": shaders write more than " +
                                         std::to_string(raycast::kMaxCustomAovs) + " AOVs; it stays black");
    return -1;
  }
  names.push_back(name);
  return static_cast<int>(names.size()) - 1;
}

// Appends a changed copy instead of editing in place, since other shapes may share the original
// material.
int MaterialReader::WithEmission(int material, raycast::Vec3 emission) {
  raycast::Material copy = scene_.materials[static_cast<std::size_t>(material)];
  copy.emission += emission;
  scene_.materials.push_back(copy);
  return static_cast<int>(scene_.materials.size()) - 1;
}

}  // namespace ox::render
