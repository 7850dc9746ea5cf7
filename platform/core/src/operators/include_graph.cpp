/*
 * Runs another file's operators on the current scene: the file loads into a universe of its own,
 * the operators to run are chosen there, and each goes to the caller's `run`. The depth counter
 * lives in the shared Cook, so an include reached through `run` sees it raised. The early returns
 * all come before the increment, which keeps the counter balanced.
 */
#include "include_graph.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/search_path.h"

namespace ox::operators {

namespace {

// Deeper than any graph a person includes; a file that includes itself stops here.
constexpr int kMaxIncludeDepth = 8;

std::vector<OtNode*> OutputOperators(OtUniverse* graph) {
  std::vector<OtNode*> operators;
  std::set<const void*> inputs;
  {
    std::lock_guard lock(graph->mutex);
    for (const auto& node : graph->nodes)
      if (node->entry->type & OX_NODE_OPERATOR) operators.push_back(node.get());
  }
  for (OtNode* op : operators) {
    const OtArray* array = OxOpGetInputs(op);
    for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) inputs.insert(OxArrayGetPtr(array, i));
  }
  std::vector<OtNode*> outputs;
  // If A takes B as input, only A is an output. Operators that feed each other in a ring are all
  // inputs, so none of them is returned.
  for (OtNode* op : operators)
    if (!inputs.count(op)) outputs.push_back(op);
  return outputs;
}

}  // namespace

void RunIncludedGraph(Cook& cook, OtNode* op, const std::function<void(OtNode*)>& run) {
  // The outermost include sees 0, so eight may be nested and the ninth is refused.
  if (cook.include_depth >= kMaxIncludeDepth) {
    cook.Error(op, "graphs are included more than " + std::to_string(kMaxIncludeDepth) + " deep; this one is skipped");
    return;
  }
  const std::string file = FindOnSearchPath(cook.scene, "procedural_searchpath", Text(op, "filename"));
  OtUniverse* graph = OxUniverse();
  if (!graph) return;
  // Handed over before loading, so the failure returns below need not destroy it.
  cook.edits.Keep(graph);
  OtParamValueMap* params = OxParamValueMap();
  // The options node is let in because its "operator" parameter may name the target below.
  OxParamValueMapSetInt(params, "mask", OX_NODE_OPERATOR | OX_NODE_OPTIONS);
  // A missing file is named here alone; a file that does not read, by the reader too.
  std::error_code error;
  const bool read = !file.empty() && std::filesystem::is_regular_file(file, error) && OxSceneLoad(graph, file.c_str(), params);
  OxParamValueMapDestroy(params);
  if (!read) {
    cook.Error(op, "cannot read the operator graph file '" + file + "'; nothing is included");
    return;
  }
  std::vector<OtNode*> targets;
  const std::string name = Text(op, "target");
  if (!name.empty()) {
    // A name that is not found, or is no operator, ends the include; it does not fall back to the
    // file's own target.
    OtNode* target = OxNodeLookUpByName(graph, OtString(name));
    if (!target || !(target->entry->type & OX_NODE_OPERATOR)) {
      cook.Error(op, "the file '" + file + "' has no operator '" + name + "'; nothing is included");
      return;
    }
    targets.push_back(target);
  } else if (OtNode* target = static_cast<OtNode*>(OxNodeGetPtr(OxUniverseGetOptions(graph), "operator"))) {
    targets.push_back(target);
  } else if (OtNode* file_target = OxOpGetTarget(graph)) {
    targets.push_back(file_target);
  } else {
    targets = OutputOperators(graph);
  }
  ++cook.include_depth;
  for (OtNode* target : targets) run(target);
  --cook.include_depth;
}

}  // namespace ox::operators
