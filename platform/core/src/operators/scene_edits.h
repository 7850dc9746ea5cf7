#pragma once
// The edits operators make to a universe for one render, kept so that they can be undone:
// the universe the plug-in built stays as it built it, and the next render (an interactive
// one after an operator was switched off, say) starts from it again.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/core_internal.h"

namespace ox::operators {

class SceneEdits {
 public:
  SceneEdits() = default;
  SceneEdits(const SceneEdits&) = delete;
  SceneEdits& operator=(const SceneEdits&) = delete;
  // Undoes every edit: values, links and disabled flags come back, the nodes made are gone.
  ~SceneEdits();

  // The slot of the parameter, ready to be written: its value, its set flag and the links
  // into it are kept first (once per slot); the links are taken off, since the new value is
  // to be seen.
  ParamSlot* Edit(OtNode* node, const ParamRef& ref);
  void Disable(OtNode* node);
  // A node an operator made for this render (a material it read, say).
  void Made(OtNode* node) { made_.push_back(node); }
  // A universe an operator read (an included graph), kept until the edits are undone.
  void Keep(OtUniverse* universe);

 private:
  struct SavedSlot {
    OtNode* node = nullptr;
    ParamSlot* slot = nullptr;
    Value value;
    bool set = false;
    std::vector<std::pair<std::string, Link>> links;
  };
  std::vector<SavedSlot> slots_;
  std::map<const ParamSlot*, size_t> saved_;  // slot -> index in slots_
  std::vector<std::pair<OtNode*, bool>> disabled_;
  std::vector<OtNode*> made_;
  struct UniverseDeleter {
    void operator()(OtUniverse* universe) const;
  };
  std::vector<std::unique_ptr<OtUniverse, UniverseDeleter>> kept_;
};

}  // namespace ox::operators
