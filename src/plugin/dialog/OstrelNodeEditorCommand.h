// A command that runs one editing action in a node-graph editor window, found in the
// node-editor registry by its editor id. It acts only while that window is open; closed,
// or with no such editor, the command does nothing.
#pragma once
#include "c4d.h"

class OstrelNodeEditor;

enum class NodeEditorAction { Delete, Copy, Paste, DeleteUnused, SetRoot, Align, Optimize, Connect, NodeSearch };

class OstrelNodeEditorCommand : public CommandData {
public:
  // rootPortId: the root port that SetRoot feeds.
  OstrelNodeEditorCommand(Int32 editorId, NodeEditorAction action, Int32 rootPortId = 0)
      : _editorId(editorId), _action(action), _rootPortId(rootPortId) {}
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
  // The copy, paste and delete commands answer the host's question which window and edit
  // command they serve (MSG_EDIT_COMMAND_TARGET), so the host's Edit menu reaches them.
  Bool Message(Int32 type, void* data) override;

  // Runs the action on the editor; false when it is null or closed.
  static Bool Run(OstrelNodeEditor* editor, NodeEditorAction action, Int32 rootPortId);

private:
  Int32 _editorId;
  NodeEditorAction _action;
  Int32 _rootPortId;
};
