/*
 * Wraps the host's file-name gadget and keeps the chosen folder in path_. A pick is read back from
 * the gadget and sent to the parent, while SetData goes the other way and writes the path into the
 * gadget without a report.
 */
#include "plugin/customgui/OstrelDirectoryCustomGui.h"

#include "c4d_customgui_filename.h"

Bool iOstrelDirectoryCustomGui::CreateLayout() {
  BaseContainer folderMode;
  // Without this flag the gadget would pick files instead of folders.
  folderMode.SetBool(FILENAME_DIRECTORY, true);
  AddCustomGui(kSingleGadget, CUSTOMGUI_FILENAME, String(), BFH_SCALEFIT | BFV_SCALEFIT, 100, 0, folderMode);
  return true;
}

Bool iOstrelDirectoryCustomGui::InitValues() {
  SetFilename(kSingleGadget, path_);
  return true;
}

Bool iOstrelDirectoryCustomGui::Command(Int32 id, const BaseContainer& msg) {
  if (id == kSingleGadget) {
    GetFilename(kSingleGadget, path_);
    SendParentMessage(CustomGuiAction(GetId(), GeData(path_)));
  }
  return iBaseCustomGui::Command(id, msg);
}

Bool iOstrelDirectoryCustomGui::SetData(const TriState<GeData>& tristate) {
  const GeData& value = tristate.GetValue();
  path_ = value.GetType() == DA_FILENAME ? value.GetFilename() : Filename();
  SetFilename(kSingleGadget, path_);
  return true;
}
