/*
 * One table, kRows, drives both directions: Export reads each host parameter and writes it under
 * the renderer name of the same index, and ImportNoiseShader walks the same rows the other way.
 * Export also records the document time it wrote. ComputeDirtyFlags compares that time with the
 * current one and asks IsStatic whether the difference matters.
 */
#include "plugin/translators/shaders/NoiseShaderTranslator.h"

#include <array>
#include <memory>

#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

namespace sp = ShaderParamTable::c4d_noise;


// Selects the getter, the setter and the conversion of a row. A new kind needs a case in both
// Export and ImportNoiseShader.
enum class Kind { Color, Int, Float, Vector, Bool, Movement, Time };

// A new parameter needs only a row, provided its kind exists. The offset is subtracted on export
// and added on import, so the two directions stay inverse.
struct Row {
  const OstrelShaderParam* param;  // null for "time", which the host shader does not hold
  Kind kind;
  Int32 offset;  // host value - renderer value, for the numbered choices
};

// Every parameter, in the renderer node's order.
const Row kRows[] = {
    {&sp::COLOR1, Kind::Color, 0},
    {&sp::COLOR2, Kind::Color, 0},
    {&sp::SEED, Kind::Int, 0},
    {&sp::NOISE, Kind::Int, SLA_NOISE_NOISE_FIRST},
    {&sp::OCTAVES, Kind::Float, 0},
    {&sp::SPACE, Kind::Int, SLA_NOISE_SPACE_FIRST},
    {&sp::GLOBAL_SCALE, Kind::Float, 0},
    {&sp::RELATIVE_SCALE, Kind::Vector, 0},
    {&sp::ANIMATION_SPEED, Kind::Float, 0},
    {&sp::LOOP_PERIOD, Kind::Float, 0},
    {nullptr, Kind::Time, 0},
    {&sp::MOVEMENT, Kind::Movement, 0},
    {&sp::SPEED, Kind::Float, 0},
    {&sp::ABSOLUTE, Kind::Bool, 0},
    {&sp::CYCLES, Kind::Float, 0},
    {&sp::LOW_CLIP, Kind::Float, 0},
    {&sp::HIGH_CLIP, Kind::Float, 0},
    {&sp::BRIGHTNESS, Kind::Float, 0},
    {&sp::CONTRAST, Kind::Float, 0},
    {&sp::COMPATIBILITY, Kind::Bool, 0},
};

constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// The renderer names of the rows, made once for the process.
const std::array<OtString, kRowCount>& RendererNames() {
  static const std::array<OtString, kRowCount> names = [] {
    std::array<OtString, kRowCount> made;
    // Name i belongs to row i; both loops index the two arrays together, so the order must not
    // differ.
    for (size_t i = 0; i < kRowCount; ++i)
      made[i] = OtString(kRows[i].param ? kRows[i].param->name.GetCString() : "time");
    return made;
  }();
  return names;
}

// Colours and plain vectors need different renderer setters although the host holds both as
// Vector; components are narrowed to float.
void ToNode(OtNode* node, OtString name, const Vector& v, bool rgb) {
  if (rgb) OxNodeSetRGB(node, name, static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
  else OxNodeSetVec(node, name, static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

// Connection keys: the wrapping network node's port id and the graph node's port name.
const OstrelShaderParam& AnimationSpeedInput() {
  static const OstrelShaderParam key = ShaderParamTable::EntryParam(EntryNames::kC4dNoise, "animation_speed");
  return key;
}
const OstrelShaderParam& MovementInput() {
  static const OstrelShaderParam key = ShaderParamTable::EntryParam(EntryNames::kC4dNoise, "movement");
  return key;
}
const OstrelShaderParam& SpeedInput() {
  static const OstrelShaderParam key = ShaderParamTable::EntryParam(EntryNames::kC4dNoise, "speed");
  return key;
}

}  // namespace

NoiseShaderTranslator::NoiseShaderTranslator(BaseList2D* element, RenderContext* context)
    : AbstractC4DShaderTranslator("NoiseShaderTranslator", element, context) {}

NoiseShaderTranslator::NoiseShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                             RenderContext* context)
    : AbstractC4DShaderTranslator("NoiseShaderTranslator", node, material, context) {}

void NoiseShaderTranslator::Export(Int32 step) {
  ProfileScope scope("virtual void NoiseShaderTranslator::Export(int)", GetNode());
  OtNode* node = GetNode();
  OstrelShaderNode* shader = GetShaderNode();
  // The parameters are written once, at step 0, and _lastExportTime is left untouched by later
  // steps.
  if (!node || !shader || step > 0) return;
  RenderContext* context = GetRenderContext();
  const Float64 time = context ? context->GetDocumentTime() : 0.0;
  for (size_t i = 0; i < kRowCount; ++i) {
    const Row& row = kRows[i];
    const OtString name = RendererNames()[i];
    switch (row.kind) {
      case Kind::Color: ToNode(node, name, ToRenderingColor(shader->GetColor(*row.param), nullptr), true); break;
      case Kind::Vector: ToNode(node, name, shader->GetVector(*row.param), false); break;
      case Kind::Movement: {
        OtVector movement;
        // Movement goes through the renderer's vector conversion with the scene's unit scale, or
        // 1.0 without a context. Kind::Vector rows, such as the relative scale, are copied
        // component by component instead.
        ConvertVectorToOx(shader->GetVector(*row.param), movement, true, context ? context->GetUnitScale() : 1.0);
        OxNodeSetVec(node, name, movement.x, movement.y, movement.z);
        break;
      }
      // If the first host choice were 100, a host value of 103 would be written as 3. Rows with
      // offset 0, such as the seed, pass unchanged.
      case Kind::Int: OxNodeSetInt(node, name, shader->GetInt32(*row.param) - row.offset); break;
      case Kind::Float: OxNodeSetFlt(node, name, static_cast<float>(shader->GetFloat(*row.param))); break;
      case Kind::Bool: OxNodeSetBool(node, name, shader->GetBool(*row.param)); break;
      // The time comes from the document, not from the shader, which is why its row has no
      // parameter.
      case Kind::Time: OxNodeSetFlt(node, name, static_cast<float>(time)); break;
    }
  }
  _lastExportTime = time;
}

// Tells whether the noise looks the same at every document time. A linked speed or movement counts
// as animated whatever number is stored, since the link may deliver another value. Without a
// shader node there is nothing to animate.
bool NoiseShaderTranslator::IsStatic() {
  OstrelShaderNode* shader = GetShaderNode();
  if (!shader) return true;
  if (IsInputConnected(AnimationSpeedInput()) || shader->GetFloat(sp::ANIMATION_SPEED) > 0.0) return false;
  if (IsInputConnected(MovementInput()) || IsInputConnected(SpeedInput())) return false;
  const Float speed = shader->GetFloat(sp::SPEED);
  const Vector movement = shader->GetVector(sp::MOVEMENT);
  // Movement shows only as speed times vector: speed 2 with movement (0, 5, 0) gives 10 on y and
  // is animated, while speed 0 makes any movement static.
  return speed * movement.x == 0.0 && speed * movement.y == 0.0 && speed * movement.z == 0.0;
}

// "Its values changed" is the framework's data bit, as for the other shader translators.
void NoiseShaderTranslator::ComputeDirtyFlags() {
  // Runs first because the bit below is added to the flags it leaves.
  AbstractShaderTranslator::ComputeDirtyFlags();
  RenderContext* context = GetRenderContext();
  // An unchanged time returns before the parameters are examined. The times are compared exactly,
  // so any difference counts.
  if (!context || context->GetDocumentTime() == _lastExportTime || IsStatic()) return;
  SetDirtyFlags((GetDirtyFlags() < 0 ? 0 : GetDirtyFlags()) | kDirtyData);
}

void NoiseShaderTranslator::ImportNoiseShader(OtNode* source, OstrelShaderNode* target, Float scale,
                                              OstrelColorManager& colorManager) {
  if (!source || !target) return;
  std::unique_ptr<OstrelShaderNode> held;
  OstrelShaderNode* destination = target;
  // The kind check is what permits the cast below. The host shader inside the graph node is
  // wrapped, and "held" keeps the wrapper alive until the function ends, as destination only
  // points to it.
  if (target->GetKind() == OSTREL_NODE_KIND_GV) {
    GvNode* gvNode = static_cast<OstrelGvShaderNode*>(target)->GetGvNode();
    BaseShader* shader = gvNode ? gvNode->GetFirstShader() : nullptr;
    // A graph node without a host shader has nothing to receive the values, so the import stops
    // with nothing changed.
    if (!shader) return;
    shader->SetName(gvNode->GetName());
    held = std::make_unique<OstrelBaseShaderNode>(shader);
    destination = held.get();
  }
  // The colour mode is taken from the original target, even when the values go to the wrapped
  // shader.
  const Int32 mode = GetColorMode(target, colorManager);
  for (size_t i = 0; i < kRowCount; ++i) {
    const Row& row = kRows[i];
    // Must stay ahead of the dereference of row.param below, which is null for the time row.
    if (row.kind == Kind::Time) continue;
    const OtString name = RendererNames()[i];
    const OstrelShaderParam& param = *row.param;
    switch (row.kind) {
      case Kind::Color: {
        const OtRGB c = OxNodeGetRGB(source, name);
        destination->SetColor(param, colorManager.ConvertVector(Vector(c.r, c.g, c.b), mode, false));
        break;
      }
      case Kind::Vector: {
        const OtVector v = OxNodeGetVec(source, name);
        destination->SetVector(param, Vector(v.x, v.y, v.z));
        break;
      }
      case Kind::Movement: {
        Vector movement;
        // The reverse of the conversion in Export, with the scale supplied by the caller in place
        // of the context's unit scale.
        ConvertVectorToC4D(OxNodeGetVec(source, name), movement, true, scale);
        destination->SetVector(param, movement);
        break;
      }
      // Adds back what Export subtracts: with a first host choice of 100, a renderer value of 3
      // becomes 103.
      case Kind::Int: destination->SetInt32(param, OxNodeGetInt(source, name) + row.offset); break;
      case Kind::Float: destination->SetFloat(param, OxNodeGetFlt(source, name)); break;
      case Kind::Bool: destination->SetBool(param, OxNodeGetBool(source, name)); break;
      case Kind::Time: break;
    }
  }
}
