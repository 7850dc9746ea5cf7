#pragma once
// The built-in functions: which one a call names for its argument types, and running it.
#include <string>
#include <vector>

#include "osl_shader.h"

namespace ox::osl {

struct BuiltinCall {
  int id = 0;
  Type result = Type::kFloat;
  std::vector<Type> args;  // the types the arguments are converted to
  bool drop_first = false;  // the first argument (a noise's name) is read here, not passed
};

bool IsBuiltin(const std::string& name);
// The function `name` called with `args` (`first_text`: the first argument's text when it is
// a string literal, else null), for a caller that wants `expected` (kVoid: any). False with
// `error` set when none fits.
bool ResolveBuiltin(const std::string& name, const std::vector<Type>& args, const std::string* first_text, Type expected,
                    BuiltinCall& call, std::string& error);
// Whether the function gives the type its reader wants (a noise: a float or a triple).
bool TypedByReader(int id);
void RunBuiltin(int id, Type result, const Value* args, int count, Value& out);

// Named constants (M_PI and its kin); false when `name` is none.
bool BuiltinConstant(const std::string& name, float& value);

}  // namespace ox::osl
