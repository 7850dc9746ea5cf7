// The parameter-setting operator: each enabled statement of "assignment" sets one parameter
// on every selected node that has it.
#include <string>
#include <vector>

#include "assignment.h"
#include "cook.h"
#include "parameter_value.h"

namespace ox::operators {

namespace {

// A statement counts as enabled when there is no enable array or when its index lies past that
// array's end. With three statements and enables of {false}, the first is off and the other two
// run.
bool StatementEnabled(const OtArray* enables, uint32_t index) {
  return !enables || index >= OxArrayGetNumElements(enables) || OxArrayGetBool(enables, index);
}

}  // namespace

void ApplySetParameter(Cook& cook, OtNode* op) {
  const OtArray* statements = FindParamRef(op, OtString("assignment")).slot ? OxNodeGetArray(op, "assignment") : nullptr;
  const OtArray* enables = FindParamRef(op, OtString("enable_assignment")).slot ? OxNodeGetArray(op, "enable_assignment") : nullptr;
  if (!statements || OxArrayGetType(statements) != OX_TYPE_STRING || OxArrayGetNumElements(statements) == 0) return;
  // Taken once before the loop, so each statement works on the same nodes whatever the statements
  // before it have changed.
  const std::vector<OtNode*> selected = cook.Selected(op);
  for (uint32_t i = 0; i < OxArrayGetNumElements(statements); ++i) {
    if (!StatementEnabled(enables, i)) continue;
    const std::string text = OxArrayGetStr(statements, i).str();
    Assignment assignment;
    std::string error;
    if (!ParseAssignment(text, assignment, error)) {
      cook.Error(op, "assignment \"" + text + "\": " + error + "; it is skipped");
      continue;
    }
    int assigned = 0;
    // Set once this statement has reported an error on a node. It holds back further errors for
    // the other nodes and the closing warning as well.
    bool refused = false;
    for (OtNode* node : selected) {
      const ParamRef ref = FindParamRef(node, OtString(assignment.parameter));
      if (!ref.slot) continue;
      if (ref.entry_param && ref.entry_param->index == 0) {  // the node's name stays
        cook.Error(op, "assignment \"" + text + "\": a node's name cannot be assigned; it is skipped");
        refused = true;
        break;
      }
      Value value;
      if (!AssignedValue(assignment, ref, cook.scene, value, error)) {
        // Named once per statement; nodes whose parameter takes the value still get it.
        if (!refused)
          cook.Error(op, "assignment \"" + text + "\" on '" + node->name.str() + "': the value " + error + "; it is skipped there");
        refused = true;
        continue;
      }
      // The edit is opened after the value has been worked out for this node's parameter, so a
      // node that refuses the value gets no edit from this statement.
      ParamSlot* slot = cook.edits.Edit(node, ref);
      slot->value = std::move(value);
      slot->set = true;
      ++assigned;
    }
    // Reached silently when something was assigned, when an error has already been reported, or
    // when the selection is empty, since then the parameter name is not to blame.
    if (!assigned && !refused && !selected.empty())
      cook.Warning(op, "no selected node has a parameter '" + assignment.parameter + "'; \"" + text + "\" changes nothing");
  }
}

}  // namespace ox::operators
