#pragma once
// The graph-include operator: an operator graph read from a scene file, run in its place.
#include <functional>

#include "cook.h"

namespace ox::operators {

// Reads the operators (and options) of the include's "filename" into a universe of their
// own, kept until the scene's edits are undone, and runs, through `run`, its operator named
// "target", else the file's target operator, else every operator no other one takes as
// input. Files included inside each other stop at a fixed depth.
void RunIncludedGraph(Cook& cook, OtNode* op, const std::function<void(OtNode*)>& run);

}  // namespace ox::operators
