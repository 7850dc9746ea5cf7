#pragma once
// Assignment statements of the parameter-setting operator, one per text:
//
//   statement := NAME [ "[" INDEX "]" ] "=" value
//   value     := NUMBER | 'TEXT' | "TEXT" | True | False | WORD
//                | "(" value { "," value } ")" | "[" value { [","] value } "]"
//
// e.g. `visibility = 0`, `shader = 'red'`, `shader[2] = 'mix1'`, `base_color = (0.8, 0.1, 0.1)`,
// `subdiv_type = 'catclark'`, `matrix = [[1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1]]`. A bare WORD
// (an enumeration's value written without quotes) reads as text.
#include <string>
#include <string_view>
#include <vector>

namespace ox::operators {

struct Literal {
  enum class Kind { Number, Text, Bool, List } kind = Kind::Number;
  double number = 0.0;
  std::string text;
  bool boolean = false;
  std::vector<Literal> items;  // List
};

struct Assignment {
  std::string parameter;
  int index = -1;  // the array element assigned, or -1 for the whole parameter
  Literal value;
};

// False with `error` saying what is wrong and where.
bool ParseAssignment(std::string_view text, Assignment& out, std::string& error);

// The numbers of a value: a number, or a list of numbers (nested lists flattened, as in
// "[[...]]"); false when anything else is found.
bool FlattenNumbers(const Literal& value, std::vector<double>& out);

}  // namespace ox::operators
