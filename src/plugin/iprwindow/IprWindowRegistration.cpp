#include "plugin/iprwindow/IprWindowRegistration.h"

#include "c4d.h"
#include "c4d_managerinfo.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/util/values/BitmapRotation.h"

namespace {

struct IconRow {
  const char* file;
  Int32 id;
};

const IconRow kIcons[] = {
    {"ipr_start_on.png", 1032351},           {"ipr_start_off.png", 1032352},
    {"ipr_pause_on.png", 1032353},           {"ipr_pause_off.png", 1032354},
    {"ipr_region_on.png", 1034779},          {"ipr_region_off.png", 1034780},
    {"ipr_mb_on.png", 1035900},              {"ipr_mb_off.png", 1035901},
    {"ipr_debug_on.png", 1037093},           {"ipr_debug_off.png", 1037094},
    {"ipr_snapshot.png", 1037099},           {"ipr_snapshot_region.png", 1052992},
    {"ipr_isolate_selected_on.png", 1052955}, {"ipr_isolate_selected_locked.png", 1052957},
    {"ipr_isolate_selected_off.png", 1052956}, {"ipr_filter_on.png", 1040483},
    {"ipr_filter_off.png", 1040484},         {"ipr_reload_textures.png", 1040664},
    {"ipr_autotx_on.png", 1054693},          {"ipr_autotx_off.png", 1054694},
    {"ipr_imagers_off.png", 1059498},        {"ipr_imagers_on.png", 1059499},
    {"ipr_copy.png", 1061336},               {"ipr_test_render_on.png", 1061349},
    {"ipr_test_render_off.png", 1061350},
};

struct TabIconRow {
  const char* file;
  Int32 id;
  Int32 turnedId;
};

const TabIconRow kTabIcons[] = {
    {"ipr_post_tab.png", 1061429, 1055674},      {"ipr_post_tab_on.png", 1061430, 1055675},
    {"ipr_display_tab.png", 1061431, 1053043},   {"ipr_display_tab_on.png", 1061432, 1053045},
    {"ipr_pixelinfo_tab.png", 1061433, 1053044}, {"ipr_pixelinfo_tab_on.png", 1061434, 1053046},
};

// The icon under its id and, turned a quarter turn clockwise, under the turned id.
void RegisterTabIconPair(const Filename& file, Int32 id, Int32 turnedId) {
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  if (!bitmap) return;
  bitmap->InitFromFile(file, -1);
  RegisterIcon(id, bitmap, 0, 0, -1, -1, 1);
  BaseBitmap* turned = RotateBitmapClockwise(bitmap);
  if (turned) RegisterIcon(turnedId, turned, 0, 0, -1, -1, 1);
  BaseBitmap::Free(turned);
  BaseBitmap::Free(bitmap);
}

}  // namespace

bool RegisterIprWindow() {
  BaseBitmap* icon = BaseBitmap::Alloc();
  if (!icon) return false;
  if (icon->InitFromFile(RegistrationIconFile("IPR.png"), -1) != IMAGERESULT_OK) {
    BaseBitmap::Free(icon);
    return false;
  }
  for (const IconRow& row : kIcons) RegisterIconFromFile(row.id, RegistrationIconFile(row.file));
  for (const TabIconRow& row : kTabIcons) RegisterTabIconPair(RegistrationIconFile(row.file), row.id, row.turnedId);
  const bool registered = RegisterIprWindowCommand(icon);
  BaseBitmap::Free(icon);
  return registered;
}
