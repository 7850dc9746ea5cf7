/*
 * Shows drivers, available AOVs and active AOVs as three trees and turns edits on them into
 * changes of the AOV objects below the drivers. The selected driver rows decide which drivers the
 * AOV trees describe, and the selected active rows decide which AOV objects the settings section
 * edits. A refresh therefore has to run in that order: driver tree, AOV trees, settings. Trees are
 * freed and rebuilt, not patched, and the selection is carried across by driver pointer or AOV id.
 */
#include "plugin/aovs/OstrelAOVListCustomGui.h"

#include <algorithm>
#include <map>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_treeview.h"
#include "plugin/customgui/LightGroupsGui.h"
#include "plugin/aovs/AovTreeViews.h"
#include "plugin/aovs/OstrelAddDriverDialog.h"
#include "plugin/aovs/OstrelCustomAOVDialog.h"
#include "plugin/objects/AovListEdits.h"
#include "plugin/objects/OstrelAov.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

constexpr Int32 kDialogResourceId = 4454647;

// Filters and labels meet in the host's lower case.
std::string Folded(const String& text) { return StringToStdString(text.ToLower()); }

// Expects the filter to be folded already and folds just the label, so one folded filter serves a
// whole list. An empty filter passes everything; "fus" finds "Diffuse", as the match may start
// anywhere.
bool PassesFilter(const std::string& foldedFilter, const std::string& label) {
  return foldedFilter.empty() || Folded(StdStringToString(label)).find(foldedFilter) != std::string::npos;
}

// The entry's display name, with " (custom)" for AOVs the renderer does not declare.
std::string MakeAovLabel(const C4DOxAovInfo& entry, bool withSuffix) {
  std::string label = entry.GetDisplayName();
  if (withSuffix && !entry.persistent) label += " (custom)";
  return label;
}

// The object slot holds the AOV id itself cast to a pointer, not an address: it may be compared
// but not dereferenced. Returns null when the allocation fails; the caller has to append the row
// to a tree or keep it as a root, or it leaks.
AovTreeItem* NewAovRow(Int32 kind, Int32 id, const std::string& name, const std::string& label, bool active) {
  auto* row = TreeItem::Alloc<AovTreeItem>();
  if (!row) return nullptr;
  row->kind = kind;
  row->object = reinterpret_cast<void*>(static_cast<Int>(id));
  row->name = StdStringToString(name);
  row->label = StdStringToString(label);
  row->active = active;
  return row;
}

// A group of the available tree: a shader that declares AOVs, or "<built-in>" / "<custom>".
struct AovGroup {
  Int32 id = 0;
  std::string name;
  // Borrowed from the AOV registry and used within one build of the trees; the same entry may
  // stand in several groups.
  std::vector<const C4DOxAovInfo*> entries;
};

}  // namespace

iOstrelAOVListCustomGui::iOstrelAOVListCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId)
    : BaseCustomGui(settings, parent, gadgetId) {
  // The document is linked before the driver, because the driver's link is resolved through
  // GetDocument() on the next line.
  _doc.SetLink(GetActiveDocument());
  _driver.SetLink(settings.GetLink(AOVLIST_DRIVER, GetDocument()));
  _showDrivers = settings.GetBool(AOVLIST_SHOW_DRIVERS, true);
  _showCloseButton = settings.GetBool(AOVLIST_SHOW_CLOSE_BUTTON, false);
  _manageDisplayDriver = settings.GetBool(AOVLIST_DISPLAY_DRIVER, true);
}

iOstrelAOVListCustomGui::~iOstrelAOVListCustomGui() {
  FreeTree(_driverRoot);
  FreeTree(_availableRoot);
  FreeTree(_activeRoot);
}

// Frees the rows below before the root that leads to them. A null root is accepted, so a tree that
// was never built needs no check by the caller.
void iOstrelAOVListCustomGui::FreeTree(TreeItem*& root) {
  if (!root) return;
  TreeItem::FreeChildren(root);
  TreeItem::Free(root);
}

// Null both when no driver was linked and when the linked one no longer resolves. CollectDrivers
// asks ForceGetLink first to tell the two cases apart.
BaseObject* iOstrelAOVListCustomGui::LinkedDriver() const {
  return static_cast<BaseObject*>(_driver.GetLink(GetDocument(), kOstrelDriverObjectId));
}

Bool iOstrelAOVListCustomGui::CreateLayout() {
  if (!LoadDialogResource(kDialogResourceId)) return true;
  // The AOV trees take their entries from this index, so it is rebuilt before InitValues makes the
  // first rows.
  C4DOxAovs::GetInstance(true)->RebuildIndex(GetActiveDocument());
  // Column id 0 is the tree column, and it is the sole column in all three trees.
  BaseContainer oneColumn;
  oneColumn.SetInt32(0, LV_TREE);
  auto findTree = [this, &oneColumn](Int32 id) {
    auto* tree = static_cast<TreeViewCustomGui*>(FindCustomGui(id, CUSTOMGUI_TREEVIEW));
    if (tree) tree->SetLayout(1, oneColumn);
    return tree;
  };
  _availableTree = findTree(AOVLIST_AVAILABLE_TREE);
  _activeTree = findTree(AOVLIST_ACTIVE_TREE);
  _driverTree = findTree(AOVLIST_DRIVER_TREE);
  AddLightGroupsGui();
  BuildDriverTree();
  HideElement(AOVLIST_DRIVER_GROUP, !_showDrivers);
  HideElement(AOVLIST_CLOSE, !_showCloseButton);
  // No relayout here: the LayoutChanged below covers this and the hidden groups in one go.
  UpdateSectionVisibility(false);
  // The section starts disabled and stays so until UpdateAovSettings finds a selected AOV it can
  // edit.
  Enable(AOVLIST_SECTION_CONTENT, false);
  LayoutChanged(AOVLIST_GROUP);
  return true;
}

Bool iOstrelAOVListCustomGui::InitValues() {
  SetBool(AOVLIST_IMAGE_LAYER, false);
  SetBool(AOVLIST_ALL_LIGHT_GROUPS, false);
  // Needs the tree gadgets and the driver tree from CreateLayout, since the selected driver rows
  // decide what is listed.
  BuildAovTrees(true, true);
  return true;
}

// Driver rows hold raw object pointers and AOV rows mirror the drivers' children, so both go stale
// when the scene changes and everything is rebuilt.
Bool iOstrelAOVListCustomGui::CoreMessage(Int32 id, const BaseContainer&) {
  if (IsSceneChangeMessage(id, nullptr, GetActiveDocument())) RefreshAll();
  return true;
}

void iOstrelAOVListCustomGui::RefreshAll() {
  BuildDriverTree();
  BuildAovTrees(true, true);
  UpdateAovSettings();
}

Bool iOstrelAOVListCustomGui::Command(Int32 id, const BaseContainer& msg) {
  switch (id) {
    case AOVLIST_CLOSE:
      if (GeDialog* window = BaseCustomGui::GetDialog()) window->Close();
      break;
    case AOVLIST_CLEAR_AVAILABLE_FILTER:
      SetString(AOVLIST_AVAILABLE_FILTER, String());
      BuildAovTrees(true, true);
      break;
    case AOVLIST_CLEAR_ACTIVE_FILTER:
      SetString(AOVLIST_ACTIVE_FILTER, String());
      BuildAovTrees(true, true);
      UpdateAovSettings();
      break;
    case AOVLIST_AVAILABLE_FILTER:
      BuildAovTrees(true, true);
      break;
    // A stricter filter removes active rows, and a removed row loses its selection, so the
    // settings section has to be read again. The available filter leaves the active selection
    // alone and skips that step.
    case AOVLIST_ACTIVE_FILTER:
      BuildAovTrees(true, true);
      UpdateAovSettings();
      break;
    case AOVLIST_LIGHT_GROUPS:
    case AOVLIST_IMAGE_LAYER:
    case AOVLIST_ALL_LIGHT_GROUPS:
      ApplyAovSettings(id);
      break;
    case AOVLIST_NEW_CUSTOM_AOV:
      AskForCustomAov();
      break;
    case AOVLIST_ADD_DRIVER:
      AskForDriver();
      // A new driver changes the driver selection and with it the active rows that the section
      // describes.
      UpdateAovSettings();
      break;
    case AOVLIST_PRESETS:
      ShowAovPresetMenu();
      break;
    case AOVLIST_LIGHT_MANAGER:
      CallCommand(kLightManagerId);
      break;
    case AOVLIST_EXPAND:
    case AOVLIST_COLLAPSE:
      _expanded = id == AOVLIST_EXPAND;
      UpdateSectionVisibility(true);
      // UpdateAovSettings does nothing while the section is collapsed, so its gadgets have to
      // catch up once it is expanded.
      UpdateAovSettings();
      break;
    default:
      break;
  }
  return GeDialog::Command(id, msg);
}

// Hooks both ends of the window's life, each time before the base class handles the message. On
// BFM_INIT the trees are rebuilt only when EnsureDisplayDriver returns true; on BFM_DESTROY the
// drivers are tidied whether or not this list manages the display driver, which is passed on as a
// flag.
Int32 iOstrelAOVListCustomGui::Message(const BaseContainer& msg, BaseContainer& result) {
  if (msg.GetId() == BFM_INIT) {
    if (_manageDisplayDriver && EnsureDisplayDriver(GetDocument())) RefreshAll();
  } else if (msg.GetId() == BFM_DESTROY) {
    TidyDriversOnClose(GetDocument(), _manageDisplayDriver);
  }
  return GeDialog::Message(msg, result);
}

void iOstrelAOVListCustomGui::AskForCustomAov() {
  OstrelCustomAOVDialog dialog;
  // A modal Open returns once the dialog is closed, so its fields are final when they are read
  // below.
  dialog.Open(DLG_TYPE::MODAL_RESIZEABLE, OstrelCustomAOVDialog::kDialogId, -1, -1, 0, 0, 0);
  if (!dialog.confirmed) return;
  AddCustomAov(GetDocument(), CollectSelectedDrivers(), dialog.name, dialog.type, dialog.expression);
  BuildAovTrees(true, true);
  EventAdd();
}

void iOstrelAOVListCustomGui::AskForDriver() {
  OstrelAddDriverDialog dialog;
  dialog.Open(DLG_TYPE::MODAL_RESIZEABLE, OstrelAddDriverDialog::kDialogId, -1, -1, 0, 0, 0);
  if (!dialog.confirmed) return;
  BaseObject* driver = AddDriver(GetDocument(), dialog.driverType, dialog.name);
  // The rebuild comes first because the new driver has no row until then. It also restores the
  // earlier selection, which is what remains when AddDriver gives null.
  BuildDriverTree();
  if (_driverRoot && driver) {
    // The new driver's row alone is selected, so its AOVs show.
    TreeItem::DeselectAll(_driverRoot);
    if (TreeItem* row = TreeItem::FindByObject(_driverRoot, driver)) row->selected = true;
    if (_driverTree) _driverTree->Refresh();
  }
  // Runs after the selection above is settled, as it lists the AOVs of the selected drivers.
  BuildAovTrees(true, true);
  EventAdd();
}

// Hides by id range, so a gadget of the section must have its id between AOVLIST_SECTION_FIRST and
// AOVLIST_SECTION_LAST. One of the expand and collapse buttons is shown at a time. Pass false for
// relayout when the caller lays the group out itself.
void iOstrelAOVListCustomGui::UpdateSectionVisibility(bool relayout) {
  for (Int32 id = AOVLIST_SECTION_FIRST; id <= AOVLIST_SECTION_LAST; ++id) HideElement(id, !_expanded);
  HideElement(AOVLIST_COLLAPSE, !_expanded);
  HideElement(AOVLIST_EXPAND, _expanded);
  if (relayout) LayoutChanged(AOVLIST_GROUP);
}

std::vector<BaseObject*> iOstrelAOVListCustomGui::CollectDrivers() const {
  if (!_driver.ForceGetLink()) return CollectListedDrivers(GetDocument(), nullptr);
  // A driver linked but gone (deleted meanwhile) lists nothing rather than every driver.
  BaseObject* linked = LinkedDriver();
  return linked ? CollectListedDrivers(GetDocument(), linked) : std::vector<BaseObject*>{};
}

// Checks the selected rows against a fresh list of drivers by pointer value alone, so a row whose
// driver has left the list is dropped without being dereferenced. The result follows the order of
// CollectDrivers.
std::vector<BaseObject*> iOstrelAOVListCustomGui::CollectSelectedDrivers() const {
  std::set<void*> selected;
  if (_driverRoot) TreeItem::CollectSelectedObjects(_driverRoot->child, selected);
  std::vector<BaseObject*> drivers;
  for (BaseObject* driver : CollectDrivers())
    if (selected.count(driver)) drivers.push_back(driver);
  return drivers;
}

void iOstrelAOVListCustomGui::BuildDriverTree() {
  // Pointers remembered here may belong to deleted drivers; they are compared with the current
  // ones and not followed.
  std::set<void*> selectedBefore;
  if (_driverRoot) TreeItem::CollectSelectedObjects(_driverRoot->child, selectedBefore);
  const std::vector<BaseObject*> drivers = CollectDrivers();
  FreeTree(_driverRoot);
  _driverRoot = TreeItem::Alloc<DriverTreeItem>();
  if (!_driverRoot) return;
  const C4DOxDrivers* registry = C4DOxDrivers::GetInstance(true);
  for (BaseObject* driver : drivers) {
    auto* row = TreeItem::Alloc<DriverTreeItem>();
    if (!row) break;
    row->object = driver;
    row->name = driver->GetName();
    row->label = row->name + String(" (") + registry->GetEntryName(driver->GetDataInstance()->GetInt32(DRIVER_TYPE)) +
                 String(")");
    // With no earlier selection every driver starts selected, as on the first build. Otherwise
    // only the earlier ones are: if one of two drivers was selected and a third appears, the third
    // comes in unselected.
    row->selected = selectedBefore.empty() || selectedBefore.count(driver) > 0;
    TreeItem::AppendChild(_driverRoot, row);
  }
  if (_driverTree) {
    // The view was last given the root freed above, so it needs the new one before it draws again.
    _driverTree->SetRoot(_driverRoot, &DriverTreeViewFunctions::Get(), this);
    _driverTree->Refresh();
  }
}

// Rebuilds both AOV trees for the selected drivers. Selection and closed groups are read from the
// old rows before these are freed, then put back by id; each flag tells whether that tree's
// selection survives. The active tree is counted first because the available tree leaves out what
// those counts show as complete.
void iOstrelAOVListCustomGui::BuildAovTrees(bool keepActiveSelection, bool keepAvailableSelection) {
  if (!_activeTree || !_availableTree) return;
  std::set<Int32> activeSelected, availableSelected, closedGroups;
  // Walks the rows below the root with an explicit stack; a null root yields nothing. Closed
  // groups are recorded, not open ones, so a group that appears for the first time starts open.
  auto remember = [](TreeItem* root, std::set<Int32>& selected, std::set<Int32>* closed) {
    std::vector<TreeItem*> stack;
    for (TreeItem* row = root ? root->child : nullptr; row; row = row->next) stack.push_back(row);
    while (!stack.empty()) {
      auto* row = static_cast<AovTreeItem*>(stack.back());
      stack.pop_back();
      if (row->selected && row->kind == AovTreeItem::kAov) selected.insert(row->AovId());
      if (closed && row->kind == AovTreeItem::kGroup && !row->open) closed->insert(row->AovId());
      for (TreeItem* child = row->child; child; child = child->next) stack.push_back(child);
    }
  };
  // Receives the ids of a tree whose selection is to be dropped; the walk still has to run for the
  // closed groups.
  std::set<Int32> ignored;
  remember(_activeRoot, keepActiveSelection ? activeSelected : ignored, nullptr);
  remember(_availableRoot, keepAvailableSelection ? availableSelected : ignored, &closedGroups);
  FreeTree(_activeRoot);
  FreeTree(_availableRoot);
  _activeRoot = NewAovRow(AovTreeItem::kGroup, 0, std::string(), std::string(), true);
  _availableRoot = NewAovRow(AovTreeItem::kGroup, 0, std::string(), std::string(), false);
  if (!_activeRoot || !_availableRoot) return;

  const C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
  const std::string activeFilter = Folded([this] {
    String text;
    GetString(AOVLIST_ACTIVE_FILTER, text);
    return text;
  }());
  const std::vector<BaseObject*> drivers = CollectSelectedDrivers();
  const std::size_t driverCount = drivers.size();
  // AOV objects found per entry id below the selected drivers. Compared with driverCount, this
  // tells complete AOVs from partial ones.
  std::map<Int32, std::size_t> counts;
  std::vector<const C4DOxAovInfo*> active;
  for (BaseObject* driver : drivers) {
    for (BaseObject* child = driver->GetDown(); child; child = child->GetNext()) {
      if (child->GetType() != kOstrelAovObjectId) continue;
      const auto* entry = static_cast<const C4DOxAovInfo*>(aovs->Find(GetAovId(child)));
      if (!entry) continue;
      // The count is raised before the filter is tested, so AOVs hidden by the active filter still
      // count for the available tree. Testing the old value lists an entry once: on two drivers it
      // goes 0 to 1 and is added, then 1 to 2 and is not.
      if (counts[entry->id]++ == 0 && PassesFilter(activeFilter, MakeAovLabel(*entry, true))) active.push_back(entry);
    }
  }
  std::sort(active.begin(), active.end(), [](const C4DOxAovInfo* a, const C4DOxAovInfo* b) {
    return MakeAovLabel(*a, true) < MakeAovLabel(*b, true);
  });
  for (const C4DOxAovInfo* entry : active) {
    AovTreeItem* row = NewAovRow(AovTreeItem::kAov, entry->id, entry->name, MakeAovLabel(*entry, true), true);
    if (!row) break;
    // With two drivers selected and the AOV on one of them, 1 differs from 2 and the row is marked
    // partial.
    row->partial = counts[entry->id] != driverCount;
    row->selected = activeSelected.count(entry->id) > 0;
    TreeItem::AppendChild(_activeRoot, row);
  }

  const std::string availableFilter = Folded([this] {
    String text;
    GetString(AOVLIST_AVAILABLE_FILTER, text);
    return text;
  }());
  std::vector<const C4DOxAovInfo*> available;
  aovs->ForEach([&](const NodeEntryInfo* info) {
    const auto* entry = static_cast<const C4DOxAovInfo*>(info);
    const auto count = counts.find(entry->id);
    // Left out only when complete: with two drivers a count of 2 drops the AOV, while a count of 1
    // keeps it listed so that it can be added to the other driver. With no driver selected,
    // nothing is dropped.
    if (driverCount > 0 && count != counts.end() && count->second == driverCount) return;
    // Matched without the " (custom)" suffix, because the rows of this tree do not show it.
    if (PassesFilter(availableFilter, MakeAovLabel(*entry, false))) available.push_back(entry);
  });
  std::sort(available.begin(), available.end(), [](const C4DOxAovInfo* a, const C4DOxAovInfo* b) {
    return std::string(a->GetDisplayName()) < std::string(b->GetDisplayName());
  });
  const C4DOxShaders* shaders = C4DOxShaders::GetInstance(true);
  std::map<Int32, AovGroup> groups;
  auto groupOf = [&groups](Int32 id, const std::string& name) -> AovGroup& {
    AovGroup& group = groups[id];
    group.id = id;
    group.name = name;
    return group;
  };
  for (const C4DOxAovInfo* entry : available) {
    if (entry->shaderEntryIds.empty()) {
      const char* name = entry->persistent ? "<built-in>" : "<custom>";
      // AOVs without a shader share one of two fixed headings. Hashing the heading's name gives it
      // the same id at every build, which lets its closed state be found again.
      groupOf(ParamIdHash(name), name).entries.push_back(entry);
      continue;
    }
    // An AOV is listed under each shader that declares it. The set prevents a second row under one
    // heading when a shader id is repeated, and ids the shader registry does not know are passed
    // over.
    std::set<Int32> seen;
    for (Int32 shaderId : entry->shaderEntryIds) {
      const NodeEntryInfo* shader = shaders->Find(shaderId);
      if (shader && seen.insert(shaderId).second) groupOf(shader->id, shader->name).entries.push_back(entry);
    }
  }
  std::vector<const AovGroup*> sortedGroups;
  // Pointers to the map's own nodes, which stay put as long as no group is erased, so the groups
  // are sorted by name without copying their entries.
  for (const auto& [id, group] : groups) sortedGroups.push_back(&group);
  std::sort(sortedGroups.begin(), sortedGroups.end(),
            [](const AovGroup* a, const AovGroup* b) { return a->name < b->name; });
  for (const AovGroup* group : sortedGroups) {
    AovTreeItem* heading = NewAovRow(AovTreeItem::kGroup, group->id, group->name, group->name, false);
    if (!heading) break;
    // Any filter text opens all groups, so that no match is hidden below a closed heading.
    heading->open = !availableFilter.empty() || closedGroups.count(group->id) == 0;
    TreeItem::AppendChild(_availableRoot, heading);
    for (const C4DOxAovInfo* entry : group->entries) {
      AovTreeItem* row = NewAovRow(AovTreeItem::kAov, entry->id, entry->name, entry->GetDisplayName(), false);
      if (!row) break;
      // Selection goes by AOV id, so an AOV listed under two shaders comes back selected in both
      // places.
      row->selected = availableSelected.count(entry->id) > 0;
      TreeItem::AppendChild(heading, row);
    }
  }

  _activeTree->SetRoot(_activeRoot, &AovTreeViewFunctions::Get(), this);
  _availableTree->SetRoot(_availableRoot, &AovTreeViewFunctions::Get(), this);
  _activeTree->Refresh();
  _availableTree->Refresh();
}

// Adds or removes the rows' AOVs on the selected drivers. The rebuild at the end frees the trees
// these rows belong to, so callers must not touch the rows afterwards.
void iOstrelAOVListCustomGui::SetAovs(const std::vector<AovTreeItem*>& rows, bool add) {
  std::vector<AovListRow> edits;
  for (const AovTreeItem* row : rows) edits.push_back(AovListRow{row->AovId(), row->name, add});
  const std::vector<BaseObject*> drivers = CollectSelectedDrivers();
  // One undo bracket around all edits makes them a single undo step, however many AOVs and drivers
  // are involved.
  if (GetDocument()) GetDocument()->StartUndo();
  for (const AovListRow& edit : edits) SetAovOnDrivers(drivers, edit);
  if (GetDocument()) GetDocument()->EndUndo();
  // The rows came from one tree and went to the other: that one's selection goes.
  BuildAovTrees(!add, add);
  // Active rows may have gone or lost their selection in the rebuild, so the section is read
  // again.
  UpdateAovSettings();
}

// ---- the AOV settings section ----

void iOstrelAOVListCustomGui::AddLightGroupsGui() {
  // Stays null when the light-groups GUI is not registered or its place cannot be flushed.
  // UpdateAovSettings and ApplyAovSettings then return at once, which leaves the section disabled.
  _lightGroups = nullptr;
  if (!FindPlugin(kLightGroupsGuiId, PLUGINTYPE_CUSTOMGUI) || !LayoutFlushGroup(AOVLIST_LIGHT_GROUPS_PLACE)) return;
  C4DGadget* gadget =
      AddCustomGui(AOVLIST_LIGHT_GROUPS, kLightGroupsGuiId, String(), BFH_SCALEFIT, 0, 0, BaseContainer());
  LayoutChanged(AOVLIST_LIGHT_GROUPS_PLACE);
  // The gadget comes back as a plain C4DGadget pointer; the dynamic cast gives null when it is
  // some other kind of GUI.
  _lightGroups = dynamic_cast<LightGroupsGui*>(static_cast<BaseCustomGui*>(gadget));
  if (_lightGroups) _lightGroups->SetElementsFromOwner(true);
}

// The set holds AOV ids cast to pointers as NewAovRow stores them, so the lookup has to use the
// same cast. One row can stand for several objects: three rows with two selected drivers give six
// when each driver has all three AOVs.
std::vector<BaseObject*> iOstrelAOVListCustomGui::CollectSelectedAovObjects() const {
  std::set<void*> ids;
  if (_activeRoot) TreeItem::CollectSelectedObjects(_activeRoot->child, ids);
  std::vector<BaseObject*> objects;
  if (ids.empty()) return objects;
  for (BaseObject* driver : CollectSelectedDrivers())
    for (BaseObject* aov = driver->GetDown(); aov; aov = aov->GetNext())
      if (aov->GetType() == kOstrelAovObjectId && ids.count(reinterpret_cast<void*>(static_cast<Int>(GetAovId(aov)))))
        objects.push_back(aov);
  return objects;
}

void iOstrelAOVListCustomGui::UpdateAovSettings() {
  if (!_lightGroups || !_expanded) return;
  // Only AOVs with an expression can be edited here. ApplyAovSettings makes the same test, and the
  // two must agree or the section would show values of AOVs it does not write.
  std::vector<BaseList2D*> edited;
  for (BaseObject* aov : CollectSelectedAovObjects())
    if (!aov->GetDataInstance()->GetString(AOV_EXPRESSION).IsEmpty()) edited.push_back(aov);
  // The common value, or the check box's mixed state when the AOVs differ (off when none).
  auto common = [&edited](Int32 id, bool& mixed) {
    mixed = false;
    if (edited.empty()) return false;
    const bool first = edited.front()->GetDataInstance()->GetBool(id);
    for (BaseList2D* aov : edited) mixed = mixed || aov->GetDataInstance()->GetBool(id) != first;
    return mixed ? false : first;
  };
  // The mixed state is set through SetInt32: value 0 in the range 0 to 1, step 1, with the
  // tristate flag last.
  auto show = [this](Int32 gadget, bool value, bool mixed) {
    if (mixed)
      SetInt32(gadget, 0, 0, 1, 1, true);
    else
      SetBool(gadget, value);
  };
  bool mixedLayer = false, mixedGroups = false;
  const bool imageLayer = common(AOV_IMAGE_LAYER, mixedLayer);
  show(AOVLIST_IMAGE_LAYER, imageLayer, mixedLayer);
  const bool allGroups = common(AOV_LIGHT_GROUP_LAYERS, mixedGroups);
  show(AOVLIST_ALL_LIGHT_GROUPS, allGroups, mixedGroups);
  _lightGroups->SetElements(edited, AOV_LIGHT_GROUPS);
  // Disabled only when all edited AOVs have the all-light-groups box on. In the mixed state some
  // of them still use the list, so it stays enabled.
  Enable(AOVLIST_LIGHT_GROUPS, mixedGroups || !allGroups);
  Enable(AOVLIST_SECTION_CONTENT, !edited.empty());
}

// Writes the one setting whose gadget changed to every selected AOV that has an expression.
// Writing all three would overwrite differing values: a box in the mixed state would put one value
// on all AOVs although the user never touched it.
void iOstrelAOVListCustomGui::ApplyAovSettings(Int32 gadget) {
  if (!_lightGroups) return;
  const std::vector<BaseObject*> aovs = CollectSelectedAovObjects();
  if (aovs.empty()) return;
  Bool imageLayer = false, allGroups = false;
  GetBool(AOVLIST_IMAGE_LAYER, imageLayer);
  GetBool(AOVLIST_ALL_LIGHT_GROUPS, allGroups);
  for (BaseObject* aov : aovs) {
    BaseContainer* settings = aov->GetDataInstance();
    if (settings->GetString(AOV_EXPRESSION).IsEmpty()) continue;
    if (gadget == AOVLIST_IMAGE_LAYER) settings->SetBool(AOV_IMAGE_LAYER, imageLayer);
    if (gadget == AOVLIST_ALL_LIGHT_GROUPS) settings->SetBool(AOV_LIGHT_GROUP_LAYERS, allGroups);
    if (gadget == AOVLIST_LIGHT_GROUPS) settings->SetString(AOV_LIGHT_GROUPS, _lightGroups->GetGroupString(aov));
  }
  EventAdd();
}

void iOstrelAOVListCustomGui::ActivateAovs(const std::vector<AovTreeItem*>& rows) { SetAovs(rows, true); }
void iOstrelAOVListCustomGui::DeactivateAovs(const std::vector<AovTreeItem*>& rows) { SetAovs(rows, false); }

// Keeps only requested drivers that CollectDrivers still lists, so pointers that have gone stale
// or lie outside this list's scope never reach the deletion. The leading :: picks the free
// function of the same name; without it the method would call itself.
void iOstrelAOVListCustomGui::DeleteDrivers(const std::vector<BaseObject*>& drivers) {
  if (!GetDocument() || !_driverTree) return;
  std::vector<BaseObject*> doomed;
  for (BaseObject* driver : CollectDrivers())
    if (std::find(drivers.begin(), drivers.end(), driver) != drivers.end()) doomed.push_back(driver);
  ::DeleteDrivers(GetDocument(), doomed);
  // The driver rows still point at the deleted objects until this rebuild.
  RefreshAll();
}

// "All" means what CollectDrivers returns: the listing for the linked driver when there is one,
// and nothing when that driver is gone.
void iOstrelAOVListCustomGui::DeleteAllDrivers() {
  if (!GetDocument() || !_driverTree) return;
  ::DeleteDrivers(GetDocument(), CollectDrivers());
  RefreshAll();
}
