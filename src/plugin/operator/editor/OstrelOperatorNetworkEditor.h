// The operator network editor: the node-graph editor for the operator graph of an
// "Ostrel Operators" object. It follows the object selection (an operator object, or an
// object below one), offers File > New, Import and Export, and keeps the graph's root with
// its one operator port. One editor per process (GetOperatorNetworkEditor).
#pragma once
#include "plugin/dialog/OstrelNodeEditor.h"
#include "plugin/util/ids/PluginSharedIds.h"

enum : Int32 {
  OPERATOR_EDITOR_ROOT_PORT = 537911716,
  OPERATOR_EDITOR_MENU_NEW = 3001,
  OPERATOR_EDITOR_MENU_IMPORT = 3002,
  OPERATOR_EDITOR_MENU_EXPORT = 3003,
  OPERATOR_EDITOR_MENU_DELETE_UNUSED = 2004,
};

class OstrelOperatorNetworkEditor : public OstrelNodeEditor {
public:
  OstrelOperatorNetworkEditor();
  ~OstrelOperatorNetworkEditor() override;

  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;

  Int32 GetEditorId() const override { return kOperatorNetworkEditorId; }
  String GetTitle() const override;
  String GetEmptyText() const override;
  String GetUserGuideUrl() const override;
  void GetShortcutCommandIds(std::vector<Int32>& ids) const override;
  void OnOwnerLost(BaseDocument* activeDocument) override;
  void AttachToDocument(BaseDocument* doc) override;
  void CreateMenus() override;
  std::unique_ptr<OstrelNodeTreeGui> CreateNodeTreeGui() override;
  Bool IsRequiredRootPort(Int32 id) const override { return id == OPERATOR_EDITOR_ROOT_PORT; }
  // How a new node of this kind is inserted: the operator entry's "editor_insert_mode"
  // (2 when it names none); 0 for a node whose kind is no registered operator.
  virtual Int32 GetNodeInsertMode(GvNode* node) const;

  // File > Import... and Export...: through the import and export commands, with a notice
  // while they run.
  void ImportGraph();
  void ExportGraph();

private:
  // Gives each set_transform node of the shown graph its target null, once.
  void SetUpTransformNodes();
  // The screen point at the centre of the graph area, where the notices open.
  void NoticePosition(Int32& x, Int32& y) const;
  // Shows the network of the operator object above the selection; false when the scene
  // change needs no further work.
  Bool FollowSelection(BaseDocument* doc);
};

// The process-wide editor, made (and registered with the node editors) on first use.
OstrelOperatorNetworkEditor* GetOperatorNetworkEditor();
// At plug-in end: destroys the editor, if one was made.
void FreeOperatorNetworkEditor();
// File > New: a new "Ostrel Operators" object at the top of the active document, made the
// only active object; null without an active document.
BaseObject* CreateOperatorObject();
