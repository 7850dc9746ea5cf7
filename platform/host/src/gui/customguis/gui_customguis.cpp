// The host's own custom GUIs, one row per GUI id.
#include "c4d_customgui_color.h"
#include "c4d_customgui_filename.h"
#include "c4d_customgui_inexclude.h"
#include "c4d_customgui_linkbox.h"
#include "c4d_customgui_unitscale.h"
#include "c4d_listview.h"
#include "c4d_treeview.h"
#include "gui/dialogs/dialog_internal.h"

namespace host_gui {

// Pairs each GUI id with a function that creates its gadget, so a new host GUI needs a row here.
// The functions share one signature: the gadget's settings, the dialog that holds it and its id in
// that dialog. Each returns a bare new object that the table neither keeps nor frees, so its
// release is up to the calling side.
const std::vector<HostCustomGuiRow>& HostCustomGuiTable() {
  // C++ runs this initialiser once, on the first call, even when several threads arrive together.
  // Later calls only hand out the reference, which stays valid until static objects are destroyed
  // at the program's end.
  static const std::vector<HostCustomGuiRow> table = {
      {CUSTOMGUI_QUICKTAB,
       [](const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) -> BaseCustomGui* {
         return new QuickTabCustomGui(settings, dialog, gadgetId);
       }},
      {CUSTOMGUI_BITMAPBUTTON,
       [](const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) -> BaseCustomGui* {
         return new BitmapButtonCustomGui(settings, dialog, gadgetId);
       }},
      {CUSTOMGUI_DESCRIPTION,
       [](const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) -> BaseCustomGui* {
         return new DescriptionCustomGui(settings, dialog, gadgetId);
       }},
      {CUSTOMGUI_COLOR,
       [](const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) -> BaseCustomGui* {
         return new ColorCustomGui(settings, dialog, gadgetId);
       }},
      {CUSTOMGUI_TREEVIEW,
       [](const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) -> BaseCustomGui* {
         return new TreeViewCustomGui(settings, dialog, gadgetId);
       }},
      {CUSTOMGUI_FILENAME,
       [](const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) -> BaseCustomGui* {
         return new FilenameCustomGui(settings, dialog, gadgetId);
       }},
      {CUSTOMGUI_LINKBOX,
       [](const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) -> BaseCustomGui* {
         return new LinkBoxGui(settings, dialog, gadgetId);
       }},
      {CUSTOMGUI_UNITSCALE,
       [](const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) -> BaseCustomGui* {
         return new UnitScaleCustomGui(settings, dialog, gadgetId);
       }},
      {CUSTOMGUI_INEXCLUDE_LIST,
       [](const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) -> BaseCustomGui* {
         return new InExcludeCustomGui(settings, dialog, gadgetId);
       }},
      // The list view gadget draws the rows of the SimpleListView attached to it.
      {CUSTOMGUI_LISTVIEW,
       [](const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) -> BaseCustomGui* {
         return new ListViewGui(settings, dialog, gadgetId);
       }},
  };
  return table;
}

}  // namespace host_gui

// Takes a vector only. Another type returns false and leaves the colour as it was, and the dialog
// is not notified from here in either case.
Bool ColorCustomGui::SetData(const GeData& data) {
  if (data.GetType() != DA_VECTOR) return false;
  color_ = data.GetVector();
  return true;
}

// The colour goes out as a vector, the one type SetData takes, so a value read here can be set
// again.
GeData ColorCustomGui::GetData() { return GeData(color_); }
