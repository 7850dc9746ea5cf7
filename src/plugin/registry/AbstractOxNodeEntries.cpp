/*
 * Keeps records of the renderer's node entries, keyed by name hash, and the choice list made from
 * them. EnsureBuilt compares the registry generation, retires stale records and calls Build, which
 * walks the core's entries, lets CreateInfo accept or refuse each, reads its metadata, runs the
 * build callbacks and then fills the choices. Records that are replaced or dropped are parked
 * instead of deleted, so plain pointers handed out earlier stay valid while the registry lives.
 * One recursive mutex guards this state, as these steps call each other while holding it.
 */
#include "plugin/registry/AbstractOxNodeEntries.h"

#include <algorithm>
#include <string_view>

#include "c4d_file.h"
#include "plugin/registry/NodeEntryRegistries.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

std::string WithSuffix(const std::string& name, const char* suffix) { return name + suffix; }

}  // namespace

// ---- NodeEntryInfo ----

NodeEntryInfo::NodeEntryInfo(const char* entryName)
    : id(ParamIdHash(entryName)), name(entryName), defaultInitId(ParamIdHash(WithSuffix(entryName, "_defaultinit").c_str())) {}

std::string NodeEntryInfo::GetResourceName() const { return "oxnode_" + name; }

void NodeEntryInfo::AssignDescriptionId() { descriptionId = NegatedId(id); }

const char* NodeEntryInfo::GetDisplayName() const { return label.empty() ? name.c_str() : label.c_str(); }

// The label needs the flag as well: with name "abc", label "Surface" and the flag false, this
// gives "abc" while GetDisplayName gives "Surface".
const char* NodeEntryInfo::GetMenuName() const {
  return useLabelAsAlias && !label.empty() ? label.c_str() : name.c_str();
}

void NodeEntryInfo::SetLabel(const char* text) { label = text ? text : ""; }

void NodeEntryInfo::RegisterDescription() {
  // Set before anything can fail, so GetDescriptionId tries once and later calls return the stored
  // result, even if it is -1.
  descriptionRequested = true;
  descriptionId = -1;
  // An entry with a host id uses that as its description id and needs no resource file of its own.
  if (hostId != 0) {
    descriptionId = hostId;
    return;
  }
  const std::string resource = GetResourceName();
  const Filename file = GeGetPluginPath() + Filename("res") + Filename("description") + Filename((resource + ".res").c_str());
  resourcePath = StringToStdString(file.GetString());
  // Without the file the id stays -1, but resourcePath still tells where it was looked for.
  if (!GeFExist(file, false)) return;
  AssignDescriptionId();
  // The leading :: is needed to reach the host's function, which this method's own name would
  // otherwise hide.
  if (!::RegisterDescription(descriptionId, String(resource), nullptr))
    LogError("Failed to register resource file: %s", resource.c_str());
}

Int32 NodeEntryInfo::GetDescriptionId() {
  if (!descriptionRequested) RegisterDescription();
  return descriptionId;
}

std::string TagNodeEntryInfo::GetResourceName() const { return "oxtag_" + name; }

void TagNodeEntryInfo::AssignDescriptionId() { descriptionId = NegatedId(ParamIdHash(WithSuffix(name, "_tag"))); }

// ---- metadata helpers ----

bool ReadEntryMetaStr(const OtNodeEntry* entry, std::initializer_list<const char*> keys, std::string& out) {
  for (const char* key : keys) {
    OtString value;
    if (OxMetaDataGetStr(entry, OtString(), OtString(key), &value)) {
      out = value.c_str() ? value.c_str() : "";
      return true;
    }
  }
  return false;
}

bool ReadEntryMetaBool(const OtNodeEntry* entry, std::initializer_list<const char*> keys, bool& out) {
  for (const char* key : keys) {
    bool value = false;
    if (OxMetaDataGetBool(entry, OtString(), OtString(key), &value)) {
      out = value;
      return true;
    }
  }
  return false;
}

bool ReadEntryMetaInt(const OtNodeEntry* entry, std::initializer_list<const char*> keys, Int32& out) {
  for (const char* key : keys) {
    int value = 0;
    if (OxMetaDataGetInt(entry, OtString(), OtString(key), &value)) {
      out = value;
      return true;
    }
  }
  return false;
}

// ---- AbstractOxNodeEntries ----

AbstractOxNodeEntries::~AbstractOxNodeEntries() = default;

bool AbstractOxNodeEntries::IsBuilt() const {
  std::lock_guard lock(mutex);
  return built && builtGeneration == RendererSessionState::GetRegistryGeneration();
}

void AbstractOxNodeEntries::EnsureBuilt() {
  std::lock_guard lock(mutex);
  // Read before Build: if the generation moves on during the build, the older value is stored and
  // the next call builds again.
  const uint64_t generation = RendererSessionState::GetRegistryGeneration();
  if (built && builtGeneration == generation) return;
  // Skipped on the first build, so records inserted before it stay in the map.
  if (built) RetireLocked();
  Build();
  built = true;
  builtGeneration = generation;
  SetRendererRegistryReset(&ResetNodeEntryRegistries);
}

void AbstractOxNodeEntries::StoreLocked(std::unique_ptr<NodeEntryInfo> info, Int32 key) {
  auto& slot = entries[key];
  if (slot && slot.get() != info.get()) replaced.push_back(std::move(slot));
  slot = std::move(info);
}

void AbstractOxNodeEntries::Build() {
  std::lock_guard lock(mutex);
  BeginRendererSession(0, true, true, nullptr);
  const Int32 derived = GetDerivedType();
  OtNodeEntryIterator* iterator = OxUniverseGetNodeEntryIterator(GetNodeType());
  while (!OxNodeEntryIteratorFinished(iterator)) {
    const OtNodeEntry* entry = OxNodeEntryIteratorGetNext(iterator);
    if (!entry) continue;
    // A derived type of 0 means no filter, which is the base class's default.
    if (derived != 0 && OxNodeEntryGetDerivedType(entry) != derived) continue;
    NodeEntryInfo* info = CreateInfo(OxNodeEntryGetName(entry).c_str());
    if (!info) continue;
    info->nodeType = OxNodeEntryGetType(entry);
    StoreLocked(std::unique_ptr<NodeEntryInfo>(info), info->id);
    ReadMetadata(info, entry);
  }
  OxNodeEntryIteratorDestroy(iterator);
  // Run before the choices are filled, so visible records that a callback inserts appear in the
  // list too.
  RunBuildCallbacks();
  EndRendererSession();
  UpdateChoiceList();
}

void AbstractOxNodeEntries::ReadMetadata(NodeEntryInfo* info, const OtNodeEntry* entry) {
  info->label.clear();
  info->useLabelAsAlias = false;
  info->deprecated = false;
  info->visible = true;

  ReadEntryMetaStr(entry, {"c4d_label", "c4d.label", "label"}, info->label);
  ReadEntryMetaBool(entry, {"c4d_use_label_as_alias", "c4d.use_label_as_alias"}, info->useLabelAsAlias);
  ReadEntryMetaBool(entry, {"deprecated"}, info->deprecated);
  std::string helpUrl;
  // An empty address does not overwrite one the record already has.
  if (ReadEntryMetaStr(entry, {"c4d_helpURL", "c4d.helpURL"}, helpUrl) && !helpUrl.empty()) info->helpUrl = helpUrl;
  ReadEntryMetaBool(entry, {"c4d_visible", "c4d.gui_visible"}, info->visible);
  std::string dcc;
  // Comes after the visibility key and overrides it: an entry marked visible but meant for another
  // host is still hidden. A missing or empty value hides nothing.
  if (ReadEntryMetaStr(entry, {"dcc"}, dcc) && !dcc.empty() && dcc != "c4d") info->visible = false;
}

void AbstractOxNodeEntries::RunBuildCallbacks() {
  // A callback may add further callbacks; run the ones present now, by index.
  for (size_t i = 0; i < buildCallbacks.size(); ++i) buildCallbacks[i](this);
}

// The sort is stable, so records with equal display names keep the ascending id order in which
// AppendSortedChoices collects them.
void AbstractOxNodeEntries::SortByDisplayName(std::vector<const NodeEntryInfo*>& infos) {
  // Byte order (unsigned bytes; a prefix sorts first), as the host lists choices.
  std::stable_sort(infos.begin(), infos.end(), [](const NodeEntryInfo* a, const NodeEntryInfo* b) {
    return std::string_view(a->GetDisplayName()) < std::string_view(b->GetDisplayName());
  });
}

void AbstractOxNodeEntries::FillChoiceList(BaseContainer* target) {
  AppendSortedChoices(target, [](const NodeEntryInfo*) { return true; });
}

NodeEntryInfo* AbstractOxNodeEntries::Find(Int32 id) const {
  std::lock_guard lock(mutex);
  const auto it = entries.find(id);
  return it == entries.end() ? nullptr : it->second.get();
}

NodeEntryInfo* AbstractOxNodeEntries::FindByName(const char* name, bool create) {
  if (!name || !*name) return nullptr;
  std::lock_guard lock(mutex);
  const Int32 id = ParamIdHash(name);
  // An unknown name leaves an empty slot, which every walk passes over.
  auto& slot = entries[id];
  // CreateInfo may refuse the name, and the slot then stays empty. A record made here has its name
  // and ids, but its nodeType is -1 and no metadata has been read.
  if (!slot && create) slot.reset(CreateInfo(name));
  return slot.get();
}

String AbstractOxNodeEntries::GetEntryName(Int32 id) const {
  const NodeEntryInfo* info = Find(id);
  return info ? String(info->name) : String();
}

// Searches linearly, because the map is keyed by name hash and not by host id; of several matches,
// the one with the lowest key is returned. Zero is the default of records without a host id, so a
// key has to be nonzero to identify an entry.
NodeEntryInfo* AbstractOxNodeEntries::FindByKey(Int32 hostId) const {
  std::lock_guard lock(mutex);
  for (const auto& [key, info] : entries)
    if (info && info->hostId == hostId) return info.get();
  return nullptr;
}

void AbstractOxNodeEntries::Insert(NodeEntryInfo* info) {
  if (!info) return;
  std::lock_guard lock(mutex);
  StoreLocked(std::unique_ptr<NodeEntryInfo>(info), info->id);
}

void AbstractOxNodeEntries::AddBuildCallback(BuildCallback callback) {
  if (!callback) return;
  std::lock_guard lock(mutex);
  buildCallbacks.push_back(callback);
  callback(this);
}

void AbstractOxNodeEntries::Reset() {
  std::lock_guard lock(mutex);
  RetireLocked();
}

// The caller must hold the mutex. Moving a unique_ptr leaves the record at its address, so
// pointers from Find survive. GetChoices returns null from here until UpdateChoiceList makes a new
// container.
void AbstractOxNodeEntries::RetireLocked() {
  for (auto& [key, info] : entries)
    if (info) retired.push_back(std::move(info));
  entries.clear();
  for (auto& info : replaced) retired.push_back(std::move(info));
  replaced.clear();
  if (choices) retiredChoices.push_back(std::move(choices));
  built = false;
}

void AbstractOxNodeEntries::ClearBuildCallbacks() {
  std::lock_guard lock(mutex);
  buildCallbacks.clear();
}

void AbstractOxNodeEntries::UpdateChoiceList() {
  std::lock_guard lock(mutex);
  if (!choices) choices = std::make_unique<BaseContainer>(-1);
  FillChoiceList(choices.get());
}

// ---- the two general registries ----

C4DOxNodeEntries* C4DOxNodeEntries::GetInstance(bool build) { return Instance<C4DOxNodeEntries>(build); }

NodeEntryInfo* C4DOxNodeEntries::CreateInfo(const char* name) { return new NodeEntryInfo(name); }

C4DOxTagNodeEntries* C4DOxTagNodeEntries::GetInstance(bool build) { return Instance<C4DOxTagNodeEntries>(build); }

NodeEntryInfo* C4DOxTagNodeEntries::CreateInfo(const char* name) {
  // The built-in shapes are shown as objects of their own, never as tags.
  static constexpr Int32 kRefused[] = {
      EntryIds::kBox,
      EntryIds::kCone,
      EntryIds::kCylinder,
      EntryIds::kDisk,
      912186432,   // implicit
      EntryIds::kListAggregate,
      EntryIds::kPlane,
      EntryIds::kProcedural,
      EntryIds::kSphere,
      EntryIds::kVolume,
      EntryIds::kVolumeTfd,
      EntryIds::kVolumeVoxelField,
      268935663,   // nurbs
  };
  const Int32 id = ParamIdHash(name);
  // Null makes Build pass over the entry and FindByName leave its slot empty, so a refused shape
  // gets no tag record by either way.
  if (std::find(std::begin(kRefused), std::end(kRefused), id) != std::end(kRefused)) return nullptr;
  return new TagNodeEntryInfo(name);
}
