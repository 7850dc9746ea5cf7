/*
 * Runs a node editor's actions for the host's command system. Execute looks the window up by its
 * editor id and hands it to Run, which calls the one editor method for the action. For delete,
 * copy and paste, Message also tells the host which window and edit command they stand for, so
 * HostEditCommand and the cases in Run must stay in step.
 */
#include "plugin/dialog/OstrelNodeEditorCommand.h"

#include "c4d_managerinfo.h"
#include "plugin/dialog/OstrelNodeEditor.h"

namespace {
// The host's edit command of an action, which the editor window's Command takes as it is; 0
// for the actions that are none.
Int32 HostEditCommand(NodeEditorAction action) {
  switch (action) {
    case NodeEditorAction::Delete: return EDIT_COMMAND_DELETE;
    case NodeEditorAction::Copy: return EDIT_COMMAND_COPY;
    case NodeEditorAction::Paste: return EDIT_COMMAND_PASTE;
    default: return 0;
  }
}
}  // namespace

Bool OstrelNodeEditorCommand::Execute(BaseDocument*, GeDialog*) {
  Run(GetNodeEditorRegistry()->FindEditor(_editorId), _action, _rootPortId);
  // The result of Run is dropped: a closed or unregistered window does not count as a failed
  // command.
  return true;
}

Bool OstrelNodeEditorCommand::Message(Int32 type, void* data) {
  const Int32 command = HostEditCommand(_action);
  // Actions without a host edit command leave the target as it came.
  if (type == MSG_EDIT_COMMAND_TARGET && data && command != 0) {
    auto* target = static_cast<EditCommandTarget*>(data);
    target->window = _editorId;
    target->command = command;
  }
  return true;
}

Bool OstrelNodeEditorCommand::Run(OstrelNodeEditor* editor, NodeEditorAction action, Int32 rootPortId) {
  if (!editor || !editor->IsOpen()) return false;
  switch (action) {
    case NodeEditorAction::Delete: editor->DeleteSelectedNodes(); break;
    case NodeEditorAction::Copy: editor->CopySelectedNodes(); break;
    case NodeEditorAction::Paste: editor->PasteNodes(false); break;
    case NodeEditorAction::DeleteUnused: editor->DeleteUnusedNodes(); break;
    case NodeEditorAction::SetRoot: editor->SetRootFromSelection(rootPortId); break;
    case NodeEditorAction::Align: editor->AlignNodes(); break;
    case NodeEditorAction::Optimize: editor->OptimizeNodes(); break;
    case NodeEditorAction::Connect: editor->BeginConnect(); break;
    case NodeEditorAction::NodeSearch: editor->OpenNodeSearch(); break;
  }
  return true;
}
