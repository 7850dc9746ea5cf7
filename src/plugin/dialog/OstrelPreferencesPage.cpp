// The preferences page of the plug-in: defaults, enabling, buttons and the refresh of the
// colour managers when colour-management preferences change.
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>

#include "plugin/dialog/OstrelPreferencesPage.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/files/PluginFolders.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/text/StringUtils.h"

namespace {

constexpr const char* kDescriptionResource = "postrel";
constexpr Int32 kParentGroupId = 465001630;
constexpr Int32 kSortId = 10000090;
constexpr const char* kDenoiserVariable = "OSTREL_DEFAULT_DENOISER";
constexpr Int32 kFirstPreviewSceneEntry = 100;

// The entries Init fills, in this order.
constexpr Int32 kInitializedIds[] = {
    POSTREL_TX_MODE,
    POSTREL_MAIN_MENU,
    POSTREL_COLOR_MANAGER_OVERRIDE,
    POSTREL_COLOR_MANAGER,
    POSTREL_OCIO_CONFIG,
    POSTREL_OCIO_COLOR_SPACE_NARROW,
    POSTREL_OCIO_COLOR_SPACE_LINEAR,
    POSTREL_OCIO_COLOR_SPACE_RENDERING,
    POSTREL_DISPLAY_VIEW,
    POSTREL_APPLY_DISPLAY_VIEW,
    POSTREL_ALTERNATE_VIEW,
    POSTREL_LEGACY_MATERIALS,
    POSTREL_MATERIAL_PREVIEW,
    POSTREL_SHADER_NODE_PREVIEW,
    POSTREL_VIEWPORT_SHADER_PREVIEW,
    POSTREL_MATERIAL_PREVIEW_SCENE,
    POSTREL_NODE_MATERIAL_PREVIEW_SCENE,
    POSTREL_LIGHT_DISPLAY,
    POSTREL_IMAGER_PRESET_FOLDER,
    POSTREL_TONEMAP_LUT_FOLDER,
    POSTREL_TONEMAP_LUT_FILE,
    POSTREL_DEFAULT_DENOISER,
    POSTREL_PREFERENCE_STRING_1700,
    POSTREL_PREFERENCE_SWITCH_1800,
};

// Gives the denoiser set by the environment, or null. A variable set to an empty text counts as
// not set, so the denoiser entry then stays editable.
const char* DenoiserOverride() {
  const char* value = std::getenv(kDenoiserVariable);
  return value && *value ? value : nullptr;
}

// A missing entry reads as 0, which counts as off.
bool ColorPreferencesOn(const BaseContainer& preferences) {
  return preferences.GetInt32(POSTREL_COLOR_MANAGER_OVERRIDE, 0) != 0;
}

// Forget the preference-driven manager's tables and let colour-managed views redraw.
void RefreshColorManagers() {
  // The tables go first: a view that redraws on the events could otherwise still use the old ones.
  OstrelPreferencesColorManager::Get().Invalidate();
  C4DOxColorManagers::GetInstance(true)->PostRefreshEvents();
}

// An empty value writes nothing and the entry keeps what it holds. SyncColorManagerPreferences
// empties the entries beforehand, so there they stay empty.
void StoreIfPopulated(BaseContainer& preferences, Int32 id, const std::string& value) {
  if (!value.empty()) preferences.SetString(id, StdStringToString(value));
}

// Writes the picked scene's name into the target entry. An empty name means that nothing was
// picked, and the former scene stays.
void PickPreviewScene(Int32 target) {
  const String scene = SelectPreviewScene();
  if (scene.IsEmpty()) return;
  if (BaseContainer* preferences = GetOstrelPreferences()) preferences->SetString(target, scene);
}

void OnButton(Int32 id) {
  switch (id) {
    case POSTREL_MATERIAL_PREVIEW_SCENE_PICK: PickPreviewScene(POSTREL_MATERIAL_PREVIEW_SCENE); break;
    case POSTREL_NODE_MATERIAL_PREVIEW_SCENE_PICK: PickPreviewScene(POSTREL_NODE_MATERIAL_PREVIEW_SCENE); break;
    case POSTREL_TX_HELP: GeOpenHTML(TexturesHelpUrl()); break;
    default: break;
  }
}

// Runs after the new value is stored. A new manager kind or configuration makes the stored names
// of colour spaces and views stale, so they are refilled as well; the refresh must come first
// because the refill reads the manager.
void OnParameterSet(Int32 id) {
  switch (id) {
    case POSTREL_COLOR_MANAGER:
    case POSTREL_OCIO_CONFIG:
      RefreshColorManagers();
      SyncColorManagerPreferences();
      break;
    // These entries hold the user's own choice of a name. They only refresh, since a refill could
    // overwrite the value just set.
    case POSTREL_DISPLAY_VIEW:
    case POSTREL_ALTERNATE_VIEW:
    case POSTREL_OCIO_COLOR_SPACE_NARROW:
    case POSTREL_OCIO_COLOR_SPACE_LINEAR:
    case POSTREL_OCIO_COLOR_SPACE_RENDERING: RefreshColorManagers(); break;
    default: break;
  }
}

}  // namespace

Bool OstrelPreferences::Register() {
  return RegisterPrefsPage(ID_OSTREL_PREFERENCES, &OstrelPreferences::Alloc, GeLoadString(ID_OSTREL_PREFERENCES),
                           String(kDescriptionResource), kParentGroupId, kSortId);
}

Bool OstrelPreferences::Init() {
  BaseContainer* preferences = GetOstrelPreferences();
  if (!preferences) return false;
  for (const Int32 id : kInitializedIds) InitPreference(id, nullptr);
  // Written afresh on every Init instead of being kept like the entries above, because the
  // environment can differ from one session to the next.
  preferences->SetString(POSTREL_DEFAULT_DENOISER_NOTE, DefaultDenoiserNote());
  return true;
}

Bool OstrelPreferences::GetDDescription(Description* description, DESCFLAGS_DESC& flags) {
  return PrefsDialogObject::GetDDescription(description, flags);
}

// Acts on buttons and changed entries by the first level of their id, then passes every message on
// to the base class, including those handled here.
Bool OstrelPreferences::Message(Int32 type, void* data) {
  if (type == MSG_DESCRIPTION_COMMAND && data) {
    OnButton(static_cast<const DescriptionCommand*>(data)->_descId[0].id);
  } else if (type == MSG_DESCRIPTION_POSTSETPARAMETER && data) {
    const DescID* id = static_cast<const DescriptionPostSetValue*>(data)->descid;
    if (id) OnParameterSet((*id)[0].id);
  }
  return PrefsDialogObject::Message(type, data);
}

Bool OstrelPreferences::GetDParameter(const DescID& id, GeData& data, DESCFLAGS_GET& flags) {
  const BaseContainer* preferences = GetOstrelPreferences();
  if (!preferences) return PrefsDialogObject::GetDParameter(id, data, flags);
  data = preferences->GetData(id[0].id);
  // The flag tells the host that the value was delivered here. It is set for any id once the
  // container exists, whether or not the container holds that entry.
  flags = flags | DESCFLAGS_GET_PARAM_GET;
  return true;
}

Bool OstrelPreferences::SetDParameter(const DescID& id, const GeData& data, DESCFLAGS_SET& flags) {
  BaseContainer* preferences = GetOstrelPreferences();
  if (!preferences) return PrefsDialogObject::SetDParameter(id, data, flags);
  const Int32 entry = id[0].id;
  // On a reset the passed data is ignored. The default comes from the same PreferenceDefault that
  // InitPreference uses, so a reset gives the value of a fresh start.
  preferences->SetData(entry, (flags & DESCFLAGS_SET_RESET) ? PreferenceDefault(entry) : data);
  flags = flags | DESCFLAGS_SET_PARAM_SET;
  return true;
}

// Decides from the stored settings which entries can be edited. With the override on and a kind
// that is non-host but not OCIO, for example, the view entries are editable while the OCIO entries
// are greyed out.
Bool OstrelPreferences::GetDEnabling(const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                                     const BaseContainer* itemdesc) {
  const BaseContainer* preferences = GetOstrelPreferences();
  if (!preferences) return PrefsDialogObject::GetDEnabling(id, data, flags, itemdesc);
  const Int32 kind = preferences->GetInt32(POSTREL_COLOR_MANAGER, 0);
  switch (id[0].id) {
    case POSTREL_COLOR_MANAGER: return ColorPreferencesOn(*preferences);
    case POSTREL_DISPLAY_VIEW:
    case POSTREL_APPLY_DISPLAY_VIEW:
    case POSTREL_ALTERNATE_VIEW: return ColorPreferencesOn(*preferences) && IsNonHostColorManagerKind(kind);
    case POSTREL_OCIO_CONFIG:
    case POSTREL_OCIO_COLOR_SPACE_NARROW:
    case POSTREL_OCIO_COLOR_SPACE_LINEAR:
    case POSTREL_OCIO_COLOR_SPACE_RENDERING: return ColorPreferencesOn(*preferences) && IsOcioColorManagerKind(kind);
    case POSTREL_LEGACY_MATERIALS: return true;
    // While the environment variable decides the denoiser, the entry cannot be edited;
    // DefaultDenoiserNote supplies the text that tells the user why.
    case POSTREL_DEFAULT_DENOISER: return DenoiserOverride() == nullptr;
    default: return PrefsDialogObject::GetDEnabling(id, data, flags, itemdesc);
  }
}

Bool OstrelPreferences::InitPreference(Int32 id, Description* description) {
  BaseContainer* preferences = GetOstrelPreferences();
  if (!preferences) return false;
  InitPrefsValue(id, PreferenceDefault(id), description, preferences);
  return true;
}

Bool OstrelPreferences::CoreMessage(Int32, const BaseContainer&) { return false; }

void SyncColorManagerPreferences() {
  BaseContainer* preferences = GetOstrelPreferences();
  if (!preferences) return;
  OstrelColorManager& manager = OstrelPreferencesColorManager::Get();
  const Int32 kind = preferences->GetInt32(POSTREL_COLOR_MANAGER, 0);
  const bool ocio = IsOcioColorManagerKind(kind);
  const bool views = IsNonHostColorManagerKind(kind);
  // All affected entries are emptied before the first getter runs, so no name from the former
  // configuration is left in them when the manager is asked. A kind that is neither OCIO nor
  // non-host leaves the stored names untouched.
  if (ocio) {
    preferences->SetString(POSTREL_OCIO_COLOR_SPACE_NARROW, String());
    preferences->SetString(POSTREL_OCIO_COLOR_SPACE_RENDERING, String());
    preferences->SetString(POSTREL_OCIO_COLOR_SPACE_LINEAR, String());
  }
  if (views) {
    preferences->SetString(POSTREL_DISPLAY_VIEW, String());
    preferences->SetString(POSTREL_ALTERNATE_VIEW, String());
  }
  if (ocio) {
    StoreIfPopulated(*preferences, POSTREL_OCIO_COLOR_SPACE_NARROW, manager.GetNarrowSpace());
    StoreIfPopulated(*preferences, POSTREL_OCIO_COLOR_SPACE_RENDERING, manager.GetRenderingSpace());
    StoreIfPopulated(*preferences, POSTREL_OCIO_COLOR_SPACE_LINEAR, manager.GetLinearSpace());
  }
  if (views) {
    StoreIfPopulated(*preferences, POSTREL_DISPLAY_VIEW, manager.GetDisplayView());
    StoreIfPopulated(*preferences, POSTREL_ALTERNATE_VIEW, manager.GetAlternateView());
  }
}

String SelectPreviewScene() {
  // The set sorts the names and drops duplicates, so a name's position in it is also its position
  // in the menu.
  std::set<std::string> names;
  CollectPreviewSceneNames(names, [](const std::string& name) { return StartsWith(name.c_str(), "Ostrel", false); });
  BaseContainer menu;
  Int32 entry = kFirstPreviewSceneEntry;
  for (const std::string& name : names) menu.SetString(entry++, StdStringToString(name));
  // Menu ids run from 100: the third name has 102, and 102 - 100 = 2 leads back to it. A cancelled
  // menu answers 0, which becomes -100 and fails the range check below.
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu) - kFirstPreviewSceneEntry;
  if (chosen < 0 || chosen >= static_cast<Int32>(names.size())) return String();
  return StdStringToString(*std::next(names.begin(), chosen));
}

// Uses the same test as the enabling of the entry. With the variable set to "abc" the note ends in
// "environment variable (abc)".
String DefaultDenoiserNote() {
  if (const char* value = DenoiserOverride())
    return StdStringToString(std::string("Overridden by the ") + kDenoiserVariable + " environment variable (" + value +
                             ")");
  return StdStringToString(std::string("Can be overridden by the ") + kDenoiserVariable + " environment variable");
}
