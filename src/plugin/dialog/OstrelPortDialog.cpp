/*
 * Turns a pop-up-menu container into a tree of PortTreeItem nodes, shows it in a tree view and
 * keeps the id of the accepted item as the result. Ask runs the whole course: it hands the menu to
 * a new dialog and blocks in Open, while CreateLayout makes the gadgets and InitValues fills them.
 * The dialog owns the nodes and the tree view only points at them, so FreeTree detaches the view
 * before it frees them. Without a successful Accept the result stays 0.
 */
#include "plugin/dialog/OstrelPortDialog.h"

#include "plugin/dialog/PortTreeViewFunctions.h"

namespace {

enum : Int32 { kGroup = 100, kTree = 101, kLabel = 102 };
constexpr Int32 kFillBoth = BFH_SCALEFIT | BFV_SCALEFIT;  // 63
constexpr Int32 kLabelFlags = 56;
constexpr Int32 kSeparatorFlags = 24;
// Tree-view settings: border, header line, flags; the one column's kind.
constexpr Int32 kTreeBorder = 0x62726472;  // 'brdr'
constexpr Int32 kTreeHeader = 0x74766868;  // 'tvhh'
constexpr Int32 kTreeFlags = 0x7476666c;   // 'tvfl'
// The entry of a pop-up-menu container that holds the dialog's label (the level's title is
// POPUP_SUBMENU_TITLE).
constexpr Int32 kMenuLabel = 2;

// The text without its disabled marker; disabled tells whether it had one.
String StripDisabled(const String& text, bool& disabled) {
  const std::string& utf8 = text.GetUtf8();
  disabled = utf8.find(POPUP_MARK_DISABLED) != std::string::npos;
  constexpr std::size_t kMarkLength = sizeof(POPUP_MARK_DISABLED) - 1;
  if (!disabled || utf8.size() < kMarkLength) return text;
  // The marker is cut from the end by its byte length: "Out&d&" has 6 bytes and the marker 3, so
  // "Out" remains.
  return String(utf8.substr(0, utf8.size() - kMarkLength).c_str());
}

// Adds the entries of one menu level under parent in container order and calls itself for
// sub-menus. If an allocation fails, the level ends there and keeps the items added so far.
void FillLevel(TreeItem* parent, const BaseContainer& menu) {
  for (Int32 index = 0; index < menu.GetCount(); ++index) {
    const Int32 id = menu.GetIndexId(index);
    const GeData* data = menu.GetIndexData(index);
    if (!data) continue;
    bool disabled = false;
    // A level's title is an entry of the level itself, so it names the node passed as parent; a
    // disabled title disables that node.
    if (id == POPUP_SUBMENU_TITLE && data->GetType() == DA_STRING) {
      parent->name = StripDisabled(data->GetString(), disabled);
      if (disabled) parent->enabled = false;
      continue;
    }
    // Id 0 could not be told from the result for no choice, so such entries are left out.
    if (id == 0 || id == kMenuLabel) continue;
    if (data->GetType() != DA_CONTAINER && data->GetType() != DA_STRING) continue;
    auto* item = TreeItem::Alloc<PortTreeItem>();
    if (!item) return;
    item->id = id;
    if (data->GetType() == DA_CONTAINER) {
      item->group = true;
      FillLevel(item, *data->GetContainer());
    } else {
      item->name = StripDisabled(data->GetString(), disabled);
      if (disabled) item->enabled = false;
    }
    TreeItem::AppendChild(parent, item);
  }
}

}  // namespace

OstrelPortDialog::OstrelPortDialog(const String& title) : _title(title) { closeOnFocusLoss = true; }

OstrelPortDialog::~OstrelPortDialog() { FreeTree(); }

void OstrelPortDialog::FreeTree() {
  if (!_root) return;
  if (_tree) _tree->SetRoot(nullptr, PortTreeViewFunctions::Get(), this);
  TreeItem::FreeChildren(_root);
  TreeItem::Free(_root);
}

Bool OstrelPortDialog::CreateLayout() {
  GroupBegin(kGroup, kFillBoth, 1, 1, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  AddStaticText(kLabel, kLabelFlags, 100, 12, String(), 0);
  AddSeparatorH(100, kSeparatorFlags);
  BaseContainer settings;
  settings.SetBool(kTreeBorder, false);
  settings.SetBool(kTreeHeader, false);
  settings.SetBool(kTreeFlags, true);
  _tree = static_cast<TreeViewCustomGui*>(AddCustomGui(kTree, CUSTOMGUI_TREEVIEW, String(), kFillBoth, 100, 100, settings));
  if (_tree) {
    BaseContainer layout;
    layout.SetInt32(0, LV_TREE);
    _tree->SetLayout(1, layout);
  }
  GroupEnd();
  return true;
}

Bool OstrelPortDialog::InitValues() {
  SetTitle(_title);
  SetString(kLabel, _menu ? _menu->GetString(kMenuLabel) : String());
  FreeTree();
  _root = TreeItem::Alloc<PortTreeItem>();
  if (!_root) return true;
  if (_menu) FillLevel(_root, *_menu);
  // The first path of sub-menus is shown open.
  for (TreeItem* item = _root->child; item && static_cast<PortTreeItem*>(item)->group; item = item->child) item->open = true;
  // The first top-level entry starts selected, even when it is a sub-menu.
  if (_root->child) _root->child->selected = true;
  if (_tree) {
    _tree->SetRoot(_root, PortTreeViewFunctions::Get(), this);
    _tree->Refresh();
  }
  return true;
}

Bool OstrelPortDialog::Accept(TreeItem* item) {
  auto* port = static_cast<PortTreeItem*>(item);
  if (!port || port->group || !port->enabled) return false;
  // Stored before Close, since Ask reads the result once the modal Open returns.
  _result = port->id;
  Close();
  return true;
}

Int32 OstrelPortDialog::Message(const BaseContainer& msg, BaseContainer& result) {
  return AbstractDialog::Message(msg, result);
}

Int64 OstrelPortDialog::Ask(const String& title, const BaseContainer& menu, Int32 x, Int32 y) {
  OstrelPortDialog dialog(title);
  // The dialog only borrows the menu; the reference stays valid because Open does not return
  // before the dialog has closed.
  dialog.SetMenu(&menu);
  dialog.Open(DLG_TYPE::MODAL, PORT_DIALOG_ID, x, y, PORT_DIALOG_SIZE, PORT_DIALOG_SIZE);
  return dialog.GetResult();
}
