#pragma once
// Operator graphs: an operator's inputs are the NODE array "inputs"; the universe's target
// operator is the one evaluated before a render.
#pragma GCC visibility push(default)
#include "ox/types.h"

// Links operator `input` into `target`'s inputs at `index` (-1: appended). False when either
// node is not an operator or the index is out of range.
bool OxOpLink(OtNode* input, OtNode* target, int index);
// Removes every occurrence of `input` from `target`'s inputs; false when there was none.
bool OxOpUnlink(OtNode* input, OtNode* target);
// The inputs of an operator (owned by the node), or null.
OtArray* OxOpGetInputs(const OtNode* op);
// The universe's target operator (null universe: the default one); null clears it.
bool OxOpSetTarget(OtUniverse* universe, OtNode* op);
OtNode* OxOpGetTarget(const OtUniverse* universe);
#pragma GCC visibility pop
