/*
 * Builds the tree of light groups and lights from the active document and writes the user's edits
 * back to it. BuildTree collects the groups into table_, makes the rows and lets DeriveFlags set
 * mute and solo from the lights' render modes, then hands the tree to the view if there is one.
 * Edits go to the lights and to the stored group table, and most are announced by events. A
 * rebuild frees every row, so row pointers must not be kept across RebuildTree; keys and light
 * objects carry the selection over. Helpers that only add undo entries depend on their caller to
 * open the undo step.
 */
#include "plugin/aovs/LightManagerModel.h"

#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/aovs/LightAttributes.h"
#include "plugin/dialog/OstrelTextInputDialog.h"
#include "plugin/util/ids/PluginMessages.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/documents/LightSettingIds.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/documents/RenderSettingsQueries.h"

namespace {

// Document plug-in settings entry of the mute/solo mode.
constexpr Int32 kModeEntry = 1002;
// Only the text shown. It differs from the stored name, so the default group must be recognised by
// its id and never by its row's name.
constexpr const char* kDefaultGroupLabel = "default (no group assigned)";
// The core's names are cut to this many bytes.
constexpr size_t kMaxGroupName = 255;

// Names go through here before they are stored and again before a lookup from a row, so that both
// sides compare the same text.
std::string SanitizedGroupName(const String& name) {
  std::string text = SanitizeNodeName(StringToStdString(name));
  if (text.size() > kMaxGroupName) text.resize(kMaxGroupName);
  return text;
}

// The payload travels as a plain number and is not freed here, so ownership goes with the event.
// The general change event follows the specific one.
void PostGroupEvent(Int32 code, void* payload) {
  SpecialEventAdd(kLightManagerId, static_cast<UInt64>(code), reinterpret_cast<UInt64>(payload));
  SpecialEventAdd(kLightManagerId, kLightGroupsChanged);
}

// A row is off only when it is muted and not solo; with neither flag, or with both, it renders.
bool IsRendered(const LightManagerItem* item) { return item->solo || !item->mute; }

// The stable sort keeps lights of equal name in the order they came in.
void SortByName(std::vector<BaseObject*>& lights) { std::stable_sort(lights.begin(), lights.end(), NameLess); }

// The rows of the tree in pre-order.
template <class Fn>
void ForEachItem(LightManagerItem* root, Fn&& fn) {
  // The root itself is not passed to fn, and without a tree nothing is visited. The callback must
  // not free rows, since the walk reads the next pointer after the call.
  if (!root) return;
  for (TreeItem* group = root->child; group; group = group->next) {
    fn(static_cast<LightManagerItem*>(group));
    for (TreeItem* light = group->child; light; light = light->next) fn(static_cast<LightManagerItem*>(light));
  }
}

// The record the grid column changes; false when the column is not an attribute.
bool ApplyColumn(LightManagerItem* row, BaseObject* light, Int32 column, const GeData& value, LightAttributes& a) {
  switch (column) {
    case kColumnType:
      // The type is applied only to lights of the same object type as the edited row; the others
      // in the selection stay as they are, though the column still counts as handled.
      if (row->GetLight() && row->GetLight()->GetType() == light->GetType()) a.type = value.GetInt32();
      return true;
    case kColumnColor:
      // What the cell's value means depends on the colour source of the light being changed, not
      // of the edited row: a vector, a file path or a link.
      if (a.colorSource == kColorConstant) {
        a.color = value.GetVector();
      } else if (a.colorSource == kColorTexture) {
        const String path = value.GetType() == DA_FILENAME ? value.GetFilename().GetString() : value.GetString();
        // An empty path clears the texture. Otherwise each light gets a new shader of its own,
        // which ApplyGridEdit frees if the light did not take it.
        a.texture = nullptr;
        if (!path.IsEmpty()) {
          a.texture = BaseShader::Alloc(Xbitmap);
          if (a.texture) a.texture->SetParameter(DescID(BITMAPSHADER_FILENAME), GeData(Filename(path)));
        }
      } else if (a.colorSource == kColorNetwork) {
        a.network = value.GetLink(nullptr);
      }
      return true;
    case kColumnTemperature: a.temperature = value.GetInt32(); return true;
    // The cell's choices are numbered from 900000, so 900002 is stored as source 2.
    case kColumnColorSource: a.colorSource = value.GetInt32() - 900000; return true;
    case kColumnIntensity: a.intensity = value.GetFloat(); return true;
    case kColumnExposure: a.exposure = value.GetFloat(); return true;
    case kColumnSamples: a.samples = value.GetInt32(); return true;
    case kColumnCastShadows: a.castShadows = value.GetInt32() != 0; return true;
    case kColumnShadowDensity: a.shadowDensity = value.GetFloat(); return true;
    case kColumnShadowColor: a.shadowColor = value.GetVector(); return true;
    case kColumnDiffuse: a.diffuse = value.GetFloat(); return true;
    case kColumnSpecular: a.specular = value.GetFloat(); return true;
    case kColumnSss: a.sss = value.GetFloat(); return true;
    case kColumnIndirect: a.indirect = value.GetFloat(); return true;
    case kColumnVolume: a.volume = value.GetFloat(); return true;
    // The mute, solo and camera columns do not reach this point; ApplyGridEdit deals with them
    // first.
    default: return false;
  }
}

}  // namespace

// An empty name puts the light in the default group. A standard light without a container gets a
// tag to hold the name; any other light without one is left unchanged.
void SetLightGroupName(BaseObject* light, const std::string& name) {
  if (!light) return;
  BaseContainer* container = GetLightGroupContainer(light);
  if (!container && light->GetType() == Olight) {
    if (BaseTag* tag = light->MakeTag(kOstrelObjectTagId)) container = tag->GetDataInstance();
  }
  if (container) container->SetString(LIGHT_GROUP, StdStringToString(name));
}

LightManagerModel::LightManagerModel(LightManagerView* view) : view_(view) {}

LightManagerModel::~LightManagerModel() { FreeTree(); }

Int32 LightManagerModel::DefaultGroupId() {
  // The id is a hash of the fixed name, so it is worked out once and is the same for all
  // documents.
  static const Int32 id = ParamIdHash(LightGroupTable::kDefaultGroup);
  return id;
}

bool LightManagerModel::IsDefaultGroup(const LightManagerItem* item) {
  return item && item->IsGroup() && item->GroupId() == DefaultGroupId();
}

// Rows handed out earlier are invalid after this. Clearing root_ lets the other methods see that
// there is no tree.
void LightManagerModel::FreeTree() {
  if (!root_) return;
  TreeItem::FreeChildren(root_);
  TreeItem* root = root_;
  TreeItem::Free(root);
  root_ = nullptr;
}

LightManagerItem* LightManagerModel::MakeItem(Int32 kind, void* key, const String& name) {
  LightManagerItem* item = TreeItem::Alloc<LightManagerItem>();
  if (!item) return nullptr;
  item->kind = kind;
  item->object = key;
  item->name = name;
  item->link = BaseLink::Alloc();
  return item;
}

// The vector is taken by value so that sorting does not reorder the caller's list.
void LightManagerModel::AppendLights(LightManagerItem* group, std::vector<BaseObject*> lights) {
  SortByName(lights);
  for (BaseObject* light : lights) {
    LightManagerItem* item = MakeItem(LightManagerItem::kLight, light, light->GetName());
    if (!item) continue;
    item->link->SetLink(light);
    TreeItem::AppendChild(group, item);
  }
}

// The keys in closed name the groups to show folded; with null all groups start open. The default
// group comes first and the rest follow in the table's sorted order, which is also the order of
// the context menu's entries.
void LightManagerModel::BuildTree(const std::set<void*>* closed) {
  FreeTree();
  BaseDocument* doc = GetActiveDocument();
  table_.Collect(doc);
  root_ = MakeItem(LightManagerItem::kRoot, nullptr, String());
  if (!root_) return;

  auto makeGroup = [&](const LightGroupName& record, const String& label) {
    LightManagerItem* group = MakeItem(LightManagerItem::kGroup, LightManagerItem::GroupKey(record.id), label);
    if (!group) return static_cast<LightManagerItem*>(nullptr);
    group->mute = record.mute;
    group->solo = record.solo;
    group->open = !(closed && closed->count(group->object));
    TreeItem::AppendChild(root_, group);
    return group;
  };

  LightGroupName* defaultRecord = table_.FindByName(LightGroupTable::kDefaultGroup);
  // The default group gets a row even when the document has no record for it. The record is added
  // to table_ only and not stored here.
  if (!defaultRecord) {
    table_.Add(LightGroupTable::kDefaultGroup);
    defaultRecord = table_.FindByName(LightGroupTable::kDefaultGroup);
  }
  if (defaultRecord) {
    if (LightManagerItem* group = makeGroup(*defaultRecord, String(kDefaultGroupLabel)))
      AppendLights(group, table_.GetGroupLightsByName(LightGroupTable::kDefaultGroup));
  }
  for (LightGroupName* record : table_.GetSortedGroups()) {
    // Already added above; without this test it would show twice.
    if (record->name == LightGroupTable::kDefaultGroup) continue;
    if (LightManagerItem* group = makeGroup(*record, StdStringToString(record->name)))
      AppendLights(group, table_.GetGroupLights(*record));
  }

  // Has to run before the view gets the tree, so that the first drawing shows the final flags.
  DeriveFlags();
  if (view_) {
    view_->ShowTree(root_);
    view_->BuildGrid();
  }
}

// The lights' render modes decide, not the stored flags. Each light is first marked solo if it
// renders and mute if it is off or gone, and the mix then gives the mode. With two lights on, one
// off and no mode set, the mode becomes solo; with all three on, the flags are cleared and the
// mode is none.
void LightManagerModel::DeriveFlags() {
  bool anyOn = false, anyOff = false;
  const std::vector<LightManagerItem*> lights = GetLightItems();
  for (LightManagerItem* item : lights) {
    BaseObject* light = item->GetLight();
    item->mute = !light || light->GetRenderMode() == MODE_OFF;
    item->solo = !item->mute;
    (item->mute ? anyOff : anyOn) = true;
  }

  Int32 mode;
  // An active solo mode is kept as long as any light renders, even if all do; the flags then stay
  // set instead of being cleared as in the last-but-one case below.
  if (mode_ == kMuteSoloSolo) {
    mode = anyOn ? kMuteSoloSolo : anyOff ? kMuteSoloMute : kMuteSoloNone;
  } else if (!anyOn) {
    mode = anyOff ? kMuteSoloMute : kMuteSoloNone;
  } else if (!anyOff) {
    for (LightManagerItem* item : lights) item->mute = item->solo = false;
    mode = kMuteSoloNone;
  } else {
    mode = kMuteSoloSolo;
  }

  for (LightManagerItem* item : lights) {
    const auto* group = static_cast<const LightManagerItem*>(item->parent);
    // One light that disagrees with its group is enough to clear the flags of all groups, because
    // they no longer describe what renders. The loop can stop there, as nothing is left to clear.
    if (group->solo != item->solo || group->mute != item->mute) {
      for (LightManagerItem* g : GetGroupItems()) g->mute = g->solo = false;
      StoreGroupFlags();
      break;
    }
  }
  // Writing only a real change keeps a plain rebuild from touching the document's settings.
  if (mode != mode_) SetMuteSoloMode(mode);
}

void LightManagerModel::RebuildTree(bool keepSelection) {
  // Keys are saved because BuildTree frees the rows. A light's object pointer and a group's id
  // mean the same in the new tree, which a row pointer would not.
  std::set<void*> selected, closed;
  ForEachItem(root_, [&](LightManagerItem* item) {
    if (item->selected) selected.insert(item->object);
    if (!item->open) closed.insert(item->object);
  });
  BuildTree(&closed);
  if (keepSelection && !selected.empty() && root_) TreeItem::SelectObjects(root_->child, selected, true);
  if (view_) view_->RefreshTree();
}

std::vector<LightManagerItem*> LightManagerModel::GetGroupItems() const {
  std::vector<LightManagerItem*> groups;
  if (root_)
    for (TreeItem* group = root_->child; group; group = group->next) groups.push_back(static_cast<LightManagerItem*>(group));
  return groups;
}

std::vector<LightManagerItem*> LightManagerModel::GetLightItems() const {
  std::vector<LightManagerItem*> lights;
  ForEachItem(root_, [&](LightManagerItem* item) {
    if (item->IsLight()) lights.push_back(item);
  });
  return lights;
}

LightManagerItem* LightManagerModel::FindVisibleRow(Int32 row) const {
  if (!root_ || row < 0) return nullptr;
  return static_cast<LightManagerItem*>(TreeItem::FindByIndex(root_, row, true));
}

// ---- mute and solo ----

void LightManagerModel::SetMuteSoloMode(Int32 mode) {
  mode_ = mode;
  if (BaseDocument* doc = GetActiveDocument())
    if (BaseContainer* settings = GetDocumentPluginSettings(doc, true)) settings->SetInt32(kModeEntry, mode);
}

void LightManagerModel::LoadMuteSoloMode() {
  BaseDocument* doc = GetActiveDocument();
  const BaseContainer* settings = doc ? GetDocumentPluginSettings(doc, false) : nullptr;
  // A document without the entry, or no document at all, counts as neither mute nor solo.
  mode_ = settings ? settings->GetInt32(kModeEntry, kMuteSoloNone) : kMuteSoloNone;
}

void LightManagerModel::ClearMuteSolo() {
  ForEachItem(root_, [](LightManagerItem* item) { item->mute = item->solo = false; });
}

// Overwrites flags set on single lights, so after a group toggle each light follows its group
// again.
void LightManagerModel::PushGroupFlagsToLights() {
  for (LightManagerItem* group : GetGroupItems())
    for (TreeItem* light = group->child; light; light = light->next) {
      auto* item = static_cast<LightManagerItem*>(light);
      item->mute = group->mute;
      item->solo = group->solo;
    }
}

void LightManagerModel::ApplyMuteSoloToLights() {
  BaseDocument* doc = GetActiveDocument();
  for (LightManagerItem* item : GetLightItems()) {
    BaseObject* light = item->GetLight();
    if (!light) continue;
    const bool rendered = IsRendered(item);
    // Lights already in the wanted state are skipped, so they add no undo entry and one that is
    // explicitly on keeps that mode. Only lights that were off are set to undefined.
    if (rendered == (light->GetRenderMode() != MODE_OFF)) continue;
    if (doc) doc->AddUndo(UNDOTYPE_CHANGE, light);
    light->SetRenderMode(rendered ? MODE_UNDEF : MODE_OFF);
  }
}

// Flags are matched to records by group id in a table freshly read from the document; a group
// without a record is skipped.
void LightManagerModel::StoreGroupFlags() {
  BaseDocument* doc = GetActiveDocument();
  LightGroupTable table(doc);
  for (LightManagerItem* group : GetGroupItems()) {
    LightGroupName* record = table.FindById(group->GroupId());
    if (!record) continue;
    record->mute = group->mute;
    record->solo = group->solo;
  }
  table.Store(doc);
}

// Flips one flag and sets the opposite flag on the peers to match. With groups A, B and C all
// clear, solo on A mutes B and C; a second solo on A leaves none solo and unmutes all. Mute works
// in mirror image: muting A makes B and C solo.
void LightManagerModel::ToggleFlag(LightManagerItem* item, bool solo, bool ctrl) {
  if (!item || item->kind == LightManagerItem::kRoot) return;
  // With every flag cleared first, the flip below always ends with this row's flag set.
  if (ctrl) ClearMuteSolo();
  bool& flag = solo ? item->solo : item->mute;
  flag = !flag;

  // Groups are balanced against groups and lights against lights, so the two levels are not mixed.
  std::vector<LightManagerItem*> peers = item->IsGroup() ? GetGroupItems() : GetLightItems();
  const bool any = std::any_of(peers.begin(), peers.end(), [&](auto* p) { return solo ? p->solo : p->mute; });
  for (LightManagerItem* peer : peers) {
    if (solo)
      peer->mute = any && !peer->solo;
    else
      peer->solo = any && !peer->mute;
  }

  // A group passes its flags down before the lights are switched, and they are stored with the
  // document. A light's toggle leaves the group flags alone; DeriveFlags settles any disagreement
  // at the next build.
  if (item->IsGroup()) {
    PushGroupFlagsToLights();
    ApplyMuteSoloToLights();
    StoreGroupFlags();
  } else {
    ApplyMuteSoloToLights();
  }

  // The mode lasts only while some row still has the flag that was toggled, so clearing the last
  // solo brings it back to none.
  bool anyInTree = false;
  ForEachItem(root_, [&](LightManagerItem* row) { anyInTree = anyInTree || (solo ? row->solo : row->mute); });
  SetMuteSoloMode(anyInTree ? (solo ? kMuteSoloSolo : kMuteSoloMute) : kMuteSoloNone);
}

// ---- grid edits ----

void LightManagerModel::ApplyGridEdit(LightManagerItem* row, Int32 column, const GeData& value, bool ctrl) {
  if (!row || !root_) return;
  // An edit on a row outside the selection makes that row the whole selection; an edit on a
  // selected row applies to all selected ones.
  if (!row->selected) {
    TreeItem::DeselectAll(root_->child);
    row->selected = true;
  }
  std::vector<TreeItem*> selected;
  TreeItem::CollectSelected(root_->child, selected);

  BaseDocument* doc = GetActiveDocument();
  if (doc) doc->StartUndo();
  for (TreeItem* entry : selected) {
    auto* item = static_cast<LightManagerItem*>(entry);
    // Mute and solo work on group rows too. The other columns need a light, and a group row falls
    // out at the null test below.
    if (column == kColumnMute) {
      ToggleMute(item, ctrl);
      continue;
    }
    if (column == kColumnSolo) {
      ToggleSolo(item, ctrl);
      continue;
    }
    BaseObject* light = item->GetLight();
    if (!light) continue;
    if (column == kColumnCamera) {
      if (view_) view_->SetAsCamera(item);
      continue;
    }
    LightAttributes attributes;
    ReadLightAttributes(light, attributes);
    // The copy shows whether the edit changed anything, so a light that already has the value gets
    // no undo entry, and whether the texture is a new one.
    const LightAttributes before = attributes;
    if (!ApplyColumn(row, light, column, value, attributes) || attributes == before) continue;
    if (doc) doc->AddUndo(UNDOTYPE_CHANGE, light);
    WriteLightAttributes(light, attributes, doc);
    // A texture made for the edit that no light took is the edit's to free.
    if (attributes.texture && attributes.texture != before.texture && !attributes.texture->GetUp() &&
        !attributes.texture->GetDocument())
      BaseShader::Free(attributes.texture);
  }
  if (doc) doc->EndUndo();
  EventAdd();
}

// ---- groups ----

void LightManagerModel::AssignLightsToGroup(LightManagerItem* group, const AtomArray* atoms, BaseDocument* doc) {
  if (!group || !group->IsGroup() || !atoms) return;
  // The default group is written as an empty name, because its row holds a label rather than a
  // name.
  const std::string name = IsDefaultGroup(group) ? std::string() : StringToStdString(group->name);
  for (Int32 i = 0; i < atoms->GetCount(); ++i) {
    C4DAtom* atom = atoms->GetIndex(i);
    if (!atom || !atom->IsInstanceOf(Obase)) continue;
    auto* light = static_cast<BaseObject*>(atom);
    if (!IsLightObject(light)) continue;
    if (doc) doc->AddUndo(UNDOTYPE_CHANGE, light);
    SetLightGroupName(light, name);
    // Copies the group's flags to the row but does not move it; the row changes place at the next
    // rebuild. A light without a row in this tree is still assigned.
    if (root_)
      if (auto* row = static_cast<LightManagerItem*>(TreeItem::FindByObject(root_->child, light)); row && row->IsLight()) {
        row->solo = group->solo;
        row->mute = group->mute;
      }
    // The same rule as IsRendered, so a light dropped into a muted group goes off at once.
    light->SetRenderMode(group->solo || !group->mute ? MODE_UNDEF : MODE_OFF);
  }
}

LightManagerItem* LightManagerModel::AddLightGroup() {
  BaseDocument* doc = GetActiveDocument();
  table_.Collect(doc);
  std::string proposal;
  // Proposes the first free number: with group01 and group02 taken it offers group03. Two digits
  // are a minimum, so group100 follows group99.
  for (Int32 number = 1;; ++number) {
    char text[16];
    std::snprintf(text, sizeof text, "group%02d", static_cast<int>(number));
    if (!table_.Contains(std::string(text))) {
      proposal = text;
      break;
    }
  }
  OstrelTextInputDialog dialog(String("Light Group"), StdStringToString(proposal), String("Add new light group"));
  dialog.Open(DLG_TYPE::MODAL, kTextInputDialogId, -1, -1, 300, 20);
  if (!dialog.GetResult()) return nullptr;
  // A group without a name could not be found again: refused.
  const std::string name = SanitizedGroupName(dialog.GetText());
  if (name.empty()) return nullptr;
  LightGroupName* record = table_.Add(name);
  // While a mode is on, ToggleFlag leaves each group either solo or muted; the new group joins on
  // the solo side and so renders.
  if (record && mode_ != kMuteSoloNone) record->solo = true;
  table_.Store(doc);

  // All rows are replaced here, so the new group has to be found again by name. The row returned
  // is valid until the next rebuild.
  RebuildTree(true);
  LightManagerItem* added = nullptr;
  for (LightManagerItem* group : GetGroupItems())
    if (!IsDefaultGroup(group) && StringToStdString(group->name) == name) {
      added = group;
      break;
    }
  if (added) {
    TreeItem::DeselectAll(root_->child);
    added->selected = true;
    if (view_) {
      view_->ShowItem(added);
      view_->RefreshTree();
    }
  }
  PostGroupEvent(kLightGroupAddedCode, new String(StdStringToString(name)));
  return added;
}

void LightManagerModel::RenameItem(LightManagerItem* item, const String& name) {
  if (!item) return;
  BaseDocument* doc = GetActiveDocument();
  if (item->IsLight()) {
    BaseObject* light = item->GetLight();
    if (!light) return;
    if (doc) doc->StartUndo();
    if (doc) doc->AddUndo(UNDOTYPE_CHANGE, light);
    light->SetName(name);
    // The row is updated along with the object, so the tree shows the new name without a rebuild.
    item->name = name;
    if (doc) doc->EndUndo();
    EventAdd();
    return;
  }
  if (!item->IsGroup() || IsDefaultGroup(item)) return;
  const std::string newName = SanitizedGroupName(name);
  const std::string oldName = SanitizedGroupName(item->name);
  // An empty name would put the group's lights in the default group and leave its record unfindable.
  if (newName.empty() || newName == LightGroupTable::kDefaultGroup) return;
  item->name = StdStringToString(newName);

  LightGroupTable table(doc);
  // Fetched under the old name before the table changes, since the lights still carry that name.
  const std::vector<BaseObject*> lights = table.GetGroupLightsByName(oldName);
  if (const LightGroupName* record = table.FindByName(oldName)) {
    // A copy is needed because the record is removed before the renamed one goes in; it brings the
    // mute and solo flags along.
    LightGroupName moved = *record;
    table.RemoveByName(oldName);
    moved.SetName(newName);
    table.Put(moved);
  } else {
    table.Add(newName);
  }
  table.Store(doc);

  if (doc) doc->StartUndo();
  // Each light stores its group's name itself, so all of them must be rewritten or they would be
  // left with the old group.
  for (BaseObject* light : lights) {
    if (doc) doc->AddUndo(UNDOTYPE_CHANGE, light);
    SetLightGroupName(light, newName);
  }
  if (doc) doc->EndUndo();
  EventAdd();
  PostGroupEvent(kLightGroupRenamedCode, new LightGroupRename{oldName, newName});
}

// The lights stay in the document and fall back to the default group. The row is not freed here,
// so DeleteSelected can go on using its list.
void LightManagerModel::RemoveGroup(LightManagerItem* group, BaseDocument* doc) {
  if (!group || !group->IsGroup() || IsDefaultGroup(group)) return;
  for (TreeItem* child = group->child; child; child = child->next) {
    BaseObject* light = static_cast<LightManagerItem*>(child)->GetLight();
    if (!light) continue;
    if (doc) doc->AddUndo(UNDOTYPE_CHANGE, light);
    SetLightGroupName(light, std::string());
  }
  const std::string name = SanitizedGroupName(group->name);
  table_.RemoveByName(name);
  table_.Store(doc);
  PostGroupEvent(kLightGroupRemovedCode, new String(StdStringToString(name)));
}

// An index of -1 asks for a new group, and 0 or more is a position in GetGroupItems. An index past
// the end moves nothing.
void LightManagerModel::MoveSelectedLightsToGroup(Int32 index) {
  if (!root_) return;
  AtomArray* atoms = AtomArray::Alloc();
  if (!atoms) return;
  // Gathered before the target is chosen, because AddLightGroup rebuilds the tree and selects the
  // new group, which would lose these rows and their selection.
  for (LightManagerItem* item : GetLightItems())
    if (item->selected)
      if (BaseObject* light = item->GetLight()) atoms->Append(light);

  LightManagerItem* target = nullptr;
  if (index == -1) {
    target = AddLightGroup();
  } else if (index >= 0) {
    const std::vector<LightManagerItem*> groups = GetGroupItems();
    if (index < static_cast<Int32>(groups.size())) target = groups[index];
  }
  // No target, for instance after a cancelled name dialog, leaves the lights where they are; the
  // array is still freed below.
  if (target) {
    BaseDocument* doc = GetActiveDocument();
    if (doc) doc->StartUndo();
    AssignLightsToGroup(target, atoms, doc);
    if (doc) doc->EndUndo();
    // The set of groups is unchanged (a new group posts its own events when it is added).
    EventAdd();
  }
  AtomArray::Free(atoms);
}

void LightManagerModel::DeleteSelected() {
  if (!root_) return;
  std::vector<TreeItem*> selected;
  TreeItem::CollectSelected(root_->child, selected);
  if (selected.empty()) return;
  BaseDocument* doc = GetActiveDocument();
  if (doc) doc->StartUndo();
  // Groups go first, while their child rows still find their lights in the document. Lights that
  // were not selected themselves survive in the default group.
  for (TreeItem* entry : selected)
    if (auto* item = static_cast<LightManagerItem*>(entry); item->IsGroup()) RemoveGroup(item, doc);
  for (TreeItem* entry : selected) {
    // Null for group rows, which were dealt with above.
    BaseObject* light = static_cast<LightManagerItem*>(entry)->GetLight();
    if (!light) continue;
    // The undo step owns what it recorded as deleted (freed here, its undo would crash);
    // without one the object goes now.
    if (doc) doc->AddUndo(UNDOTYPE_DELETEOBJ, light);
    light->Remove();
    if (!doc) BaseObject::Free(light);
  }
  if (doc) doc->EndUndo();
  EventAdd();
}

void LightManagerModel::CreateDefaultGroups() {
  const std::vector<std::string> made = SplitDefaultGroup(GetActiveDocument());
  // The new groups need their rows before the events below announce them.
  RebuildTree(true);
  for (const std::string& name : made)
    SpecialEventAdd(kLightManagerId, kLightGroupAddedCode, reinterpret_cast<UInt64>(new String(StdStringToString(name))));
  // Sent once after all the added events, where PostGroupEvent would repeat it for each group.
  SpecialEventAdd(kLightManagerId, kLightGroupsChanged);
}
