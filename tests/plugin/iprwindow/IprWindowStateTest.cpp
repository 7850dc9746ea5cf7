/*
 * Checks the IPR window's logic that runs without an open window or a renderer: toolbar table and
 * row layout, zoom and region arithmetic, resolution presets, and the settings record. The tests
 * build their own inputs, so they can run in any order. Many are tables of cases in which
 * neighbouring rows sit on either side of a limit. The settings tests pass a record through Save
 * and Restore on a BaseContainer, whose numeric keys are the stored format. Changing such a key or
 * a default makes settings saved earlier read differently.
 */
#include <gtest/gtest.h>

#include <vector>

#include "c4d_basecontainer.h"
#include "plugin/iprwindow/IprResolutionPresets.h"
#include "plugin/iprwindow/IprToolbarItems.h"
#include "plugin/iprwindow/IprViewMath.h"
#include "plugin/iprwindow/IprWindowSettings.h"
#include "plugin/util/ids/HashName.h"

namespace ipr_window_state_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// ---- toolbar items and rows ------------------------------------------------------------------

TEST(IprToolbarItems, TableOfTwentyFourWithShowEntries) {
  // The table's order is part of the contract: the row layout returns indices into it, and the
  // tests below address items by position.
  const IprToolbarItems items = MakeIprToolbarItems();
  ASSERT_EQ(items.size(), 24u);
  EXPECT_EQ(items[0].gadgetId, 1001);
  EXPECT_EQ(items[0].menuId, 0);  // the start button cannot be hidden
  // Both lists are gathered in table order, so the comparisons fail on a reordering as well as on
  // a wrong flag. Separators are listed by index because they share gadget id 0.
  std::vector<Int32> separators, hidden;
  for (Int32 i = 0; i < 24; ++i) {
    if (items[i].IsSeparator()) separators.push_back(i);
    if (!items[i].shown) hidden.push_back(items[i].gadgetId);
  }
  EXPECT_EQ(separators, (std::vector<Int32>{3, 5, 7, 15, 20}));
  EXPECT_EQ(hidden, (std::vector<Int32>{1002, 1035, 1136, 1102, 1079, 1172}));
  EXPECT_EQ(items[18].gadgetId, 1042);
  // The id of an item's show entry differs from its gadget id. The settings store the shown flag
  // under the menu id, which is why the migration test below hides this item through key 1040.
  EXPECT_EQ(items[18].menuId, 1040);
  EXPECT_EQ(items[17].name, "camera list");
}

// The lookup by gadget id returns a reference and so needs an object even for an unknown id, while
// the lookup by menu id returns a pointer and can answer null.
TEST(IprToolbarItems, FindFallsBackToSharedEmptyItem) {
  IprToolbarItems items = MakeIprToolbarItems();
  const IprToolbarItem& missing = FindToolbarItem(items, 4242);
  EXPECT_EQ(missing.gadgetId, 0);
  EXPECT_EQ(missing.menuId, 0);
  // An unknown id reads as shown, so a caller that only tests this flag doesn't take a missing
  // item for a hidden one.
  EXPECT_TRUE(missing.shown);
  EXPECT_EQ(&missing, &FindToolbarItem(items, 5555));
  EXPECT_EQ(&FindToolbarItem(items, 0), &items[3]);  // id 0: the first separator
  EXPECT_EQ(&FindToolbarItem(items, 1082), &items[17]);
  EXPECT_EQ(FindToolbarItemByMenuId(items, 1095), &items[17]);
  // Menu id 0 marks items without a show entry, such as the start button, so it must not match the
  // first of them.
  EXPECT_EQ(FindToolbarItemByMenuId(items, 0), nullptr);
}

// Every index sits in exactly one row, in table order.
void ExpectAllPlaced(const IprToolbarRows& rows) {
  // Joining the rows and comparing with 0 to 23 finds a lost, a doubled and a misplaced index in
  // one pass. Empty rows add nothing and don't disturb it.
  std::vector<Int32> flat;
  for (const auto& row : rows) flat.insert(flat.end(), row.begin(), row.end());
  // A fatal check, because the loop below reads 24 elements. It leaves only this helper; the
  // calling test goes on.
  ASSERT_EQ(flat.size(), 24u);
  for (Int32 i = 0; i < 24; ++i) EXPECT_EQ(flat[i], i);
}

TEST(IprToolbarRows, RowLayoutCases) {
  // Only the start button (index 0) and the snapshot button (22) shown besides the separators:
  // 50 + 5 x 4 = 70, then the snapshot's 50.
  IprToolbarItems twoButtons = MakeIprToolbarItems();
  // Separators keep their flag, since their widths are part of the sum: five of them at 4 make the
  // 20 in the total above.
  for (IprToolbarItem& item : twoButtons)
    if (!item.IsSeparator()) item.shown = item.gadgetId == 1001 || item.gadgetId == 1011;
  // The layout adds 2 to a button's own width, so 48 counts as 50 here and 98 as 100 in the next
  // test.
  const auto width48 = [](Int32) { return 48; };
  const auto width0 = [](Int32) { return 0; };

  const struct {
    const char* what;
    IprToolbarItems items;
    Int32 available;
    std::function<Int32(Int32)> widths;
    // Extra room granted to the last item. The two buttons and five separators need 120: with 100
    // available, an arrow of 30 allows 130 and the row holds, while 10 allows only 110 and index
    // 22 wraps, taking the hidden index 23 along.
    Int32 arrow;
    // Lengths show where the rows break. At 40 wide one button already takes 50, so even a 4 wide
    // separator after it starts a new row. The longer rows come from hidden items, which add no
    // width. Each list adds up to 24.
    std::vector<size_t> rowLengths;
  } cases[] = {
      {"width 0: one row", MakeIprToolbarItems(), 0, width48, 30, {24}},
      {"unknown widths: only separators count", MakeIprToolbarItems(), 100, width0, 0, {24}},
      {"first item wider than the toolbar: an empty row first", MakeIprToolbarItems(), 40, width48, 0,
       {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 3, 1, 1}},
      {"last item may use the arrow's room", twoButtons, 100, width48, 30, {24}},
      {"without that room the last item wraps", twoButtons, 100, width48, 10, {22, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const IprToolbarRows rows = LayoutIprToolbarRows(c.items, c.available, c.widths, c.arrow);
    std::vector<size_t> lengths;
    for (const auto& row : rows) lengths.push_back(row.size());
    EXPECT_EQ(lengths, c.rowLengths);
    // The case that starts with an empty row is checked by its lengths alone.
    if (!rows.empty() && !rows[0].empty()) ExpectAllPlaced(rows);
  }
}

TEST(IprToolbarRows, HiddenItemsKeepTheirPlaceWithoutWidth) {
  IprToolbarItems items = MakeIprToolbarItems();
  const auto width = [](Int32) { return 98; };  // 100 per item
  // Of the five buttons among the first eight items one is hidden by default, so the row holds 4 x
  // 100 + 3 x 4 = 412. The next button would make 512, over the 450 available.
  const IprToolbarRows shownAll = LayoutIprToolbarRows(items, 450, width, 0);
  for (IprToolbarItem& item : items)
    if (item.gadgetId == 1174 || item.gadgetId == 1027) item.shown = false;
  // With two more buttons hidden the first eight items need only 212, and indices 8 and 9 bring
  // the row back to 412.
  const IprToolbarRows twoHidden = LayoutIprToolbarRows(items, 450, width, 0);
  ExpectAllPlaced(shownAll);
  ExpectAllPlaced(twoHidden);
  EXPECT_EQ(shownAll[0], (std::vector<Int32>{0, 1, 2, 3, 4, 5, 6, 7}));
  // The hidden render button (2) and resolution (4) free room for two more in the first row.
  EXPECT_EQ(twoHidden[0], (std::vector<Int32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// ---- view arithmetic ---------------------------------------------------------------------------

TEST(IprViewMath, WheelZoomSteps) {
  // The step depends on the direction as well as the zoom: 100 % goes up by 25 but down by 10, and
  // 1000 % goes up by 100 but down by 50. Uneven values land on a round one, as 480 to 500 or 11
  // to 10. Zooming out stops at 1 %, and a wheel value of 0 changes nothing.
  const struct {
    Int32 percent;
    Int32 wheel;
    Int32 expected;
  } cases[] = {
      {9, 1, 10},     {99, 1, 100},  {100, 1, 125},  {7, 1, 8},       {1000, 1, 1100}, {480, 1, 500},
      {11, -1, 10},   {101, -1, 100}, {100, -1, 90}, {7, -1, 6},      {1, -1, 1},      {1000, -1, 950},
      {1100, -1, 1000}, {250, 0, 250}, {1600, 1, 1700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.percent << " wheel " << c.wheel);
    // Percentages times 0.01f are not exact in float, hence the tolerance, which is far below one
    // percent step.
    EXPECT_NEAR(IprWheelZoom(c.percent * 0.01f, c.wheel), c.expected * 0.01f, 1e-5f);
  }
}

TEST(IprViewMath, FitsRoundToWholePercentAndStayPositive) {
  float zoom = 0.0f;
  // The smaller ratio wins so that the whole image is visible: 800 / 1000 = 0.8 against 600 / 500
  // = 1.2.
  ASSERT_TRUE(FitIprZoom(800.0f, 600.0f, 1000, 500, 1.0f, zoom));
  EXPECT_FLOAT_EQ(zoom, 0.8f);
  ASSERT_TRUE(FitIprZoom(800.0f, 600.0f, 1000, 500, 2.0f, zoom));  // two image pixels per view pixel
  EXPECT_FLOAT_EQ(zoom, 1.6f);
  EXPECT_FLOAT_EQ(RoundIprZoomPercent(0.4567f), 0.46f);
  EXPECT_FLOAT_EQ(RoundIprZoomPercent(0.4549f), 0.45f);
  // Not bounded above; a fit that rounds to 0 % stays at 0.01 %.
  ASSERT_TRUE(FitIprZoom(100000.0f, 100000.0f, 1, 1, 1.0f, zoom));
  EXPECT_FLOAT_EQ(zoom, 100000.0f);
  // 1 / 100000 is 0.001 %, which rounds to 0. A zoom of zero would be useless as a factor or
  // divisor, so the minimum replaces it.
  ASSERT_TRUE(FitIprZoom(1.0f, 1.0f, 100000, 100000, 1.0f, zoom));
  EXPECT_FLOAT_EQ(zoom, kIprMinZoom);
  // An empty image or an empty view has no fit; the function reports that through its result.
  EXPECT_FALSE(FitIprZoom(800.0f, 600.0f, 0, 500, 1.0f, zoom));
  EXPECT_FALSE(FitIprZoom(0.0f, 600.0f, 10, 10, 1.0f, zoom));
  // Infinity and NaN become 100 % instead of the nearest limit, because NaN compares false with
  // every bound and would slip through a plain min/max.
  EXPECT_FLOAT_EQ(ClampIprZoom(std::numeric_limits<float>::infinity()), 1.0f);
  EXPECT_FLOAT_EQ(ClampIprZoom(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(IprViewMath, RegionFitFillsSeventyPercentOfTheLongerSide) {
  float zoom = 0.0f;
  // The wider side decides here: 70 % of 1000 is 700, and 700 / 300 = 2.333 rounds to 2.33.
  ASSERT_TRUE(FitIprRegionZoom(1000, 700, 1.0f, 300, 100, zoom));
  EXPECT_FLOAT_EQ(zoom, 2.33f);
  ASSERT_TRUE(FitIprRegionZoom(1000, 700, 1.0f, 100, 245, zoom));  // taller: 490 / 245
  EXPECT_FLOAT_EQ(zoom, 2.0f);
  ASSERT_TRUE(FitIprRegionZoom(53, 700, 1.0f, 40, 10, zoom));  // 37 / 40 is 92.5 %: rounds up
  EXPECT_FLOAT_EQ(zoom, 0.93f);
  // A value no fit above produced, to show that an empty region leaves the caller's zoom
  // untouched.
  zoom = 0.5f;
  EXPECT_FALSE(FitIprRegionZoom(1000, 700, 1.0f, 0, 0, zoom));
  EXPECT_FLOAT_EQ(zoom, 0.5f);
}

TEST(IprViewMath, RegionBordersAndLockedRatio) {
  const IprRegion region{true, 0.2f, 0.8f, 0.2f, 0.8f};
  // Borders are distances inward from each edge, not coordinates: the right one is 1920 x (1 -
  // 0.8) = 384, the bottom one 1080 x (1 - 0.8) = 216.
  const IprRegionBorders borders = IprRegionToBorders(region, 1920, 1080);
  EXPECT_EQ(borders.left, 384);
  EXPECT_EQ(borders.right, 384);
  EXPECT_EQ(borders.top, 216);
  EXPECT_EQ(borders.bottom, 216);
  const IprRegionBorders none = IprRegionToBorders(region, 0, 0);
  EXPECT_EQ(none.left + none.right + none.top + none.bottom, 0);
  // Both directions cut off the fraction: 333 x 1.5 = 499.5 gives 499, and 499 / 1.5 = 332.67
  // gives 332. Going there and back can therefore lose a pixel, so the two are not exact inverses.
  EXPECT_EQ(IprLockedWidth(333, 1.5f), 499);
  EXPECT_EQ(IprLockedHeight(499, 1.5f), 332);
}

// ---- resolution presets ------------------------------------------------------------------------

TEST(IprResolutionPresets, MenuAndSizes) {
  BaseContainer menu;
  BuildIprResolutionPresets(menu);
  // Key 1 holds the title of a menu container, and the submenus below follow the same rule. Entry
  // ids must stay clear of it.
  EXPECT_EQ(menu.GetString(1), String("Presets"));
  const struct {
    Int32 submenu;
    const char* title;
    Int32 entry;
    const char* label;
  } entries[] = {
      {900000, "Screen", 201, "320 x 240"},          {900000, "Screen", 246, "Square (4K)"},
      {900001, "Web", 242, "Quicktime VR Full"},     {900002, "Film/Video", 234, "HDTV 1080"},
      {900003, "Print (Portrait)", 261, "B0"},       {900003, "Print (Portrait)", 262, "2'' x 3''"},
      {900004, "Print (Landscape)", 281, "B0"},      {900004, "Print (Landscape)", 286, "10'' x 8''"},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.entry);
    const BaseContainer sub = menu.GetContainer(e.submenu);
    EXPECT_EQ(sub.GetString(1), String(e.title));
    EXPECT_EQ(sub.GetString(e.entry), String(e.label));
  }
  // The screen list's separator.
  ASSERT_NE(menu.GetContainer(900000).GetDataPointer(0), nullptr);
  // GetString also returns an empty string for a missing key, so the pointer check before this
  // line is what proves that the separator entry exists.
  EXPECT_EQ(menu.GetContainer(900000).GetString(0), String());

  // Print sizes are pixels at 300 per inch: 10'' x 8'' gives 3000 x 2400, and B0, 1000 mm wide,
  // gives 1000 / 25.4 x 300 = 11811. The landscape entries swap the portrait sides, as 261 and 281
  // show.
  const struct {
    Int32 id;
    Int32 width, height;
  } sizes[] = {{201, 320, 240}, {246, 4096, 4096}, {241, 1248, 384}, {240, 4096, 3112},
               {261, 11811, 16700}, {281, 16700, 11811}, {266, 2400, 3000}, {286, 3000, 2400}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.id);
    Int32 w = 1, h = 1;
    EXPECT_TRUE(GetIprPresetResolution(s.id, w, h));
    EXPECT_EQ(w, s.width);
    EXPECT_EQ(h, s.height);
  }
  // Ids without a size: zero, a gap in the range, the one after the last preset, and a submenu's
  // own id. The outputs must keep what the caller put in them.
  for (Int32 unknown : {0, 206, 287, 900000}) {
    Int32 w = 640, h = 480;
    EXPECT_FALSE(GetIprPresetResolution(unknown, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
  }
}

// ---- persisted settings ------------------------------------------------------------------------

TEST(IprWindowSettings, FreshContainerGivesTheDefaults) {
  IprWindowSettings s;
  s.Restore(BaseContainer());
  // A container without a version key counts as version 0, the oldest, so the migrations also run
  // on a fresh one and must not spoil these defaults.
  EXPECT_EQ(s.version, 0);
  EXPECT_FALSE(s.display.filterSwitch);
  EXPECT_FALSE(s.display.colourAdjustmentsOn);
  EXPECT_FALSE(s.display.guides.guidesOn);
  EXPECT_DOUBLE_EQ(s.display.guides.safeFrameAScale, 0.95);
  EXPECT_DOUBLE_EQ(s.display.guides.safeFrameBScale, 0.965);
  EXPECT_EQ(s.display.guides.gridDivisions, 3);
  EXPECT_EQ(s.display.guides.sectionsLevels, 1);
  EXPECT_TRUE(s.display.guides.sectionsUpper && s.display.guides.sectionsLeft);
  EXPECT_DOUBLE_EQ(s.display.guides.centerMarksSize, 1.0);
  EXPECT_FALSE(s.sidebarShown);
  EXPECT_EQ(s.sidebarPosition, 3);
  EXPECT_TRUE(s.autoStart);
  EXPECT_TRUE(s.toolbarExpanded);
  EXPECT_EQ(s.resolutionMode, kScaledResolution);
  EXPECT_DOUBLE_EQ(s.toolbar.scale, 1.0);
  EXPECT_EQ(s.toolbar.width, 800);
  EXPECT_EQ(s.toolbar.height, 600);
  EXPECT_DOUBLE_EQ(s.toolbar.zoom, 1.0);
  // The AOV is kept as the hash of its name, so the default has to be computed the same way.
  EXPECT_EQ(s.toolbar.aovId, static_cast<Int32>(HashName("RGBA")));
  EXPECT_EQ(s.toolbar.viewTransform, String("view_default"));
  // Stays false although version 0 reads a stored motion blur value inverted: here the key is
  // missing, and a missing key means off.
  EXPECT_FALSE(s.motionBlur);
  EXPECT_TRUE(s.autoTx);
  EXPECT_FALSE(s.isolation.on);
  EXPECT_TRUE(s.isolation.objects && s.isolation.lights && s.isolation.descendants);
  EXPECT_FALSE(s.isolation.materials);
  EXPECT_EQ(s.snapshotNamePattern, String("snapshot <index>"));
  EXPECT_FALSE(s.region.on);
  EXPECT_FLOAT_EQ(s.region.x0, 0.2f);
  EXPECT_FLOAT_EQ(s.region.y1, 0.8f);
  EXPECT_TRUE(s.display.sectionOpen[0] && s.display.sectionOpen[1]);
  EXPECT_FALSE(s.display.sectionOpen[2]);
}

// Every key changed away from its default survives a save and a restore into a fresh record.
TEST(IprWindowSettings, RoundTripOverEveryKey) {
  IprWindowSettings a;
  a.toolbar = {0.5, 1024, 512, 0.75, 640, 360, 2.5, 4711, 100003, String("ACES sRGB"), 4};
  a.display.filterSwitch = true;
  a.display.colourAdjustmentsOn = true;
  a.display.filter.saturation = -0.5f;
  a.display.filter.offset = 0.25f;
  a.display.filter.contrast = 0.5f;
  a.display.filter.exposure = 1.5f;
  a.display.filter.gamma = 2.2f;
  a.display.filter.invert = true;
  // Flipped instead of set, because the defaults differ: sections 0 and 1 start open, section 2
  // closed.
  for (bool& open : a.display.sectionOpen) open = !open;
  IprGuides& g = a.display.guides;
  g.safeFrameAOn = g.safeFrameBOn = g.gridOn = g.diagonalOn = g.diagonalMirrored = true;
  g.slantsOn = g.slantsFlipped = g.slantsSplitHeight = g.sectionsOn = g.spiralOn = true;
  g.spiralFlipX = g.spiralFlipY = g.centerMarksOn = true;
  // These go to false where the flags above go to true, since each value has to leave its default
  // for a lost key to show.
  g.sectionsUpper = g.sectionsRight = g.sectionsLower = g.sectionsLeft = false;
  g.safeFrameAScale = 0.5;
  g.safeFrameBScale = 0.6;
  g.centerMarksSize = 1.5;
  g.gridDivisions = 7;
  g.slantsMode = 1;
  g.sectionsLevels = 4;
  g.spiralColor = {1.0, 0.0, 0.5};
  g.sectionsColor = {0.1, 0.2, 0.3};
  a.region = {true, 0.1f, 0.6f, 0.3f, 0.9f};
  a.motionBlur = true;
  a.autoTx = false;
  a.anamorphic = true;
  a.isolation = {true, false, false, true, true, true};
  // Elements are stored and read back only while the isolation is locked, so the record has to be
  // locked for this value to survive.
  a.isolatedElements.SetInt32(5, 77);
  a.viewportMode = true;
  a.snapshotFromRegion = true;
  a.snapshotNamePattern = String("<camera> <index>");
  a.showPixelInfo = true;
  a.sidebarShown = true;
  a.sidebarPage = 1122;
  a.sidebarPosition = 1;
  a.debugShadingOn = true;
  a.debugPresetId = 12345;
  a.resolutionMode = kFitView;
  a.lockRatio = true;
  a.renderAllAovs = true;
  a.autoStart = false;
  a.toolbarExpanded = false;
  a.sidebarWeights.SetInt32(2000, 1);
  a.sidebarWeights.SetFloat(2001, 44.0);
  // Items with menu id 0 have no show entry to store a flag under, so a change to them would be
  // lost.
  for (IprToolbarItem& item : a.toolbarItems)
    if (item.menuId) item.shown = !item.shown;

  BaseContainer first;
  a.Save(first);
  EXPECT_EQ(first.GetInt32(1), kTamrikDataLevel);
  IprWindowSettings b;
  b.Restore(first);
  BaseContainer second;
  b.Save(second);
  // Comparing two saves covers the stored keys without naming them: a value that Restore drops
  // comes back as its default and differs in the second save. A field that Save itself omits would
  // go unnoticed, which the single checks below guard against for some fields.
  EXPECT_TRUE(first == second);
  EXPECT_EQ(b.toolbar.viewTransform, String("ACES sRGB"));
  EXPECT_TRUE(b.motionBlur);
  EXPECT_EQ(b.isolatedElements.GetInt32(5), 77);
  EXPECT_DOUBLE_EQ(b.display.guides.spiralColor.b, 0.5);
  EXPECT_DOUBLE_EQ(b.display.guides.sectionsColor.g, 0.2);
  // Neither this switch nor filter.on is assigned above; both come out true because the parts they
  // stand for were switched on.
  EXPECT_TRUE(b.display.guides.guidesOn);
  EXPECT_TRUE(b.display.filter.on);
  EXPECT_FLOAT_EQ(b.display.filter.gamma, 2.2f);
  EXPECT_FALSE(b.isolation.objects);
  EXPECT_TRUE(b.isolation.descendants);
  EXPECT_FALSE(FindToolbarItem(b.toolbarItems, 1174).shown);
  EXPECT_TRUE(FindToolbarItem(b.toolbarItems, 1002).shown);
}

TEST(IprWindowSettings, IsolatedElementsOnlyWhileLocked) {
  BaseContainer stored;
  BaseContainer elements;
  elements.SetInt32(1, 9);
  stored.SetContainer(1105, elements);
  // 1104 is the lock and 1105 the element list. The list is present but must be ignored while the
  // lock is off.
  stored.SetBool(1104, false);
  IprWindowSettings unlocked;
  unlocked.Restore(stored);
  // The pointer tells a missing entry from a stored 0, which GetInt32 could not.
  EXPECT_EQ(unlocked.isolatedElements.GetDataPointer(1), nullptr);
  // An unlocked save leaves what 1105 held.
  unlocked.Save(stored);
  EXPECT_EQ(stored.GetContainer(1105).GetInt32(1), 9);
  stored.SetBool(1104, true);
  IprWindowSettings locked;
  locked.Restore(stored);
  EXPECT_EQ(locked.isolatedElements.GetInt32(1), 9);
}

TEST(IprWindowSettings, MigrationsOfOlderVersions) {
  // Three migrations with their own last version: up to 1000022 motion blur is inverted, up to
  // 1000112 a hidden view list resets the transform, and up to 1000152 "auto" and "C4D display"
  // become the default view. An old record can meet several at once, as the first case does.
  const struct {
    const char* what;
    Int32 version;  // 0: no version key
    bool motionBlurStored;
    const char* viewStored;
    bool listShown;
    bool motionBlur;
    const char* view;
  } cases[] = {
      {"no version: inverted motion blur", 0, false, "auto", true, true, "view_default"},
      {"1000022 still inverted", 1000022, true, "ACES", true, false, "ACES"},
      {"1000023 plain", 1000023, true, "ACES", true, true, "ACES"},
      {"hidden list up to 1000112 resets", 1000112, false, "ACES", false, false, "view_default"},
      {"hidden list after 1000112 kept", 1000113, false, "ACES", false, false, "ACES"},
      {"auto up to 1000152", 1000152, false, "auto", true, false, "view_default"},
      {"host display up to 1000152", 1000130, false, "C4D display", true, false, "view_default"},
      {"auto after 1000152 kept", 1000153, false, "auto", true, false, "auto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BaseContainer stored;
    // Version 0 leaves the key out instead of storing a 0, as in a container written without one.
    if (c.version) stored.SetInt32(1, c.version);
    stored.SetBool(1035, c.motionBlurStored);
    stored.SetString(1041, String(c.viewStored));
    stored.SetBool(1040, c.listShown);
    IprWindowSettings s;
    s.Restore(stored);
    EXPECT_EQ(s.motionBlur, c.motionBlur);
    EXPECT_EQ(s.toolbar.viewTransform, String(c.view));
    // The next save writes the current meaning.
    BaseContainer saved;
    s.Save(saved);
    // The new version must be saved along with the converted value. Under the old number the next
    // restore would invert motion blur a second time.
    EXPECT_EQ(saved.GetInt32(1), kTamrikDataLevel);
    EXPECT_EQ(saved.GetBool(1035), c.motionBlur);
  }
}

TEST(IprWindowSettings, OneColourChangeLeavesTheOthers) {
  IprWindowSettings a;
  a.display.guides.spiralColor = {0.9, 0.1, 0.1};
  BaseContainer stored;
  a.Save(stored);
  IprWindowSettings b;
  b.Restore(stored);
  EXPECT_DOUBLE_EQ(b.display.guides.spiralColor.r, 0.9);
  // The default red of another guide colour, to show that the colours don't share a stored key.
  EXPECT_DOUBLE_EQ(b.display.guides.sectionsColor.r, 0.76);
  // Missing display keys keep the record's current values.
  IprWindowSettings c;
  // Both fields are moved off their defaults first; otherwise a restore that reset them would look
  // the same as one that left them alone.
  c.display.filterSwitch = true;
  c.display.sectionOpen[0] = false;
  c.Restore(BaseContainer());
  EXPECT_TRUE(c.display.filterSwitch);
  EXPECT_FALSE(c.display.sectionOpen[0]);
}

}  // namespace

}  // namespace ipr_window_state_test
