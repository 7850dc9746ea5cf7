#pragma once
// What every operator works with while a universe's operator graph is applied: the scene
// universe, the record of edits, the collections made so far, and the messages that name
// the operator at fault.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/core_internal.h"
#include "scene_edits.h"

namespace ox::operators {

struct Cook {
  OtUniverse* scene = nullptr;
  SceneEdits& edits;
  std::map<const OtNode*, std::set<std::string>> collections;  // node -> the collections it is in
  int include_depth = 0;                                      // graphs included inside each other

  // "[operators] ENTRY 'NAME': TEXT" as an error or a warning of the scene's universe.
  void Error(const OtNode* op, const std::string& text) const;
  void Warning(const OtNode* op, const std::string& text) const;
  // The scene's nodes the operator's "selection" picks, in creation order. A selection that
  // does not parse is named once as an error and picks nothing.
  std::vector<OtNode*> Selected(const OtNode* op) const;
  std::vector<OtNode*> Nodes() const;
};

// A string parameter of a node ("" when it has none or it is empty).
std::string Text(const OtNode* node, const char* param);

// What every operator kind but the graph's own plumbing (merge, switch, include) does to the
// scene; each is in a unit of its own.
void ApplySetParameter(Cook& cook, OtNode* op);
void ApplySetTransform(Cook& cook, OtNode* op);
void ApplyDisable(Cook& cook, OtNode* op);
void ApplyCollection(Cook& cook, OtNode* op);
void ApplyStringReplace(Cook& cook, OtNode* op);
void ApplyMaterialx(Cook& cook, OtNode* op);

}  // namespace ox::operators
