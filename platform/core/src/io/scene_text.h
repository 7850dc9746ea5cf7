#pragma once
// Pieces of the scene-file text that the scene writers share (scene files, USD text and
// MaterialX attributes): arrays, user-parameter declarations and what can be written at all.
#include <functional>
#include <string>
#include <vector>

#include "base/core_internal.h"

namespace ox {

// The text of a node reference ("null" for none).
using NodeRefText = std::function<std::string(const void* node)>;

// "ARRAY elements keys TYPE" and the values; an array of arrays nests them ("null" for an
// unset element).
std::string ArrayText(const OtArray* array, const NodeRefText& ref);
// Whether a value can be written: no pointers, closures or arrays holding them.
bool SceneWritable(const Value& value);
// A user parameter's declaration as scene files give it: "constant INT", "indexed ARRAY FLOAT".
std::string DeclarationText(const OtUserParamEntry& decl);

// The output a link reads as scene files name it: "", "name", "r", "name.x".
std::string LinkOutputText(const Link& link);
// The shader nodes a shape is given ("shader": one node or an array), in order.
std::vector<const OtNode*> ShapeShaders(const OtNode* shape);

}  // namespace ox
