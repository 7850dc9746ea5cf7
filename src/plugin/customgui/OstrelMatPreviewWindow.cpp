/*
 * Runs the preview window around one material link and two flags. Selection changes, the check box
 * and ShowMaterial move the link; UpdatePreview then marks the material changed, and its render
 * asks IsShowing whether to draw here. The start and end of that render arrive as core messages
 * that set the status text. A single window lives in a static slot, filled on first request and
 * emptied by ReleaseMatPreviewWindow.
 */
#include "plugin/customgui/OstrelMatPreviewWindow.h"

#include <memory>

#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginVersion.h"

namespace {

enum : Int32 {
  kPictureGroup = 1000,
  kControlGroup = 1001,
  kPictureArea = 2000,
  kStatusText = 2001,
  kAutoCheckbox = 2002,
  kUpdateButton = 2003,
};

constexpr Int32 kAutoSetting = 2002;
constexpr Int32 kSettingsVersionEntry = 1;

// The slot owns the window and stays null until GetMatPreviewWindow fills it, so peeking at it
// never creates a dialog.
std::unique_ptr<OstrelMatPreviewWindow>& WindowSlot() {
  static std::unique_ptr<OstrelMatPreviewWindow> window;
  return window;
}

}  // namespace

OstrelMatPreviewWindow::OstrelMatPreviewWindow() { area.SetSizeLimit(true); }

Bool OstrelMatPreviewWindow::CreateLayout() {
  GroupBegin(kPictureGroup, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  AddUserArea(kPictureArea, BFH_SCALEFIT | BFV_SCALEFIT);
  AttachUserArea(area, kPictureArea, USERAREA_COREMESSAGE);
  GroupEnd();
  GroupBegin(kControlGroup, BFH_SCALEFIT | BFV_TOP, 3, 1, String(), 0);
  AddStaticText(kStatusText, BFH_SCALEFIT, 100, 10, String(), 1);
  AddCheckbox(kAutoCheckbox, BFH_LEFT, 0, 0, String("Auto"));
  AddButton(kUpdateButton, BFH_LEFT, 0, 0, String("Update"));
  GroupEnd();
  return true;
}

Bool OstrelMatPreviewWindow::InitValues() {
  SetTitle(String("Ostrel Material Preview Window"));
  SetString(kStatusText, String());
  const BaseContainer* settings = GetPluginSettingsContainer(kMatPreviewWindowId);
  // Without stored settings "Auto" starts off; the member's initial true counts only until this
  // runs.
  autoUpdate = settings ? settings->GetBool(kAutoSetting, false) : false;
  SetBool(kAutoCheckbox, autoUpdate);
  return true;
}

BaseMaterial* OstrelMatPreviewWindow::GetShownMaterial() const {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return nullptr;
  // Mbase limits the link to materials, which is what makes the cast valid.
  return static_cast<BaseMaterial*>(materialLink.GetLink(doc, Mbase));
}

// One press of "Update" gives at most one true answer, because the flag is cleared before the
// materials are compared. While the window is closed the flag is left as it is.
Bool OstrelMatPreviewWindow::IsShowing(BaseMaterial* material) {
  if (!IsOpen() || (!autoUpdate && !updateRequested)) return false;
  updateRequested = false;
  return material && GetShownMaterial() == material;
}

void OstrelMatPreviewWindow::UpdatePreview() {
  BaseMaterial* material = GetShownMaterial();
  if (!material) return;
  material->SetDirty(DIRTYFLAGS_CHILDREN);
  material->Message(MSG_CHANGE);
  material->Update(true, false);
  EventAdd(0);
}

void OstrelMatPreviewWindow::ShowMaterial(BaseMaterial* material) {
  if (!material || GetShownMaterial() == material) return;
  materialLink.SetLink(material);
  UpdatePreview();
}

void OstrelMatPreviewWindow::StoreAutoSetting() {
  BaseContainer* settings = GetPluginSettingsContainer(kMatPreviewWindowId);
  if (!settings) return;
  Bool checked = false;
  GetBool(kAutoCheckbox, checked);
  settings->SetBool(kAutoSetting, checked);
  settings->SetInt32(kSettingsVersionEntry, kTamrikDataLevel);
}

bool OstrelMatPreviewWindow::ActiveShownCandidate(BaseMaterial*& material) const {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return false;
  material = doc->GetActiveMaterial();
  // No active material counts as a candidate too: with "Auto" on, deselecting empties the link,
  // and UpdatePreview then returns early.
  return !material || material->GetType() == kOstrelShaderNetworkMaterialId;
}

Bool OstrelMatPreviewWindow::Command(Int32 id, const BaseContainer& msg) {
  switch (id) {
    case kAutoCheckbox: {
      StoreAutoSetting();
      GetBool(kAutoCheckbox, autoUpdate);
      BaseMaterial* active = nullptr;
      if (autoUpdate && ActiveShownCandidate(active)) {
        if (active != GetShownMaterial()) materialLink.SetLink(active);
        // Runs even when the link did not move, since the material may have changed while "Auto"
        // was off.
        UpdatePreview();
      }
      break;
    }
    case kUpdateButton:
      // Must be set before UpdatePreview: with "Auto" off, IsShowing turns the render away unless
      // this flag is set.
      updateRequested = true;
      UpdatePreview();
      break;
    default: break;
  }
  return GeDialog::Command(id, msg);
}

Bool OstrelMatPreviewWindow::CoreMessage(Int32 id, const BaseContainer& msg) {
  if (id == kMatPreviewWindowId) {
    const Int64 code = msg.GetInt64(BFM_CORE_PAR1);
    if (code == kMatPreviewRenderStarted || code == kMatPreviewRenderEnded) {
      SetString(kStatusText, String(code == kMatPreviewRenderStarted ? "Rendering..." : ""));
      LayoutChanged(kControlGroup);
    }
  } else if (id == EVMSG_MATERIALSELECTION) {
    BaseMaterial* active = nullptr;
    // ActiveShownCandidate has to come first, as it fills the pointer that the last test compares.
    if (ActiveShownCandidate(active) && autoUpdate && active != GetShownMaterial()) {
      materialLink.SetLink(active);
      UpdatePreview();
    }
  }
  return GeDialog::CoreMessage(id, msg);
}

Int32 OstrelMatPreviewWindow::Message(const BaseContainer& msg, BaseContainer& result) {
  if (msg.GetId() == BFM_SIZED || msg.GetId() == BFM_VISIBILITY_CHANGED) {
    Int32 x = 0, y = 0;
    // The only place that sets the render size; both values are 0 until the first of these
    // messages.
    GetItemDim(kPictureGroup, &x, &y, &renderWidth, &renderHeight);
    if (autoUpdate) UpdatePreview();
  }
  return GeDialog::Message(msg, result);
}

OstrelMatPreviewWindow* GetMatPreviewWindow() {
  std::unique_ptr<OstrelMatPreviewWindow>& window = WindowSlot();
  if (!window) window = std::make_unique<OstrelMatPreviewWindow>();
  return window.get();
}

OstrelMatPreviewWindow* PeekMatPreviewWindow() { return WindowSlot().get(); }

void ReleaseMatPreviewWindow() {
  std::unique_ptr<OstrelMatPreviewWindow>& window = WindowSlot();
  // An open dialog is closed before its object is destroyed.
  if (window && window->IsOpen()) window->Close();
  window.reset();
}
