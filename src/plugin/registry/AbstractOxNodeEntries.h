// The base of every renderer node-entry registry: the core's node entries of one kind,
// keyed by the hash of their names, with the metadata the host side shows.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/util/ids/HashName.h"

// The id of an entry name or of "<entry>.<parameter>" as the host side keys it (the
// name hash read as a signed 32-bit value).
inline Int32 ParamIdHash(const char* text) { return static_cast<Int32>(HashName(text)); }
inline Int32 ParamIdHash(const std::string& text) { return ParamIdHash(text.c_str()); }
// Minus an id, in wrapping arithmetic (the single id -2147483648 stays as it is).
inline Int32 NegatedId(Int32 id) { return static_cast<Int32>(0u - static_cast<uint32_t>(id)); }

// One renderer node entry as the host side knows it.
class NodeEntryInfo {
public:
  explicit NodeEntryInfo(const char* entryName);
  virtual ~NodeEntryInfo() = default;
  NodeEntryInfo(const NodeEntryInfo&) = delete;
  NodeEntryInfo& operator=(const NodeEntryInfo&) = delete;

  // Name of the description resource file (without ".res").
  virtual std::string GetResourceName() const;
  virtual void AssignDescriptionId();

  // The label when there is one, else the entry name.
  const char* GetDisplayName() const;
  // The label when it stands in for the name in menus, else the entry name.
  const char* GetMenuName() const;
  void SetLabel(const char* text);

  // Registers the entry's description with the host (once; see GetDescriptionId).
  void RegisterDescription();
  // The host description id, registering the description on first use; -1 when none.
  Int32 GetDescriptionId();

  Int32 nodeType = -1;
  Int32 id;
  Int32 descriptionId = -1;
  bool descriptionRequested = false;
  Int32 hostId = 0;
  std::string label;
  bool useLabelAsAlias = false;
  bool deprecated = false;
  std::string helpUrl;
  bool visible = true;
  std::string name;
  std::string resourcePath;
  Int32 defaultInitId;
};

// An entry shown as a host tag: own resource file and description id.
class TagNodeEntryInfo : public NodeEntryInfo {
public:
  using NodeEntryInfo::NodeEntryInfo;
  std::string GetResourceName() const override;
  void AssignDescriptionId() override;
};

class AbstractOxNodeEntries {
public:
  using BuildCallback = void (*)(AbstractOxNodeEntries* registry);

  AbstractOxNodeEntries() = default;
  virtual ~AbstractOxNodeEntries();
  AbstractOxNodeEntries(const AbstractOxNodeEntries&) = delete;
  AbstractOxNodeEntries& operator=(const AbstractOxNodeEntries&) = delete;

  virtual Int32 GetNodeType() const = 0;
  virtual Int32 GetDerivedType() const { return 0; }
  // A new record of the registry's record class, or null to leave the entry out.
  virtual NodeEntryInfo* CreateInfo(const char* name) = 0;
  virtual void Build();
  virtual void ReadMetadata(NodeEntryInfo* info, const OtNodeEntry* entry);
  virtual void RunBuildCallbacks();
  virtual void FillChoiceList(BaseContainer* choices);

  NodeEntryInfo* Find(Int32 id) const;
  NodeEntryInfo* FindByName(const char* name, bool create);
  String GetEntryName(Int32 id) const;
  NodeEntryInfo* FindByKey(Int32 hostId) const;
  // Stores the record under its id (ownership passes to the registry); null is ignored.
  void Insert(NodeEntryInfo* info);
  // Appends the callback and runs it at once; it runs again after every build.
  void AddBuildCallback(BuildCallback callback);
  // Forgets every record and the choices and marks the registry not built. Find and the
  // choices hand out plain pointers that a reader may still hold: the records and choices
  // stay alive, retired, for the registry's life.
  void Reset();
  // Drops every build callback (a reset keeps them): lets a test leave the process-wide
  // registry as it found it.
  void ClearBuildCallbacks();
  void UpdateChoiceList();

  // Built, and not since a reload of the renderer's plug-ins (RendererSessionState's
  // registry generation) made it stale: EnsureBuilt builds a stale registry anew.
  bool IsBuilt() const;
  // Host choice container (id -> display name); null until the first fill.
  BaseContainer* GetChoices() const { return choices.get(); }
  // Calls fn(info) for every record in ascending id order, under the registry's lock.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    std::lock_guard lock(mutex);
    for (const auto& [key, info] : entries)
      if (info) fn(info.get());
  }

protected:
  // Builds the registry once (under its lock); used by each registry's GetInstance.
  void EnsureBuilt();
  // The function-static instance of a registry class.
  template <class Registry>
  static Registry* Instance(bool build) {
    static Registry registry;
    if (build) registry.EnsureBuilt();
    return &registry;
  }

  // Appends the visible records for which include(info) holds, sorted by display name.
  template <class Include>
  void AppendSortedChoices(BaseContainer* target, Include&& include) {
    std::lock_guard lock(mutex);
    std::vector<const NodeEntryInfo*> shown;
    for (const auto& [key, info] : entries)
      if (info && info->visible && include(info.get())) shown.push_back(info.get());
    SortByDisplayName(shown);
    for (const NodeEntryInfo* info : shown) target->SetString(info->id, String(info->GetDisplayName()));
  }
  static void SortByDisplayName(std::vector<const NodeEntryInfo*>& infos);

  // Stores a record, keeping a replaced one alive until the next reset (callers may still
  // hold it).
  void StoreLocked(std::unique_ptr<NodeEntryInfo> info, Int32 key);

  // Guards the map, the choices and the built flag: a registry is built and reset on one
  // thread while render threads look entries up. Recursive because build callbacks
  // insert into the registry that is being built.
  mutable std::recursive_mutex mutex;
  std::map<Int32, std::unique_ptr<NodeEntryInfo>> entries;
  std::vector<std::unique_ptr<NodeEntryInfo>> replaced;
  std::unique_ptr<BaseContainer> choices;
  bool built = false;
  uint64_t builtGeneration = 0;

private:
  void RetireLocked();
  std::vector<std::unique_ptr<NodeEntryInfo>> retired;
  std::vector<std::unique_ptr<BaseContainer>> retiredChoices;

protected:
  std::vector<BuildCallback> buildCallbacks;
};

// Every node entry of every type.
class C4DOxNodeEntries : public AbstractOxNodeEntries {
public:
  static C4DOxNodeEntries* GetInstance(bool build);
  Int32 GetNodeType() const override { return OX_NODE_ALL; }
  NodeEntryInfo* CreateInfo(const char* name) override;
};

// Cameras, lights and shapes shown as host tags (the built-in shapes excepted).
class C4DOxTagNodeEntries : public AbstractOxNodeEntries {
public:
  static C4DOxTagNodeEntries* GetInstance(bool build);
  Int32 GetNodeType() const override { return OX_NODE_CAMERA | OX_NODE_LIGHT | OX_NODE_SHAPE; }
  NodeEntryInfo* CreateInfo(const char* name) override;
};

// Reads a node-level metadata string or bool, trying the keys in order; true when one
// of them is present.
bool ReadEntryMetaStr(const OtNodeEntry* entry, std::initializer_list<const char*> keys, std::string& out);
bool ReadEntryMetaBool(const OtNodeEntry* entry, std::initializer_list<const char*> keys, bool& out);
bool ReadEntryMetaInt(const OtNodeEntry* entry, std::initializer_list<const char*> keys, Int32& out);
