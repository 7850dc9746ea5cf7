/*
 * Turns the tree view's callbacks into reads of a PortTreeItem and calls on the dialog passed as
 * user data. Drawing and colour queries share one rule for the text colour, so a row looks the
 * same whichever path the host takes. Enter, by way of TreeKeyInput, and a double click both end
 * in the dialog's Accept. The single shared instance holds no dialog pointer; each callback takes
 * the dialog from its own arguments.
 */
#include "plugin/dialog/PortTreeViewFunctions.h"

#include "c4d_gedialog.h"
#include "plugin/dialog/OstrelPortDialog.h"
#include "plugin/dialog/TreeKeyInput.h"

namespace {

constexpr Int32 kNameColumnWidth = 150;
constexpr Int32 kOtherColumnWidth = 10;

// The void pointer goes back to TreeItem before the downcast, so the cast stays right even if that
// base did not sit at offset zero.
PortTreeItem* Item(void* obj) { return static_cast<PortTreeItem*>(static_cast<TreeItem*>(obj)); }
OstrelPortDialog* Dialog(void* userdata) { return static_cast<OstrelPortDialog*>(userdata); }
// A null item counts as enabled, which lets GetColors run without a row.
Int32 TextColor(const TreeItem* item) { return item && !item->enabled ? COLOR_TEXT_DISABLED : COLOR_TEXT; }

}  // namespace

PortTreeViewFunctions* PortTreeViewFunctions::Get() {
  static PortTreeViewFunctions functions;
  return &functions;
}

Int PortTreeViewFunctions::GetId(void*, void*, void* obj) { return obj ? Item(obj)->id : 0; }

Int32 PortTreeViewFunctions::GetColumnWidth(void*, void*, void*, Int32 column, GeUserArea*) {
  return column == 0 ? kNameColumnWidth : kOtherColumnWidth;
}

Int32 PortTreeViewFunctions::GetHeaderColumnWidth(void*, void*, Int32, GeUserArea*) { return 0; }

void PortTreeViewFunctions::GetColors(void*, void*, void* obj, GeData* normal, GeData* selected) {
  const GeData color(TextColor(Item(obj)));
  if (normal) *normal = color;
  if (selected) *selected = color;
}

void PortTreeViewFunctions::DrawCell(void*, void*, void* obj, Int32 column, DrawInfo* info, const GeData& background) {
  if (column != 0 || !obj || !info || !info->frame) return;
  // A background that is not an integer colour id falls back to COLOR_BG.
  const Int32 back = background.GetType() == DA_LONG ? background.GetInt32() : COLOR_BG;
  info->frame->DrawSetTextCol(TextColor(Item(obj)), back);
  info->frame->DrawText(Item(obj)->name, info->xpos, info->ypos);
}

Bool PortTreeViewFunctions::KeyboardInput(void* root, void* userdata, void*, const BaseContainer& msg) {
  return TreeKeyInput(*this, root, userdata, msg, [userdata](TreeItem* item) { Dialog(userdata)->Accept(item); });
}

void PortTreeViewFunctions::ItemDoubleClicked(void*, void* userdata, void* obj, Int32, MouseInfo*) {
  Dialog(userdata)->Accept(static_cast<TreeItem*>(obj));
}

TreeViewCustomGui* PortTreeViewFunctions::GetTreeView(void* userdata) {
  return userdata ? Dialog(userdata)->GetTree() : nullptr;
}
