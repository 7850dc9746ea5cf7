#pragma once
// A statement's value as the value of one parameter: numbers into numbers, tuples into
// colours and vectors (one number fills them all), sixteen numbers into a matrix, text into
// strings, enumeration values and nodes (by name, in the scene's universe), and lists into
// arrays.
#include <string>

#include "assignment.h"
#include "base/core_internal.h"

namespace ox::operators {

// The value of `ref` after `assignment` (the whole parameter, or one element of an array
// parameter, which grows to hold it). False with `error` saying why the value does not fit.
bool AssignedValue(const Assignment& assignment, const ParamRef& ref, OtUniverse* scene, Value& out,
                   std::string& error);

}  // namespace ox::operators
