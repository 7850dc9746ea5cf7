/*
 * Fills the popup menu of resolution presets and turns a chosen entry back into a width and
 * height. Both directions read the same tables, with the preset's id as the menu entry's id, so
 * ids have to be unique across all tables. Landscape print sizes have no table: they are derived
 * from the portrait one by an id offset, in the menu and in the lookup alike.
 */
#include "plugin/iprwindow/IprResolutionPresets.h"

#include <span>

#include "c4d_basecontainer.h"

namespace {

struct Preset {
  Int32 id;
  const char* label;  // null: a separator
  Int32 width;
  Int32 height;
};

// Holds one separator, under id 0. A second one in the same table would replace it, since
// AddSubmenu stores entries with SetString.
constexpr Preset kScreen[] = {
    {201, "320 x 240", 320, 240},       {202, "480 x 360", 480, 360},       {203, "640 x 480", 640, 480},
    {204, "800 x 600", 800, 600},       {205, "1024 x 768", 1024, 768},     {207, "1280 x 1024", 1280, 1024},
    {208, "1440 x 900", 1440, 900},     {209, "1680 x 1050", 1680, 1050},   {210, "1920 x 1200", 1920, 1200},
    {211, "2560 x 1600", 2560, 1600},   {0, nullptr, 0, 0},                 {243, "Square (1K)", 1024, 1024},
    {244, "Square (2K)", 2048, 2048},   {245, "Square (3K)", 3072, 3072},   {246, "Square (4K)", 4096, 4096},
};

constexpr Preset kWeb[] = {
    {241, "Quicktime VR Half", 1248, 384},
    {242, "Quicktime VR Full", 2496, 768},
};

constexpr Preset kFilm[] = {
    {216, "NTSC DV", 720, 480},          {219, "NTSC D1", 720, 486},          {223, "PAL D1/DV", 720, 576},
    {227, "HDV/HDTV 720", 1280, 720},    {229, "HDV 1080", 1440, 1080},       {232, "DVCPRO HD 720", 960, 720},
    {233, "DVCPRO HD 1080", 1280, 1080}, {234, "HDTV 1080", 1920, 1080},      {237, "Cineon Half", 1828, 1332},
    {238, "Cineon Full", 3656, 2664},    {239, "Film (2K)", 2048, 1556},      {240, "Film (4K)", 4096, 3112},
};

// Sizes are at 300 pixels per inch, fractions cut off: the long side of A4 is 297 mm / 25.4 * 300
// = 3507.9, stored as 3507. The 20 ids 247 to 266 just fit the landscape offset; a further entry
// 267 would collide with landscape Letter.
constexpr Preset kPrintPortrait[] = {
    {247, "Letter", 2550, 3300},  {248, "Legal", 2550, 4200},    {249, "Tabloid", 3300, 5100},
    {250, "A5", 1748, 2480},      {251, "A4", 2480, 3507},       {252, "A3", 3507, 4960},
    {253, "A2", 4960, 7015},      {254, "A1", 7015, 9933},       {255, "A0", 9933, 14043},
    {256, "B5", 2078, 2952},      {257, "B4", 2952, 4169},       {258, "B3", 4169, 5905},
    {259, "B2", 5905, 8350},      {260, "B1", 8350, 11811},      {261, "B0", 11811, 16700},
    {262, "2'' x 3''", 600, 900}, {263, "3'' x 5''", 900, 1500}, {264, "4'' x 6''", 1200, 1800},
    {265, "5'' x 7''", 1500, 2100}, {266, "8'' x 10''", 2400, 3000},
};

// Landscape repeats the portrait entries 20 ids on, sizes swapped, inch sizes read across.
constexpr Int32 kLandscapeOffset = 20;
// Indexed by id minus kFirstInchPreset, so the inch presets must stay last, without gaps and in
// this order; a new one needs its label here too.
constexpr const char* kLandscapeInchLabels[] = {"3'' x 2''", "5'' x 3''", "6'' x 4''", "7'' x 5''", "10'' x 8''"};
constexpr Int32 kFirstInchPreset = 262;

// The submenu is copied into the menu, so the local container may go out of scope.
void AddSubmenu(BaseContainer& menu, Int32 id, const char* title, std::span<const Preset> presets) {
  BaseContainer sub;
  sub.SetString(POPUP_SUBMENU_TITLE, String(title));
  for (const Preset& preset : presets) sub.SetString(preset.id, String(preset.label ? preset.label : ""));
  menu.SetContainer(id, sub);
}

}  // namespace

void BuildIprResolutionPresets(BaseContainer& menu) {
  menu.SetString(POPUP_SUBMENU_TITLE, String("Presets"));
  AddSubmenu(menu, kIprPresetsMenuId, "Screen", kScreen);
  AddSubmenu(menu, kIprPresetsMenuId + 1, "Web", kWeb);
  AddSubmenu(menu, kIprPresetsMenuId + 2, "Film/Video", kFilm);
  AddSubmenu(menu, kIprPresetsMenuId + 3, "Print (Portrait)", kPrintPortrait);
  BaseContainer landscape;
  landscape.SetString(POPUP_SUBMENU_TITLE, String("Print (Landscape)"));
  for (const Preset& preset : kPrintPortrait) {
    // Preset 262 takes label 0, "3'' x 2''", and gets id 282; A4 (251) keeps its name and gets id
    // 271.
    const char* label =
        preset.id >= kFirstInchPreset ? kLandscapeInchLabels[preset.id - kFirstInchPreset] : preset.label;
    landscape.SetString(preset.id + kLandscapeOffset, String(label));
  }
  menu.SetContainer(kIprPresetsMenuId + 4, landscape);
}

// Returns false and leaves width and height untouched when the id belongs to no preset.
bool GetIprPresetResolution(Int32 menuId, Int32& width, Int32& height) {
  for (std::span<const Preset> table : {std::span<const Preset>(kScreen), std::span<const Preset>(kWeb),
                                        std::span<const Preset>(kFilm)}) {
    for (const Preset& preset : table) {
      // The label test skips the separator; otherwise menu id 0 would match it and yield 0 x 0.
      if (preset.label && preset.id == menuId) {
        width = preset.width;
        height = preset.height;
        return true;
      }
    }
  }
  for (const Preset& preset : kPrintPortrait) {
    // Id 271 meets A4 through 251 + 20 and gives 3507 x 2480, while 251 itself gives 2480 x 3507.
    // No label test is needed, as this table has no separator.
    if (preset.id == menuId || preset.id + kLandscapeOffset == menuId) {
      const bool landscape = preset.id != menuId;
      width = landscape ? preset.height : preset.width;
      height = landscape ? preset.width : preset.height;
      return true;
    }
  }
  return false;
}
