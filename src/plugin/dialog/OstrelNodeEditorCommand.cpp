#include "plugin/dialog/OstrelNodeEditorCommand.h"

#include "plugin/dialog/OstrelNodeEditor.h"

namespace {
// The host's edit commands, which the editor window's Command takes as they are.
constexpr Int32 kHostCopy = 12107;
constexpr Int32 kHostPaste = 12108;
constexpr Int32 kHostDelete = 12109;
}  // namespace

Bool OstrelNodeEditorCommand::Execute(BaseDocument*, GeDialog*) {
  Run(GetNodeEditorRegistry()->FindEditor(_editorId), _action, _rootPortId);
  return true;
}

Bool OstrelNodeEditorCommand::Run(OstrelNodeEditor* editor, NodeEditorAction action, Int32 rootPortId) {
  if (!editor || !editor->IsOpen()) return false;
  const BaseContainer none;
  switch (action) {
    case NodeEditorAction::Delete: editor->Command(kHostDelete, none); break;
    case NodeEditorAction::Copy: editor->Command(kHostCopy, none); break;
    case NodeEditorAction::Paste: editor->Command(kHostPaste, none); break;
    case NodeEditorAction::DeleteUnused: editor->DeleteUnusedNodes(); break;
    case NodeEditorAction::SetRoot: editor->SetRootFromSelection(rootPortId); break;
    case NodeEditorAction::Align: editor->AlignNodes(); break;
    case NodeEditorAction::Optimize: editor->OptimizeNodes(); break;
    case NodeEditorAction::Connect: editor->BeginConnect(); break;
    case NodeEditorAction::NodeSearch: editor->OpenNodeSearch(); break;
  }
  return true;
}
