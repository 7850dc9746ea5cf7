// The host's navigation page of its preferences window: how the views orbit, the pivot mode
// (1027) and the cursor's pivot mode (1028). Both are entries of the world preferences
// themselves, not of the page's own container, where plug-ins that navigate as the views do
// read them (GetWorldContainerInstance).
#include <mutex>

#include "c4d.h"
#include "c4d_prefs.h"
#include "host_windows_internal.h"
#include "hostapp/host_windows.h"
#include "elements/libraries_internal.h"

namespace {

constexpr Int32 kOrbitPivot = 1027;
constexpr Int32 kCursorPivotMode = 1028;

bool IsNavigationEntry(Int32 id) { return id == kOrbitPivot || id == kCursorPivotMode; }

class NavigationPreferences : public PrefsDialogObject {
 public:
  Bool GetDParameter(const DescID& id, GeData& data, DESCFLAGS_GET& flags) override {
    if (!IsNavigationEntry(id[0].id)) return PrefsDialogObject::GetDParameter(id, data, flags);
    const std::lock_guard lock(host_world::PreferencesMutex());
    data = GeData(GetWorldContainerInstance()->GetInt32(id[0].id));
    flags = flags | DESCFLAGS_GET_PARAM_GET;
    return true;
  }
  Bool SetDParameter(const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override {
    if (!IsNavigationEntry(id[0].id)) return PrefsDialogObject::SetDParameter(id, data, flags);
    const std::lock_guard lock(host_world::PreferencesMutex());
    // A reset gives the default, 0: the world origin, and no cursor mode.
    GetWorldContainerInstance()->SetInt32(id[0].id, (flags & DESCFLAGS_SET_RESET) ? 0 : data.GetInt32());
    flags = flags | DESCFLAGS_SET_PARAM_SET;
    return true;
  }
  Bool InitPreference(Int32 id, Description* description) override {
    if (!IsNavigationEntry(id)) return false;
    return InitPrefsValue(id, GeData(Int32(0)), description, nullptr);
  }
};

PrefsDialogObject* AllocNavigationPreferences() { return NewObjClear<NavigationPreferences>(); }

}  // namespace

namespace host_gui {

Bool RegisterNavigationPreferences() {
  return RegisterPrefsPage(hostapp::kNavigationPreferencesPage, AllocNavigationPreferences, String("Navigation"),
                           String("Pnavigation"), 0, 0);
}

}  // namespace host_gui
