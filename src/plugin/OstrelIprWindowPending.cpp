// Operations of the IPR window whose features have not landed yet: the toolbar, the display
// menus, the camera list, the input handling, the persisted settings, the view and region
// operations, the imager tree and the snapshot settings dialog. Each does nothing (or answers
// its neutral value) until its unit replaces it, so the dialog's layout and dispatch can call
// every one of them already.
#include "plugin/OstrelIprWindow.h"

#include "c4d_basecontainer.h"

// ---- toolbar -----------------------------------------------------------------------------------

void OstrelIprWindow::InitToolbarItems() {}
void OstrelIprWindow::LayoutToolbarRows(std::vector<std::vector<Int32>>& rows, Int32& rowWidth) {
  rows.clear();
  rowWidth = 0;
}
void OstrelIprWindow::BuildToolbar() {}
void OstrelIprWindow::RebuildToolbar() {}
bool OstrelIprWindow::ToolbarRowsChanged() { return false; }
void OstrelIprWindow::UpdateToolbar() {}
void OstrelIprWindow::ToggleToolbarItem(Int32) {}
void OstrelIprWindow::ToggleToolbarExpanded() {}
void OstrelIprWindow::RestoreToolbarValues() {}
void OstrelIprWindow::SaveToolbarValues() {}
OstrelIprWindow::ToolbarItem& OstrelIprWindow::FindToolbarItem(Int32 gadgetId) {
  for (ToolbarItem& item : toolbarItems)
    if (item.gadgetId == gadgetId) return item;
  static ToolbarItem none{0, std::string(), 0, true};
  return none;
}

// ---- display menus -----------------------------------------------------------------------------

void OstrelIprWindow::BuildResolutionPresets() {}
bool OstrelIprWindow::GetPresetResolution(Int32, Int32&, Int32&) { return false; }
String OstrelIprWindow::GetDisplayColorSpace() { return String(); }
void OstrelIprWindow::ApplyDisplayColorSpace() {}
void OstrelIprWindow::UpdateDisplayColorSpace() {}
void OstrelIprWindow::OnViewTransformChanged() {}
void OstrelIprWindow::SyncDisplayBuffers() {}
void OstrelIprWindow::CopyDebugShadingToRenderSettings() {}

// ---- camera list -------------------------------------------------------------------------------

void OstrelIprWindow::RefreshCameraList() {}
void OstrelIprWindow::CheckCameraList() {}
void OstrelIprWindow::ApplyCameraSelection() {}
void OstrelIprWindow::ClearCameraEntries() { cameraEntries.clear(); }

// ---- input -------------------------------------------------------------------------------------

bool OstrelIprWindow::HandleInputMessage(const BaseContainer&, BaseContainer&) { return false; }
void OstrelIprWindow::LockPixelReadout() {}
Int32 OstrelIprWindow::Message(const BaseContainer& msg, BaseContainer& result) {
  if (HandleInputMessage(msg, result)) return 1;
  return AbstractDialog::Message(msg, result);
}

// ---- persisted settings ------------------------------------------------------------------------

void OstrelIprWindow::SaveSettings() {}
void OstrelIprWindow::SaveDisplaySettings() {}
void OstrelIprWindow::RestoreDisplaySettings() {}
void OstrelIprWindow::RestoreSettings() {}
void OstrelIprWindow::ReadDisplayFilterGadgets() {}
void OstrelIprWindow::ReadGuideGadgets() {}

// ---- view and region operations ----------------------------------------------------------------

void OstrelIprWindow::StopFromWindow() {}
void OstrelIprWindow::TogglePause() {}
void OstrelIprWindow::ToggleRegion() {}
void OstrelIprWindow::ApplyRegion() {}
void OstrelIprWindow::ToggleViewportMode() {}
void OstrelIprWindow::CopyRegion() {}
void OstrelIprWindow::FitToWindow() {}
void OstrelIprWindow::FitToRegion() {}
void OstrelIprWindow::CenterRegion() {}
void OstrelIprWindow::CenterBitmap() {}
void OstrelIprWindow::ReloadTextures() {}
void OstrelIprWindow::CopyImageToClipboard() {}
void OstrelIprWindow::ApplyDebugShading() {}
PresetMenuEntry OstrelIprWindow::GetDebugShadingMode() { return PresetMenuEntry(); }
void OstrelIprWindow::RequestTrackChangesTest() {}
void OstrelIprWindow::OnResolutionFieldChanged(Int32) {}
void OstrelIprWindow::Shutdown(bool) {}

// ---- imager tree -------------------------------------------------------------------------------

void OstrelIprWindow::ShowImagerPresetMenu() {}
void OstrelIprWindow::ShowSelectedImagerAttributes() {}
bool OstrelIprWindow::AnyImagerEnabled() { return false; }
void OstrelIprWindow::SuspendImagers() {}
void OstrelIprWindow::RestoreImagers() {}

// ---- snapshot settings dialog ------------------------------------------------------------------

void OstrelIprWindow::OpenSnapshotSettings() {}
