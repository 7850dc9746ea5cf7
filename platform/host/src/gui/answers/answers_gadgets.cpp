// The gadget a step names: found in a dialog or in the sub-dialogs and custom GUIs laid out
// inside it, hidden or disabled as the groups and holders around it are, and the text it shows.
#include <cstdio>
#include <optional>
#include <string>

#include "c4d_gedialog.h"
#include "c4d_subdialog.h"
#include "host_testing_dialogs.h"
#include "host_testing_subdialogs.h"
#include "answers_steps_internal.h"

using host_gui::FoundGadget;

namespace {

// A gadget shows only while the groups around it show, and takes clicks only while they are
// enabled, as a window draws and greys a group's contents with the group: the record takes
// the first such group's state, and the cause names it.
void FoldEnclosingGroups(GeDialog& dialog, FoundGadget& found) {
  Int32 parent = found.record.parent;
  for (int depth = 0; parent != 0 && depth < 64; ++depth) {
    const std::optional<hosttest::GadgetRecord> group = hosttest::DialogGadget(dialog, parent);
    if (!group) return;
    if (found.record.visible && !group->visible) {
      found.record.visible = false;
      found.cause = "its group " + std::to_string(group->id) + " is hidden";
      return;
    }
    if (found.record.visible && found.record.enabled && !group->enabled) {
      found.record.enabled = false;
      found.cause = "its group " + std::to_string(group->id) + " is disabled";
    }
    parent = group->parent;
  }
}

}  // namespace

std::optional<FoundGadget> host_gui::FindGadget(GeDialog& dialog, Int32 id, int depth) {
  if (std::optional<hosttest::GadgetRecord> record = hosttest::DialogGadget(dialog, id)) {
    FoundGadget found{&dialog, *record, {}};
    FoldEnclosingGroups(dialog, found);
    return found;
  }
  if (depth > 16) return std::nullopt;
  // Then the gadgets of the sub-dialogs and of the custom GUIs that lay out gadgets of their own.
  for (const hosttest::GadgetRecord& gadget : hosttest::DialogGadgets(dialog)) {
    GeDialog* inner = nullptr;
    if (gadget.kind == "subdialog") inner = hosttest::DialogSubDialog(dialog, gadget.id);
    if (gadget.kind == "customgui") inner = dynamic_cast<GeDialog*>(dialog.FindCustomGui(gadget.id, gadget.customGuiId));
    if (!inner) continue;
    std::optional<FoundGadget> found = FindGadget(*inner, id, depth + 1);
    if (!found) continue;
    // What holds it hides or greys it as a group does.
    if (found->record.visible && found->record.enabled) {
      FoundGadget holder{&dialog, gadget, {}};
      FoldEnclosingGroups(dialog, holder);
      const std::string what = (gadget.kind == "subdialog" ? "the sub-dialog " : "the custom GUI ") + std::to_string(gadget.id);
      if (!holder.record.visible || !holder.record.enabled) {
        found->record.visible = holder.record.visible;
        found->record.enabled = holder.record.enabled;
        found->cause = holder.cause.empty() ? what + " that holds it is " + (holder.record.visible ? "disabled" : "hidden")
                                            : what + " that holds it: " + holder.cause;
      }
    }
    return found;
  }
  return std::nullopt;
}

std::string host_gui::UnusableGadget(const FoundGadget& found, const std::string& name) {
  if (found.record.visible && found.record.enabled) return "";
  const std::string state = found.record.visible ? "disabled" : "hidden";
  return "the " + name + " is " + state + (found.cause.empty() ? "" : " (" + found.cause + ")");
}

std::string host_gui::GadgetText(const hosttest::GadgetRecord& gadget) {
  if (gadget.value.GetType() == DA_STRING) return gadget.value.GetString().GetUtf8();
  // A number field shows its number, as it takes one.
  if ((gadget.kind == "number" || gadget.kind == "slider") && gadget.value.GetType() == DA_LONG)
    return std::to_string(gadget.value.GetInt32());
  if ((gadget.kind == "number" || gadget.kind == "slider") && gadget.value.GetType() == DA_REAL) {
    char shown[32];
    std::snprintf(shown, sizeof(shown), "%.10g", static_cast<double>(gadget.value.GetFloat()));
    return shown;
  }
  // A combo box shows the text of its chosen entry.
  if (gadget.kind == "combo" && gadget.value.GetType() == DA_LONG)
    for (const auto& [id, text] : gadget.entries)
      if (id == gadget.value.GetInt32()) return text;
  return gadget.name;
}
