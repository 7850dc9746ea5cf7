// The host's description view: the elements it shows and the edits a user makes in it.
#include <set>

#include "c4d_basedocument.h"
#include "c4d_baselist.h"
#include "c4d_gedialog.h"
#include "c4d_general.h"
#include "host_testing_dialogs.h"

void DescriptionCustomGui::SetObject(C4DAtom* element) {
  elements_.clear();
  if (element) elements_.push_back(element);
}

void DescriptionCustomGui::SetObjects(const AtomArray* elements) {
  elements_.clear();
  if (!elements) return;
  for (Int32 i = 0; i < elements->GetCount(); ++i)
    if (C4DAtom* element = elements->GetIndex(i)) elements_.push_back(element);
}

namespace hosttest {

Bool EditDescriptionValue(DescriptionCustomGui& view, const DescID& id, const GeData& value) {
  if (view.GetObjects().empty()) return false;
  std::set<BaseDocument*> undoing;
  bool changed = true;
  for (C4DAtom* element : view.GetObjects()) {
    BaseDocument* doc = nullptr;
    if (element->IsInstanceOf(Tbaselist2d)) doc = static_cast<BaseList2D*>(element)->GetDocument();
    if (doc && undoing.insert(doc).second) doc->StartUndo();
    if (doc) doc->AddUndo(UNDOTYPE_CHANGE_SMALL, element);
    changed = element->SetParameter(id, value, DESCFLAGS_SET_USERINTERACTION) && changed;
  }
  for (BaseDocument* doc : undoing) doc->EndUndo();
  view.Refresh();
  EventAdd();
  return changed;
}

}  // namespace hosttest
