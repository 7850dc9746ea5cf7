// Internal services of the host's dialogs: the host's own custom GUIs and the delivery of
// core messages to open dialogs.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "c4d_gedialog.h"

class SimpleListView;

namespace host_gui {

// A custom GUI that the host itself supplies, by id.
struct HostCustomGuiRow {
  Int32 id;
  std::function<BaseCustomGui*(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId)> create;
};
const std::vector<HostCustomGuiRow>& HostCustomGuiTable();
// A new host GUI object of that id; null for an id the host does not supply.
BaseCustomGui* CreateHostCustomGui(Int32 pluginid, const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId);

// The list view gadget (CUSTOMGUI_LISTVIEW): it shows the rows of the SimpleListView attached
// to it, which a user's click in the view selects.
class ListViewGui : public BaseCustomGui {
 public:
  using BaseCustomGui::BaseCustomGui;
  SimpleListView* attached = nullptr;  // the list the dialog keeps; null until attached
};
// The list attached to the dialog's list view gadget of that id; null when none.
SimpleListView* AttachedListView(GeDialog& dialog, Int32 id);

// Calls CoreMessage of every open dialog, checking each right before its call, then of the
// dialog's custom GUIs that are dialogs, sub-dialogs and user areas attached with flag 4.
void DeliverCoreMessageToDialogs(Int32 id, const BaseContainer& msg);
void DeliverCoreMessageToGadgets(GeDialog& dialog, Int32 id, const BaseContainer& msg);
// Calls CoreMessage of the gadgets that description views show (custom GUIs with a layout of
// their own), checking each right before its call.
void DeliverCoreMessageToDescriptionItems(Int32 id, const BaseContainer& msg);
// A gadget goes: a description view forgets its parameter filter.
void ForgetDescriptionFilter(const BaseCustomGui* gui);
// The id the window with the keyboard focus was opened with (the open window opened last);
// 0 when no window is open.
Int32 FocusedWindowId();
// With TAMRIK_HOST_DIALOG_LOG naming a file, each dialog that opens adds a line to it (the id
// it was opened with, its title, its class, the program), so that a whole test run can tell
// which windows its users reached; nothing otherwise (dialog_log.cpp).
void LogDialogOpened(const GeDialog& dialog, Int32 pluginId, const std::string& title);

// Forgets the drag cursor the dialog set (SetDragDestination), before a drag moves over it.
void ResetDragDestination(GeDialog& dialog);

}  // namespace host_gui
