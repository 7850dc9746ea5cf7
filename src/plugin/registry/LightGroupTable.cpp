/*
 * Collects a document's light groups into two maps keyed by the hash of the group name: the groups
 * with their switches, and the lights in each. Collect reads the stored groups first and then adds
 * those only lights name, so stored switches survive. Later changes stay in the table until Store
 * writes them back. The assignment functions at the end write group names onto the lights
 * themselves, and SplitDefaultGroup also stores the table.
 */
#include "plugin/registry/LightGroupTable.h"

#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_thread.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/documents/LightSettingIds.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

constexpr Int32 kGroupName = 100;
constexpr Int32 kGroupMute = 101;
constexpr Int32 kGroupSolo = 102;

// A group name as lights carry it, made safe for node names and kept to its first 255
// bytes, as the document stores its light groups.
std::string GroupName(const std::string& carried) {
  char name[256];
  SanitizeNodeName(carried.c_str(), name, sizeof name);
  return name;
}

// A skydome-like light with its "aov_indirect" switch on always lights the default group.
bool LightsDefaultGroupOnly(BaseObject* light, const BaseContainer* groupContainer) {
  if (!groupContainer) return false;
  const Int32 type = light->GetType();
  const bool skydomeLike = type == Olight || type == kOstrelSkyObjectId ||
                           (type == kOstrelLightObjectId &&
                            light->GetDataInstance()->GetInt32(OSTREL_LIGHT_TYPE) == EntryIds::kSkydomeLight);
  return skydomeLike && groupContainer->GetBool(ParamIds::kSkydomeLightAovIndirect, false);
}

}  // namespace

bool LightsDefaultGroupOnly(BaseObject* light) { return light && LightsDefaultGroupOnly(light, GetLightGroupContainer(light)); }

// ---- LightGroupName ----

LightGroupName::LightGroupName(std::string groupName) { SetName(std::move(groupName)); }

// Name and id change together, as the id is the hash of the name. Renaming a group through a
// pointer into a table leaves it filed under its old key.
void LightGroupName::SetName(std::string groupName) {
  name = std::move(groupName);
  id = ParamIdHash(name);
}

// ---- lights ----

BaseContainer* GetLightGroupContainer(BaseObject* light) {
  if (!light) return nullptr;
  const Int32 type = light->GetType();
  // A host light keeps these settings on its renderer tag, the renderer's own light and sky
  // objects in their own container. Any other object is looked up as a mesh light.
  if (type == Olight) {
    BaseTag* tag = light->GetTag(kOstrelObjectTagId);
    return tag ? tag->GetDataInstance() : nullptr;
  }
  if (type == kOstrelLightObjectId || type == kOstrelSkyObjectId) return light->GetDataInstance();
  BaseTag* meshLight = light->GetTag(kMeshLightTagId);
  return meshLight ? meshLight->GetDataInstance() : nullptr;
}

std::string GetLightGroupOfLight(BaseObject* light) {
  const BaseContainer* container = GetLightGroupContainer(light);
  // A light bound to the default group reports no name, which makes Collect file it under
  // "default" even when its container names another group.
  if (!container || LightsDefaultGroupOnly(light, container)) return {};
  return StringToStdString(container->GetString(LIGHT_GROUP));
}

// ---- LightGroupTable ----

LightGroupTable::LightGroupTable(BaseDocument* doc) { Collect(doc); }

// Nothing in the table tracks document changes, so the answer is to collect anew.
bool LightGroupTable::NeedsUpdate(BaseDocument*) const { return true; }

void LightGroupTable::Collect(BaseDocument* doc) {
  // Clearing both maps first makes Collect repeatable. A null document leaves the table empty,
  // without even the default group.
  groups.clear();
  members.clear();
  if (!doc) return;
  // Only the main thread may change the document.
  const bool mayWrite = GeIsMainThread();

  const BaseContainer* stored = GetDocumentPluginSettings(doc, mayWrite);
  if (stored) stored = stored->GetContainerInstance(kStorageId);
  // The empty container is only put in place for later; stored stays null, as there is nothing to
  // read from it yet.
  if (!stored && mayWrite) {
    GetDocumentPluginSettings(doc, true)->SetContainer(kStorageId, BaseContainer(-1));
  }
  if (stored) {
    for (Int index = 0; index < stored->GetCount(); ++index) {
      const GeData* data = stored->GetIndexData(index);
      if (!data || data->GetType() != DA_CONTAINER) continue;
      const BaseContainer* entry = data->GetContainer();
      LightGroupName group(StringToStdString(entry->GetString(kGroupName)));
      group.mute = entry->GetBool(kGroupMute, false);
      group.solo = entry->GetBool(kGroupSolo, false);
      // The key comes from the stored name, not from the entry's own id in the container. Of two
      // entries with the same name the later one wins.
      groups[group.id] = group;
    }
  }

  bool added = false;
  std::vector<BaseObject*> lights;
  CollectLightObjects(doc, lights);
  for (BaseObject* light : lights) {
    const std::string carried = GetLightGroupOfLight(light);
    std::string name = carried.empty() ? std::string() : GroupName(carried);
    // Catches both a light without a group name and a name of which sanitising leaves nothing.
    if (name.empty()) name = kDefaultGroup;
    LightGroupName* group = FindByName(name);
    if (!group) {
      group = Add(name);
      // Only a group first met on a light makes the table worth storing.
      added = true;
    }
    members[group->id].push_back(light);
  }
  // The default group exists from here on. Adding it here leaves added unset, so this alone writes
  // nothing to the document.
  if (!Contains(kDefaultGroup)) Add(kDefaultGroup);
  if (added && mayWrite) Store(doc);
}

bool LightGroupTable::Contains(const std::string& name) const {
  return !name.empty() && Contains(ParamIdHash(name));
}

bool LightGroupTable::Contains(Int32 id) const { return groups.count(id) != 0; }

bool LightGroupTable::HasGroupsBesidesDefault() const {
  // An empty table answers true as well, since its size is 0 and not 1.
  return !(groups.size() == 1 && groups.begin()->second.name == kDefaultGroup);
}

// The pointer aims into the map: it survives the adding of other groups, but not the removal of
// this one or a new Collect.
LightGroupName* LightGroupTable::FindById(Int32 id) {
  const auto it = groups.find(id);
  return it == groups.end() ? nullptr : &it->second;
}

LightGroupName* LightGroupTable::FindByName(const std::string& name) {
  return name.empty() ? nullptr : FindById(ParamIdHash(name));
}

// A group already under this id is overwritten in place, which turns its mute and solo off, while
// pointers to it stay valid. Collect therefore looks a name up before adding it.
LightGroupName* LightGroupTable::Add(const std::string& name) {
  groups[ParamIdHash(name)] = LightGroupName(name);
  return FindByName(name);
}

void LightGroupTable::Put(const LightGroupName& group) { groups[group.id] = group; }

// Only the group goes; members keeps the lights filed under its id until the next Collect.
void LightGroupTable::RemoveById(Int32 id) { groups.erase(id); }

void LightGroupTable::RemoveByName(const std::string& name) {
  if (!name.empty()) RemoveById(ParamIdHash(name));
}

// The order is that of the hash map, hence unspecified; GetSortedGroups gives a stable one for
// display.
std::vector<LightGroupName*> LightGroupTable::GetGroups() {
  std::vector<LightGroupName*> result;
  for (auto& [id, group] : groups) result.push_back(&group);
  return result;
}

std::vector<LightGroupName*> LightGroupTable::GetSortedGroups() {
  std::vector<LightGroupName*> result = GetGroups();
  std::sort(result.begin(), result.end(), [](const LightGroupName* a, const LightGroupName* b) {
    return StdStringToString(a->name).LexCompare(StdStringToString(b->name)) < 0;
  });
  return result;
}

std::vector<LightGroupName> LightGroupTable::GetUnusedGroups() const {
  std::vector<LightGroupName> unused;
  for (const auto& [id, group] : groups) {
    // Membership dates from the last Collect, so a group added since then counts as unused even if
    // a light already carries its name.
    const auto it = members.find(id);
    if (it == members.end() || it->second.empty()) unused.push_back(group);
  }
  return unused;
}

std::vector<BaseObject*> LightGroupTable::GetGroupLights(const LightGroupName& group) const {
  const auto it = members.find(group.id);
  return it == members.end() ? std::vector<BaseObject*>() : it->second;
}

std::vector<BaseObject*> LightGroupTable::GetGroupLightsByName(const std::string& name) const {
  if (name.empty()) return {};
  return GetGroupLights(LightGroupName(name));
}

// Replaces the whole stored list, so groups removed from the table vanish from the document too.
// It changes the document and therefore belongs on the main thread.
void LightGroupTable::Store(BaseDocument* doc) const {
  BaseContainer stored(-1);
  for (const auto& [id, group] : groups) {
    if (group.name.empty()) continue;
    BaseContainer entry(-1);
    entry.SetString(kGroupName, StdStringToString(group.name));
    entry.SetBool(kGroupMute, group.mute);
    entry.SetBool(kGroupSolo, group.solo);
    stored.SetContainer(id, entry);
  }
  if (!doc) return;
  GetDocumentPluginSettings(doc, true)->SetContainer(kStorageId, stored);
  doc->SetDirty(DIRTYFLAGS_DATA);
}

// ---- assignments ----

LightGroupName* AssignLightOwnGroup(LightGroupTable& table, BaseDocument* doc, BaseObject* light) {
  if (!light) return nullptr;
  const std::string lightName = StringToStdString(light->GetName());
  if (lightName.empty()) return nullptr;
  const std::string groupName = GroupName(lightName);
  // The undo step has to be added before the light is altered, or it would record the new state.
  if (doc) doc->AddUndo(UNDOTYPE_CHANGE, light);

  BaseContainer* container = GetLightGroupContainer(light);
  // A host light's group name lives on the renderer tag, so a missing tag is made here.
  if (!container && light->GetType() == Olight) {
    if (BaseTag* tag = light->MakeTag(kOstrelObjectTagId)) container = tag->GetDataInstance();
  }
  if (container) container->SetString(LIGHT_GROUP, StdStringToString(groupName));
  // The table is changed but not stored; that is left to the caller, as are the switches, which
  // Add turns off.
  return table.Add(groupName);
}

std::vector<std::string> SplitDefaultGroup(BaseDocument* doc) {
  LightGroupTable table(doc);
  LightGroupName* defaultGroup = table.FindByName(LightGroupTable::kDefaultGroup);
  if (!defaultGroup) return {};
  const std::vector<BaseObject*> lights = table.GetGroupLights(*defaultGroup);
  if (lights.empty()) return {};
  // Copied before the loop, because a light that is itself named "default" makes Add overwrite
  // this very group and clear its switches.
  const bool mute = defaultGroup->mute;
  const bool solo = defaultGroup->solo;

  std::vector<std::string> made;
  // One undo block spans the loop, so a single undo takes back the group names of all the lights.
  if (doc) doc->StartUndo();
  for (BaseObject* light : lights) {
    if (!light) continue;
    LightGroupName* group = AssignLightOwnGroup(table, doc, light);
    if (!group) continue;
    group->mute = mute;
    group->solo = solo;
    // Two lights both named "Key" share one group, and its name is then listed twice.
    made.push_back(group->name);
  }
  if (doc) doc->EndUndo();
  table.Store(doc);
  return made;
}
