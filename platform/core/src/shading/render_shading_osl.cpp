/*
 * Turns a node's OSL code into one step and runs that step at shading points. OslRule does the
 * work that does not depend on the point: it compiles the code, sorts the parameters into outputs,
 * strings and register inputs, and hands an OslStep to the program. RunOsl then fills an array of
 * OSL values, runs the shader with the point's globals and writes the outputs to registers.
 * `inputs` and `strings` are indexed like the shader's params(), so the three must stay in the
 * same order.
 */
#include "render_shading_osl.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/core_internal.h"
#include "ox/node.h"
#include "osl/osl_shader.h"
#include "render_node_values.h"
#include "render_shading_compiler.h"

namespace ox::render {
namespace {

using shading::Point;
using shading::Step;
using shading::Value;

struct OslStep : shading::StepData {
  std::shared_ptr<const osl::Shader> shader;
  std::vector<uint16_t> inputs;      // per parameter: the input's register (outputs: unused)
  std::vector<std::string> strings;  // per parameter: a string input's value
  std::vector<std::size_t> outputs;  // the parameters of the node's outputs, in order
  const OtUniverse* universe = nullptr;
  std::string node_name;
  // Mutable because a step sees its data as const; atomic so that several threads reaching the
  // limit together still send one message.
  mutable std::atomic<bool> stopped{false};  // said once per render
};

osl::Value ToOsl(const Value& v, osl::Type type) {
  osl::Value out;
  // The cast cuts towards zero: 2.9 becomes 2.
  if (type == osl::Type::kInt) out.i = static_cast<int>(v.r);
  else if (type == osl::Type::kFloat) out.f[0] = v.r;
  else out.f[0] = v.r, out.f[1] = v.g, out.f[2] = v.b;
  return out;
}

Value FromOsl(const osl::Value& v, osl::Type type) {
  switch (type) {
    case osl::Type::kInt: return Value::Scalar(static_cast<float>(v.i));
    case osl::Type::kFloat: return Value::Scalar(v.f[0]);
    case osl::Type::kString: return {};
    case osl::Type::kColor: return {v.f[0], v.f[1], v.f[2], 1.0f};
    default: return {v.f[0], v.f[1], v.f[2], 0.0f};
  }
}

void RunOsl(const Step& s, const Point& point, Value* r) {
  const auto& data = *static_cast<const OslStep*>(s.data);
  const std::vector<osl::Param>& params = data.shader->params();
  // Up to 32 parameters live on the stack, which spares a heap allocation at every shading point.
  constexpr std::size_t kSmall = 32;
  osl::Value small[kSmall];
  std::vector<osl::Value> large;
  osl::Value* values = small;
  if (params.size() > kSmall) {
    large.resize(params.size());
    values = large.data();
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const osl::Param& p = params[i];
    // An output starts from the parameter's own value, so it holds something even when the shader
    // does not assign it.
    if (p.output) values[i] = p.value;
    else if (p.type == osl::Type::kString) values[i] = osl::Value{}, values[i].s = &data.strings[i];
    else values[i] = ToOsl(r[data.inputs[i]], p.type);
  }
  osl::Globals globals;
  const auto copy = [](float* to, const raycast::Vec3& from) { to[0] = from.x, to[1] = from.y, to[2] = from.z; };
  copy(globals.P, point.P);
  copy(globals.N, point.N);
  copy(globals.Ng, point.N);
  copy(globals.I, point.Rd);
  globals.u = point.u;
  globals.v = point.v;
  if (!data.shader->Run(globals, values) && !data.stopped.exchange(true))
    ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, data.universe,
                     "[render] osl %s: a loop ran past %ld rounds at one point; the shader stopped there",
                     data.node_name.c_str(), osl::Shader::kMaxLoopRounds);
  for (std::size_t i = 0; i < data.outputs.size(); ++i) {
    const std::size_t p = data.outputs[i];
    const Value value = FromOsl(values[p], params[p].type);
    // The first output lands twice: with outputs A and B, `out` and `out` + 1 hold A, and `out` +
    // 2 holds B.
    if (i == 0) r[s.out] = value;
    r[s.out + 1 + i] = value;
  }
}

}  // namespace

void OslRule(NetworkCompiler& compiler, const OtNode* node, uint16_t out) {
  const std::string name = OxNodeGetName(node).str();
  const std::string code = OxNodeGetStr(node, "code").str();
  const osl::CompileResult compiled = osl::Compile(code);
  // On failure no step is emitted, so `out` keeps the value it already holds.
  if (!compiled.shader) {
    compiler.context().WarnOnce("osl:" + name, "[render] osl " + name + (code.empty() ? " has no code" : ": its code does not compile") +
                                                   "; its default is used");
    return;
  }
  auto data = std::make_unique<OslStep>();
  data->shader = compiled.shader;
  data->universe = compiler.context().universe();
  data->node_name = name;
  const std::vector<osl::Param>& params = compiled.shader->params();
  data->inputs.resize(params.size());
  data->strings.resize(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    const osl::Param& p = params[i];
    const std::string param = "param_" + p.name;
    if (p.output) data->outputs.push_back(i);
    else if (p.type == osl::Type::kString) data->strings[i] = HasParam(node, OtString(param)) ? OxNodeGetStr(node, param.c_str()).str() : p.string_value;
    else data->inputs[i] = compiler.Input(node, param);
  }
  // Outputs the node's entry does not list (code set since) have no register to go to.
  const std::size_t listed = node->entry ? node->entry->outputs.size() : 0;
  // RunOsl writes register `out` + 1 + i for each output left here, so the cut keeps it within the
  // registers reserved for this node.
  if (data->outputs.size() > listed) data->outputs.resize(listed);
  if (data->outputs.empty()) return;
  compiler.Emit(out, RunOsl, {}, {}, compiler.Keep(std::move(data)));
}

}  // namespace ox::render
