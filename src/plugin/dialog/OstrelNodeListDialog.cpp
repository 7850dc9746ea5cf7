/*
 * Fills a two-column list with nodes and reports to two callbacks: one while the selection moves,
 * one when the dialog ends. InitValues builds the rows from _nodes, and each row carries a link to
 * its node, from which GetSelectedNode reads it back. Mouse actions arrive in Command, keys and
 * window events in Message. The choice, cancel and lost focus paths run through Finish; _closing,
 * shared with the destroy case, keeps the choice from being reported twice. Nodes and callbacks
 * have to be set before the dialog opens.
 */
#include "plugin/dialog/OstrelNodeListDialog.h"

#include "c4d_graphview.h"
#include "c4d_treeview.h"
#include "plugin/util/documents/OstrelRequest.h"

namespace {

constexpr Int32 kGroup = 1000;
constexpr Int32 kFillBoth = BFH_SCALEFIT | BFV_SCALEFIT;  // 63
constexpr Int32 kRowNode = 1000;  // the row container's link to its node
constexpr Int32 kNameColumn = 1;
constexpr Int32 kTypeColumn = 2;

// The node's type text as the node tells it (request 1070), empty when it tells none.
String TypeText(GvNode* node) {
  OstrelRequest request(OSTREL_REQUEST_SHADER_TYPE);
  request.Send(node);
  return request.Data().GetString(OSTREL_REQUEST_ANSWER2);
}

}  // namespace

Bool OstrelNodeListDialog::CreateLayout() {
  GroupBegin(kGroup, kFillBoth, 1, 1, String(), 0);
  GroupBorderSpace(0, 0, 0, 0);
  AddListView(*this, NODE_LIST_GADGET, kFillBoth, 100, 100);
  _list.AttachListView(this, NODE_LIST_GADGET);
  BaseContainer layout;
  layout.SetInt32(kNameColumn, LV_COLUMN_TEXT);
  layout.SetInt32(kTypeColumn, LV_COLUMN_TEXT);
  _list.SetLayout(2, layout);
  _list.SetProperty(SLV_MULTIPLESELECTION, 0);
  GroupEnd();
  Activate(NODE_LIST_GADGET);
  return true;
}

Bool OstrelNodeListDialog::InitValues() {
  GeDialog::SetTitle(_title);
  // Takes away the first line until none is left; the break keeps a failed read or removal from
  // looping forever.
  while (_list.GetItemCount() > 0) {
    Int32 id = 0;
    if (!_list.GetItemLine(0, &id, nullptr) || !_list.RemoveItem(id)) break;
  }
  for (size_t i = 0; i < _nodes.size(); ++i) {
    BaseContainer row;
    row.SetString(kNameColumn, String("   ") + _nodes[i]->GetName());
    const String type = TypeText(_nodes[i]);
    row.SetString(kTypeColumn, type.IsEmpty() ? String() : String("(") + type + String(")"));
    row.SetLink(kRowNode, _nodes[i]);
    // Row ids start at 1, so node 0 becomes row 1 and SelectedRowId can use 0 for no selection.
    // The arrow keys rely on ids running without gaps in line order.
    _list.SetItem(static_cast<Int32>(i) + 1, row);
  }
  SelectRow(1);
  _list.DataChanged();
  // Reports the first row right away, so the caller need not wait for the first move.
  if (_highlight) Highlight();
  return true;
}

// The selection holds row ids, not line numbers, so each line's id is looked up and tested.
Int32 OstrelNodeListDialog::SelectedRowId() const {
  BaseSelect selection;
  _list.GetSelection(&selection);
  for (Int32 line = 0; line < _list.GetItemCount(); ++line) {
    Int32 id = 0;
    if (_list.GetItemLine(line, &id, nullptr) && selection.IsSelected(id)) return id;
  }
  return 0;
}

void OstrelNodeListDialog::SelectRow(Int32 rowId) {
  BaseSelect selection;
  selection.Select(rowId);
  _list.SetSelection(selection);
}

GvNode* OstrelNodeListDialog::GetSelectedNode() const {
  BaseSelect selection;
  _list.GetSelection(&selection);
  for (Int32 line = 0; line < _list.GetItemCount(); ++line) {
    Int32 id = 0;
    BaseContainer row;
    if (!_list.GetItemLine(line, &id, &row) || !selection.IsSelected(id)) continue;
    // The link gives null when the node no longer exists, so callers have to expect null even with
    // a row selected.
    return static_cast<GvNode*>(row.GetLink(kRowNode, nullptr));
  }
  return nullptr;
}

void OstrelNodeListDialog::Highlight() {
  if (_highlight) _highlight(GetSelectedNode(), _highlightData);
}

void OstrelNodeListDialog::Finish(GvNode* node) {
  // Set before the callback: one that takes the focus would otherwise report a second time.
  _closing = true;
  if (_choice) _choice(node, _choiceData);
  Close();
}

Bool OstrelNodeListDialog::Command(Int32 id, const BaseContainer& msg) {
  if (id == NODE_LIST_GADGET) {
    const Int32 action = msg.GetInt32(BFM_ACTION_VALUE);
    if (action == LV_SIMPLE_SELECTIONCHANGED) Highlight();
    else if (action == LV_SIMPLE_DOUBLECLICK) Finish(GetSelectedNode());
    return true;
  }
  return GeDialog::Command(id, msg);
}

Bool OstrelNodeListDialog::AskClose() {
  // Returning false lets the window close. The rows keep their own links, so dropping the pointers
  // here does not affect GetSelectedNode.
  _nodes.clear();
  return false;
}

Int32 OstrelNodeListDialog::Message(const BaseContainer& msg, BaseContainer& result) {
  switch (msg.GetId()) {
    case BFM_ACTION:
      if (msg.GetInt32(BFM_ACTION_ID) == 1) {
        Finish(GetSelectedNode());
        return true;
      }
      if (msg.GetInt32(BFM_ACTION_ID) == 2) {
        // Cleared before the callback, so GetSelectedNode also returns null if the callback asks
        // for it.
        _list.SetSelection(BaseSelect());
        Finish(nullptr);
        return true;
      }
      break;
    // Lets a dialog that is opened again report a choice again.
    case BFM_INIT: _closing = false; break;
    case BFM_INPUT: {
      if (msg.GetInt32(BFM_INPUT_DEVICE) != BFM_INPUT_KEYBOARD) break;
      const Int32 key = msg.GetInt32(BFM_INPUT_CHANNEL);
      const Int32 row = SelectedRowId();
      if (key == KEY_DOWN) {
        // Ids equal line plus one, so the count is also the last id: of 5 rows, row 5 stays put.
        // With nothing selected, row is 0 and Down picks row 1.
        if (row < _list.GetItemCount()) {
          SelectRow(row + 1);
          _list.ShowCell(row + 1);
          Highlight();
        }
        return true;
      }
      if (key == KEY_UP && row > 1) {
        SelectRow(row - 1);
        _list.ShowCell(row - 1);
        Highlight();
      }
      break;
    }
    case BFM_LOSTFOCUS:
      if (!_closing) {
        _list.SetSelection(BaseSelect());
        Finish(nullptr);
      }
      break;
    // A window closed by its close box is left as well: the editor hears of it once, so that it
    // pans the graph back from the node last highlighted.
    case BFM_DESTROY:
      if (!_closing) {
        _closing = true;
        _list.SetSelection(BaseSelect());
        if (_choice) _choice(nullptr, _choiceData);
      }
      break;
    default: break;
  }
  return GeDialog::Message(msg, result);
}
