/*
 * Shows a copy of an object's shape tree as a list of names and types that can be filtered by
 * name, either for browsing or for picking a shape for an override row. SetContent stores the full
 * copy, and ApplyFilter derives from it the tree on screen, which is the full tree itself or a
 * separate tree of matching copies. The tree view calls back into the view functions with the
 * dialog as userdata. Enter and double click both end in OnItemActivated, which in pick mode sends
 * the shape's name to the linked object and closes the dialog.
 */
#include "plugin/procedural/ProcShapeTreeDialog.h"

#include <memory>
#include <string>

#include "c4d_gedialog.h"
#include "c4d_gui.h"
#include "c4d_treeview.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/IconIds.h"

namespace {

constexpr Int32 kFillBoth = BFH_SCALEFIT | BFV_SCALEFIT;  // 63

// Returns the pointer itself by reference, so the getter can fill it on first use and
// FreeShapeTreeDialogs can empty it again.
std::unique_ptr<ProcShapeTreeDialog>& Browser() {
  static std::unique_ptr<ProcShapeTreeDialog> dialog;
  return dialog;
}
std::unique_ptr<ProcShapeTreeDialog>& Picker() {
  static std::unique_ptr<ProcShapeTreeDialog> dialog;
  return dialog;
}

std::string Lower(const String& text) {
  std::string s = StringToStdString(text);
  // The cast to unsigned char is required: std::tolower is undefined for negative values, which
  // bytes above 127 are where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Copies the items whose name holds the filter under `parent`; the descendants of an item
// that does not match move up to the nearest matching ancestor.
void Match(const TreeItem* item, TreeItem* parent, const std::string& filter) {
  // Stays the parent when the item does not match, which is what moves its descendants up. With
  // Tree > Branch > Leaf1, the filter "leaf" puts Leaf1 directly under the root, while "r" keeps
  // Tree > Branch and drops Leaf1. The filter must already be lower case, since only the name is
  // lowered here.
  TreeItem* into = parent;
  if (Lower(item->name).find(filter) != std::string::npos) {
    auto* copy = TreeItem::Alloc<ShapeTreeItem>();
    if (copy) {
      copy->object = item->object;
      copy->name = item->name;
      // Open and selected states are taken over once. Later changes in the filtered view stay on
      // the copies and go with them at the next filtering.
      copy->open = item->open;
      copy->selected = item->selected;
      if (const auto* shape = dynamic_cast<const ShapeTreeItem*>(item)) {
        copy->isNode = shape->isNode;
        copy->typeName = shape->typeName;
      }
      TreeItem::AppendChild(parent, copy);
      into = copy;
    }
  }
  for (const TreeItem* child = item->child; child; child = child->next) Match(child, into, filter);
}

ProcShapeTreeDialog* DialogOf(void* userdata) { return static_cast<ProcShapeTreeDialog*>(userdata); }

// Clears every selection, selects the item and shows it.
void SelectAlone(ProcShapeTreeViewFunctions& view, void* root, void* userdata, TreeItem* item) {
  TreeItem::DeselectAll(static_cast<TreeItem*>(root));
  item->selected = true;
  if (TreeViewCustomGui* tree = view.GetTreeView(userdata)) {
    tree->SetFocusItem(item);
    tree->MakeVisible(item);
    tree->Refresh();
  }
}

}  // namespace

ProcShapeTreeDialog::~ProcShapeTreeDialog() {
  FreeFilteredTree();
  TreeItem* full = fullTree;
  FreeShapeTree(full);
}

void ProcShapeTreeDialog::FreeFilteredTree() {
  // shownTree is owned only when it differs from fullTree; without this test an unfiltered tree
  // would be freed twice, here and with fullTree.
  if (shownTree && shownTree != fullTree) FreeShapeTree(shownTree);
  shownTree = nullptr;
}

// Works on a copy, so the dialog does not depend on how long the caller keeps its tree. The
// filtered tree has to go before fullTree is replaced, because FreeFilteredTree compares the two
// pointers to decide ownership.
void ProcShapeTreeDialog::SetContent(BaseObject* object, const TreeItem* tree) {
  objectLink.SetLink(object);
  objectName = object ? object->GetName() : String();
  FreeFilteredTree();
  TreeItem* full = fullTree;
  FreeShapeTree(full);
  fullTree = CopyShapeTree(tree);
  ApplyFilter();
}

void ProcShapeTreeDialog::ApplyFilter() {
  String text;
  GetString(kFilterText, text);
  // The tree view still holds the old root from here until SetRoot below, so nothing in between
  // may make it redraw.
  FreeFilteredTree();
  if (text.IsEmpty() || !fullTree) {
    shownTree = fullTree;
  } else {
    const std::string filter = Lower(text);
    // A fresh root stands in for the full tree's root, whose own name is not tested. Without a
    // match it stays childless and the list is empty.
    auto* root = TreeItem::Alloc<ShapeTreeItem>();
    if (root) {
      root->open = fullTree->open;
      for (const TreeItem* item = fullTree->child; item; item = item->next) Match(item, root, filter);
    }
    shownTree = root;
  }
  if (treeGadget) {
    treeGadget->SetRoot(shownTree, &ProcShapeTreeViewFunctions::Get(), this);
    treeGadget->Refresh();
  }
}

void ProcShapeTreeDialog::OnItemActivated(TreeItem* item) {
  if (!pickMode) return;
  // The object is held by link, so one deleted while the picker was open gives null here; no
  // request is sent then, but the dialog still closes.
  auto* object = static_cast<BaseObject*>(objectLink.ForceGetLink());
  if (item && object) {
    BaseContainer request;
    request.SetInt32(OSTREL_REQUEST_CODE, kPickShapeRequest);
    request.SetString(OSTREL_REQUEST_ARG1, item->name);
    // The row travels as its offset 100·k, so the third override row (k = 2) sends 200.
    request.SetInt32(OSTREL_REQUEST_ARG2, rowValue);
    object->Message(MSG_OSTREL_REQUEST, &request);
  }
  Close();
}

Bool ProcShapeTreeDialog::CreateLayout() {
  GroupBegin(kOuterGroup, kFillBoth, 1, 1, String(), 0);
  GroupBegin(kFilterGroup, BFH_SCALEFIT, 2, 1, String(), 0);
  GroupBorderSpace(4, 0, 0, 0);
  filterButton = static_cast<BitmapButtonCustomGui*>(
      AddCustomGui(kFilterButton, CUSTOMGUI_BITMAPBUTTON, String("filter_icon"), 0, 16, 16, BaseContainer()));
  if (filterButton) filterButton->SetImage(kIconRemove);
  AddEditText(kFilterText, kFillBoth);
  GroupEnd();
  BaseContainer settings;
  settings.SetBool(TREEVIEW_BORDER, false);
  settings.SetBool(TREEVIEW_HAS_HEADER, true);
  settings.SetBool(TREEVIEW_FIXED_LAYOUT, true);
  settings.SetBool(TREEVIEW_RESIZE_HEADER, true);
  settings.SetBool(TREEVIEW_MOVE_COLUMN, false);
  settings.SetBool(TREEVIEW_NO_MULTISELECT, true);
  settings.SetBool(TREEVIEW_NO_AUTO_COLUMNS, true);
  settings.SetBool(TREEVIEW_SWITCH_TVER, true);
  treeGadget = static_cast<TreeViewCustomGui*>(
      AddCustomGui(kTree, CUSTOMGUI_TREEVIEW, String(), kFillBoth, 200, 100, settings));
  if (treeGadget) {
    BaseContainer layout;
    layout.SetInt32(0, LV_TREE);
    layout.SetInt32(1, LV_USER);
    treeGadget->SetLayout(2, layout);
    treeGadget->SetHeaderText(0, String("Name"));
    treeGadget->SetHeaderText(1, String("Type"));
    // Content set before the layout existed found no tree view to receive it, so it is handed over
    // here.
    if (shownTree) treeGadget->SetRoot(shownTree, &ProcShapeTreeViewFunctions::Get(), this);
  }
  GroupEnd();
  return true;
}

Bool ProcShapeTreeDialog::InitValues() {
  SetTitle(objectName.IsEmpty() ? String() : objectName + String(" nodes"));
  SetString(kFilterText, String());
  return true;
}

Bool ProcShapeTreeDialog::Command(Int32 id, const BaseContainer&) {
  if (id == kFilterText) {
    ApplyFilter();
  } else if (id == kFilterButton) {
    SetString(kFilterText, String());
    ApplyFilter();
  }
  return true;
}

Bool ProcShapeTreeDialog::AskClose() {
  // The gadget goes with the layout, so the pointer is cleared to keep ApplyFilter and GetTreeView
  // from using it; CreateLayout sets it again. Returning false lets the dialog close.
  treeGadget = nullptr;
  return false;
}

ProcShapeTreeViewFunctions& ProcShapeTreeViewFunctions::Get() {
  static ProcShapeTreeViewFunctions functions;
  return functions;
}

// Has to give the same widths as GetHeaderColumnWidth, or the cells would not line up with their
// headers.
Int32 ProcShapeTreeViewFunctions::GetColumnWidth(void*, void*, void*, Int32 column, GeUserArea*) {
  return column == 0 ? 320 : (column == 1 ? 100 : 0);
}

Int32 ProcShapeTreeViewFunctions::GetHeaderColumnWidth(void*, void*, Int32 column, GeUserArea*) {
  return column == 0 ? 320 : (column == 1 ? 100 : 0);
}

Int32 ProcShapeTreeViewFunctions::GetLineHeight(void*, void*, void*, Int32, GeUserArea*) { return 14; }

void ProcShapeTreeViewFunctions::GetColors(void*, void*, void* obj, GeData* normal, GeData* selected) {
  const auto* item = dynamic_cast<const ShapeTreeItem*>(static_cast<TreeItem*>(obj));
  // Rows that are not nodes are greyed, also while selected.
  const Int32 color = item && item->isNode ? COLOR_TEXT : COLOR_TEXT_DISABLED;
  if (normal) *normal = GeData(color);
  if (selected) *selected = GeData(color);
}

void ProcShapeTreeViewFunctions::DrawCell(void*, void*, void* obj, Int32 column, DrawInfo* info, const GeData&) {
  const auto* item = dynamic_cast<const ShapeTreeItem*>(static_cast<TreeItem*>(obj));
  if (!item || !info || !info->frame) return;
  if (column == 0) info->frame->DrawText(item->name, info->xpos, info->ypos);
  else if (column == 1) info->frame->DrawText(item->typeName, info->xpos, info->ypos);
}

Int32 ProcShapeTreeViewFunctions::GetDragType(void*, void*, void*) { return DRAGTYPE_ATOMARRAY; }

// A null object named after the row, for dropping into the scene.
void* ProcShapeTreeViewFunctions::GetDragObject(void*, void*, void* obj) {
  AtomArray* array = AtomArray::Alloc();
  if (!array) return nullptr;
  if (BaseObject* null = BaseObject::Alloc(Onull)) {
    null->SetName(obj ? static_cast<TreeItem*>(obj)->name : String());
    array->Append(null);
  }
  return array;
}

void ProcShapeTreeViewFunctions::FreeDragObject(void*, void*, void* dragobject) {
  auto* array = static_cast<AtomArray*>(dragobject);
  if (!array) return;
  // An AtomArray only refers to its objects, so the null made by GetDragObject is freed
  // separately, before the array.
  for (Int32 i = 0; i < array->GetCount(); ++i) {
    auto* object = static_cast<BaseObject*>(array->GetIndex(i));
    BaseObject::Free(object);
  }
  AtomArray::Free(array);
}

void ProcShapeTreeViewFunctions::CreateContextMenu(void*, void*, void*, Int32, BaseContainer* menu) {
  if (!menu) return;
  // Drops the host's own reset and remove entries, leaving Copy, which ContextMenuCall carries
  // out.
  menu->RemoveData(ID_TREEVIEW_CONTEXT_RESET);
  menu->RemoveData(ID_TREEVIEW_CONTEXT_REMOVE);
  menu->SetString(kCopyCommand, String("Copy"));
}

Bool ProcShapeTreeViewFunctions::ContextMenuCall(void*, void*, void* obj, Int32, Int32 command) {
  if (command == kCopyCommand && obj) CopyStringToClipboard(static_cast<TreeItem*>(obj)->name);
  return true;
}

Bool ProcShapeTreeViewFunctions::KeyboardInput(void* root, void* userdata, void*, const BaseContainer& msg) {
  auto* top = static_cast<TreeItem*>(root);
  if (!top) return true;
  const Int32 key = msg.GetInt32(BFM_INPUT_CHANNEL);
  const Int32 qualifier = msg.GetInt32(BFM_INPUT_QUALIFIER);
  TreeItem* first = TreeItem::FindFirstSelected(top->child);
  if (key == 'C' && qualifier == QCTRL && first) CopyStringToClipboard(first->name);
  // Enter is tested before the qualifier check, so it also works with a modifier held; the arrow
  // keys below need none.
  if (key == KEY_ENTER) {
    if (first) {
      DialogOf(userdata)->OnItemActivated(first);
      // Asked for after the activation, because a pick closes the dialog and the gadget may be
      // gone by then.
      if (TreeViewCustomGui* tree = GetTreeView(userdata)) tree->SetFocusItem(nullptr);
    }
    return true;
  }
  if (qualifier != 0) return true;
  TreeViewCustomGui* tree = GetTreeView(userdata);
  switch (key) {
    case KEY_UP:
      // The root has no row of its own, so moving up stops at the first row instead of selecting
      // it.
      if (TreeItem* above = first ? TreeItem::GetPrevVisible(first) : nullptr; above && above != top)
        SelectAlone(*this, root, userdata, above);
      break;
    case KEY_DOWN:
      // Without a selection, Down starts at the first row.
      if (TreeItem* below = first ? TreeItem::GetNextVisible(first) : top->child)
        SelectAlone(*this, root, userdata, below);
      break;
    case KEY_LEFT:
      if (!first) break;
      // The first Left closes an open item and the next one selects its parent, unless that is the
      // root.
      if (first->open) {
        first->open = false;
        if (tree) tree->Refresh();
      } else if (first->parent && first->parent != top) {
        SelectAlone(*this, root, userdata, first->parent);
      }
      break;
    case KEY_RIGHT:
      if (first && !first->open) {
        first->open = true;
        if (tree) tree->Refresh();
      }
      break;
    default:
      break;
  }
  return true;
}

void ProcShapeTreeViewFunctions::ItemDoubleClicked(void*, void* userdata, void* obj, Int32, MouseInfo*) {
  DialogOf(userdata)->OnItemActivated(static_cast<TreeItem*>(obj));
}

TreeViewCustomGui* ProcShapeTreeViewFunctions::GetTreeView(void* userdata) {
  return userdata ? DialogOf(userdata)->GetTreeGadget() : nullptr;
}

ProcShapeTreeDialog& GetShapeBrowserDialog() {
  if (!Browser()) Browser() = std::make_unique<ProcShapeTreeDialog>();
  return *Browser();
}

ProcShapeTreeDialog& GetShapePickerDialog() {
  if (!Picker()) Picker() = std::make_unique<ProcShapeTreeDialog>();
  return *Picker();
}

void FreeShapeTreeDialogs() {
  // Deletes both dialogs with their trees now rather than at static destruction. References handed
  // out earlier become invalid, and the getters would create new dialogs if called again.
  Browser().reset();
  Picker().reset();
}
