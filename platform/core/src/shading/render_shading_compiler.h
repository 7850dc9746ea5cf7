#pragma once
// Compiles shader networks into shading programs, once per render: every node becomes a
// step by its entry's rule (render_shading_rules.cpp), inputs become registers that hold
// the parameter's value or the linked node's output. An entry without a rule is named once
// per render and passes its default through.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ox/types.h"
#include "raycast/raycast.h"
#include "raycast/render_shading_program.h"

namespace ox::render {

// What the compilers of one render share: the warnings said so far.
class ShadingContext {
 public:
  explicit ShadingContext(OtUniverse* universe) : universe_(universe) {}
  // Says `text` as a warning unless `key` was said before in this render.
  void WarnOnce(const std::string& key, const std::string& text);
  // Says `text` as information unless `key` was said before in this render.
  void InfoOnce(const std::string& key, const std::string& text);
  // An entry without a rule, named once per render.
  void NoRule(const OtNode* node);
  const OtUniverse* universe() const { return universe_; }

 private:
  OtUniverse* universe_;
  std::set<std::string> said_;
};

// The texture of an "image" node as the caster samples it; a file that cannot be read is
// said once per render and renders the node's missing-texture colour.
raycast::Texture ReadImageTexture(const OtNode* image, ShadingContext& context);

class NetworkCompiler {
 public:
  // Steps go into `program`; user-data attribute names get slots in `user_names`, shared
  // with the nested programs of the same network.
  NetworkCompiler(shading::Program& program, ShadingContext& context, std::vector<std::string>& user_names);

  // The closure of a surface shader in three registers. A shader that gives a colour
  // instead is lit as a diffuse surface of that colour.
  shading::ClosureRegisters Closure(const OtNode* shader);
  // The register that holds `source`'s output (`output_index` -1: the main output;
  // `component` -1: the whole value, else that component in every slot).
  uint16_t Output(const OtNode* source, int output_index = -1, int component = -1);
  // The register that holds input `param` of `node`: the linked output (whole or per
  // component), else the parameter's own value.
  uint16_t Input(const OtNode* node, const std::string& param);
  // The closure linked into a closure input; the default closure when nothing is linked.
  shading::ClosureRegisters ClosureInput(const OtNode* node, const std::string& param);
  uint16_t Constant(shading::Value value) { return program_.AddRegister(value); }
  // A closure's transmission where nothing passes (the index of refraction of glass).
  static constexpr float kDefaultIor = 1.5f;
  uint16_t NoTransmission();
  // Registers in a row (a step's named outputs, a closure's three registers).
  uint16_t Block(int count);
  // Runs `run` with the given input registers (and settings) writing `out`.
  void Emit(uint16_t out, shading::StepFunction run, std::initializer_list<uint16_t> inputs,
            std::array<int, 4> ints = {}, const shading::StepData* data = nullptr);
  shading::Step& Last();
  const shading::StepData* Keep(std::unique_ptr<shading::StepData> data) { return program_.Keep(std::move(data)); }

  // A program of its own for input `param` of `node`, for steps that evaluate it at other
  // points (projections); its result register.
  uint16_t NestedInput(const OtNode* node, const std::string& param, shading::Program& nested);
  // The slot of a user-data attribute.
  int UserSlot(const std::string& name);

  // An AOV-writing shader: `reg` holds, at each point, the value the AOV `name` takes there;
  // `blend`: covered by the surface's opacity.
  struct AovWrite {
    std::string name;
    uint16_t reg = 0;
    bool blend = true;
  };
  void WriteAov(std::string name, uint16_t reg, bool blend) { aov_writes_.push_back({std::move(name), reg, blend}); }
  // The network's AOV writes, the inner ones of a chain first.
  const std::vector<AovWrite>& AovWrites() const { return aov_writes_; }

  // True once a link was followed, or a value node stands for the surface: the network's
  // value may vary from point to point.
  bool Linked() const { return linked_; }
  bool Failed() const { return failed_; }
  ShadingContext& context() { return context_; }

 private:
  uint16_t CompileNode(const OtNode* node);
  shading::ClosureRegisters DefaultClosure();

  shading::Program& program_;
  ShadingContext& context_;
  std::vector<std::string>& user_names_;
  std::map<const OtNode*, uint16_t> outputs_;  // compiled nodes: their first output register
  std::map<const OtNode*, shading::ClosureRegisters> closures_;
  std::set<const OtNode*> open_;  // nodes being compiled: a link back to one is a cycle
  std::vector<AovWrite> aov_writes_;
  bool linked_ = false;
  bool failed_ = false;
};

// The value of a node's parameter as a register value (colours with alpha 1, scalars in
// every slot); zero for parameters that hold no value.
shading::Value ParamValue(const OtNode* node, const std::string& param);

// The rules: how a node of an entry becomes steps. A value rule writes `out` (and the named
// outputs after it); a closure rule writes the closure's three registers.
struct ValueRule {
  void (*compile)(NetworkCompiler& compiler, const OtNode* node, uint16_t out);
  int outputs = 1;  // registers the node's outputs take; kEntryOutputs: one more than its entry lists
  static constexpr int kEntryOutputs = -1;
};
using ClosureRule = void (*)(NetworkCompiler& compiler, const OtNode* node, shading::ClosureRegisters closure);
const ValueRule* FindValueRule(const std::string& entry);
const ClosureRule* FindClosureRule(const std::string& entry);

}  // namespace ox::render
