/*
 * Walks a universe's operator graph depth first and applies the enabled operators it reaches
 * through the function of their kind. AppliedOperators finds the starting operator and hands
 * GraphWalker a Cook that writes to its own edits_. Run handles order, loops and switches, and
 * Apply picks the work by entry name; running_ and done_ are shared by the whole walk, included
 * graphs too.
 */
#include "operator_graph.h"

#include <set>
#include <string>
#include <vector>

#include "cook.h"
#include "include_graph.h"

namespace ox::operators {

namespace {

using Apply = void (*)(Cook&, OtNode*);

// What each operator kind does to the scene; the graph's plumbing is the walker's own.
const struct {
  const char* entry;
  Apply apply;
} kOperatorKinds[] = {
    {"set_parameter", &ApplySetParameter}, {"set_transform", &ApplySetTransform},
    {"disable", &ApplyDisable},            {"collection", &ApplyCollection},
    {"string_replace", &ApplyStringReplace}, {"materialx", &ApplyMaterialx},
};

// An operator without an "enable" parameter has no slot and counts as enabled.
bool Enabled(const OtNode* op) {
  const ParamRef ref = FindParamRef(op, OtString("enable"));
  return !op->disabled && (!ref.slot || ref.slot->value.As<bool>());
}

std::vector<OtNode*> Inputs(const OtNode* op) {
  std::vector<OtNode*> inputs;
  const OtArray* array = OxOpGetInputs(op);
  for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i)
    inputs.push_back(static_cast<OtNode*>(OxArrayGetPtr(array, i)));
  return inputs;
}

class GraphWalker {
 public:
  explicit GraphWalker(Cook& cook) : cook_(cook) {}

  void Run(OtNode* op) {
    if (!op) return;
    if (done_.count(op)) return;
    if (!(op->entry->type & OX_NODE_OPERATOR)) {
      EmitMessagef(OX_LOG_ERRORS, OX_SEVERITY_ERROR, cook_.scene, "[operators] '%s' is no operator; it is skipped",
                   op->name.c_str());
      return;
    }
    // running_ holds the path from the start to here. With A fed by B and B by A, the second visit
    // to A stops, then B and A still apply, in that order.
    if (!running_.insert(op).second) {
      cook_.Error(op, "is its own input; the loop is cut here");
      return;
    }
    // Inputs and the enabled flag are read before any input runs, so an input operator that edits
    // this one does not change whether it is applied.
    const std::vector<OtNode*> inputs = Inputs(op);
    const bool enabled = Enabled(op);
    if (OxNodeIs(op, "switch_operator")) {
      const int index = OxNodeGetInt(op, "index");
      if (enabled && index >= 0 && size_t(index) < inputs.size()) Run(inputs[size_t(index)]);
      else if (enabled) cook_.Warning(op, "has no input " + std::to_string(index) + "; nothing is switched in");
      else if (!inputs.empty()) Run(inputs.front());  // a switched-off switch passes its first input
    } else {
      for (OtNode* input : inputs) Run(input);
    }
    if (enabled) Apply(op);
    running_.erase(op);
    done_.insert(op);
  }

 private:
  void Apply(OtNode* op) {
    if (OxNodeIs(op, "include_graph")) {
      RunIncludedGraph(cook_, op, [this](OtNode* included) { Run(included); });
      return;
    }
    for (const auto& kind : kOperatorKinds)
      if (OxNodeIs(op, kind.entry)) {
        kind.apply(cook_, op);
        return;
      }
    // These two have done their work through the inputs alone, so they end here without a warning.
    if (!OxNodeIs(op, "merge") && !OxNodeIs(op, "switch_operator"))
      cook_.Warning(op, "is an operator this renderer does not apply");
  }

  Cook& cook_;
  std::set<const OtNode*> running_, done_;
};

}  // namespace

AppliedOperators::AppliedOperators(OtUniverse* universe) {
  const OtNode* options = universe ? OxUniverseGetOptions(universe) : nullptr;
  if (!options || OxNodeGetBool(options, "ignore_operators")) return;
  OtNode* target = static_cast<OtNode*>(OxNodeGetPtr(options, "operator"));
  if (!target) target = OxOpGetTarget(universe);
  if (!target) return;
  Cook cook{universe, edits_, {}, 0};
  GraphWalker(cook).Run(target);
}

}  // namespace ox::operators
