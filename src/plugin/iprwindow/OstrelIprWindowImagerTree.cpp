// The IPR window's side of the imager list: the operations on the render settings' imager
// chain that the toolbar's imager button and the list's callbacks use, the attributes of the
// selected imagers and the imager graph presets.
#include <cstdint>
#include <set>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_gedialog.h"
#include "c4d_videopost.h"
#include "c4d_general.h"
#include "plugin/imagers/ImagerPresets.h"
#include "plugin/iprwindow/ImagerTreeView.h"
#include "plugin/iprwindow/IprImagerChain.h"
#include "plugin/util/host/NodeUniqueId.h"
#include "plugin/iprwindow/OstrelIprWindow.h"

bool OstrelIprWindow::AnyImagerEnabled() { return AnyIprImagerEnabled(GetActiveDocument()); }

void OstrelIprWindow::SuspendImagers() { SuspendIprImagers(GetActiveDocument()); }

void OstrelIprWindow::RestoreImagers() { RestoreIprImagers(GetActiveDocument()); }

void OstrelIprWindow::ShowSelectedImagerAttributes() {
  if (!imagerAttributesGui) return;
  std::set<void*> selectedIds;
  if (imagerRoot) TreeItem::CollectSelectedObjects(imagerRoot.get(), selectedIds);
  std::vector<BaseVideoPost*> selected;
  for (BaseVideoPost* imager : IprImagerChain(GetActiveDocument()))
    if (selectedIds.count(reinterpret_cast<void*>(static_cast<uintptr_t>(GetNodeUniqueId(imager)))))
      selected.push_back(imager);
  if (selected.size() < 2) {
    imagerAttributesGui->SetObject(selected.empty() ? nullptr : selected.front());
  } else {
    AtomArray together;
    for (BaseVideoPost* imager : selected) together.Append(imager);
    imagerAttributesGui->SetObjects(&together);
  }
  imagerAttributesGui->Refresh();
}

void OstrelIprWindow::ShowImagerPresetMenu() {
  ImagerPresetMenu catalogue;
  const BaseContainer menu = BuildImagerPresetMenu(catalogue);
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu);
  if (chosen > 0) catalogue.HandleCommand(chosen);
}
