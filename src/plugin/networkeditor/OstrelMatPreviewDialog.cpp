/*
 * Shows one preview gadget in a window of its own and reports to the editor by events, so the
 * dialog needs no pointer to it.
 */
#include "plugin/networkeditor/OstrelMatPreviewDialog.h"

#include "plugin/customgui/OstrelMatPreviewCustomGui.h"
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"

namespace {

// The preview GUI's setting that the docked and the detached preview share.
constexpr Int32 kPreviewGuiSetting = 25;
constexpr Int32 kPreviewSize = 90;

}  // namespace

Bool OstrelMatPreviewDialog::CreateLayout() {
  BaseContainer settings;
  settings.SetBool(kPreviewGuiSetting, true);
  _previewGui = static_cast<iOstrelMatPreviewCustomGui*>(AddCustomGui(
      MAT_PREVIEW_DIALOG_GADGET, kOstrelMatPreviewCustomGui, String(), BFH_LEFT | BFV_TOP, kPreviewSize, kPreviewSize,
      settings));
  if (_previewGui) _previewGui->SetLayoutMode(LAYOUTMODE_MAXIMIZED);
  // Posted after _previewGui is stored, so an editor reacting to it finds the new gadget through
  // GetPreviewGui.
  SpecialEventAdd(kShaderNetworkEditorId, SHADER_EDITOR_EVENT_PREVIEW_OPENED);
  return GeDialog::CreateLayout();
}

Bool OstrelMatPreviewDialog::AskClose() {
  SpecialEventAdd(kShaderNetworkEditorId, SHADER_EDITOR_EVENT_PREVIEW_CLOSED);
  // For GeDialog false means the window may close; true would keep it open.
  return false;
}

void OstrelMatPreviewDialog::SetPreviewHidden(Bool hidden) { HideElement(MAT_PREVIEW_DIALOG_GADGET, hidden); }
