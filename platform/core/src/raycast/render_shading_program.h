#pragma once
// A shader network compiled for one render: a flat list of steps over a register file, run
// at every shading point. Compiling (render_shading_compiler.cpp) reads the nodes once; running
// looks nothing up by name. Programs are read-only while a render runs, so any number of
// threads may run one at once.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "raycast_math.h"

namespace ox::shading {

using raycast::Vec3;

// One value: a colour (r, g, b, a), a vector (x, y, z), a 2-vector or a scalar. Scalars
// fill all four components, so that a float read as a colour is grey.
struct Value {
  float r = 0, g = 0, b = 0, a = 0;
  static Value Scalar(float s) { return {s, s, s, s}; }
  static Value Colour(Vec3 c, float alpha = 1.0f) { return {c.x, c.y, c.z, alpha}; }
  Vec3 Rgb() const { return {r, g, b}; }
  float operator[](int i) const { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
};

// What a network sees of the point it shades.
struct Point {
  Vec3 P;        // world position
  Vec3 Po;       // object-space position
  Vec3 N;        // world normal, facing the ray
  Vec3 Ro, Rd;   // the ray's origin and direction
  float u = 0, v = 0;
  bool has_uv = false;  // the shape has texture coordinates (else u, v are 0)
  float sx = 0, sy = 0;  // screen position, -1 to 1 across the image, y up
  int x = 0, y = 0;      // pixel
  uint32_t id = 0;       // "id" of the shape
  // The shading context ("sc", as a network reads it): a surface, a displacement, or the
  // background a camera ray meets where it misses every shape.
  enum Context : int { kSurface = 0, kDisplacement = 1, kBackground = 2 };
  int sc = kSurface;
  const Value* user = nullptr;  // the shape's user data, by the program set's slots
  std::size_t user_count = 0;
};

// Data a step keeps for itself (a texture, a ramp, a nested program); owned by the program.
struct StepData {
  virtual ~StepData() = default;
};

struct Step;
using StepFunction = void (*)(const Step& step, const Point& point, Value* registers);

// One node of the network: reads its input registers, writes its output register(s)
// (the main output at `out`, a node's named outputs after it).
struct Step {
  StepFunction run = nullptr;
  uint16_t out = 0;
  std::array<uint16_t, 24> in{};  // registers of the inputs, in the rule's order
  const StepData* data = nullptr;
  std::array<int, 4> ints{};      // small settings known when compiling (modes, counts)
};

class Program {
 public:
  // Registers past this count make a network too large to compile.
  static constexpr std::size_t kMaxRegisters = 1024;

  uint16_t AddRegister(Value initial = {});
  void AddStep(const Step& step) { steps_.push_back(step); }
  Step& LastStep() { return steps_.back(); }
  const StepData* Keep(std::unique_ptr<StepData> data);
  std::size_t RegisterCount() const { return initial_.size(); }
  bool Empty() const { return steps_.empty(); }

  // Runs every step at `point`; `registers` holds RegisterCount() values on return.
  void Run(const Point& point, Value* registers) const;
  // Runs the program and answers register `result` (for callers that want one value,
  // such as displacement at a vertex).
  Value Evaluate(const Point& point, uint16_t result) const;

 private:
  std::vector<Value> initial_;
  std::vector<Step> steps_;
  std::vector<std::unique_ptr<StepData>> data_;
};

// Registers for one run of a program on this thread. Runs nest (a step may run a program
// of its own at another point); each level keeps its storage for the thread's next runs.
class ScopedRegisters {
 public:
  explicit ScopedRegisters(std::size_t count);
  ~ScopedRegisters();
  ScopedRegisters(const ScopedRegisters&) = delete;
  ScopedRegisters& operator=(const ScopedRegisters&) = delete;
  Value* data() { return data_; }
  const Value& operator[](uint16_t index) const { return data_[index]; }

 private:
  Value* data_ = nullptr;
};

// A surface's closure as the caster shades it: the registers of its diffuse reflectance,
// emitted radiance, opacity and transmission (the colour that passes into the surface in
// r, g, b, the index of refraction in a).
struct ClosureRegisters {
  uint16_t albedo = 0;
  uint16_t emission = 0;
  uint16_t opacity = 0;
  uint16_t transmission = 0;
};

}  // namespace ox::shading
