/*
 * Registers the command that opens the operator network editor and the commands that act on its
 * network. The action commands share the class OstrelNodeEditorCommand and differ by the id and
 * action of their table row, while the editor id and root port are the same for all of them.
 */
#include "plugin/entry/OperatorEditorCommands.h"

#include "c4d.h"
#include "plugin/dialog/OstrelNodeEditorCommand.h"
#include "plugin/entry/PluginRegistration.h"
#include "plugin/operator/OstrelOperatorNetworkEditor.h"

namespace {

// Opens the editor with no network (it then follows the active document); in a restored
// host layout it attaches to the active document and takes its place there.
class OstrelOperatorNetworkEditorCommand : public CommandData {
public:
  Bool Execute(BaseDocument*, GeDialog*) override { return GetOperatorNetworkEditor()->OpenEditor(nullptr, true); }
  // Enabled whatever the document, which Execute does not use either.
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
  Bool RestoreLayout(void* secret) override {
    OstrelOperatorNetworkEditor* editor = GetOperatorNetworkEditor();
    editor->AttachToDocument(GetActiveDocument());
    return editor->RestoreLayout(OPERATOR_EDITOR_ID, 0, secret);
  }
};

struct EditorCommandRow {
  Int32 id;
  NodeEditorAction action;
};

// A new action needs only a row here, as the registration loop takes both values from it.
const EditorCommandRow kEditorCommands[] = {
    {1040798, NodeEditorAction::Delete},       {1040799, NodeEditorAction::Copy},
    {1040800, NodeEditorAction::Paste},        {1040802, NodeEditorAction::DeleteUnused},
    {1040803, NodeEditorAction::SetRoot},      {1053626, NodeEditorAction::Align},
    {1060655, NodeEditorAction::Optimize},
};

}  // namespace

// The result is that of the opening command alone; the action rows do not enter into it.
bool RegisterOperatorEditorCommands() {
  RegistrationIcons icons;
  // The command's id is also the id of the string resource that names it.
  const bool opened = RegisterCommandPlugin(OPERATOR_EDITOR_COMMAND, GeLoadString(OPERATOR_EDITOR_COMMAND), 0,
                                            icons.Get("operator.png"), String(),
                                            HandToHost<OstrelOperatorNetworkEditorCommand>());
  for (const EditorCommandRow& row : kEditorCommands)
    RegisterCommandRow({row.id, 0, nullptr}, nullptr,
                       HandToHost<OstrelNodeEditorCommand>(OPERATOR_EDITOR_ID, row.action, OPERATOR_EDITOR_ROOT_PORT));
  return opened;
}
