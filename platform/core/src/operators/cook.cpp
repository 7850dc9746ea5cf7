/*
 * Gives the operators their shared services: messages that name the operator, a reader for string
 * parameters, and the scene's nodes, whole or narrowed by a selection. Selected parses the
 * selection text, then tests each node of a fresh snapshot along with the collections recorded for
 * it.
 */
#include "cook.h"

#include <memory>

#include "selection.h"

namespace ox::operators {

namespace {
std::string Prefix(const OtNode* op) { return "[operators] " + op->entry->name.str() + " '" + op->name.str() + "': "; }
}  // namespace

void Cook::Error(const OtNode* op, const std::string& text) const {
  EmitMessage(OX_LOG_ERRORS, OX_SEVERITY_ERROR, scene, (Prefix(op) + text).c_str());
}

void Cook::Warning(const OtNode* op, const std::string& text) const {
  EmitMessage(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, scene, (Prefix(op) + text).c_str());
}

std::string Text(const OtNode* node, const char* param) {
  const ParamRef ref = FindParamRef(node, OtString(param));
  return ref.slot && ref.slot->value.type == OX_TYPE_STRING ? ref.slot->value.str.str() : std::string();
}

std::vector<OtNode*> Cook::Nodes() const {
  // The lock covers just the copying, so callers walk the snapshot without holding it. The
  // pointers do not own their nodes.
  std::lock_guard lock(scene->mutex);
  std::vector<OtNode*> nodes;
  nodes.reserve(scene->nodes.size());
  for (const auto& node : scene->nodes) nodes.push_back(node.get());
  return nodes;
}

std::vector<OtNode*> Cook::Selected(const OtNode* op) const {
  const std::string text = Text(op, "selection");
  std::string error;
  const std::unique_ptr<Selection> selection = Selection::Parse(text, error);
  if (!selection) {
    Error(op, "selection \"" + text + "\": " + error + "; it selects nothing");
    return {};
  }
  std::vector<OtNode*> selected;
  if (selection->Empty()) return selected;
  static const std::set<std::string> kNone;
  for (OtNode* node : Nodes()) {
    // A lookup that adds no entry; nodes in no collection share the empty set.
    const auto in = collections.find(node);
    if (selection->Matches(node, in == collections.end() ? kNone : in->second)) selected.push_back(node);
  }
  return selected;
}

}  // namespace ox::operators
