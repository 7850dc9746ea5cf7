/*
 * Registers the window's icons and then its command with the host. RegisterIprWindow loads the
 * window's own icon first, since a failure there must end the call before anything is registered.
 * It then walks two tables, kIcons for images used as they are and kTabIcons for images that also
 * need a turned copy. The return value comes from the command alone; the icon steps do not affect
 * it.
 */
#include "plugin/iprwindow/IprWindowRegistration.h"

#include "c4d.h"
#include "c4d_managerinfo.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/util/host/BitmapRotation.h"
#include "plugin/iprwindow/IprWindowIcons.h"

namespace {

// file is a bare name that RegistrationIconFile turns into the Filename to load.
struct IconRow {
  const char* file;
  Int32 id;
};

const IconRow kIcons[] = {
    {"ipr_start_on.png", kIprIconStartOn},
    {"ipr_start_off.png", kIprIconStartOff},
    {"ipr_pause_on.png", kIprIconPauseOn},
    {"ipr_pause_off.png", kIprIconPauseOff},
    {"ipr_region_on.png", kIprIconRegionOn},
    {"ipr_region_off.png", kIprIconRegionOff},
    {"ipr_mb_on.png", kIprIconMotionBlurOn},
    {"ipr_mb_off.png", kIprIconMotionBlurOff},
    {"ipr_debug_on.png", kIprIconDebugOn},
    {"ipr_debug_off.png", kIprIconDebugOff},
    {"ipr_snapshot.png", kIprIconSnapshot},
    {"ipr_snapshot_region.png", kIprIconSnapshotRegion},
    {"ipr_isolate_selected_on.png", kIprIconIsolateOn},
    {"ipr_isolate_selected_locked.png", kIprIconIsolateLocked},
    {"ipr_isolate_selected_off.png", kIprIconIsolateOff},
    {"ipr_filter_on.png", kIprIconFilterOn},
    {"ipr_filter_off.png", kIprIconFilterOff},
    {"ipr_reload_textures.png", kIprIconReloadTextures},
    {"ipr_autotx_on.png", kIprIconAutoTxOn},
    {"ipr_autotx_off.png", kIprIconAutoTxOff},
    {"ipr_imagers_off.png", kIprIconImagersOff},
    {"ipr_imagers_on.png", kIprIconImagersOn},
    {"ipr_copy.png", kIprIconCopy},
    {"ipr_test_render_on.png", kIprIconTestRenderOn},
    {"ipr_test_render_off.png", kIprIconTestRenderOff},
};

// One image serves two ids, so the upright and the turned icon cannot drift apart.
struct TabIconRow {
  const char* file;
  Int32 id;
  Int32 turnedId;
};

const TabIconRow kTabIcons[] = {
    {"ipr_post_tab.png", kIprIconPostTab, kIprIconPostTabTurned},
    {"ipr_post_tab_on.png", kIprIconPostTabOn, kIprIconPostTabOnTurned},
    {"ipr_display_tab.png", kIprIconDisplayTab, kIprIconDisplayTabTurned},
    {"ipr_display_tab_on.png", kIprIconDisplayTabOn, kIprIconDisplayTabOnTurned},
    {"ipr_pixelinfo_tab.png", kIprIconPixelInfoTab, kIprIconPixelInfoTabTurned},
    {"ipr_pixelinfo_tab_on.png", kIprIconPixelInfoTabOn, kIprIconPixelInfoTabOnTurned},
};

// The icon under its id and, turned a quarter turn clockwise, under the turned id.
void RegisterTabIconPair(const Filename& file, Int32 id, Int32 turnedId) {
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  // Leaves both ids of this row unregistered; the caller goes on with the next row.
  if (!bitmap) return;
  bitmap->InitFromFile(file, -1);
  RegisterIcon(id, bitmap, 0, 0, -1, -1, 1);
  BaseBitmap* turned = RotateBitmapClockwise(bitmap);
  // A failed rotation costs only the turned icon, as the upright one is already registered.
  if (turned) RegisterIcon(turnedId, turned, 0, 0, -1, -1, 1);
  // Both bitmaps are owned here and are released only after the registrations that read them.
  BaseBitmap::Free(turned);
  BaseBitmap::Free(bitmap);
}

}  // namespace

bool RegisterIprWindow() {
  BaseBitmap* icon = BaseBitmap::Alloc();
  if (!icon) return false;
  if (icon->InitFromFile(RegistrationIconFile("IPR.png"), -1) != IMAGERESULT_OK) {
    // The bitmap was allocated above, so this early exit has to release it too.
    BaseBitmap::Free(icon);
    return false;
  }
  for (const IconRow& row : kIcons) RegisterIconFromFile(row.id, RegistrationIconFile(row.file));
  for (const TabIconRow& row : kTabIcons) RegisterTabIconPair(RegistrationIconFile(row.file), row.id, row.turnedId);
  // The command receives the icon while it is still alive; it is freed once the call has returned.
  const bool registered = RegisterIprWindowCommand(icon);
  BaseBitmap::Free(icon);
  return registered;
}
