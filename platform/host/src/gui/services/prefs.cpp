// Preference pages: the page base class, their registration, the preference initialisation
// service, the headless preferences window of the tests, and the pages' containers kept
// between runs of the host program.
#include "c4d_prefs.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "base/file_replacement_internal.h"
#include "base/preferences_merge_internal.h"
#include "hostapp/host.h"
#include "host_testing_prefs.h"
#include "elements/libraries_internal.h"




namespace {

constexpr Int32 kPreferencesFileVersion = 1;
// Entries of the world preferences themselves that the host's own pages show (the navigation
// page's orbit pivot, windows/navigation_preferences.cpp), kept in the file in one container
// under kKeptWorldEntriesKey beside the pages' containers (no page has that id).
constexpr Int32 kKeptWorldEntries[] = {1027, 1028};
constexpr Int32 kKeptWorldEntriesKey = 1;

// What the host keeps of its preference pages between runs: the pages' containers, in one
// file of the user's preference folder.
struct KeptPreferences {
  std::set<Int32> pages;    // registered this run, or read from the file
  bool unreadable = false;  // the file was there at the start but could not be read: left as it is
  BaseContainer read;       // the pages' containers as the file held them at the start
};

KeptPreferences& Kept() {
  static KeptPreferences kept;  // main thread only
  return kept;
}

std::string PreferencesFile() {
  return (std::filesystem::path(GeGetStartupWritePath().GetString().GetUtf8()) / "preferences.hf").string();
}

enum class FileRead { Absent, Read, Unreadable };

// The pages' containers a preferences file holds.
FileRead ReadPreferencesFile(const std::string& path, BaseContainer& pages) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileRead::Absent;
  HyperFile file(std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  Int32 version = 0;
  if (!file.ReadInt32(&version) || version != kPreferencesFileVersion || !file.ReadContainer(&pages, true))
    return FileRead::Unreadable;
  return FileRead::Read;
}

}  // namespace

Bool PrefsDialogObject::Init() { return true; }
void PrefsDialogObject::Free() {}

Bool PrefsDialogObject::GetDDescription(Description* description, DESCFLAGS_DESC& flags) {
  if (description && _resource.IsPopulated() && description->LoadDescription(_resource))
    flags = flags | DESCFLAGS_DESC_LOADED;
  return true;
}

Bool PrefsDialogObject::Message(Int32, void*) { return true; }
Bool PrefsDialogObject::GetDParameter(const DescID&, GeData&, DESCFLAGS_GET&) { return false; }
Bool PrefsDialogObject::SetDParameter(const DescID&, const GeData&, DESCFLAGS_SET&) { return true; }
Bool PrefsDialogObject::GetDEnabling(const DescID&, const GeData&, DESCFLAGS_ENABLE, const BaseContainer*) {
  return true;
}
Bool PrefsDialogObject::InitPreference(Int32, Description*) { return false; }
Bool PrefsDialogObject::CoreMessage(Int32, const BaseContainer&) { return false; }

Bool RegisterPrefsPage(Int32 id, PrefsPageAllocator* allocator, const String& title, const String& description,
                       Int32 parentId, Int32 sortId) {
  if (!allocator) return false;
  PluginRegistration reg;
  reg.id = id;
  reg.type = PLUGINTYPE_PREFS;
  reg.name = title;
  reg.description = description;
  reg.prefsAllocator = allocator;
  reg.extra.SetInt32(PREFS_REGISTRATION_PARENT, parentId);
  reg.extra.SetInt32(PREFS_REGISTRATION_SORT, sortId);
  if (!RegisterPlugin(std::move(reg))) return false;
  // The host keeps a container for every page in its world preferences, and keeps it
  // between runs.
  AddPreferencePageContainer(id);
  Kept().pages.insert(id);
  return true;
}

Bool InitPrefsValue(Int32 id, const GeData& value, Description* description, BaseContainer* container) {
  if (description) {
    BaseContainer* settings = description->GetParameterI(DescID(id));
    if (!settings) return false;
    settings->SetData(DESC_DEFAULT, value);
    return true;
  }
  if (!container) return false;
  if (container->GetType(id) != value.GetType()) container->SetData(id, value);
  return true;
}

// Sets what a page learns from its registration.
class PrefsPageHost {
public:
  static void Attach(PrefsDialogObject* page, const String& resource) { page->_resource = resource; }
};

namespace hosttest {

PrefsPageWindow::PrefsPageWindow(Int32 pageId) {
  const BasePlugin* plugin = FindPlugin(pageId, PLUGINTYPE_PREFS);
  if (!plugin || !plugin->GetRegistration().prefsAllocator) return;
  _page = plugin->GetRegistration().prefsAllocator();
  if (!_page) return;
  PrefsPageHost::Attach(_page, plugin->GetRegistration().description);
  _description = Description::Alloc();
  DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
  _page->GetDDescription(_description, flags);
  void* browse = _description->BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  while (_description->GetNext(browse, &settings, id, group)) _page->InitPreference(id[0].id, _description);
  _description->BrowseFree(browse);
  _initialized = _page->Init();
}

PrefsPageWindow::~PrefsPageWindow() {
  if (_page) {
    _page->Free();
    DeleteObj(_page);
  }
  if (_description) Description::Free(_description);
}

GeData PrefsPageWindow::Get(Int32 id) {
  GeData value;
  DESCFLAGS_GET flags = DESCFLAGS_GET_NONE;
  if (!_page || !_page->GetDParameter(DescID(id), value, flags)) return GeData();
  return value;
}

namespace {

Bool SetAndNotify(PrefsDialogObject* page, Int32 id, const GeData& value, DESCFLAGS_SET flags) {
  const DescID descId(id);
  const Bool answer = page->SetDParameter(descId, value, flags);
  DescriptionPostSetValue posted;
  posted.descid = &descId;
  posted.flags = flags;
  page->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &posted);
  return answer;
}

}  // namespace

Bool PrefsPageWindow::Set(Int32 id, const GeData& value) {
  return _page && SetAndNotify(_page, id, value, DESCFLAGS_SET_USERINTERACTION);
}

Bool PrefsPageWindow::Reset(Int32 id) {
  if (!_page) return false;
  const BaseContainer* settings = _description->GetParameterI(DescID(id));
  const GeData value = settings ? settings->GetData(DESC_DEFAULT) : GeData();
  return SetAndNotify(_page, id, value, DESCFLAGS_SET_USERINTERACTION | DESCFLAGS_SET_RESET);
}

Bool PrefsPageWindow::Press(Int32 id) {
  if (!_page) return false;
  DescriptionCommand command;
  command._descId = DescID(id);
  return _page->Message(MSG_DESCRIPTION_COMMAND, &command);
}

Bool PrefsPageWindow::IsEnabled(Int32 id) {
  if (!_page) return false;
  const BaseContainer* settings = _description->GetParameterI(DescID(id));
  return _page->GetDEnabling(DescID(id), GeData(), DESCFLAGS_ENABLE_NONE, settings);
}

}  // namespace hosttest

namespace hostapp {

bool LoadPreferences() {
  const std::string path = PreferencesFile();
  BaseContainer pages;
  const FileRead read = ReadPreferencesFile(path, pages);
  if (read == FileRead::Absent) return true;
  if (read == FileRead::Unreadable) {
    ApplicationOutput("host: the preferences file \"@\" cannot be read; the preferences start from their defaults", path);
    Kept().unreadable = true;
    return false;
  }
  const std::lock_guard lock(host_world::PreferencesMutex());
  BaseContainer* world = GetWorldContainerInstance();
  for (Int32 i = 0; i < pages.GetCount(); ++i) {
    const GeData* page = pages.GetIndexData(i);
    if (!page || page->GetType() != DA_CONTAINER || !page->GetContainer()) continue;
    if (pages.GetIndexId(i) == kKeptWorldEntriesKey) {
      for (Int32 entry : kKeptWorldEntries)
        if (page->GetContainer()->GetType(entry) == DA_LONG) world->SetInt32(entry, page->GetContainer()->GetInt32(entry));
      continue;
    }
    world->SetContainer(pages.GetIndexId(i), *page->GetContainer());
    Kept().pages.insert(pages.GetIndexId(i));
  }
  Kept().read = pages;
  return true;
}

bool SavePreferences() {
  // Written at every end, as a host keeps its preferences whether or not the user opened them;
  // a file that could not be read is not written over.
  KeptPreferences& kept = Kept();
  if (kept.unreadable) return true;
  BaseContainer pages;
  {
    const std::lock_guard lock(host_world::PreferencesMutex());
    const BaseContainer* world = GetWorldContainerInstance();
    for (Int32 id : kept.pages)
      if (const BaseContainer* page = world->GetContainerInstance(id)) pages.SetContainer(id, *page);
    // The plug-ins' own settings (GetWorldPluginData, a dialog's column choice) are kept as well.
    if (const BaseContainer* plugins = world->GetContainerInstance(WPREF_PLUGINS)) pages.SetContainer(WPREF_PLUGINS, *plugins);
    BaseContainer entries(kKeptWorldEntriesKey);
    for (Int32 entry : kKeptWorldEntries)
      if (world->GetType(entry) == DA_LONG) entries.SetInt32(entry, world->GetInt32(entry));
    if (entries.GetCount() > 0) pages.SetContainer(kKeptWorldEntriesKey, entries);
  }
  HyperFile file;
  const std::string path = PreferencesFile();
  std::string reason = "the preferences could not be written";
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (error) reason = error.message();
  // Another run may have written the file since this one read it: under the lock, its
  // entries stay but for those this run changed.
  const host_prefs::PreferencesLock lock(path);
  BaseContainer onDisk;
  if (!error && ReadPreferencesFile(path, onDisk) == FileRead::Read)
    pages = host_prefs::MergedPreferences(kept.read, pages, onDisk);
  const std::vector<unsigned char>& bytes = file.GetBytes();
  if (!error && file.WriteInt32(kPreferencesFileVersion) && file.WriteContainer(pages) &&
      ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &reason)) {
    kept.read = pages;  // what the file holds now: a later save puts back what changes after it
    return true;
  }
  ApplicationOutput("host: the preferences could not be saved to \"@\": @", path, reason);
  return false;
}

}  // namespace hostapp
