/*
 * Turns networks of linked shader nodes into the steps of a shading::Program, which read and write
 * numbered registers. Input() follows a parameter's links through Output() to CompileNode(), which
 * runs the node's value rule; Closure() does the like for surfaces and yields a set of registers.
 * The two call each other when a surface is linked as a value or a value as a surface. Finished
 * nodes are cached in outputs_ and closures_, while open_ marks those in progress for both paths.
 * ShadingContext reports problems once per key, and ReadImageTexture gathers an image node's
 * settings.
 */
#include "render_shading_compiler.h"

#include <algorithm>
#include <string_view>

#include "base/core_internal.h"
#include "colour/texture_conversion.h"
#include "ox/message.h"
#include "ox/node.h"
#include "ox/params.h"
#include "ox/texture.h"
#include "ox/universe.h"
#include "render_node_values.h"
#include "base/search_path.h"

namespace ox::render {

using shading::ClosureRegisters;
using shading::Point;
using shading::Step;
using shading::Value;

namespace {

// Value slot `i` (0 r/x, 1 g/y, 2 b/z, 3 a).
float& Slot(Value& v, int i) { return i == 0 ? v.r : i == 1 ? v.g : i == 2 ? v.b : v.a; }

// One component of a register, in every slot.
void RunPick(const Step& s, const Point&, Value* r) { r[s.out] = Value::Scalar(r[s.in[0]][s.ints[0]]); }

// A value whose components come from several links: ints[0] has a bit per linked component.
void RunAssemble(const Step& s, const Point&, Value* r) {
  // Starts from the parameter's own value, so components without a link keep it. A mask of 5 (bits
  // 0 and 2) replaces r and b and leaves g and a.
  Value v = r[s.in[0]];
  for (int i = 0; i < 4; ++i)
    if (s.ints[0] & (1 << i)) Slot(v, i) = r[s.in[1 + i]].r;
  // Written last from a local copy, so the result would be right even if the output register were
  // also one of the inputs.
  r[s.out] = v;
}

void RunCopy(const Step& s, const Point&, Value* r) { r[s.out] = r[s.in[0]]; }

// Inputs a node without a rule passes through, in order of preference.
constexpr const char* kPassThroughInputs[] = {"passthrough", "input", "color", "input1", "base_color", "shader"};

}  // namespace

void ShadingContext::WarnOnce(const std::string& key, const std::string& text) {
  if (said_.insert(key).second) ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, universe_, "%s", text.c_str());
}

// Shares said_ with WarnOnce(), so a key used for an info message also silences a later warning
// with that key, and the reverse.
void ShadingContext::InfoOnce(const std::string& key, const std::string& text) {
  if (said_.insert(key).second) ox::EmitMessagef(OX_LOG_INFO, OX_SEVERITY_INFO, universe_, "%s", text.c_str());
}

// The key is the entry name and not the node name, so a hundred nodes of one kind give a single
// warning.
void ShadingContext::NoRule(const OtNode* node) {
  const std::string entry = node->entry ? node->entry->name.str() : "?";
  WarnOnce("rule:" + entry, "[render] " + entry + " nodes have no shading rule in this renderer; their default is used");
}

raycast::Texture ReadImageTexture(const OtNode* source, ShadingContext& context) {
  raycast::Texture texture;
  // A relative name is looked up in the texture search path, as scene files write it.
  texture.path = FindOnSearchPath(context.universe(), "texture_searchpath", OxNodeGetStr(source, "filename").str());
  // Set whether or not the file can be read; the texture.missing flag below records which case
  // applies.
  const OtRGBA missing = OxNodeGetRGBA(source, "missing_texture_color");
  texture.missing_color = {missing.r, missing.g, missing.b};
  const std::string unreadable = raycast::TextureUnreadable(texture.path);
  texture.missing = !unreadable.empty();
  if (texture.missing)
    context.WarnOnce("texture:" + texture.path, "[render] image " + OxNodeGetName(source).str() + ": cannot read texture \"" +
                                                    texture.path + "\": " + unreadable + "; rendering its missing-texture colour");
  else if (const std::string channels = raycast::TextureChannelsWithoutColour(texture.path); !channels.empty()) {
    // Read as any file is: one or two channels (or "single_channel") as grey from the first.
    const bool grey = OxNodeGetBool(source, "single_channel") || std::count(channels.begin(), channels.end(), ',') < 2;
    // The channel names are counted by their commas: "u,v" has one and is read as grey, "u,v,w"
    // has two and is read as colour. The key is the path, so several image nodes on one file warn
    // once, naming the first.
    context.WarnOnce("channels:" + texture.path,
                     "[render] image " + OxNodeGetName(source).str() + ": texture \"" + texture.path +
                         "\" has no colour channel (R, G, B, A or Y), only " + channels + "; " +
                         (grey ? "its first is read as grey" : "its first three are read as red, green and blue"));
  }
  texture.sscale = OxNodeGetFlt(source, "sscale");
  texture.tscale = OxNodeGetFlt(source, "tscale");
  texture.soffset = OxNodeGetFlt(source, "soffset");
  texture.toffset = OxNodeGetFlt(source, "toffset");
  texture.sflip = OxNodeGetBool(source, "sflip");
  texture.tflip = OxNodeGetBool(source, "tflip");
  texture.swap_st = OxNodeGetBool(source, "swap_st");
  // Only the exact word "clamp" turns clamping on; every other wrap mode leaves it off, here and
  // for t.
  texture.sclamp = std::string_view(OxNodeGetStr(source, "swrap").c_str()) == "clamp";
  texture.tclamp = std::string_view(OxNodeGetStr(source, "twrap").c_str()) == "clamp";
  texture.single_channel = OxNodeGetBool(source, "single_channel");
  texture.start_channel = OxNodeGetByte(source, "start_channel");
  texture.multiply = ToVec3(OxNodeGetRGB(source, "multiply"));
  texture.offset = ToVec3(OxNodeGetRGB(source, "offset"));
  // The file's values are converted from its colour space into the rendering space.
  if (!texture.missing && FindParamRef(source, OtString("color_space")).slot) {
    // Reached only for a readable file on a node that has a color_space parameter; otherwise
    // to_rendering keeps its initial value. Without an options node the manager is null, and both
    // colour calls below receive it as such.
    const OtNode* options = OxUniverseGetOptions(context.universe());
    const auto* manager = options ? static_cast<const OtNode*>(OxNodeGetPtr(options, "color_manager")) : nullptr;
    const std::string space = colour::TextureColourSpace(manager, OxNodeGetStr(source, "color_space").str(), texture.path);
    texture.to_rendering = colour::ToRenderingSpace(manager, space);
  }
  return texture;
}

// Flattens a parameter's stored value into four slots, ignoring links. A name the node does not
// have, and types not listed here such as strings or arrays, give a default Value.
Value ParamValue(const OtNode* node, const std::string& param) {
  const ParamRef ref = FindParamRef(node, OtString(param));
  if (!ref.slot) return {};
  const ox::Value& v = ref.slot->value;
  switch (v.type) {
    case OX_TYPE_FLOAT: return Value::Scalar(v.As<float>());
    case OX_TYPE_INT:
    case OX_TYPE_ENUM: return Value::Scalar(static_cast<float>(v.As<int>()));
    case OX_TYPE_UINT: return Value::Scalar(static_cast<float>(v.As<uint32_t>()));
    case OX_TYPE_BYTE: return Value::Scalar(static_cast<float>(v.As<uint8_t>()));
    case OX_TYPE_BOOLEAN: return Value::Scalar(v.As<bool>() ? 1.0f : 0.0f);
    // A colour without alpha gets 1 in the fourth slot, while the vector types below get 0 there.
    case OX_TYPE_RGB: {
      const OtRGB c = v.As<OtRGB>();
      return {c.r, c.g, c.b, 1.0f};
    }
    case OX_TYPE_RGBA: {
      const OtRGBA c = v.As<OtRGBA>();
      return {c.r, c.g, c.b, c.a};
    }
    case OX_TYPE_VECTOR: {
      const OtVector c = v.As<OtVector>();
      return {c.x, c.y, c.z, 0.0f};
    }
    case OX_TYPE_VECTOR2: {
      const OtVector2 c = v.As<OtVector2>();
      return {c.x, c.y, 0.0f, 0.0f};
    }
    default: return {};
  }
}

NetworkCompiler::NetworkCompiler(shading::Program& program, ShadingContext& context, std::vector<std::string>& user_names)
    : program_(program), context_(context), user_names_(user_names) {}

// Reserves registers with consecutive numbers, which is what lets callers address a node's outputs
// as first + i. At least one is added even for a count of 0. Passing the limit only raises failed_
// and still returns a number, so compiling runs on and the flag has to be checked afterwards.
uint16_t NetworkCompiler::Block(int count) {
  const uint16_t first = program_.AddRegister();
  for (int i = 1; i < count; ++i) program_.AddRegister();
  if (program_.RegisterCount() > shading::Program::kMaxRegisters) failed_ = true;
  return first;
}

void NetworkCompiler::Emit(uint16_t out, shading::StepFunction run, std::initializer_list<uint16_t> inputs,
                           std::array<int, 4> ints, const shading::StepData* data) {
  Step step;
  step.run = run;
  step.out = out;
  step.ints = ints;
  step.data = data;
  // Too many inputs drop the step altogether, so after such a call Last() does not refer to it.
  if (inputs.size() > step.in.size()) {
    failed_ = true;
    return;
  }
  std::copy(inputs.begin(), inputs.end(), step.in.begin());
  program_.AddStep(step);
}

// Refers to the newest step in the program, so use it right after the Emit() it is meant for:
// compiling another input in between can append steps.
Step& NetworkCompiler::Last() { return program_.LastStep(); }

// A link into the whole parameter wins, and links into its components are then not looked at.
// Without any link the result is a constant made from the parameter's own value.
uint16_t NetworkCompiler::Input(const OtNode* node, const std::string& param) {
  const auto& links = node->links;
  if (const auto whole = links.find(param); whole != links.end() && whole->second.source) {
    linked_ = true;
    return Output(whole->second.source, whole->second.output_index, whole->second.component);
  }
  // Links into single components ("base_color.r", "offset.x").
  static constexpr std::string_view kLetters[] = {"rgba", "xyz"};
  // Both spellings share the same bits, so "offset.y" and "base_color.g" each set bit 1. If one
  // parameter has links under both, the xyz one is visited later and replaces the source.
  int mask = 0;
  std::array<uint16_t, 4> sources{};
  for (const std::string_view letters : kLetters)
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const auto link = links.find(param + "." + letters[i]);
      if (link == links.end() || !link->second.source) continue;
      linked_ = true;
      mask |= 1 << i;
      sources[i] = Output(link->second.source, link->second.output_index, link->second.component);
    }
  const uint16_t own = Constant(ParamValue(node, param));
  if (!mask) return own;
  const uint16_t out = Block(1);
  // Sources without a link stay register 0, which does no harm as RunAssemble reads only those
  // whose bit is set. With just "base_color.g" linked the mask is 2, and r, b and a come from own.
  Emit(out, RunAssemble, {own, sources[0], sources[1], sources[2], sources[3]}, {mask, 0, 0, 0});
  return out;
}

uint16_t NetworkCompiler::Output(const OtNode* source, int output_index, int component) {
  uint16_t reg = CompileNode(source);
  // The main output sits at the node's first register and named outputs follow it, so output_index
  // 0 is register + 1 and 2 is register + 3. A negative index means the main output.
  if (output_index >= 0) reg = static_cast<uint16_t>(reg + 1 + output_index);
  if (component < 0) return reg;
  const uint16_t picked = Block(1);
  // The component indexes straight into a Value, hence the clamp to its four slots.
  Emit(picked, RunPick, {reg}, {std::clamp(component, 0, 3), 0, 0, 0});
  return picked;
}

uint16_t NetworkCompiler::CompileNode(const OtNode* node) {
  // A node linked from several places is compiled once and its registers are shared.
  if (const auto done = outputs_.find(node); done != outputs_.end()) return done->second;
  if (open_.count(node)) {
    context_.WarnOnce("cycle:" + OxNodeGetName(node).str(),
                      "[render] shader " + OxNodeGetName(node).str() + " links back into itself; its default is used");
    return Constant({});
  }
  const std::string entry = node->entry ? node->entry->name.str() : "";
  const ValueRule* rule = FindValueRule(entry);
  if (!rule && node->entry && node->entry->output_type == OX_TYPE_CLOSURE && FindClosureRule(entry)) {
    // A surface linked where a value is read gives its reflectance.
    const uint16_t albedo = Closure(node).albedo;
    // Stored under outputs_ too, so later reads of this surface as a value skip the rule lookup.
    outputs_[node] = albedo;
    return albedo;
  }
  // Must come after the surface branch above: Closure() checks and marks open_ itself and would
  // take a node marked here for a cycle.
  open_.insert(node);
  uint16_t out = 0;
  if (rule) {
    // A rule either states its number of outputs or leaves it to the entry: an entry with 3 named
    // outputs then gets 4 registers, the main one first.
    const int outputs = rule->outputs != ValueRule::kEntryOutputs ? rule->outputs
                        : 1 + static_cast<int>(node->entry ? node->entry->outputs.size() : 0);
    // Reserved before the rule runs, because compiling the node's inputs adds registers of its own
    // and would otherwise break up the block.
    out = Block(outputs);
    rule->compile(*this, node, out);
  } else {
    context_.NoRule(node);
    // Picks the first listed input that the node has, whether or not it is linked; an unlinked one
    // passes its own value through.
    const auto pass = std::find_if(std::begin(kPassThroughInputs), std::end(kPassThroughInputs),
                                   [&](const char* name) { return HasParam(node, name); });
    out = pass != std::end(kPassThroughInputs) ? Input(node, *pass) : Constant({});
    if (node->entry && !node->entry->outputs.empty()) {
      // Named outputs follow the main one: they take the same default.
      const uint16_t block = Block(1 + static_cast<int>(node->entry->outputs.size()));
      // The inclusive bound covers the main output as well as the named ones. Copies are needed
      // because the registers after the passed-through one belong to something else.
      for (int i = 0; i <= static_cast<int>(node->entry->outputs.size()); ++i)
        Emit(static_cast<uint16_t>(block + i), RunCopy, {out});
      out = block;
    }
  }
  open_.erase(node);
  outputs_[node] = out;
  return out;
}

ClosureRegisters NetworkCompiler::DefaultClosure() {
  return {Constant(Value::Colour({0.7f, 0.7f, 0.7f})), Constant({}), Constant(Value::Scalar(1.0f)), NoTransmission()};
}

// The first three slots are zero and the fourth carries the index of refraction, so that one is
// set even where nothing is transmitted.
uint16_t NetworkCompiler::NoTransmission() { return Constant({0, 0, 0, kDefaultIor}); }

// A null shader gives the default surface. Otherwise the node is handled by its closure rule, by
// the default if it is a closure without a rule, or as a plain value.
ClosureRegisters NetworkCompiler::Closure(const OtNode* shader) {
  if (!shader) return DefaultClosure();
  if (const auto done = closures_.find(shader); done != closures_.end()) return done->second;
  const std::string entry = shader->entry ? shader->entry->name.str() : "";
  ClosureRegisters closure;
  // open_ is shared with CompileNode(), so a loop that passes through both surface and value links
  // is caught as well.
  if (open_.count(shader)) {
    context_.WarnOnce("cycle:" + OxNodeGetName(shader).str(),
                      "[render] shader " + OxNodeGetName(shader).str() + " links back into itself; its default is used");
    return DefaultClosure();
  }
  if (const ClosureRule* rule = FindClosureRule(entry)) {
    open_.insert(shader);
    // Four separate registers are handed to the rule to fill. They exist before it compiles any
    // inputs, so their numbers are settled whatever it adds.
    closure = {Block(1), Block(1), Block(1), Block(1)};
    (*rule)(*this, shader, closure);
    open_.erase(shader);
  } else if (shader->entry && shader->entry->output_type == OX_TYPE_CLOSURE) {
    context_.NoRule(shader);
    closure = DefaultClosure();
  } else {
    // A colour used as a surface is lit as a diffuse surface of that colour. The node is a
    // texture or pattern as often as not (an image, a noise): its value is taken at every
    // point, as that of a node linked into a surface is, not once at the texture's origin.
    closure = {Output(shader), Constant({}), Constant(Value::Scalar(1.0f)), NoTransmission()};
    linked_ = true;
  }
  closures_[shader] = closure;
  return closure;
}

// Unlike Closure() with a null shader, an unlinked input gives an empty value in the first
// register and not the default grey. Only a link into the whole parameter is considered.
ClosureRegisters NetworkCompiler::ClosureInput(const OtNode* node, const std::string& param) {
  const auto link = node->links.find(param);
  if (link == node->links.end() || !link->second.source)
    return {Constant({}), Constant({}), Constant(Value::Scalar(1.0f)), NoTransmission()};
  linked_ = true;
  return Closure(link->second.source);
}

// Compiles the input into another program, so the returned register number has meaning only within
// nested. The inner compiler keeps its own caches, since registers of the outer program cannot be
// reused there, but its linked_ and failed_ flags carry over to this one.
uint16_t NetworkCompiler::NestedInput(const OtNode* node, const std::string& param, shading::Program& nested) {
  NetworkCompiler inner(nested, context_, user_names_);
  const uint16_t result = inner.Input(node, param);
  linked_ |= inner.linked_;
  failed_ |= inner.failed_;
  return result;
}

// Slots are positions in user_names_, and new names go at the end, so numbers given out earlier
// stay valid. With two names present, asking for the second returns 1 and a new name returns 2.
int NetworkCompiler::UserSlot(const std::string& name) {
  const auto found = std::find(user_names_.begin(), user_names_.end(), name);
  if (found != user_names_.end()) return static_cast<int>(found - user_names_.begin());
  user_names_.push_back(name);
  return static_cast<int>(user_names_.size()) - 1;
}

}  // namespace ox::render
