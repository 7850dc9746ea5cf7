// Operator inputs and the universe's target operator.
#include <vector>

#include "base/core_internal.h"
#include "base/core_state.h"

namespace {

// Edits the "inputs" array of operator nodes and keeps the universe's target operator. Linking and
// unlinking read the array into a vector, change that and store a new array through
// OxNodeSetArray.
bool IsOperator(const OtNode* n) { return n && (n->entry->type & OX_NODE_OPERATOR); }

// Null elements are kept, as positions matter; a missing array gives an empty list.
std::vector<OtNode*> Inputs(const OtNode* op) {
  std::vector<OtNode*> nodes;
  const OtArray* a = OxNodeGetArray(op, "inputs");
  for (uint32_t i = 0; a && i < OxArrayGetNumElements(a); ++i) nodes.push_back(static_cast<OtNode*>(OxArrayGetPtr(a, i)));
  return nodes;
}

void SetInputs(OtNode* op, const std::vector<OtNode*>& nodes) {
  OtArray* a = OxArrayAllocate(uint32_t(nodes.size()), 1, OX_TYPE_NODE);
  for (size_t i = 0; i < nodes.size(); ++i) OxArraySetPtr(a, uint32_t(i), nodes[i]);
  // The parameter takes ownership of the new array.
  OxNodeSetArray(op, "inputs", a);
}

}  // namespace

bool OxOpLink(OtNode* input, OtNode* target, int index) {
  if (!IsOperator(input) || !IsOperator(target) || input == target || input->universe != target->universe) {
    OxMsgError("OxOpLink: both nodes must be distinct operators of one universe");
    return false;
  }
  std::vector<OtNode*> nodes = Inputs(target);
  // A negative index appends. Otherwise the input replaces what is at that index, and gaps are
  // filled with null: index 4 on two inputs gives five, with 2 and 3 null.
  if (index < 0) nodes.push_back(input);
  else if (index > 1000000) return false;
  else {
    if (size_t(index) >= nodes.size()) nodes.resize(size_t(index) + 1, nullptr);
    nodes[size_t(index)] = input;
  }
  SetInputs(target, nodes);
  return true;
}

// Removes every occurrence of the input and closes the gaps, so later inputs move down.
bool OxOpUnlink(OtNode* input, OtNode* target) {
  if (!IsOperator(target)) return false;
  std::vector<OtNode*> nodes = Inputs(target);
  std::vector<OtNode*> kept;
  for (OtNode* n : nodes)
    if (n != input) kept.push_back(n);
  if (kept.size() == nodes.size()) return false;
  SetInputs(target, kept);
  return true;
}

// Returns the node's own array, not a copy.
OtArray* OxOpGetInputs(const OtNode* op) { return IsOperator(op) ? OxNodeGetArray(op, "inputs") : nullptr; }

// A null operator clears the target.
bool OxOpSetTarget(OtUniverse* universe, OtNode* op) {
  OtUniverse* u = ox::Resolve(universe);
  if (op && (!IsOperator(op) || op->universe != u)) {
    OxMsgError("OxOpSetTarget: '%s' is not an operator of the universe", op->name.c_str());
    return false;
  }
  std::lock_guard lock(u->mutex);
  u->target_operator = op;
  return true;
}

OtNode* OxOpGetTarget(const OtUniverse* universe) {
  OtUniverse* u = ox::Resolve(universe);
  std::lock_guard lock(u->mutex);
  return u->target_operator;
}
