/*
 * Handles what the user sees and does in the light manager's tree: text, colours, drag and drop,
 * the context menu and clicks. It keeps no state of its own; callbacks take the row from obj and
 * the window from userdata, and changes to lights or groups go to the window's LightManagerModel
 * or to the active document. A drag passes through GetDragObject, AcceptDragObject and
 * InsertObject, and its array ends in FreeDragObject. CreateContextMenu and ContextMenuCall share
 * one numbering of groups, so both must walk the model's group list in the same order.
 */
#include "plugin/aovs/LightGroupTreeViewFunctions.h"

#include <set>

#include "c4d_attributemanager.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/aovs/LightAttributes.h"
#include "plugin/aovs/OstrelLightManagerDialog.h"
#include "plugin/dialog/TreeKeyInput.h"
#include "plugin/registry/LightGroupTable.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/ids/PluginMessages.h"

namespace {

constexpr Int32 kGroupColor = 1166;
constexpr Int32 kNameWidth = 100;
constexpr Int32 kLineHeight = 22;
constexpr Int32 kDragAllowed = 1;
constexpr Int32 kDragRefused = 2;

// Unchecked cast: callers test obj for null before they use the row.
LightManagerItem* Row(void* obj) { return static_cast<LightManagerItem*>(obj); }
OstrelLightManagerDialog* Dialog(void* userdata) { return static_cast<OstrelLightManagerDialog*>(userdata); }

// Gives 0 when the input state can't be read, which callers take as no modifier key held.
Int32 MouseQualifier() {
  BaseContainer state;
  if (!GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, state)) return 0;
  return state.GetInt32(BFM_INPUT_QUALIFIER);
}

// One light is enough to accept a mixed drag, because AssignLightsToGroup skips the atoms that are
// not lights.
bool HoldsLight(void* dragobject) {
  const auto* atoms = static_cast<const AtomArray*>(dragobject);
  if (!atoms) return false;
  for (Int32 i = 0; i < atoms->GetCount(); ++i) {
    C4DAtom* atom = atoms->GetIndex(i);
    if (atom && atom->IsInstanceOf(Obase) && IsLightObject(static_cast<BaseObject*>(atom))) return true;
  }
  return false;
}

void MakeOnlyActiveObject(BaseObject* light) {
  BaseDocument* doc = GetActiveDocument();
  if (!doc || !light) return;
  doc->SetActiveObject(light, SELECTION_NEW);
  EventAdd();
}

// The old selection is cleared first, or it would wipe the new one. Only the lights end up
// selected, not their group rows, and the caller has to refresh the tree.
void SelectGroupLights(TreeItem* root, const std::vector<LightManagerItem*>& groups) {
  TreeItem::DeselectAll(root);
  for (LightManagerItem* group : groups)
    for (TreeItem* light = group->child; light; light = light->next) light->selected = true;
}

}  // namespace

LightGroupTreeViewFunctions& LightGroupTreeViewFunctions::Get() {
  // One object can serve several windows because each call brings its own window as userdata.
  static LightGroupTreeViewFunctions functions;
  return functions;
}

void LightGroupTreeViewFunctions::SelectionChanged(void*, void* userdata) {
  if (userdata) Dialog(userdata)->ScrollToSelection();
}

TreeViewCustomGui* LightGroupTreeViewFunctions::GetTreeView(void* userdata) {
  return userdata ? Dialog(userdata)->GetTreeView() : nullptr;
}

Int32 LightGroupTreeViewFunctions::GetColumnWidth(void*, void*, void*, Int32 column, GeUserArea*) {
  return column == 0 ? kNameWidth : 0;
}

Int32 LightGroupTreeViewFunctions::GetHeaderColumnWidth(void*, void*, Int32 column, GeUserArea*) {
  return column == 0 ? kNameWidth : 0;
}

Int32 LightGroupTreeViewFunctions::GetLineHeight(void*, void*, void*, Int32, GeUserArea*) { return kLineHeight; }

void LightGroupTreeViewFunctions::GetColors(void*, void*, void* obj, GeData* normal, GeData* selected) {
  LightManagerItem* item = Row(obj);
  if (!item) return;
  Int32 color = item->IsGroup() ? kGroupColor : COLOR_TEXT;
  // Solo wins over mute here as it does for rendering: a group with both flags keeps the group
  // colour, and only one that is muted without solo is greyed.
  if (item->IsGroup() && item->mute && !item->solo) color = COLOR_TEXT_DISABLED;
  if (item->IsLight() && item->enabled) {
    if (BaseObject* light = item->GetLight(); light && LightsDefaultGroupOnly(light)) color = COLOR_TEXT_DISABLED;
  }
  // Both states get the same colour, so selecting a row does not hide that it is greyed.
  if (normal) *normal = GeData(color);
  if (selected) *selected = GeData(color);
}

void LightGroupTreeViewFunctions::DrawCell(void*, void*, void* obj, Int32 column, DrawInfo* info,
                                           const GeData& background) {
  if (column != 0 || !obj || !info || !info->frame) return;
  // The background is used only when it arrives as an integer colour id; any other type falls back
  // to the standard background.
  const Int32 backgroundId = background.GetType() == DA_LONG ? background.GetInt32() : COLOR_BG;
  info->frame->DrawSetTextCol(COLOR_TEXT, backgroundId);
  info->frame->DrawText(Row(obj)->name, info->xpos, info->ypos);
}

void LightGroupTreeViewFunctions::Open(void*, void* userdata, void* obj, Bool onoff) {
  if (!obj) return;
  // Set before the grid is rebuilt, so that the rebuild sees the new open state.
  Row(obj)->open = onoff;
  if (userdata) Dialog(userdata)->BuildGrid();
}

void LightGroupTreeViewFunctions::SetName(void*, void* userdata, void* obj, const String& name) {
  if (userdata && obj) Dialog(userdata)->GetModel().RenameItem(Row(obj), name);
}

Int32 LightGroupTreeViewFunctions::GetDragType(void*, void*, void* obj) {
  // The type given for other rows is one that AcceptDragObject turns down, so only light rows have
  // a drop target here.
  return obj && Row(obj)->IsLight() ? DRAGTYPE_ATOMARRAY : DRAGTYPE_TREE_ITEM;
}

Int32 LightGroupTreeViewFunctions::DragStart(void*, void*, void* obj) {
  return obj && Row(obj)->IsLight() ? kDragAllowed : kDragRefused;
}

void* LightGroupTreeViewFunctions::GetDragObject(void*, void* userdata, void* obj) {
  if (!userdata || !obj || !Row(obj)->IsLight()) return nullptr;
  AtomArray* atoms = AtomArray::Alloc();
  if (!atoms) return nullptr;
  // The drag carries all selected lights, not just the row under the mouse. Lights that have left
  // the document are skipped, so the array can be empty; HoldsLight then refuses the drop.
  for (LightManagerItem* item : Dialog(userdata)->GetModel().GetLightItems())
    if (item->selected)
      if (BaseObject* light = item->GetLight()) atoms->Append(light);
  return atoms;
}

void LightGroupTreeViewFunctions::FreeDragObject(void*, void*, void* dragobject) {
  AtomArray* atoms = static_cast<AtomArray*>(dragobject);
  AtomArray::Free(atoms);
}

Int32 LightGroupTreeViewFunctions::AcceptDragObject(void*, void*, void* obj, Int32 dragtype, void* dragobject,
                                                    Bool&) {
  // A result of 0 refuses the drop. The insert mode only tells the tree how to show it, since
  // InsertObject ignores the mode and works out the group from the row.
  if (dragtype != DRAGTYPE_ATOMARRAY || !obj || !HoldsLight(dragobject)) return 0;
  if (Row(obj)->IsGroup()) return INSERT_UNDER;
  if (Row(obj)->IsLight()) return INSERT_AFTER;
  return 0;
}

void LightGroupTreeViewFunctions::InsertObject(void*, void* userdata, void* obj, Int32 dragtype, void* dragobject,
                                               Int32, Bool) {
  if (dragtype != DRAGTYPE_ATOMARRAY || !obj || !userdata) return;
  LightManagerItem* row = Row(obj);
  // Lights sit directly under their group, so the parent of a light row is the target group. The
  // drop position among the lights is not kept, because AppendLights sorts them by name.
  LightManagerItem* group = row->IsGroup() ? row : row->IsLight() ? static_cast<LightManagerItem*>(row->parent) : nullptr;
  if (!group) return;
  LightManagerModel& model = Dialog(userdata)->GetModel();
  BaseDocument* doc = GetActiveDocument();
  // One undo step spans the whole drop; AssignLightsToGroup adds an entry for each light and
  // relies on the caller to open and close the step.
  if (doc) doc->StartUndo();
  model.AssignLightsToGroup(group, static_cast<const AtomArray*>(dragobject), doc);
  if (doc) doc->EndUndo();
  EventAdd();
  SpecialEventAdd(kLightManagerId, kLightGroupsChanged);
}

void LightGroupTreeViewFunctions::CreateContextMenu(void*, void* userdata, void*, Int32, BaseContainer* menu) {
  if (!menu || !userdata) return;
  menu->RemoveData(ID_TREEVIEW_CONTEXT_RESET);
  menu->RemoveData(ID_TREEVIEW_CONTEXT_REMOVE);
  LightManagerModel& model = Dialog(userdata)->GetModel();
  bool groupSelected = false, lightSelected = false;
  // Collects the distinct groups that hold a selected light. With exactly one, moving there would
  // change nothing, so its entry is disabled below; with two or more, every group stays a valid
  // target.
  std::set<TreeItem*> lightGroups;
  for (LightManagerItem* group : model.GetGroupItems()) {
    groupSelected = groupSelected || group->selected;
    for (TreeItem* light = group->child; light; light = light->next)
      if (light->selected) {
        lightSelected = true;
        lightGroups.insert(group);
      }
  }
  if (lightSelected) {
    BaseContainer moveMenu;
    moveMenu.SetString(POPUP_SUBMENU_TITLE, String("Move to group"));
    moveMenu.SetString(kMoveToNewGroup, String("<new> (Alt + G)"));
    moveMenu.SetString(0, String());
    // Entry ids count up in GetGroupItems order: the third group gets 901012, and ContextMenuCall
    // turns that back into index 2. The id range has room for 1000 groups.
    Int32 id = kFirstGroupEntry;
    for (LightManagerItem* group : model.GetGroupItems()) {
      String text = LightManagerModel::IsDefaultGroup(group) ? String("default") : group->name;
      if (lightGroups.size() == 1 && *lightGroups.begin() == group) text += String(POPUP_MARK_DISABLED);
      moveMenu.SetString(id++, text);
    }
    menu->SetContainer(kMoveToGroupMenu, moveMenu);
    menu->SetString(kSelectInAttributeManager, String("Select in Attribute Manager (Alt + LMB)"));
  }
  if (groupSelected) menu->SetString(kSelectGroupLights, String("Select lights under group (Alt + LMB)"));
  menu->SetString(kRemove, String("Remove (Delete)"));
}

// Commands act on the selection, not on the row that was clicked, which is why obj is unused.
Bool LightGroupTreeViewFunctions::ContextMenuCall(void* root, void* userdata, void*, Int32, Int32 command) {
  if (!userdata) return true;
  OstrelLightManagerDialog* dialog = Dialog(userdata);
  LightManagerModel& model = dialog->GetModel();
  if (command == kRemove) {
    model.DeleteSelected();
  } else if (command == kSelectInAttributeManager) {
    AtomArray* atoms = AtomArray::Alloc();
    if (!atoms) return true;
    for (LightManagerItem* item : model.GetLightItems())
      if (item->selected)
        if (BaseObject* light = item->GetLight()) atoms->Append(light);
    // An empty array, when no selected light is left in the document, leaves the Attribute Manager
    // as it is.
    if (atoms->GetCount() == 1)
      ActiveObjectManager_SetObject(ACTIVEOBJECTMODE_SHADER, static_cast<BaseList2D*>(atoms->GetIndex(0)),
                                    ACTIVEOBJECTMANAGER_SETOBJECTS_OPEN, DescID());
    else if (atoms->GetCount() > 1)
      ActiveObjectManager_SetObjects(ACTIVEOBJECTMODE_SHADER, *atoms, ACTIVEOBJECTMANAGER_SETOBJECTS_OPEN, DescID());
    AtomArray::Free(atoms);
  } else if (command == kSelectGroupLights) {
    // The selected groups are gathered up front because SelectGroupLights clears the very flags
    // tested here.
    std::vector<LightManagerItem*> groups;
    for (LightManagerItem* group : model.GetGroupItems())
      if (group->selected) groups.push_back(group);
    if (!groups.empty()) {
      SelectGroupLights(static_cast<TreeItem*>(root), groups);
      dialog->RefreshTree();
    }
  } else if (command >= kMoveToNewGroup && command <= kLastGroupEntry) {
    // Undoes the numbering of CreateContextMenu. The entry for a new group is 901009, one below
    // the first group, and so becomes -1.
    model.MoveSelectedLightsToGroup(command - kFirstGroupEntry);
  }
  return true;
}

Bool LightGroupTreeViewFunctions::KeyboardInput(void* root, void* userdata, void*, const BaseContainer& msg) {
  return TreeKeyInput(*this, root, userdata, msg);
}

Bool LightGroupTreeViewFunctions::MouseDown(void* root, void* userdata, void* obj, Int32, MouseInfo* mouseinfo,
                                            Bool) {
  if (mouseinfo && mouseinfo->processed) return false;
  if (!obj) return true;
  // Without Alt the click is left to the tree's own handling.
  if (!(MouseQualifier() & QALT)) return false;
  LightManagerItem* item = Row(obj);
  if (item->IsLight()) {
    MakeOnlyActiveObject(item->GetLight());
    // False lets the tree select the clicked row as well, whereas the group case below returns
    // true so that the selection it just made is not replaced.
    return false;
  }
  if (item->IsGroup()) {
    SelectGroupLights(static_cast<TreeItem*>(root), {item});
    if (userdata) Dialog(userdata)->RefreshTree();
    return true;
  }
  return false;
}

Bool LightGroupTreeViewFunctions::DoubleClick(void* root, void* userdata, void* obj, Int32, MouseInfo* mouseinfo) {
  if ((mouseinfo && mouseinfo->processed) || !obj) return true;
  LightManagerItem* item = Row(obj);
  // The default group shows a fixed label instead of its stored name, and RenameItem would refuse
  // the change anyway.
  if (item->IsGroup() && !LightManagerModel::IsDefaultGroup(item)) {
    BeginRename(root, userdata);
  } else if (item->IsLight()) {
    if (MouseQualifier() & QALT)
      MakeOnlyActiveObject(item->GetLight());
    else
      BeginRename(root, userdata);
  }
  return true;
}

void LightGroupTreeViewFunctions::DeletePressed(void*, void* userdata) {
  if (userdata) Dialog(userdata)->GetModel().DeleteSelected();
}
