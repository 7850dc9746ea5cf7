/*
 * Hosts a node tree as a sub-dialog and routes keys between its search field and its list. The
 * constructor sets the tree's mode flags, which have to be in place before the tree builds its
 * layout. Message handles Down, Up, the choose and close actions and the loss of focus, reading
 * the selection straight from the tree's items. A choice reaches the callback from here or from
 * the tree itself, as both hold it.
 */
#include "plugin/dialog/OstrelNodeSearchDialog.h"

#include "plugin/util/host/TreeItem.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {

constexpr Int32 kFillBoth = BFH_SCALEFIT | BFV_SCALEFIT;  // 63
constexpr Int32 kActionChoose = 1;
constexpr Int32 kActionClose = 2;

}  // namespace

OstrelNodeSearchDialog::OstrelNodeSearchDialog(std::unique_ptr<OstrelNodeTreeGui> tree) : _tree(std::move(tree)) {
  if (!_tree) return;
  _tree->flatList = true;
  _tree->selectFirst = true;
  _tree->chooseOnClick = true;
}

void OstrelNodeSearchDialog::SetChoiceCallback(OstrelNodeTreeGui::ChoiceCallback callback, void* userData) {
  _callback = callback;
  _userData = userData;
  if (_tree) _tree->SetChoiceCallback(callback, userData);
}

Bool OstrelNodeSearchDialog::OpenAt(Int32 x, Int32 y, Int32 size) {
  _openX = x;
  _openY = y;
  return Open(DLG_TYPE::ASYNC_INFORMATION, kNodeSearchDialogId, x, y, size, size);
}

Bool OstrelNodeSearchDialog::CreateLayout() {
  GroupBegin(GROUP, kFillBoth, 1, 1, String(), 0);
  GroupBorderSpace(0, 0, 0, 0);
  AddSubDialog(*this, TREE_GUI, kFillBoth, 100, 100);
  if (_tree) AttachSubDialog(*this, _tree.get(), TREE_GUI);
  GroupEnd();
  Activate(TREE_GUI);
  return true;
}

void OstrelNodeSearchDialog::FocusList() {
  // The sub-dialog is activated in this dialog first, then the list inside it.
  Activate(TREE_GUI);
  _tree->Activate(OstrelNodeTreeGui::TREE);
  TreeItem* root = _tree->GetRoot();
  TreeItem* current = root ? TreeItem::FindFirstSelected(root->child) : nullptr;
  if (!current) {
    _tree->SelectFirst();
  } else if (current->next) {
    TreeItem::DeselectAll(root);
    current->next->selected = true;
    if (TreeViewCustomGui* tree = _tree->GetTree()) {
      tree->SetFocusItem(current->next);
      tree->MakeVisible(current->next);
    }
  }
  _tree->Refresh();
}

Int32 OstrelNodeSearchDialog::Message(const BaseContainer& msg, BaseContainer& result) {
  switch (msg.GetId()) {
    case BFM_INPUT: {
      if (!_tree || msg.GetInt32(BFM_INPUT_DEVICE) != BFM_INPUT_KEYBOARD) break;
      // Read and cleared on each key press, so the flag holds for one key only. When it is set,
      // Down does not move the selection a second time here.
      const Bool keyWasInTree = _tree->keyInTree;
      _tree->keyInTree = false;
      const Int32 key = msg.GetInt32(BFM_INPUT_CHANNEL);
      if (key == KEY_DOWN) {
        if (!keyWasInTree) FocusList();
        return true;
      }
      if (key == KEY_UP) {
        TreeItem* root = _tree->GetRoot();
        // Only the first row leads back to the field; from a lower row Up just refreshes the tree.
        if (root && root->child && root->child->selected) {
          Activate(TREE_GUI);
          _tree->Activate(OstrelNodeTreeGui::SEARCH_FIELD);
        }
        _tree->Refresh();
        return true;
      }
      break;
    }
    case BFM_LOSTFOCUS: Close(); break;
    case BFM_ACTION: {
      const Int32 action = msg.GetInt32(BFM_ACTION_ID);
      if (action == kActionChoose && _tree) {
        TreeItem* root = _tree->GetRoot();
        TreeItem* current = root ? TreeItem::FindFirstSelected(root->child) : nullptr;
        // The cast relies on the tree being built from NodeTreeEntry items alone. Without a
        // selection or a callback, the focus returns to the field.
        if (current && _callback) _callback(*static_cast<NodeTreeEntry*>(current), _userData);
        else _tree->Activate(OstrelNodeTreeGui::SEARCH_FIELD);
      } else if (action == kActionClose) {
        Close();
      }
      break;
    }
    default: break;
  }
  return GeDialog::Message(msg, result);
}
