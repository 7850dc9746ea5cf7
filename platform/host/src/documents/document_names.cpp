// Elements looked up by name (document_names_internal.h).
#include "document_names_internal.h"

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_general.h"
#include "c4d_graphview.h"

#include <set>

namespace hostapp {
namespace {

// Counts matches at every level of the tree, the found object itself included, so a name that is
// unique gives 1 and not 0.
int ObjectsNamed(const BaseObject* first, const String& name) {
  int count = 0;
  ForEachInTree(first, [&](const BaseObject* op) { count += op->GetName() == name ? 1 : 0; });
  return count;
}

int MaterialsNamed(const BaseDocument* doc, const String& name) {
  int count = 0;
  for (const BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    count += material->GetName() == name ? 1 : 0;
  return count;
}

}  // namespace

void WarnSharedName(const BaseDocument* doc, const BaseList2D* found, const std::string& where) {
  if (!doc || !found) return;
  const String name = found->GetName();
  const bool object = dynamic_cast<const BaseObject*>(found) != nullptr;
  const bool material = dynamic_cast<const BaseMaterial*>(found) != nullptr;
  if (!object && !material) return;
  const int count = object ? ObjectsNamed(doc->GetFirstObject(), name) : MaterialsNamed(doc, name);
  // The found element is one of those counted, so it takes a count of 2 or more before another one
  // shares the name.
  if (count < 2) return;
  GePrint(String("Warning: " + where + ": " + std::to_string(count) + (object ? " objects" : " materials") +
                 " are named \"" + name.GetUtf8() + "\"; the first is taken"));
}

// An object's own tags come before those of its children, and its children's before those of the
// next object. A null `first` gives null, which ends the recursion at objects without children.
BaseTag* FirstTagNamed(const BaseObject* first, const String& name) {
  for (const BaseObject* op = first; op; op = op->GetNext()) {
    for (BaseTag* tag = op->GetFirstTag(); tag; tag = tag->GetNext())
      if (tag->GetName() == name) return tag;
    if (BaseTag* below = FirstTagNamed(op->GetDown(), name)) return below;
  }
  return nullptr;
}

// The first node in the branch's list is the root. A branch whose list is still empty gives null,
// just as an owner without such a branch does.
GvNode* GraphRootOf(BaseList2D* owner) {
  if (!owner) return nullptr;
  maxon::BaseArray<BranchInfo> branches;
  owner->GetBranchInfo(branches, GETBRANCHINFO_NONE);
  for (Int i = 0; i < branches.GetCount(); ++i)
    if (branches[i].id == ID_GV_NODE && branches[i].head) return static_cast<GvNode*>(branches[i].head->GetFirst());
  return nullptr;
}

// Only the nodes directly below the root are named, in list order, so the same order gives the
// same names again. A null root gives an empty map.
std::map<const GvNode*, std::string> GraphNodeNames(const GvNode* root) {
  std::map<const GvNode*, std::string> names;
  std::set<std::string> taken;
  for (const GvNode* node = root ? root->GetDown() : nullptr; node; node = node->GetNext()) {
    const std::string own = node->GetName().GetUtf8().empty() ? std::string("Node") : node->GetName().GetUtf8();
    std::string name = own;
    // Numbered names are checked against the taken ones too: "Blend", "Blend", "Blend 2" become
    // "Blend", "Blend 2", "Blend 2 2".
    for (int n = 2; taken.count(name); ++n) name = own + " " + std::to_string(n);
    taken.insert(name);
    names[node] = name;
  }
  return names;
}

}  // namespace hostapp
