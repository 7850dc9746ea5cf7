/*
 * Defines and registers the host commands around the shader network editor. Those defined here
 * that act on the editor fetch its one instance when they run and forward to it, so they keep no
 * pointer to it. kEditorCommands describes the commands that act inside the window, and
 * RegisterShaderNetworkEditorCommands turns its rows into objects of one of two classes. The OSL
 * editor stands apart: its command owns the dialog itself.
 */
#include "plugin/commands/ShaderNetworkEditorCommands.h"

#include "c4d_managerinfo.h"
#include "c4d_registry.h"
#include "plugin/dialog/OstrelNodeEditorCommand.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/networkeditor/OstrelOSLEditorDialog.h"
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/ids/CommandIds.h"

namespace {

// Opens the editor with no network (it then follows the active material); an open window
// comes to the front with the network it shows. In a restored host layout an editor that
// never had a network attaches to the active document first.
class OstrelShaderNetworkEditorCommand : public CommandData {
public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    OstrelShaderNetworkEditor* editor = OstrelShaderNetworkEditor::GetInstance();
    return editor->OpenEditor(editor->IsOpen() ? editor->GetNodeMaster() : nullptr, true);
  }
  // Enabled without a document too, as Execute does not use the one it is given.
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
  Bool RestoreLayout(void* secret) override {
    OstrelShaderNetworkEditor* editor = OstrelShaderNetworkEditor::GetInstance();
    // An editor already synced to a document keeps it; the active document is the fallback.
    if (!editor->IsDocumentSynced()) editor->AttachToDocument(GetActiveDocument());
    // The id is also the one this command is registered under, which is how the host ties the
    // saved window to it.
    return editor->RestoreLayout(kShaderNetworkEditorId, 0, secret);
  }
};

// Opens the editor's detached material preview; in a restored host layout it restores that
// window.
class OstrelMatPreviewDialogCommand : public CommandData {
public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    OstrelShaderNetworkEditor::GetInstance()->OpenMaterialPreview();
    return true;
  }
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
  Bool RestoreLayout(void* secret) override {
    return OstrelShaderNetworkEditor::GetInstance()->RestoreMaterialPreview(secret);
  }
};

// A command that runs one operation of the open shader network editor; closed, nothing.
using EditorOperation = void (OstrelShaderNetworkEditor::*)();
class ShaderEditorOperationCommand : public CommandData {
public:
  // Takes a pointer to a member function without arguments or result, so one class serves the
  // different operations listed in kEditorCommands.
  explicit ShaderEditorOperationCommand(EditorOperation operation) : _operation(operation) {}
  Bool Execute(BaseDocument*, GeDialog*) override {
    OstrelShaderNetworkEditor* editor = OstrelShaderNetworkEditor::GetInstance();
    // Checked at run time because the command stays enabled while the editor is closed. The
    // parentheses are required: a call binds tighter than ->*.
    if (editor->IsOpen()) (editor->*_operation)();
    return true;
  }
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }

private:
  EditorOperation _operation;
};

// One command of the window: a node-graph editor action (with its root port) or, where an
// operation is given, that operation of the shader editor. A null name takes the resource.
struct EditorCommandRow {
  Int32 id;
  const char* name;
  // Ignored in rows with an operation. Those carry Delete merely to fill the field, so setting the
  // operation of such a row to null would turn it into a delete command.
  NodeEditorAction action;
  // Names the port for SetRoot rows; the other rows pass 0.
  Int32 rootPort;
  EditorOperation operation;
  // Defaults to null, so rows may leave it out; the node search row is the one that sets it.
  const char* help = nullptr;
};

const EditorCommandRow kEditorCommands[] = {
    {1034199, "", NodeEditorAction::Delete, 0, nullptr},
    {1034200, "", NodeEditorAction::Copy, 0, nullptr},
    {1034201, "", NodeEditorAction::Paste, 0, nullptr},
    {kShaderEditorConnectCommandId, nullptr, NodeEditorAction::Connect, 0, nullptr},
    {kShaderEditorDeleteUnusedCommandId, nullptr, NodeEditorAction::DeleteUnused, 0, nullptr},
    {kShaderEditorRootShaderCommandId, nullptr, NodeEditorAction::SetRoot, OSTREL_ROOT_PORT_SHADER, nullptr},
    {kShaderEditorRootDisplacementCommandId, nullptr, NodeEditorAction::SetRoot, OSTREL_ROOT_PORT_DISPLACEMENT,
     nullptr},
    {kShaderEditorRootViewportCommandId, nullptr, NodeEditorAction::SetRoot, OSTREL_ROOT_PORT_VIEWPORT, nullptr},
    {kShaderEditorLoadTextureCommandId, nullptr, NodeEditorAction::Delete, 0, &OstrelShaderNetworkEditor::LoadTexture},
    {kShaderEditorWriteTextureCommandId, nullptr, NodeEditorAction::Delete, 0,
     &OstrelShaderNetworkEditor::WriteSelectedTexture},
    {kShaderEditorHistogramCommandId, nullptr, NodeEditorAction::Delete, 0, &OstrelShaderNetworkEditor::ShowHistogram},
    {kShaderEditorCreateReferenceCommandId, nullptr, NodeEditorAction::Delete, 0,
     &OstrelShaderNetworkEditor::CreateReference},
    {kShaderEditorNodeSearchCommandId, nullptr, NodeEditorAction::NodeSearch, 0, nullptr,
     "Open the search dialog in the Ostrel shader network editor"},
    {kShaderEditorAlignCommandId, nullptr, NodeEditorAction::Align, 0, nullptr},
    {kShaderEditorOptimizeCommandId, nullptr, NodeEditorAction::Optimize, 0, nullptr},
    {kShaderEditorLoadTexturesCommandId, nullptr, NodeEditorAction::Delete, 0,
     &OstrelShaderNetworkEditor::LoadTextures},
};

// Holds the OSL editor; running it opens or raises the window.
class OstrelOSLEditorDialogCommand : public CommandData {
public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    // ASYNC opens the window and returns, so the dialog has to outlive Execute; it is therefore a
    // member and not a local.
    return _dialog.Open(DLG_TYPE::ASYNC, kOslEditorId, -1, -1, 800, 600);
  }
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
  // Uses the same id as Open, so the host can match the saved window.
  Bool RestoreLayout(void* secret) override { return _dialog.RestoreLayout(kOslEditorId, 0, secret); }

private:
  OstrelOSLEditorDialog _dialog;
};

}  // namespace

bool RegisterOslEditorCommand() {
  RegistrationIcons icons;
  RegisterCommandPlugin(kOslEditorId, GeLoadString(kOslEditorId), PLUGINFLAG_HIDEPLUGINMENU, icons.Get(kOstrelIconFile),
                        String(), HandToHost<OstrelOSLEditorDialogCommand>());
  return true;
}

Bool C4DOpenNetworkEditorCommand::Execute(BaseDocument* doc, GeDialog*) {
  // Without a document the material is null, and GetNodeMaster receives it as it is.
  BaseMaterial* material = doc ? doc->GetActiveMaterial() : nullptr;
  OstrelShaderNetworkEditor::GetInstance()->OpenEditor(OstrelShaderNetwork::GetNodeMaster(material), true);
  return true;
}

bool RegisterShaderNetworkEditorCommands() {
  // The flag keeps the command out of the host's plug-in menu while leaving it callable by id; the
  // registrations below use it too.
  RegisterCommandPlugin(kShaderNetworkEditorId, GeLoadString(kShaderNetworkEditorId), PLUGINFLAG_HIDEPLUGINMENU, nullptr, String(),
                        HandToHost<OstrelShaderNetworkEditorCommand>());
  RegisterCommandPlugin(MAT_PREVIEW_DIALOG_ID, String("Ostrel MatPreview Dialog"), PLUGINFLAG_HIDEPLUGINMENU, nullptr, String(),
                        HandToHost<OstrelMatPreviewDialogCommand>());
  for (const EditorCommandRow& row : kEditorCommands) {
    // An operation takes precedence over the action. The cast gives both branches of the
    // conditional one type: they yield pointers to different command classes, and without it the
    // expression would not compile.
    CommandData* command =
        row.operation ? static_cast<CommandData*>(HandToHost<ShaderEditorOperationCommand>(row.operation))
                      : HandToHost<OstrelNodeEditorCommand>(kShaderNetworkEditorId, row.action, row.rootPort);
    RegisterCommandRow({row.id, PLUGINFLAG_HIDEPLUGINMENU, nullptr, row.name, row.help}, nullptr, command);
  }
  // Registers the window as a manager under the same id as its opening command.
  RegisterManagerInformation(kShaderNetworkEditorId, GeLoadString(kShaderNetworkEditorId), PLUGINFLAG_HIDEPLUGINMENU);
  return true;
}
