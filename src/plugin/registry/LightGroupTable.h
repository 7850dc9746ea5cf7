// The light groups of one document and the lights in each: a short-lived value, collected
// from the document, read, changed and stored back by its user. It holds the document's
// light objects without owning them and must not outlive the collection.
//
// Groups are stored in the document's plug-in settings (sub-container 1056240, one
// sub-container per group under its id: 100 name, 101 mute, 102 solo). Collecting on the
// main thread may store groups it found on lights; off the main thread (translators) it
// only reads.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "c4d.h"

class LightGroupName {
public:
  LightGroupName() = default;
  explicit LightGroupName(std::string groupName);
  void SetName(std::string groupName);

  friend bool operator==(const LightGroupName& a, const LightGroupName& b) { return a.id == b.id; }
  friend bool operator!=(const LightGroupName& a, const LightGroupName& b) { return a.id != b.id; }
  friend bool operator<(const LightGroupName& a, const LightGroupName& b) { return a.id < b.id; }

  Int32 id = 0;
  std::string name;
  bool mute = false;
  bool solo = false;
};

class LightGroupTable {
public:
  static constexpr Int32 kStorageId = 1056240;
  static constexpr const char* kDefaultGroup = "default";

  LightGroupTable() = default;
  explicit LightGroupTable(BaseDocument* doc);

  bool NeedsUpdate(BaseDocument* doc) const;
  void Collect(BaseDocument* doc);
  bool Contains(const std::string& name) const;
  bool Contains(Int32 id) const;
  bool IsEmpty() const { return groups.empty(); }
  // False only for a table holding exactly the group "default".
  bool HasGroupsBesidesDefault() const;
  LightGroupName* FindById(Int32 id);
  LightGroupName* FindByName(const std::string& name);
  // Inserts the group (or takes the existing one) with both switches off.
  LightGroupName* Add(const std::string& name);
  void Put(const LightGroupName& group);
  void RemoveById(Int32 id);
  void RemoveByName(const std::string& name);
  std::vector<LightGroupName*> GetGroups();
  // Sorted by name as the host compares Strings.
  std::vector<LightGroupName*> GetSortedGroups();
  std::vector<LightGroupName> GetUnusedGroups() const;
  std::vector<BaseObject*> GetGroupLights(const LightGroupName& group) const;
  std::vector<BaseObject*> GetGroupLightsByName(const std::string& name) const;
  void Store(BaseDocument* doc) const;

private:
  std::unordered_map<Int32, LightGroupName> groups;
  std::unordered_map<Int32, std::vector<BaseObject*>> members;
};

// The settings container that holds a light's group name (String 9011); null when the
// light has none (a host light without renderer tag, a mesh light without its tag).
BaseContainer* GetLightGroupContainer(BaseObject* light);
// A skydome-like light (a host light, a renderer skydome light, the sky) whose "aov_indirect"
// switch is on: it lights the group "default" whatever its group name says.
bool LightsDefaultGroupOnly(BaseObject* light);
// The group name a light carries ("default" rules aside); empty when none.
std::string GetLightGroupOfLight(BaseObject* light);
// Gives the light a group named after it; null when it has no name or cannot carry one.
LightGroupName* AssignLightOwnGroup(LightGroupTable& table, BaseDocument* doc, BaseObject* light);
// Gives every light of "default" its own group; the names of the groups made.
std::vector<std::string> SplitDefaultGroup(BaseDocument* doc);
