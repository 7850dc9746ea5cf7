/*
 * Saves the state of slots, links and disabled flags before operators change them, and puts it
 * back on destruction. Edit and Disable append records, which the destructor replays newest first.
 * Nodes and universes made for the render are released last.
 */
#include "scene_edits.h"

namespace ox::operators {

void SceneEdits::UniverseDeleter::operator()(OtUniverse* universe) const { OxUniverseDestroy(universe); }

SceneEdits::~SceneEdits() {
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
    it->slot->value = std::move(it->value);
    it->slot->set = it->set;
    for (auto& [input, link] : it->links) it->node->links[input] = link;
  }
  // A node disabled twice has records false, then true; going backwards ends on false.
  for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it) it->first->disabled = it->second;
  // Edited slots may belong to these nodes, so they are restored before the nodes go.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) OxNodeDestroy(*it);
}

ParamSlot* SceneEdits::Edit(OtNode* node, const ParamRef& ref) {
  if (!saved_.count(ref.slot)) {
    saved_[ref.slot] = slots_.size();
    SavedSlot saved{node, ref.slot, ref.slot->value.Clone(), ref.slot->set, {}};
    slots_.push_back(std::move(saved));
  }
  // Links into the parameter, a component or an element of it.
  const std::string name = ref.entry_param ? ref.entry_param->name.str() : ref.user_param->name.str();
  SavedSlot& saved = slots_[saved_[ref.slot]];
  for (auto it = node->links.begin(); it != node->links.end();) {
    const std::string& input = it->first;
    // For "color" this takes "color", "color.r" and "color[0]", but not "color_mix".
    const bool into = input.compare(0, name.size(), name) == 0 &&
                      (input.size() == name.size() || input[name.size()] == '.' || input[name.size()] == '[');
    if (!into) {
      ++it;
      continue;
    }
    saved.links.emplace_back(input, it->second);
    it = node->links.erase(it);
  }
  return ref.slot;
}

void SceneEdits::Disable(OtNode* node) {
  disabled_.emplace_back(node, node->disabled);
  node->disabled = true;
}

void SceneEdits::Keep(OtUniverse* universe) { kept_.emplace_back(universe); }

}  // namespace ox::operators
