// Libraries installed by plug-ins under an id, and the world preferences.
#include <map>
#include <mutex>
#include <set>

#include "c4d_basecontainer.h"
#include "c4d_general.h"
#include "c4d_registry.h"
#include "host_testing_app.h"
#include "libraries_internal.h"

namespace {

// Keeps two process-wide stores: a table of libraries by id and the world preferences container.
// The table holds the plug-ins' pointers without owning them, under the mutex in this struct, and
// CheckLib asks it before the host's own libraries. The preferences hold one container for plug-in
// settings and one per preference page; the functions here that change them run under
// PreferencesMutex. The hosttest functions make installs fail, remove entries and bring the stores
// back to a starting state.
struct Libraries {
  std::mutex mutex;
  std::map<Int32, C4DLibrary*> installed;
  std::set<Int32> failing;
};

Libraries& TheLibraries() {
  static Libraries libraries;
  return libraries;
}

// What the host's world preferences always hold: the container of the plug-ins' settings
// and one container per registered preference page.
void AddStandingContainers(BaseContainer& world) {
  // The caller holds PreferencesMutex, and FilterPluginList takes the registry's lock inside it.
  // Code that holds the registry's lock must therefore not wait for the preferences.
  if (!world.GetContainerInstance(WPREF_PLUGINS)) world.SetContainer(WPREF_PLUGINS, BaseContainer(WPREF_PLUGINS));
  for (const BasePlugin* page : FilterPluginList(PLUGINTYPE_PREFS))
    if (!world.GetContainerInstance(page->GetID())) world.SetContainer(page->GetID(), BaseContainer(page->GetID()));
}

BaseContainer& TheWorldPreferences() {
  // Starts with the plug-in settings alone, without asking the registry for pages. Page containers
  // come later from AddPreferencePageContainer or AddStandingContainers.
  static BaseContainer world = [] {
    BaseContainer made;
    made.SetContainer(WPREF_PLUGINS, BaseContainer(WPREF_PLUGINS));
    return made;
  }();
  return world;
}

}  // namespace

namespace host_world {

std::mutex& PreferencesMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace host_world

Bool InstallLibrary(Int32 id, C4DLibrary* library, Int32 version, Int32 size) {
  // The size must cover at least the base struct, because version and size are written into the
  // caller's table below.
  if (!library || size < static_cast<Int32>(sizeof(C4DLibrary))) return false;
  Libraries& libraries = TheLibraries();
  const std::lock_guard lock(libraries.mutex);
  // Erasing the mark uses it up: after FailLibraryInstall(5), the first install of 5 fails and the
  // next can succeed. A taken id is refused and the earlier library stays.
  if (libraries.failing.erase(id) > 0 || libraries.installed.count(id) > 0) return false;
  library->version = version;
  library->size = size;
  libraries.installed[id] = library;
  return true;
}

C4DLibrary* CheckLib(Int32 id, Int offset, C4DLibrary** cache) {
  // A cached table is checked against the offset like a fresh one; a missing library is
  // not remembered, so a table installed after a first lookup is found.
  C4DLibrary* table = cache ? *cache : nullptr;
  // An installed library wins over a host library of the same id, as the host's finders are asked
  // only when the table has none. They run after the lock is released.
  if (!table) {
    Libraries& libraries = TheLibraries();
    const std::lock_guard lock(libraries.mutex);
    const auto it = libraries.installed.find(id);
    if (it != libraries.installed.end()) table = it->second;
  }
  if (!table) table = FindHostLibrary(id);
  if (!table) table = FindMaterialColorConversionLibrary(id);
  // Cached before the size check, so a table too small for this offset is still remembered. With
  // size 64, offset 64 returns the table and offset 72 returns null.
  if (cache && table) *cache = table;
  return table && table->size >= offset ? table : nullptr;
}

BaseContainer* GetWorldContainerInstance() { return &TheWorldPreferences(); }

void AddPreferencePageContainer(Int32 pageId) {
  const std::lock_guard lock(host_world::PreferencesMutex());
  BaseContainer& world = TheWorldPreferences();
  if (!world.GetContainerInstance(pageId)) world.SetContainer(pageId, BaseContainer(pageId));
}

// Null when nothing is stored for the id. The result is the stored container itself, not a copy.
BaseContainer* GetWorldPluginData(Int32 id) {
  const std::lock_guard lock(host_world::PreferencesMutex());
  BaseContainer* plugins = TheWorldPreferences().GetContainerInstance(WPREF_PLUGINS);
  return plugins ? plugins->GetContainerInstance(id) : nullptr;
}

Bool SetWorldPluginData(Int32 id, const BaseContainer& bc, Bool add) {
  const std::lock_guard lock(host_world::PreferencesMutex());
  BaseContainer& world = TheWorldPreferences();
  // The settings container is made again if it is gone, so the pointer fetched next can be used.
  if (!world.GetContainerInstance(WPREF_PLUGINS)) world.SetContainer(WPREF_PLUGINS, BaseContainer(WPREF_PLUGINS));
  BaseContainer* plugins = world.GetContainerInstance(WPREF_PLUGINS);
  BaseContainer* existing = plugins->GetContainerInstance(id);
  // With add, the entries merge into what is stored: {1:a, 2:b} and a new {2:c} give {1:a, 2:c}.
  // Without add, or with nothing stored yet, the new container takes the whole place.
  if (add && existing) {
    existing->MergeContainer(bc);
    return true;
  }
  BaseContainer copy(bc);
  // The caller's container may carry another id, so the copy gets the one it is stored under.
  copy.SetId(id);
  plugins->SetContainer(id, copy);
  return true;
}

namespace hosttest {

void FailLibraryInstall(Int32 id) {
  Libraries& libraries = TheLibraries();
  const std::lock_guard lock(libraries.mutex);
  libraries.failing.insert(id);
}

void RemoveLibrary(Int32 id) {
  Libraries& libraries = TheLibraries();
  const std::lock_guard lock(libraries.mutex);
  // Removes the entry alone; the table belongs to whoever installed it and is not deleted.
  libraries.installed.erase(id);
}

void ResetLibrariesAndPreferences() {
  {
    // This block ends the library lock before the preferences lock is taken, so the two are not
    // held together.
    Libraries& libraries = TheLibraries();
    const std::lock_guard lock(libraries.mutex);
    libraries.installed.clear();
    libraries.failing.clear();
  }
  const std::lock_guard lock(host_world::PreferencesMutex());
  // The container is emptied in place, so pointers from GetWorldContainerInstance stay good, while
  // pointers to containers inside it do not.
  TheWorldPreferences().FlushAll();
  AddStandingContainers(TheWorldPreferences());
}

void ResetPluginSettings() {
  const std::lock_guard lock(host_world::PreferencesMutex());
  BaseContainer& world = TheWorldPreferences();
  // Replaces just the plug-ins' settings; the preference pages keep their contents.
  world.SetContainer(WPREF_PLUGINS, BaseContainer(WPREF_PLUGINS));
}


}  // namespace hosttest
