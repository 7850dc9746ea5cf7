/*
 * Registers the command that opens the operator network editor, a table of commands that act in
 * its window, and the export and import commands. The table rows share one command class, and each
 * registered object carries the editor's id and the action it stands for. The opening command also
 * restores the window in a saved layout.
 */
#include "plugin/commands/OperatorEditorCommands.h"

#include "c4d.h"
#include "c4d_managerinfo.h"
#include "c4d_registry.h"
#include "plugin/dialog/OstrelNodeEditorCommand.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/operator/editor/OperatorGraphCommands.h"
#include "plugin/operator/editor/OstrelOperatorNetworkEditor.h"
#include "plugin/util/ids/CommandIds.h"

namespace {

// Opens the editor with no network (it then follows the active document); in a restored
// host layout an editor that never had a network attaches to the active document first.
class OstrelOperatorNetworkEditorCommand : public CommandData {
public:
  Bool Execute(BaseDocument*, GeDialog*) override { return GetOperatorNetworkEditor()->OpenEditor(nullptr, true); }
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
  Bool RestoreLayout(void* secret) override {
    OstrelOperatorNetworkEditor* editor = GetOperatorNetworkEditor();
    // Must precede RestoreLayout, or the restored window would come up without a network; an
    // editor that is already synced keeps what it has.
    if (!editor->IsDocumentSynced()) editor->AttachToDocument(GetActiveDocument());
    return editor->RestoreLayout(kOperatorNetworkEditorId, 0, secret);
  }
};

// Ties a command id to the action it triggers in the editor; a new action needs only a new row.
struct EditorCommandRow {
  Int32 id;
  NodeEditorAction action;
  const char* name;  // null: the resource
  const char* help;
};

// For example, the row of kOperatorEditorAlignCommandId registers a command that holds Align and
// takes its name from the resource, as its name is null.
const EditorCommandRow kEditorCommands[] = {
    {1040798, NodeEditorAction::Delete, "", nullptr},
    {1040799, NodeEditorAction::Copy, "", nullptr},
    {1040800, NodeEditorAction::Paste, "", nullptr},
    {kOperatorEditorConnectCommandId, NodeEditorAction::Connect, nullptr, nullptr},
    {kOperatorEditorDeleteUnusedCommandId, NodeEditorAction::DeleteUnused, nullptr, nullptr},
    {kOperatorEditorSetRootCommandId, NodeEditorAction::SetRoot, nullptr, nullptr},
    {kOperatorEditorNodeSearchCommandId, NodeEditorAction::NodeSearch, nullptr,
     "Open the search dialog in the Ostrel operator network editor"},
    {kOperatorEditorAlignCommandId, NodeEditorAction::Align, nullptr, nullptr},
    {kOperatorEditorOptimizeCommandId, NodeEditorAction::Optimize, nullptr, nullptr},
};

}  // namespace

bool RegisterOperatorEditorCommands() {
  RegisterCommandPlugin(kOperatorNetworkEditorId, GeLoadString(kOperatorNetworkEditorId), PLUGINFLAG_HIDEPLUGINMENU, nullptr, String(),
                        HandToHost<OstrelOperatorNetworkEditorCommand>());
  // Each row gets an object of its own, since the action is fixed when the object is constructed.
  for (const EditorCommandRow& row : kEditorCommands)
    RegisterCommandRow({row.id, PLUGINFLAG_HIDEPLUGINMENU, nullptr, row.name, row.help}, nullptr,
                       HandToHost<OstrelNodeEditorCommand>(kOperatorNetworkEditorId, row.action, OPERATOR_EDITOR_ROOT_PORT));
  RegisterCommandRow({OPERATOR_EXPORT_COMMAND, PLUGINFLAG_HIDEPLUGINMENU, nullptr}, nullptr, HandToHost<OstrelOperatorExportCommand>());
  RegisterCommandRow({OPERATOR_IMPORT_COMMAND, PLUGINFLAG_HIDEPLUGINMENU, nullptr}, nullptr, HandToHost<OstrelOperatorImportCommand>());
  // The window's id is shared by the opening command, RestoreLayout and this entry; change it in
  // all three together.
  RegisterManagerInformation(kOperatorNetworkEditorId, GeLoadString(kOperatorNetworkEditorId), PLUGINFLAG_HIDEPLUGINMENU);
  return true;
}
