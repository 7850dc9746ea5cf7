// Preference pages: the pages of the host's preferences window. A plug-in registers a page
// with an allocator; the window makes one page object each time it shows the page, builds
// the page's description from the registered description resource and calls Init. The
// values a page shows live wherever the page keeps them (usually a container in the world
// preferences); the window reads and writes them only through the page's operations.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"
#include "c4d_string.h"
#include "c4d_types.h"

class BaseContainer;
class Description;
class GeData;

// Set in SetDParameter's flags when the user asks to reset a parameter to its default.
constexpr DESCFLAGS_SET DESCFLAGS_SET_RESET = DESCFLAGS_SET(0x400);

class PrefsDialogObject {
public:
  PrefsDialogObject() = default;
  virtual ~PrefsDialogObject() = default;
  PrefsDialogObject(const PrefsDialogObject&) = delete;
  PrefsDialogObject& operator=(const PrefsDialogObject&) = delete;

  // Called after the page's description is built. Base: true.
  virtual Bool Init();
  // Called before the page object is freed. Base: nothing.
  virtual void Free();
  // Adds the page's parameters: base: those of the description resource registered with the
  // page; true.
  virtual Bool GetDDescription(Description* description, DESCFLAGS_DESC& flags);
  // Description messages of the page (MSG_DESCRIPTION_COMMAND for a button,
  // MSG_DESCRIPTION_POSTSETPARAMETER after a value was set). Base: true.
  virtual Bool Message(Int32 type, void* data);
  // Base: false (the page answers nothing).
  virtual Bool GetDParameter(const DescID& id, GeData& data, DESCFLAGS_GET& flags);
  // Base: true, storing nothing.
  virtual Bool SetDParameter(const DescID& id, const GeData& data, DESCFLAGS_SET& flags);
  // Base: true.
  virtual Bool GetDEnabling(const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                            const BaseContainer* itemdesc);
  // Initialises one value of the page, usually through InitPrefsValue; the window calls it
  // with its description for every parameter before Init. Base: false.
  virtual Bool InitPreference(Int32 id, Description* description);
  // Core messages while the page is shown. Base: false.
  virtual Bool CoreMessage(Int32 id, const BaseContainer& msg);

  // The description resource of the page's registration (set by the window).
  const String& GetDescriptionResource() const { return _resource; }

private:
  String _resource;
  friend class PrefsPageHost;
};

// Builds one page object per request (with NewObjClear).
using PrefsPageAllocator = PrefsDialogObject*();

// Values of a page's registration (PluginRegistration::extra).
enum : Int32 { PREFS_REGISTRATION_PARENT = 1, PREFS_REGISTRATION_SORT = 2 };

// Registers a page of the preferences window under the page id: its title, description
// resource, the id of the group it appears in and its place among that group's pages.
Bool RegisterPrefsPage(Int32 id, PrefsPageAllocator* allocator, const String& title, const String& description,
                       Int32 parentId, Int32 sortId);

// The host's preference initialisation for one value: with a description, the value
// becomes the parameter's default there (DESC_DEFAULT, what a reset restores); without one
// it is stored in the container unless a value of the same type is stored there already.
// False without a container (and without a description) or for an id the description lacks.
Bool InitPrefsValue(Int32 id, const GeData& value, Description* description, BaseContainer* container);
#pragma GCC visibility pop
