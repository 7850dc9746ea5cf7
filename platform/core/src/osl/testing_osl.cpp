/*
 * Compiles a shader, runs it at one point with default parameters and hands back its first output
 * as three floats, with the compile messages as text.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "osl_shader.h"
#include "ox_testing_osl.h"

// Returns false when compilation fails, no output parameter exists or the run is stopped; in the
// last case `out` is still filled.
bool OxTestingRunOsl(const char* code, float u, float v, float out[3], char* errors, int errors_size) {
  using namespace ox::osl;
  out[0] = out[1] = out[2] = 0;
  const CompileResult compiled = Compile(code ? code : "");
  if (errors && errors_size > 0) {
    std::string text;
    for (const std::string& line : compiled.errors) text += line + "\n";
    // Long text is cut to leave room for the terminating zero: a buffer of 10 gets at most 9
    // characters.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(errors_size - 1));
    std::memcpy(errors, text.data(), n);
    errors[n] = 0;
  }
  if (!compiled.shader) return false;
  const std::vector<Param>& params = compiled.shader->params();
  std::vector<Value> values;
  for (const Param& p : params) values.push_back(p.value);
  Globals globals;
  globals.u = u, globals.v = v;
  globals.P[0] = u, globals.P[1] = v;
  const bool finished = compiled.shader->Run(globals, values.data());
  const auto first = std::find_if(params.begin(), params.end(), [](const Param& p) { return p.output; });
  if (first == params.end()) return false;
  const Value& value = values[static_cast<std::size_t>(first - params.begin())];
  if (IsTriple(first->type)) std::copy(value.f, value.f + 3, out);
  else out[0] = out[1] = out[2] = first->type == Type::kInt ? static_cast<float>(value.i) : value.f[0];
  return finished;
}
