// A small modal dialog that shows a host pop-up-menu container (items, sub-menus, disabled
// items marked "&d&") as a tree and hands back the id of the chosen item. The node-graph
// editor asks with it which port to connect. The caller opens it modally and reads
// GetResult: 0 means nothing was chosen.
#pragma once
#include "plugin/dialog/AbstractDialog.h"

class TreeViewCustomGui;
struct TreeItem;

// Dialog id and size of the port question.
enum : Int32 { PORT_DIALOG_ID = 1037474, PORT_DIALOG_SIZE = 240 };

class OstrelPortDialog : public AbstractDialog {
public:
  explicit OstrelPortDialog(const String& title);
  ~OstrelPortDialog() override;

  // The menu to show; not owned, kept alive by the caller while the dialog is open.
  void SetMenu(const BaseContainer* menu) { _menu = menu; }
  Int64 GetResult() const { return _result; }

  Bool CreateLayout() override;
  Bool InitValues() override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;
  Bool Command(Int32, const BaseContainer&) override { return true; }
  Bool AskClose() override { return false; }

  // Accepts the item when it is an enabled item (not a sub-menu): the result is its id and
  // the dialog closes. False otherwise.
  Bool Accept(TreeItem* item);
  TreeViewCustomGui* GetTree() const { return _tree; }
  TreeItem* GetRoot() const { return _root; }

  // Opens the dialog modally at the screen point (-1, -1: at the mouse) with the menu and
  // answers the chosen id (0: none).
  static Int64 Ask(const String& title, const BaseContainer& menu, Int32 x, Int32 y);

private:
  void FreeTree();

  String _title;
  TreeViewCustomGui* _tree = nullptr;
  const BaseContainer* _menu = nullptr;
  Int64 _result = 0;
  TreeItem* _root = nullptr;
};
