// Operators that mark or rewrite the selected nodes: disable, collection and string_replace.
#include <string>

#include "cook.h"
#include "selection.h"

namespace ox::operators {

// "node": every selected node is left out of the render; "shapes": only the selected shapes.
void ApplyDisable(Cook& cook, OtNode* op) {
  const bool shapes_only = OxNodeGetInt(op, "mode") == 1;
  for (OtNode* node : cook.Selected(op))
    if (!shapes_only || (node->entry->type & OX_NODE_SHAPE)) cook.edits.Disable(node);
}

// The selected nodes join the collection named by "collection"; later selections find them
// with the filter @collection.
void ApplyCollection(Cook& cook, OtNode* op) {
  const std::string name = Text(op, "collection");
  if (name.empty()) {
    cook.Warning(op, "names no collection; nothing is collected");
    return;
  }
  for (OtNode* node : cook.Selected(op)) cook.collections[node].insert(name);
}

// Every occurrence of "match" in the selected nodes' string parameters whose names match
// the glob "parameter" (every string parameter when it is empty; never the node's name)
// becomes "replace".
void ApplyStringReplace(Cook& cook, OtNode* op) {
  const std::string match = Text(op, "match");
  const std::string replace = Text(op, "replace");
  const std::string parameter = Text(op, "parameter");
  if (match.empty()) {
    cook.Warning(op, "has nothing to match; nothing is replaced");
    return;
  }
  const auto replaced = [&](std::string text) {
    for (size_t at = text.find(match); at != std::string::npos; at = text.find(match, at + replace.size()))
      text.replace(at, match.size(), replace);
    return text;
  };
  const auto rewrite = [&](OtNode* node, const ParamRef& ref, const std::string& name) {
    if (ref.type != OX_TYPE_STRING || (!parameter.empty() && !GlobMatch(parameter, name))) return;
    const std::string before = ref.slot->value.str.str();
    const std::string after = replaced(before);
    if (after == before) return;
    ParamSlot* slot = cook.edits.Edit(node, ref);
    slot->value.PutStr(OtString(after));
    slot->set = true;
  };
  for (OtNode* node : cook.Selected(op)) {
    for (const auto& param : node->entry->params) {
      if (param->index == 0) continue;  // the name
      rewrite(node, FindParamRef(node, param->name), param->name.str());
    }
    for (const auto& user : node->user_params) rewrite(node, FindParamRef(node, user->decl.name), user->decl.name.str());
  }
}

}  // namespace ox::operators
