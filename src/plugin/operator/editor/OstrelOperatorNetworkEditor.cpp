/*
 * Keeps a node-graph editor in step with the selected object and runs its menu commands. Scene
 * changes pass from CoreMessage to FollowSelection, which opens the graph of the operators object
 * it finds or empties the editor; a document change syncs the editor first and then prepares the
 * transform nodes. Import and export hand the chosen file and an object to RunOperatorGraphCommand
 * and show a notice meanwhile. A static slot owns the one shared editor, from the first
 * GetOperatorNetworkEditor call until FreeOperatorNetworkEditor.
 */
#include "plugin/operator/editor/OstrelOperatorNetworkEditor.h"

#include <memory>

#include "c4d_graphview.h"
#include "plugin/dialog/OstrelInfoDialog.h"
#include "plugin/operator/editor/OperatorGraphCommands.h"
#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/operator/OstrelOperatorGvOperator.h"
#include "plugin/operator/editor/OstrelOperatorTreeGui.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/CommandIds.h"
#include "plugin/util/text/FileNames.h"

namespace {

// Shortcuts listed in the help window: set root, connect, delete unused, optimise, align.
constexpr Int32 kShortcutCommands[] = {kOperatorEditorSetRootCommandId, kOperatorEditorConnectCommandId,
                                       kOperatorEditorDeleteUnusedCommandId, kOperatorEditorOptimizeCommandId,
                                       kOperatorEditorAlignCommandId};
constexpr Int32 kSceneObjectType = 5155;
constexpr Int32 kNoticeWidth = 300;
constexpr Int32 kNoticeHeight = 70;

// Returns the owning pointer by reference, so that one caller can fill the slot and another can
// reset it.
std::unique_ptr<OstrelOperatorNetworkEditor>& EditorSlot() {
  // The editor leaves the node-editor registry when it goes: the registry is made first, so
  // that at exit it is destroyed after an editor the plug-in's end never freed.
  [[maybe_unused]] static const bool registryFirst = (GetNodeEditorRegistry(), true);
  static std::unique_ptr<OstrelOperatorNetworkEditor> editor;
  return editor;
}

// The operator object at or above the object; null when none.
BaseObject* OperatorObjectAbove(BaseObject* object) {
  // The walk starts with the object itself, so a selected operators object is its own answer, and
  // the nearest one wins when they are nested.
  for (; object; object = object->GetUp())
    if (object->GetType() == kOstrelOperatorObjectId) return object;
  return nullptr;
}

}  // namespace

// The registry is given a raw pointer to this editor; the Remove in the destructor must stay
// paired with this Add, or the registry would keep a dangling pointer.
OstrelOperatorNetworkEditor::OstrelOperatorNetworkEditor() {
  GetNodeEditorRegistry()->Add(this);
  AddAllowedId(OPERATOR_EDITOR_ROOT_PORT);
}

OstrelOperatorNetworkEditor::~OstrelOperatorNetworkEditor() { GetNodeEditorRegistry()->Remove(this); }

String OstrelOperatorNetworkEditor::GetTitle() const { return String("Ostrel Operator Network Editor"); }
String OstrelOperatorNetworkEditor::GetEmptyText() const {
  return String("Please select an Ostrel Operators object to display.");
}
String OstrelOperatorNetworkEditor::GetUserGuideUrl() const { return OperatorsHelpUrl(); }

void OstrelOperatorNetworkEditor::GetShortcutCommandIds(std::vector<Int32>& ids) const {
  ids.insert(ids.end(), std::begin(kShortcutCommands), std::end(kShortcutCommands));
}

// Looks at the single active object and not at its parents, unlike FollowSelection. Any other
// object, or no document, clears the shown graph.
void OstrelOperatorNetworkEditor::AttachToDocument(BaseDocument* doc) {
  BaseObject* active = doc ? doc->GetActiveObject() : nullptr;
  if (active && active->GetType() == kOstrelOperatorObjectId) SetNodeMaster(OstrelShaderNetwork::GetNodeMaster(active));
  else SetNodeMaster(nullptr);
}

void OstrelOperatorNetworkEditor::OnOwnerLost(BaseDocument* activeDocument) {
  // The old owner is dropped before anything else, so that attaching and redrawing do not work
  // with an object that is gone.
  ForgetOwner();
  AttachToDocument(activeDocument);
  UpdateGadgets(true);
}

// The first selected object that has an operators object at or above it decides; later ones are
// not looked at. The array is allocated here and has to be freed on the way out, so a new early
// return would leak it.
Bool OstrelOperatorNetworkEditor::FollowSelection(BaseDocument* doc) {
  AtomArray* selection = AtomArray::Alloc();
  doc->GetActiveObjects(*selection, GETACTIVEOBJECTFLAGS_NONE);
  Bool found = false;
  for (Int32 i = 0; i < selection->GetCount() && !found; ++i) {
    auto* element = static_cast<BaseList2D*>(selection->GetIndex(i));
    // Guards the cast to BaseObject below: elements that are not scene objects are passed over.
    if (!element || !element->IsInstanceOf(kSceneObjectType)) continue;
    BaseObject* op = OperatorObjectAbove(static_cast<BaseObject*>(element));
    if (!op) continue;
    found = true;
    // Reopening is skipped when the owner is already shown, as scene changes also arrive for edits
    // that leave the selection alone.
    if (op != GetOwner()) OpenEditor(OstrelShaderNetwork::GetNodeMaster(op), false);
  }
  // The owner test keeps an editor that is already empty from being emptied again at each scene
  // change.
  if (!found && GetOwner()) OpenEditor(nullptr, false);
  AtomArray::Free(selection);
  return true;
}

// The two checks are independent, so one message may pass through both. Either may end the
// handling early with true, in which case the base class does not see the message.
Bool OstrelOperatorNetworkEditor::CoreMessage(Int32 id, const BaseContainer& msg) {
  BaseDocument* doc = GetActiveDocument();
  if (IsSceneChangeMessage(id, nullptr, doc)) {
    if (!doc) return true;
    FollowSelection(doc);
  }
  if (id == kDocumentChangedMessage) {
    if (!SyncWithActiveDocument()) return true;
    SetUpTransformNodes();
  }
  return OstrelNodeEditor::CoreMessage(id, msg);
}

// The mark is kept in the node's own container, so a later call passes over the node, even if its
// null has been deleted since.
void OstrelOperatorNetworkEditor::SetUpTransformNodes() {
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(GetNodeMaster(), nodes);
  for (GvNode* node : nodes) {
    BaseContainer* data = node->GetOpContainerInstance();
    if (data->GetInt32(OPERATOR_NODE_KIND) != EntryIds::kSetTransform || data->GetBool(OPERATOR_NODE_TARGET_INITIALIZED))
      continue;
    CreateTransformTargetNull(node);
    data->SetBool(OPERATOR_NODE_TARGET_INITIALIZED, true);
  }
}

// A null node gives 0 as well. The cast to the operator entry type relies on this registry holding
// entries of that type.
Int32 OstrelOperatorNetworkEditor::GetNodeInsertMode(GvNode* node) const {
  if (!node) return 0;
  const Int32 kind = node->GetOpContainerInstance()->GetInt32(OPERATOR_NODE_KIND);
  const auto* info = static_cast<const C4DOxOperatorInfo*>(C4DOxOperators::GetInstance(true)->Find(kind));
  return info ? info->editorInsertMode : 0;
}

Bool OstrelOperatorNetworkEditor::Command(Int32 id, const BaseContainer& msg) {
  // If no object could be made, the refresh is skipped and the remaining tests simply do not
  // match. Handled ids also go on to the base class below.
  if (id == OPERATOR_EDITOR_MENU_NEW && CreateOperatorObject()) EventAdd(0);
  else if (id == OPERATOR_EDITOR_MENU_IMPORT) ImportGraph();
  else if (id == OPERATOR_EDITOR_MENU_EXPORT) ExportGraph();
  // The Edit menu's "Delete unused shaders" does what the delete-unused command does.
  else if (id == OPERATOR_EDITOR_MENU_DELETE_UNUSED) DeleteUnusedNodes();
  return OstrelNodeEditor::Command(id, msg);
}

void OstrelOperatorNetworkEditor::NoticePosition(Int32& x, Int32& y) const {
  Int32 left = 0, top = 0, w = 0, h = 0;
  // A graph area of 800 by 600 gives 400 and 300, which DialogToScreen then converts to screen
  // coordinates in place.
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &left, &top, &w, &h);
  x = w / 2;
  y = h / 2;
  DialogToScreen(x, y);
}

void OstrelOperatorNetworkEditor::ImportGraph() {
  Filename file;
  if (!FileSelect(file, FILESELECTTYPE_ANYTHING, FILESELECT_LOAD, String("Import operator graph")) || file.IsEmpty())
    return;
  // An empty graph on screen is filled; otherwise the import makes a new operators object.
  GvNodeMaster* master = GetNodeMaster();
  // A root without a child means an empty graph. With even one node present, GetDown() is not
  // null, target stays null and the shown graph is not touched.
  BaseList2D* target = GetOwner() && master && master->GetRoot() && !master->GetRoot()->GetDown() ? GetOwner() : nullptr;
  Int32 x = 0, y = 0;
  NoticePosition(x, y);
  // The notice opens asynchronously, so Open returns at once and the command runs while it is up;
  // a modal one would hold the import back until closed.
  OstrelInfoDialog notice(String("Importing operators..."), String("Import operator network"), false);
  notice.Open(DLG_TYPE::ASYNC_POPUP, kProgressDialogId, x, y, kNoticeWidth, kNoticeHeight);
  const Int32 result = RunOperatorGraphCommand(GetActiveDocument(), OPERATOR_IMPORT_COMMAND, file, target);
  notice.Close();
  if (result != 0) MessageDialog(String("[ERROR] Import failed!"));
}

void OstrelOperatorNetworkEditor::ExportGraph() {
  BaseList2D* object = GetOwner();
  if (!object) return;
  // The name is filled in beforehand, an object "Ops" giving "Ops" plus the scene suffix. A
  // cancelled dialog is therefore caught by FileSelect's result, since the file need not be empty.
  Filename file(object->GetName() + String(kSceneSuffix));
  if (!FileSelect(file, FILESELECTTYPE_ANYTHING, FILESELECT_SAVE, String("Export operator graph")) || file.IsEmpty())
    return;
  Int32 x = 0, y = 0;
  NoticePosition(x, y);
  // Declared outside the block because it is read after the notice is gone.
  Int32 result = 0;
  {
    // The block ends the notice's life before the success dialog opens under the same dialog id.
    OstrelInfoDialog notice(String("Exporting operators..."), String("Export operator network"), false);
    notice.Open(DLG_TYPE::ASYNC_POPUP, kProgressDialogId, x, y, kNoticeWidth, kNoticeHeight);
    result = RunOperatorGraphCommand(GetActiveDocument(), OPERATOR_EXPORT_COMMAND, file, object);
    notice.Close();
  }
  if (result != 0) {
    MessageDialog(String("[ERROR] Export failed!"));
    return;
  }
  OstrelInfoDialog done(String("Export finished successfully"), String("Export operator network"), true);
  done.Open(DLG_TYPE::MODAL, kProgressDialogId, x, y, kNoticeWidth, kNoticeHeight);
}

void OstrelOperatorNetworkEditor::CreateMenus() {
  // Clearing first lets the menus be built again without doubling their entries.
  MenuFlushAll();
  MenuSubBegin(String("File"));
  MenuAddString(OPERATOR_EDITOR_MENU_NEW, String("New"));
  MenuAddString(OPERATOR_EDITOR_MENU_IMPORT, String("Import..."));
  MenuAddString(OPERATOR_EDITOR_MENU_EXPORT, String("Export..."));
  MenuSubEnd();
  MenuSubBegin(String("Edit"));
  AddNodeEditItems();
  MenuAddSeparator();
  MenuAddString(OPERATOR_EDITOR_MENU_DELETE_UNUSED, String("Delete unused shaders"));
  MenuSubEnd();
  AddViewAndHelpMenus();
  MenuFinished();
}

std::unique_ptr<OstrelNodeTreeGui> OstrelOperatorNetworkEditor::CreateNodeTreeGui() {
  return std::make_unique<OstrelOperatorTreeGui>();
}

// The slot keeps ownership, so callers must not delete the result. A call after
// FreeOperatorNetworkEditor makes a new editor, and pointers from before are then invalid.
OstrelOperatorNetworkEditor* GetOperatorNetworkEditor() {
  auto& editor = EditorSlot();
  if (!editor) editor = std::make_unique<OstrelOperatorNetworkEditor>();
  return editor.get();
}

void FreeOperatorNetworkEditor() {
  auto& editor = EditorSlot();
  // An open window destroyed under the host would leave it drawing a freed dialog.
  if (editor && editor->IsOpen()) editor->Close();
  // Runs the destructor, which takes the editor out of the registry, and leaves the slot empty;
  // with no editor made this does nothing.
  editor.reset();
}

// Once inserted, the object belongs to the document and the returned pointer is only borrowed. No
// event is sent here: the caller does that, as Command does with EventAdd.
BaseObject* CreateOperatorObject() {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return nullptr;
  BaseObject* op = BaseObject::Alloc(kOstrelOperatorObjectId);
  if (!op) return nullptr;
  op->SetName(String("Ostrel Operators"));
  doc->InsertObject(op, nullptr, nullptr);
  doc->SetActiveObject(op, SELECTION_NEW);
  return op;
}
