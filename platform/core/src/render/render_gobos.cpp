/*
 * Fills a raycast::Gobo from a light filter node: numbers and enum names are copied first, then
 * the "slidemap" input is compiled into a shading program. Without a link that program is run once
 * for a constant colour; with one, it is kept to be run later.
 */
#include "render_gobos.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ox/node.h"
#include "ox/params.h"
#include "shading/render_node_values.h"

namespace ox::render {
namespace {

using raycast::Gobo;

// Empty when the node lacks the parameter, which WrapOf and ModeOf turn into Clamp and Blend, as
// they do any unknown name.
std::string EnumParam(const OtNode* node, const char* name) {
  return HasParam(node, name) ? OxNodeGetStr(node, name).str() : std::string();
}

Gobo::Wrap WrapOf(const std::string& name) {
  if (name == "periodic") return Gobo::Wrap::Periodic;
  if (name == "black") return Gobo::Wrap::Black;
  if (name == "mirror") return Gobo::Wrap::Mirror;
  if (name == "file") return Gobo::Wrap::File;
  if (name == "missing") return Gobo::Wrap::Missing;
  return Gobo::Wrap::Clamp;
}

Gobo::Mode ModeOf(const std::string& name) {
  if (name == "replace") return Gobo::Mode::Replace;
  if (name == "add") return Gobo::Mode::Add;
  if (name == "sub") return Gobo::Mode::Sub;
  if (name == "mix") return Gobo::Mode::Mix;
  return Gobo::Mode::Blend;
}

}  // namespace

// On false, `out` already holds the placement, wraps and mode, but neither colour nor slide has
// been set.
bool ReadGobo(const OtNode* node, float power, ShadingContext& context, Gobo& out) {
  out.power = power;
  out.rotate = FltParam(node, "rotate", 0.0f);
  if (HasParam(node, "offset")) {
    const OtVector2 offset = OxNodeGetVec2(node, "offset");
    out.offset_s = offset.x;
    out.offset_t = offset.y;
  }
  out.scale_s = FltParam(node, "scale_s", 1.0f);
  out.scale_t = FltParam(node, "scale_t", 1.0f);
  out.wrap_s = WrapOf(EnumParam(node, "wrap_s"));
  out.wrap_t = WrapOf(EnumParam(node, "wrap_t"));
  out.density = FltParam(node, "density", 0.0f);
  out.mode = ModeOf(EnumParam(node, "filter_mode"));

  auto program = std::make_shared<shading::Program>();
  std::vector<std::string> user_names;  // a slide belongs to no shape: it has no user data
  NetworkCompiler compiler(*program, context, user_names);
  const uint16_t result = compiler.Input(node, "slidemap");
  // Tested before the program is evaluated or handed over, so a network that failed to compile is
  // never used.
  if (compiler.Failed()) {
    context.WarnOnce("too large:" + OxNodeGetName(node).str(),
                     "[render] gobo " + OxNodeGetName(node).str() + ": its slidemap network is too large; it is not applied");
    return false;
  }
  if (!compiler.Linked()) {
    out.color = program->Evaluate(shading::Point{}, result).Rgb();
    return true;
  }
  // `result` means something only within this program, so the two are stored together.
  out.slide = std::move(program);
  out.result = result;
  return true;
}

}  // namespace ox::render
