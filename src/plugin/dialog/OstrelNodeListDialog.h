// A list of existing nodes of a network, one row per node (its name and its type text).
// Moving through the rows reports the highlighted node; the dialog ends with exactly one
// report of the chosen node, or of none when the user cancels or leaves the window.
#pragma once
#include <vector>

#include "c4d.h"
#include "c4d_listview.h"

class GvNode;

enum : Int32 { NODE_LIST_GADGET = 1100 };

class OstrelNodeListDialog : public GeDialog {
public:
  using NodeCallback = void (*)(GvNode* node, void* userData);

  void SetTitle(const String& title) { _title = title; }
  void SetNodes(const std::vector<GvNode*>& nodes) { _nodes = nodes; }
  void SetHighlightCallback(NodeCallback callback, void* userData) {
    _highlight = callback;
    _highlightData = userData;
  }
  void SetChoiceCallback(NodeCallback callback, void* userData) {
    _choice = callback;
    _choiceData = userData;
  }
  // The node of the first selected row; null when none.
  GvNode* GetSelectedNode() const;
  SimpleListView& GetList() { return _list; }

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

private:
  void Highlight();
  // Reports the choice once and closes.
  void Finish(GvNode* node);
  Int32 SelectedRowId() const;
  void SelectRow(Int32 rowId);

  String _title;
  std::vector<GvNode*> _nodes;
  SimpleListView _list;
  Bool _closing = false;
  NodeCallback _highlight = nullptr;
  void* _highlightData = nullptr;
  NodeCallback _choice = nullptr;
  void* _choiceData = nullptr;
};
