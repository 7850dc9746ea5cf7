// Preference pages: the page base class, their registration, the preference initialisation
// service and the headless preferences window of the tests.
#include "c4d_prefs.h"

#include "c4d.h"
#include "host_testing_prefs.h"

// Stores an empty container for a page in the world preferences unless one is there
// (libraries.cpp).
void AddPreferencePageContainer(Int32 pageId);

Bool PrefsDialogObject::Init() { return true; }
void PrefsDialogObject::Free() {}

// Returns true even when nothing loads, so callers must look at DESCFLAGS_DESC_LOADED to learn
// whether the description was filled. An unpopulated resource or a failed load leaves the flags as
// they came.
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
  // The container is added only once the registry has accepted the page, so a refused registration
  // leaves the world preferences untouched.
  if (!RegisterPlugin(std::move(reg))) return false;
  // The host keeps a container for every page in its world preferences.
  AddPreferencePageContainer(id);
  return true;
}

// Works in one of two modes. With a description, the value becomes that element's DESC_DEFAULT and
// the container is ignored, even if one is passed; an id the description lacks gives false.
// Without one, the value goes into the container.
Bool InitPrefsValue(Int32 id, const GeData& value, Description* description, BaseContainer* container) {
  if (description) {
    BaseContainer* settings = description->GetParameterI(DescID(id));
    if (!settings) return false;
    settings->SetData(DESC_DEFAULT, value);
    return true;
  }
  if (!container) return false;
  // Only a differing type is overwritten, so a stored setting survives: with a default of Int32
  // 10, a stored Int32 5 stays 5, while a string under the same id is replaced by 10.
  if (container->GetType(id) != value.GetType()) container->SetData(id, value);
  return true;
}

// Sets what a page learns from its registration.
class PrefsPageHost {
public:
  static void Attach(PrefsDialogObject* page, const String& resource) { page->_resource = resource; }
};

namespace hosttest {

// An unknown id, a missing allocator or an allocator returning null ends construction early with
// _page null; the other methods test for that before they use _description.
PrefsPageWindow::PrefsPageWindow(Int32 pageId) {
  const BasePlugin* plugin = FindPlugin(pageId, PLUGINTYPE_PREFS);
  if (!plugin || !plugin->GetRegistration().prefsAllocator) return;
  _page = plugin->GetRegistration().prefsAllocator();
  if (!_page) return;
  // Must come before GetDDescription, which loads the description from this resource.
  PrefsPageHost::Attach(_page, plugin->GetRegistration().description);
  _description = Description::Alloc();
  DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
  _page->GetDDescription(_description, flags);
  void* browse = _description->BrowseInit();
  const BaseContainer* settings = nullptr;
  // Each element is offered to the page with the description, so a page that passes it on to
  // InitPrefsValue records defaults there, which Reset later reads.
  DescID id, group;
  while (_description->GetNext(browse, &settings, id, group)) _page->InitPreference(id[0].id, _description);
  _description->BrowseFree(browse);
  _initialized = _page->Init();
}

PrefsPageWindow::~PrefsPageWindow() {
  // The page gets its Free call while still alive, and is deleted before the description it was
  // initialised with.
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

// The message follows even if the page refuses the value, and the result is the answer of
// SetDParameter alone. posted points at the local descId, so a page must not keep that pointer
// after Message returns.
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
  // An element without settings is reset to an empty GeData rather than skipped.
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
