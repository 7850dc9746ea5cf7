// "Isolate selected" from the IPR window: the switches live in the IPRenderer; the window
// flips them, saves them, marks its menu and restarts a running IPR when the change matters.
#include "c4d_basecontainer.h"
#include "c4d_general.h"
#include "plugin/iprwindow/IprIsolationIds.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/render/IPRenderer.h"

namespace {

const char* Checked(bool on) { return on ? POPUP_MARK_CHECKED : ""; }

// The window changes a copy and hands it back whole: core threads read the flags for the
// status line while a render runs.
void RestartWhenIsolating(IPRenderer* ipr) {
  if (ipr->IsActive() && ipr->GetIsolation().on) ipr->Restart();
}

}  // namespace

void OstrelIprWindow::ToggleIsolateSelected() {
  IPRenderer* ipr = IPRenderer::GetInstance();
  IprIsolationSettings isolation = ipr->GetIsolation();
  isolation.on = !isolation.on;
  isolation.keep = false;
  ipr->SetIsolation(isolation);
  SaveSettings();
  UpdateToolbar();
  MarkMenu(kIprIsolateEnabled, isolation.on);
  MarkMenu(kIprIsolateLocked, false);  // keep was cleared: left alone, the menu still showed it locked
  // On or off, the universe has to be rebuilt with the new isolation.
  if (ipr->IsActive()) ipr->Restart();
}

void OstrelIprWindow::ToggleIsolateKind(Int32 id) {
  IPRenderer* ipr = IPRenderer::GetInstance();
  IprIsolationSettings isolation = ipr->GetIsolation();
  bool* flag = id == kIprIsolateObjects ? &isolation.objects
               : id == kIprIsolateLights ? &isolation.lights
               : id == kIprIsolateMaterials ? &isolation.materials
                                  : nullptr;
  if (flag) *flag = !*flag;
  ipr->SetIsolation(isolation);
  SaveSettings();
  if (flag) MarkMenu(id, *flag);
  RestartWhenIsolating(ipr);
}

void OstrelIprWindow::ToggleIsolateHierarchy() {
  IPRenderer* ipr = IPRenderer::GetInstance();
  IprIsolationSettings isolation = ipr->GetIsolation();
  isolation.descendants = !isolation.descendants;
  ipr->SetIsolation(isolation);
  SaveSettings();
  MarkMenu(kIprIsolateHierarchy, isolation.descendants);
  RestartWhenIsolating(ipr);
}

void OstrelIprWindow::ToggleIsolateSelectedLock() {
  IPRenderer* ipr = IPRenderer::GetInstance();
  IprIsolationSettings isolation = ipr->GetIsolation();
  if (isolation.on) {
    isolation.keep = !isolation.keep;
  } else {
    // Locking while isolation is off isolates and freezes the current selection at once.
    isolation.on = true;
    BaseContainer& elements = ipr->GetIsolatedElements();
    elements = BaseContainer();
    ipr->CollectIsolation(elements, isolation);
    isolation.keep = true;
    MarkMenu(kIprIsolateEnabled, true);  // isolation went on: left alone, the menu still showed it off
  }
  ipr->SetIsolation(isolation);
  SaveSettings();
  UpdateToolbar();
  MarkMenu(kIprIsolateLocked, isolation.keep);
  RestartWhenIsolating(ipr);
}

void OstrelIprWindow::ShowIsolateMenu() {
  const IprIsolationSettings& isolation = IPRenderer::GetInstance()->GetIsolation();
  BaseContainer menu;
  menu.InsData(kIprIsolateObjects, GeData(String(std::string("Objects") + Checked(isolation.objects))));
  menu.InsData(kIprIsolateLights, GeData(String(std::string("Lights") + Checked(isolation.lights))));
  menu.InsData(kIprIsolateMaterials, GeData(String(std::string("Materials") + Checked(isolation.materials))));
  menu.InsData(0, GeData(String()));
  menu.InsData(kIprIsolateHierarchy, GeData(String(std::string("Select object hierarchy") + Checked(isolation.descendants))));
  menu.InsData(0, GeData(String()));
  menu.InsData(kIprIsolateLocked, GeData(String(std::string("Locked") + Checked(isolation.keep))));
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu);
  if (chosen == kIprIsolateLocked) ToggleIsolateSelectedLock();
  if (chosen == kIprIsolateHierarchy) ToggleIsolateHierarchy();
  if (chosen == kIprIsolateObjects || chosen == kIprIsolateLights || chosen == kIprIsolateMaterials) ToggleIsolateKind(chosen);
}
