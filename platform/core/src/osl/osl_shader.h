#pragma once
// The shading language of "osl" nodes: a shader compiled from its source, ready to run at a
// shading point. What the compiler takes:
//
//     shader NAME(TYPE NAME = DEFAULT [[ metadata ]], ..., output TYPE NAME = DEFAULT) { ... }
//
// ("surface", "displacement" and "volume" as well) with the types int, float, color, point,
// vector, normal and string; defaults are constant expressions. The body has local
// declarations, expressions (arithmetic, comparisons, logic, ?:, assignments with = += -= *=
// /=, ++ and --, components by [i] or .x/.y/.z/.r/.g/.b, casts and type constructors), blocks,
// if/else, for, while, do/while, break, continue and return; the built-in functions of
// osl_builtins.cpp; the shading globals P, N, Ng, I, u, v and time. Anything else is a compile
// error, "<source>:LINE: error: MESSAGE", as a compiler reports it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ox::osl {

enum class Type : uint8_t { kInt, kFloat, kColor, kPoint, kVector, kNormal, kString, kVoid };

bool IsTriple(Type type);
const char* TypeName(Type type);

// One value: an int in `i`, a float in f[0], a triple in f, a string in s.
struct Value {
  float f[3] = {0, 0, 0};
  int i = 0;
  const std::string* s = nullptr;
};

struct Param {
  std::string name;
  Type type = Type::kFloat;
  bool output = false;
  Value value;                // the default
  std::string string_value;   // a string's default (value.s points into the shader)
  int line = 1;
};

// What the shader sees of the point it shades.
struct Globals {
  float P[3] = {0, 0, 0};
  float N[3] = {0, 0, 1};
  float Ng[3] = {0, 0, 1};
  float I[3] = {0, 0, -1};
  float u = 0, v = 0;
  float time = 0;
};

class Program;

class Shader {
 public:
  explicit Shader(std::unique_ptr<Program> program);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  const std::string& name() const;
  const std::vector<Param>& params() const;

  // Runs the shader at one point. `values` holds one value per parameter, in order: the
  // inputs as given, the outputs as the run leaves them (their defaults where the shader
  // writes nothing). False when the run was stopped: a loop that ran too long.
  bool Run(const Globals& globals, Value* values) const;

  // Loop rounds one run may take before it stops.
  static constexpr long kMaxLoopRounds = 1000000;

 private:
  std::unique_ptr<Program> program_;
};

struct CompileResult {
  std::shared_ptr<const Shader> shader;  // null when there are errors
  std::vector<std::string> errors;
};

// Compiles the source; the same source compiles once for the process.
CompileResult Compile(const std::string& source);

}  // namespace ox::osl
