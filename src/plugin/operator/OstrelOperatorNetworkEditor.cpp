/*
 * Runs the editor window for operator graphs and keeps it on the graph the user has selected.
 * Scene changes arrive in CoreMessage, which has FollowSelection look for an operators object at
 * or above a selected object and open its node master, or empty the editor when there is none.
 * AttachToDocument makes a narrower choice from the active object alone and serves when the shown
 * owner is lost. One editor instance lives in a static slot, filled on first request and emptied
 * by FreeOperatorNetworkEditor.
 */
#include "plugin/operator/OstrelOperatorNetworkEditor.h"

#include <memory>

#include "c4d_graphview.h"
#include "plugin/operator/OstrelOperatorTreeGui.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/DocumentServices.h"
#include "plugin/util/PluginIds.h"

namespace {

// Shortcuts listed in the help window: set root, connect, delete unused, optimise, align.
constexpr Int32 kShortcutCommands[] = {1040803, 1040801, 1040802, 1060655, 1053626};
constexpr Int32 kSceneObjectType = 5155;
constexpr const char* kOperatorGuideUrl = "https://help.quandrel.com/en/index.html?guid=Ostrel_operators";

// Returns a reference to the owning pointer, so callers can both fill the slot and reset it.
std::unique_ptr<OstrelOperatorNetworkEditor>& EditorSlot() {
  static std::unique_ptr<OstrelOperatorNetworkEditor> editor;
  return editor;
}

// The operator object at or above the object; null when none.
BaseObject* OperatorObjectAbove(BaseObject* object) {
  // The search starts at the object itself, then climbs. A null object placed under an operators
  // object as transform target therefore leads to that operators object.
  for (; object; object = object->GetUp())
    if (object->GetType() == kOstrelOperatorObjectId) return object;
  return nullptr;
}

}  // namespace

OstrelOperatorNetworkEditor::OstrelOperatorNetworkEditor() {
  // The registry holds a plain pointer to this editor, so the destructor has to take it out again.
  GetNodeEditorRegistry()->Add(this);
  AddAllowedId(OPERATOR_EDITOR_ROOT_PORT);
}

OstrelOperatorNetworkEditor::~OstrelOperatorNetworkEditor() { GetNodeEditorRegistry()->Remove(this); }

String OstrelOperatorNetworkEditor::GetTitle() const { return String("Ostrel Operator Network Editor"); }
String OstrelOperatorNetworkEditor::GetEmptyText() const {
  return String("Please select an Ostrel Operators object to display.");
}
String OstrelOperatorNetworkEditor::GetUserGuideUrl() const { return String(kOperatorGuideUrl); }

void OstrelOperatorNetworkEditor::GetShortcutCommandIds(std::vector<Int32>& ids) const {
  ids.insert(ids.end(), std::begin(kShortcutCommands), std::end(kShortcutCommands));
}

// Only the active object itself counts here; parents are not searched as in FollowSelection.
// Without a document or a matching object the editor is left with no node master.
void OstrelOperatorNetworkEditor::AttachToDocument(BaseDocument* doc) {
  BaseObject* active = doc ? doc->GetActiveObject() : nullptr;
  if (active && active->GetType() == kOstrelOperatorObjectId) SetNodeMaster(OstrelShaderNetwork::GetNodeMaster(active));
  else SetNodeMaster(nullptr);
}

void OstrelOperatorNetworkEditor::OnOwnerLost(BaseDocument* activeDocument) {
  // The lost owner is dropped first, so that attaching and redrawing no longer start from it.
  ForgetOwner();
  AttachToDocument(activeDocument);
  UpdateGadgets(true);
}

// The document must not be null; CoreMessage checks that before calling. The return value is true
// whether or not a graph was found.
Bool OstrelOperatorNetworkEditor::FollowSelection(BaseDocument* doc) {
  AtomArray* selection = AtomArray::Alloc();
  doc->GetActiveObjects(*selection, GETACTIVEOBJECTFLAGS_NONE);
  Bool found = false;
  // The first selected object that leads to an operators object wins, and later ones are not
  // looked at.
  for (Int32 i = 0; i < selection->GetCount() && !found; ++i) {
    auto* element = static_cast<BaseList2D*>(selection->GetIndex(i));
    // The selection can hold other elements than objects, so the type is tested before the cast to
    // BaseObject.
    if (!element || !element->IsInstanceOf(kSceneObjectType)) continue;
    BaseObject* op = OperatorObjectAbove(static_cast<BaseObject*>(element));
    if (!op) continue;
    found = true;
    // Opening only on a change of owner keeps each scene change from reloading the graph already
    // on show.
    if (op != GetOwner()) OpenEditor(OstrelShaderNetwork::GetNodeMaster(op), false);
  }
  // Nothing in the selection belongs to an operator graph, so the editor is emptied, unless it has
  // no owner already.
  if (!found && GetOwner()) OpenEditor(nullptr, false);
  AtomArray::Free(selection);
  return true;
}

Bool OstrelOperatorNetworkEditor::CoreMessage(Int32 id, const BaseContainer& msg) {
  BaseDocument* doc = GetActiveDocument();
  if (IsSceneChangeMessage(id, nullptr, doc)) {
    if (!doc) return true;
    FollowSelection(doc);
  }
  return OstrelNodeEditor::CoreMessage(id, msg);
}

// The base class gets every command as well, including "New" after the object has been created.
Bool OstrelOperatorNetworkEditor::Command(Int32 id, const BaseContainer& msg) {
  if (id == OPERATOR_EDITOR_MENU_NEW && CreateOperatorObject()) EventAdd(0);
  return OstrelNodeEditor::Command(id, msg);
}

void OstrelOperatorNetworkEditor::CreateMenus() {
  // Clears the old menus first, so that building them again does not append a second set.
  MenuFlushAll();
  MenuSubBegin(String("File"));
  MenuAddString(OPERATOR_EDITOR_MENU_NEW, String("New"));
  MenuAddString(OPERATOR_EDITOR_MENU_IMPORT, String("Import..."));
  MenuAddString(OPERATOR_EDITOR_MENU_EXPORT, String("Export..."));
  MenuSubEnd();
  MenuSubBegin(String("Edit"));
  MenuAddString(NODE_EDITOR_MENU_OPTIMIZE, String("Optimize nodes"));
  MenuAddString(NODE_EDITOR_MENU_ALIGN, String("Align nodes"));
  MenuAddSeparator();
  MenuAddString(NODE_EDITOR_MENU_AUTO_OPTIMIZE, String("Automatic node optimization"));
  MenuAddString(NODE_EDITOR_MENU_AUTO_CONNECT, String("Auto connect after delete"));
  MenuAddSeparator();
  MenuAddString(OPERATOR_EDITOR_MENU_DELETE_UNUSED, String("Delete unused shaders"));
  MenuSubEnd();
  MenuSubBegin(String("View"));
  MenuAddString(NODE_EDITOR_MENU_SHOW_ATTRIBUTES, String("Show attributes"));
  MenuAddString(NODE_EDITOR_MENU_SHOW_NODE_LIST, String("Show node list"));
  MenuSubEnd();
  MenuSubBegin(String("Help"));
  MenuAddString(NODE_EDITOR_MENU_INFO, String("Info..."));
  if (!GetUserGuideUrl().IsEmpty()) MenuAddString(NODE_EDITOR_MENU_USER_GUIDE, String("User Guide"));
  MenuSubEnd();
  MenuFinished();
}

std::unique_ptr<OstrelNodeTreeGui> OstrelOperatorNetworkEditor::CreateNodeTreeGui() {
  return std::make_unique<OstrelOperatorTreeGui>();
}

// The slot keeps ownership. The pointer is valid until FreeOperatorNetworkEditor runs; a call
// after that builds a new editor.
OstrelOperatorNetworkEditor* GetOperatorNetworkEditor() {
  auto& editor = EditorSlot();
  if (!editor) editor = std::make_unique<OstrelOperatorNetworkEditor>();
  return editor.get();
}

void FreeOperatorNetworkEditor() {
  auto& editor = EditorSlot();
  // An open window is closed while the editor object still exists; with an empty slot nothing
  // happens.
  if (editor && editor->IsOpen()) editor->Close();
  editor.reset();
}

// Inserts the object at the top level and makes it the sole selection, which is what
// FollowSelection looks at next. It does not call EventAdd; its callers do. Null means there was
// no document or the allocation failed.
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
