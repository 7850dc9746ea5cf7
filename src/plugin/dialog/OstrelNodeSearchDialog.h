// The node search pop-up (Ctrl+TAB in a node-graph editor): a node tree in flat-list mode
// with its search field focused. Down moves from the field into the list, Up on the first
// row goes back to the field; Enter or a click chooses a node type, which the editor's
// callback receives. Losing the focus closes the pop-up.
#pragma once
#include <memory>

#include "c4d.h"
#include "plugin/dialog/OstrelNodeTreeGui.h"

class OstrelNodeSearchDialog : public GeDialog {
public:
  enum : Int32 { GROUP = 1000, TREE_GUI = 1100 };

  // Takes the tree GUI and sets it to a flat list that selects its first row and chooses on
  // a click.
  explicit OstrelNodeSearchDialog(std::unique_ptr<OstrelNodeTreeGui> tree);
  void SetChoiceCallback(OstrelNodeTreeGui::ChoiceCallback callback, void* userData);
  OstrelNodeTreeGui* GetTreeGui() const { return _tree.get(); }
  // Opens the pop-up with its top-left corner at the screen point; the point is kept.
  Bool OpenAt(Int32 x, Int32 y, Int32 size);
  Int32 GetOpenX() const { return _openX; }
  Int32 GetOpenY() const { return _openY; }

  Bool CreateLayout() override;
  Bool InitValues() override { return true; }
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

private:
  // Moves the keyboard focus into the list and selects the row below the current one.
  void FocusList();

  std::unique_ptr<OstrelNodeTreeGui> _tree;
  OstrelNodeTreeGui::ChoiceCallback _callback = nullptr;
  void* _userData = nullptr;
  Int32 _openX = 0, _openY = 0;
};
