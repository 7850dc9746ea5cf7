// The IPR window's sidebar: its tab strip, its three pages (Post, Display filter, Pixel
// information), docking at any side of the image and the operation that brings every part
// of it in line with the window's state.
#include <array>

#include "c4d_basecontainer.h"
#include "c4d_resource.h"
#include "c4d_treeview.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/dialog/DialogGadgets.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/iprwindow/IprWindowIcons.h"

namespace {

// Builds the sidebar's gadgets and keeps them in line with the window's state. Constant tables tie
// together tab buttons, pages, foldable sections and guides, and the layout and update methods
// both walk them by index, so the order of their rows matters. RelayoutSidebar empties the strip
// and panel groups and builds them anew at the docked side. The smaller actions change one piece
// of state, save it and then refresh through UpdateSidebar. UpdateSidebar only hides, enables and
// marks gadgets that already exist, so it has to run after a build.
constexpr Int32 kStripGroup = 1204;
constexpr Int32 kUnlockButton = 1131;
constexpr Int32 kColourGroup = 1063;
constexpr Int32 kAdjustmentsGroup = 1209;
constexpr Int32 kGuideList = 1229;
constexpr Int32 kImagerTree = 1145;
constexpr Int32 kImagerAttributes = 1146;

// The tab buttons: their page, tooltip string and icons (horizontal strip inactive/active,
// vertical strip inactive/active).
struct TabRow {
  // Serves both as the id of the bitmap button and as the id of the menu entry that UpdateSidebar
  // ticks.
  Int32 button;
  Int32 page;
  Int32 tooltip;
  Int32 horizontal[2];
  Int32 vertical[2];
};
// The row number is also the index into sidebarTabGuis, so both strip builders and UpdateSidebar
// rely on the same order.
constexpr TabRow kTabs[] = {
    {1144,
     OstrelIprWindow::kPostPage,
     100039,
     {kIprIconPostTab, kIprIconPostTabOn},
     {kIprIconPostTabTurned, kIprIconPostTabOnTurned}},
    {1120,
     OstrelIprWindow::kDisplayFilterPage,
     100040,
     {kIprIconDisplayTab, kIprIconDisplayTabOn},
     {kIprIconDisplayTabTurned, kIprIconDisplayTabOnTurned}},
    {1121,
     OstrelIprWindow::kPixelInfoPage,
     100041,
     {kIprIconPixelInfoTab, kIprIconPixelInfoTabOn},
     {kIprIconPixelInfoTabTurned, kIprIconPixelInfoTabOnTurned}},
};

// The foldable sections of the Display filter page in sectionFolds order: bar and group.
struct SectionRow {
  // Doubles as the string id of the bar's title, which is why the layout passes it to GeLoadString
  // as well.
  Int32 bar;
  // Hidden when the section is folded. Enabling is handled apart from that, so an open section can
  // still be greyed out.
  Int32 group;
};
// The index is shared with sectionFolds and with the flag given to ToggleSidebarSection. Row 0 is
// the colour section, row 1 the list of guide switches, and rows 2 to 9 belong to guides 0 to 7,
// so guide n sits at row n + 2.
constexpr std::array<SectionRow, OstrelIprWindow::kSectionCount> kSections = {{{100083, 1063},
                                                                               {100042, 1228},
                                                                               {100044, 1231},
                                                                               {100048, 1235},
                                                                               {100052, 1239},
                                                                               {100056, 1243},
                                                                               {100060, 1247},
                                                                               {100066, 1253},
                                                                               {100074, 1261},
                                                                               {100079, 1266}}};

// One gadget of a guide's settings group, after its label string.
struct GuideGadget {
  enum Kind { kSlider, kColour, kCheckbox, kCombo } kind;
  Int32 label;
  Int32 id;
};
struct GuideSection {
  Int32 section;  // index into kSections
  // Laid out in this order in a group of two columns, where each label and its control fill one
  // row.
  std::vector<GuideGadget> gadgets;
};

// The table holds vectors and so is built once, on the first call, and then handed out by
// reference.
const std::vector<GuideSection>& GuideSections() {
  using G = GuideGadget;
  static const std::vector<GuideSection> sections = {
      {2, {{G::kSlider, 100046, 1233}, {G::kColour, 100047, 1234}}},
      {3, {{G::kSlider, 100050, 1237}, {G::kColour, 100051, 1238}}},
      {4, {{G::kSlider, 100054, 1241}, {G::kColour, 100055, 1242}}},
      {5, {{G::kCheckbox, 100058, 1245}, {G::kColour, 100059, 1246}}},
      {6,
       {{G::kCombo, 100062, 1249},
        {G::kCheckbox, 100063, 1250},
        {G::kCheckbox, 100064, 1251},
        {G::kColour, 100065, 1252}}},
      {7,
       {{G::kSlider, 100068, 1255},
        {G::kCheckbox, 100069, 1256},
        {G::kCheckbox, 100070, 1257},
        {G::kCheckbox, 100071, 1258},
        {G::kCheckbox, 100072, 1259},
        {G::kColour, 100073, 1260}}},
      {8, {{G::kCheckbox, 100076, 1263}, {G::kCheckbox, 100077, 1264}, {G::kColour, 100078, 1265}}},
      {9, {{G::kSlider, 100081, 1268}, {G::kColour, 100082, 1269}}},
  };
  return sections;
}

// The guide enables (label string, checkbox) in guide order.
constexpr std::pair<Int32, Int32> kGuideEnables[] = {{100045, 1232}, {100049, 1236}, {100053, 1240},
                                                     {100057, 1244}, {100061, 1248}, {100067, 1254},
                                                     {100075, 1262}, {100080, 1267}};

// Labels get id 0 because nothing addresses them later.
void AddLabel(GeDialog& dialog, Int32 stringId) {
  dialog.AddStaticText(0, BFH_LEFT, 0, 0, GeLoadString(stringId), 0);
}

// Adds exactly two cells, label and control, so the enclosing group needs an even number of
// columns to stay aligned.
void AddGuideGadget(GeDialog& dialog, const GuideGadget& gadget) {
  AddLabel(dialog, gadget.label);
  switch (gadget.kind) {
    case GuideGadget::kSlider: dialog.AddEditSlider(gadget.id, BFH_SCALEFIT); break;
    case GuideGadget::kColour: dialog.AddColorField(gadget.id, BFH_LEFT); break;
    case GuideGadget::kCheckbox: dialog.AddCheckbox(gadget.id, BFH_LEFT, 0, 0, String()); break;
    // The child ids 0 and 1 are the values the combo box reports and accepts.
    case GuideGadget::kCombo:
      dialog.AddComboBox(gadget.id, BFH_SCALEFIT);
      dialog.AddChild(gadget.id, 0, GeLoadString(100102));
      dialog.AddChild(gadget.id, 1, GeLoadString(100103));
      break;
  }
}

// The array must keep the order of kGuideEnables and of kSections from row 2 on, or a switch would
// enable another guide's settings. An index past the end counts as off.
bool GuideOn(const IprGuides& guides, std::size_t guide) {
  const bool on[] = {guides.safeFrameAOn, guides.safeFrameBOn, guides.gridOn,    guides.diagonalOn,
                     guides.slantsOn,     guides.sectionsOn,   guides.spiralOn,  guides.centerMarksOn};
  return guide < std::size(on) && on[guide];
}

}  // namespace

// Looks at the selected page only: it can be true while the sidebar is hidden, unlike
// GetShownSidebarPage.
bool OstrelIprWindow::IsPostTabShown() const {
  Int32 page = 0;
  return GetInt32(kSidebarTabs, page) && page == kPostPage;
}

// Returns 0 when the panel is hidden or the tab group can't be read, so callers can compare the
// result with a page id without checking visibility first.
Int32 OstrelIprWindow::GetShownSidebarPage() const {
  Int32 page = 0;
  if (!sidebarShown || !GetInt32(kSidebarTabs, page)) return 0;
  return page;
}

// Adds its gadgets to whichever group is open for layout, so RelayoutSidebar flushes the docked
// panel group just before. Each GroupBegin needs its GroupEnd; a missing one would nest the
// following page inside the current one.
void OstrelIprWindow::LayoutSidebarPages() {
  TabGroupBegin(kSidebarTabs, BFH_SCALEFIT | BFV_SCALEFIT, 0);

  GroupBegin(kPostPage, BFH_SCALEFIT | BFV_SCALEFIT, 1, 2, GeLoadString(100022), 0);
  GroupBegin(1205, BFH_SCALEFIT | BFV_SCALEFIT, 3, 0, String(), 0);
  AddStaticText(1206, BFH_LEFT, 0, 0, GeLoadString(100023), 0);
  BaseContainer treeSettings;
  treeSettings.SetBool(TREEVIEW_FIXED_LAYOUT, true);
  treeSettings.SetBool(TREEVIEW_FLAT_LIST, true);
  treeSettings.SetBool(TREEVIEW_OUTSIDE_DROP, true);
  treeSettings.SetBool(TREEVIEW_BORDER, true);
  AddCustomGui(kImagerTree, CUSTOMGUI_TREEVIEW, String(), BFH_SCALEFIT | BFV_SCALEFIT, 0, 0, treeSettings);
  GroupBegin(1207, BFH_LEFT, 2, 0, String(), 0);
  AddButton(1148, BFH_LEFT, 0, 0, GeLoadString(100024));
  AddButton(1162, BFH_LEFT, 0, 0, GeLoadString(100025));
  GroupEnd();
  GroupEnd();
  AddSeparatorH(0);
  // Starts with an empty container; BuildSidebar looks the gadget up by this id once the layout is
  // complete.
  AddCustomGui(kImagerAttributes, CUSTOMGUI_DESCRIPTION, String(), BFH_SCALEFIT | BFV_SCALEFIT, 0, 0, BaseContainer());
  GroupEnd();

  GroupBegin(kDisplayFilterPage, BFH_SCALEFIT | BFV_SCALEFIT, 1, 0, GeLoadString(100026), 0);
  ScrollGroupBegin(1270, BFH_SCALEFIT | BFV_SCALEFIT, 0);
  GroupBegin(1271, BFH_SCALEFIT, 1, 0, String(), 0);
  // The display switch stays outside the groups it controls, so it can still be clicked after it
  // has greyed them out.
  GroupBegin(1208, BFH_SCALEFIT, 2, 0, String(), 0);
  AddLabel(*this, 100027);
  AddCheckbox(kDisplaySwitch, BFH_LEFT, 0, 0, String());
  GroupEnd();

  AddSectionBar(*this, kSections[0].bar, GeLoadString(kSections[0].bar), sectionFolds[0], true);
  // The same id as kSections[0].group, which lets UpdateSidebar fold it and enable it by its own
  // name.
  GroupBegin(kColourGroup, BFH_SCALEFIT, 1, 0, String(), 0);
  GroupBegin(1213, BFH_SCALEFIT, 2, 0, String(), 0);
  AddLabel(*this, 100084);
  AddCheckbox(kColourAdjust, BFH_LEFT, 0, 0, String());
  GroupEnd();
  AddSeparatorH(0);
  // A group of its own inside the colour section: disabling it through colourAdjust leaves the
  // kColourAdjust checkbox above usable.
  GroupBegin(kAdjustmentsGroup, BFH_SCALEFIT, 1, 0, String(), 0);
  GroupBegin(1210, BFH_SCALEFIT, 2, 0, String(), 0);
  AddLabel(*this, 100028);
  AddEditSlider(1050, BFH_SCALEFIT);
  AddLabel(*this, 100029);
  AddEditSlider(1051, BFH_SCALEFIT);
  GroupEnd();
  AddSeparatorH(0);
  GroupBegin(1211, BFH_SCALEFIT, 2, 0, String(), 0);
  const std::pair<Int32, Int32> adjustments[] = {{100030, 1047}, {100031, 1048}, {100032, 1049}};
  for (auto [label, id] : adjustments) {
    AddLabel(*this, label);
    AddEditSlider(id, BFH_SCALEFIT);
  }
  GroupEnd();
  AddSeparatorH(0);
  GroupBegin(1212, BFH_SCALEFIT, 2, 0, String(), 0);
  AddLabel(*this, 100033);
  AddCheckbox(kFilterInvert, BFH_LEFT, 0, 0, String());
  GroupEnd();
  GroupEnd();
  GroupEnd();

  AddSectionBar(*this, kSections[1].bar, GeLoadString(kSections[1].bar), sectionFolds[1], true);
  GroupBegin(kSections[1].group, BFH_SCALEFIT, 1, 0, String(), 0);
  // Four columns hold two label and checkbox pairs, so the eight guides take four rows. The list
  // is separate from the section's group because the fold hides the outer one and the display
  // switch disables the inner one.
  GroupBegin(kGuideList, BFH_SCALEFIT, 4, 0, String(), 0);
  for (auto [label, id] : kGuideEnables) {
    AddLabel(*this, label);
    AddCheckbox(id, BFH_LEFT, 0, 0, String());
  }
  GroupEnd();
  GroupEnd();

  // The bar takes its fold state from sectionFolds at build time; the group below it is hidden
  // later, by UpdateSidebar.
  for (const GuideSection& guide : GuideSections()) {
    const SectionRow& section = kSections[guide.section];
    AddSectionBar(*this, section.bar, GeLoadString(section.bar), sectionFolds[guide.section], true);
    GroupBegin(section.group, BFH_SCALEFIT, 2, 0, String(), 0);
    for (const GuideGadget& gadget : guide.gadgets) AddGuideGadget(*this, gadget);
    GroupEnd();
  }
  // Closes the inner column, the scroll group and the page, in that order.
  GroupEnd();
  GroupEnd();
  GroupEnd();

  GroupBegin(kPixelInfoPage, BFH_SCALEFIT | BFV_SCALEFIT, 1, 0, GeLoadString(100034), 0);
  // Takes up space only while the pixel information is locked; UpdateSidebar hides it otherwise.
  AddButton(kUnlockButton, BFH_SCALEFIT, 0, 0, GeLoadString(100035));
  GroupBegin(1219, BFH_SCALEFIT, 2, 0, String(), 0);
  AddStaticText(1123, BFH_LEFT, 0, 0, GeLoadString(100036), 0);
  AddStaticText(kPixelCoordinates, BFH_SCALEFIT, 0, 0, String(), 0);
  AddStaticText(1125, BFH_LEFT, 0, 0, GeLoadString(100037), 0);
  AddStaticText(kPixelObjectName, BFH_SCALEFIT, 0, 0, String(), 0);
  GroupEnd();
  GroupBegin(1220, BFH_SCALEFIT, 2, 0, String(), 0);
  AddColorField(kPixelSwatch, BFH_LEFT, 20, 20);
  AddMultiLineEditText(kPixelValues, BFH_SCALEFIT);
  GroupEnd();
  AddMultiLineEditText(1129, BFH_SCALEFIT);
  AddSeparatorH(0);
  GroupBegin(1221, BFH_SCALEFIT, 2, 0, String(), 0);
  AddLabel(*this, 100038);
  AddCheckbox(1130, BFH_LEFT, 0, 0, String());
  GroupEnd();
  GroupEnd();

  GroupEnd();  // tab group
}

// Looks both custom gadgets up again after every build, because flushing the panel group removes
// the old ones and would leave the stored pointers dangling.
void OstrelIprWindow::BuildSidebar() {
  LayoutSidebarPages();
  imagerAttributesGui = static_cast<DescriptionCustomGui*>(FindCustomGui(kImagerAttributes, CUSTOMGUI_DESCRIPTION));
  imagerTreeGadget = static_cast<TreeViewCustomGui*>(FindCustomGui(kImagerTree, CUSTOMGUI_TREEVIEW));
  if (imagerTreeGadget) {
    // Column 0 shows a checkbox and column 1 the tree entry. The ids here must match the column
    // count of 2 passed to SetLayout.
    BaseContainer layout;
    layout.SetInt32(0, LV_CHECKBOX);
    layout.SetInt32(1, LV_TREE);
    imagerTreeGadget->SetLayout(2, layout);
  }
}

// Three columns and one row, for the strips of positions 0 and 1. The vertical builder uses the
// same group and button ids, so only one strip may exist at a time.
void OstrelIprWindow::BuildHorizontalSidebarTabs() {
  GroupBegin(kStripGroup, BFH_LEFT, 3, 1, String(), 0);
  GroupBorderNoTitle(BORDER_NONE);
  GroupSpace(0, 0);
  for (const TabRow& tab : kTabs) {
    BaseContainer settings;
    settings.SetBool(BITMAPBUTTON_BUTTON, true);
    AddCustomGui(tab.button, CUSTOMGUI_BITMAPBUTTON, String(), BFH_LEFT, 0, 0, settings);
  }
  GroupEnd();
  // A button that isn't found leaves a null entry, which UpdateSidebar skips. The others start
  // with the inactive icon until UpdateSidebar picks the right one.
  for (std::size_t i = 0; i < std::size(kTabs); ++i) {
    sidebarTabGuis[i] =
        static_cast<BitmapButtonCustomGui*>(FindCustomGui(kTabs[i].button, CUSTOMGUI_BITMAPBUTTON));
    if (!sidebarTabGuis[i]) continue;
    sidebarTabGuis[i]->SetTooltip(GeLoadString(kTabs[i].tooltip));
    sidebarTabGuis[i]->SetImage(kTabs[i].horizontal[0]);
  }
}

// The counterpart for positions 2 and 3: one column, three rows and the turned icons.
void OstrelIprWindow::BuildVerticalSidebarTabs() {
  GroupBegin(kStripGroup, BFV_TOP, 1, 3, String(), 0);
  GroupBorderNoTitle(BORDER_NONE);
  GroupSpace(0, 0);
  for (const TabRow& tab : kTabs) {
    BaseContainer settings;
    settings.SetBool(BITMAPBUTTON_BUTTON, true);
    AddCustomGui(tab.button, CUSTOMGUI_BITMAPBUTTON, String(), BFV_TOP, 0, 0, settings);
  }
  GroupEnd();
  for (std::size_t i = 0; i < std::size(kTabs); ++i) {
    sidebarTabGuis[i] =
        static_cast<BitmapButtonCustomGui*>(FindCustomGui(kTabs[i].button, CUSTOMGUI_BITMAPBUTTON));
    if (!sidebarTabGuis[i]) continue;
    sidebarTabGuis[i]->SetTooltip(GeLoadString(kTabs[i].tooltip));
    sidebarTabGuis[i]->SetImage(kTabs[i].vertical[0]);
  }
}

// Derives everything from the members, the image area's guides and the selected tab, so it can be
// called again after any change.
void OstrelIprWindow::UpdateSidebar() {
  for (Int32 p = 0; p < 4; ++p) {
    // The strip at the docked side stays visible even when the panel is hidden, so its tabs remain
    // within reach.
    HideElement(kFirstStripGroup + p, p != sidebarPosition);
    HideElement(kFirstPanelGroup + p, !(sidebarShown && p == sidebarPosition));
  }
  HideElement(kUnlockButton, !pixelInfoLocked);

  const IPRImageArea& area = *GetImageArea();
  HideElement(kColourGroup, !sectionFolds[0]);
  Enable(kColourGroup, displaySwitch);
  Enable(kAdjustmentsGroup, colourAdjust);
  // Starts at 1 because the colour section was folded above under its own constant.
  for (std::size_t i = 1; i < kSections.size(); ++i) HideElement(kSections[i].group, !sectionFolds[i]);

  Enable(kGuideList, displaySwitch);
  // A guide's settings are usable only if the display switch, the common guide switch and the
  // guide's own switch are all on. Guide 0, for example, controls kSections[2], group 1231.
  for (std::size_t guide = 0; guide < 8; ++guide)
    Enable(kSections[guide + 2].group, displaySwitch && area.guides.guidesOn && GuideOn(area.guides, guide));

  // The menu ids 1224 to 1227 stand for positions 0 to 3.
  for (Int32 p = 0; p < 4; ++p) MarkMenu(1224 + p, p == sidebarPosition);
  // With the panel hidden this is 0, so no tab is marked and all buttons get their inactive icon.
  const Int32 page = GetShownSidebarPage();
  const bool vertical = sidebarPosition == 2 || sidebarPosition == 3;
  for (std::size_t i = 0; i < std::size(kTabs); ++i) {
    MarkMenu(kTabs[i].button, page == kTabs[i].page);
    if (!sidebarTabGuis[i]) continue;
    const Int32* icons = vertical ? kTabs[i].vertical : kTabs[i].horizontal;
    sidebarTabGuis[i]->SetImage(icons[page == kTabs[i].page ? 1 : 0]);
  }
  // Hiding or showing elements takes effect in the layout only after this call, so it follows all
  // the HideElement calls.
  LayoutChanged(kMainGroup);
  pixelInfoPanel = page == kPixelInfoPage;
  if (page == kPostPage) RebuildImagerList();
}

// The flag and the tab selection must be set before UpdateSidebar, which reads both back to choose
// the marks and icons.
void OstrelIprWindow::ShowSidebarPage(Int32 page) {
  sidebarShown = true;
  SetInt32(kSidebarTabs, page);
  SaveSettings();
  UpdateSidebar();
}

void OstrelIprWindow::HideSidebar() {
  sidebarShown = false;
  SaveSettings();
  UpdateSidebar();
}

// The section's gadgets are only hidden, not removed, so they keep their values while folded. A
// flag outside the table is ignored.
void OstrelIprWindow::ToggleSidebarSection(Int32 flag) {
  if (flag < 0 || flag >= kSectionCount) return;
  sectionFolds[flag] = !sectionFolds[flag];
  SaveDisplaySettings();
  UpdateSidebar();
}

void OstrelIprWindow::SetSidebarPosition(Int32 position) {
  sidebarPosition = position;
  SaveSettings();
  RelayoutSidebar();
}

// Rebuilds strip and panel from nothing, because the gadgets have fixed ids and can't exist at two
// sides at once.
void OstrelIprWindow::RelayoutSidebar() {
  // The position is added to the first group ids, so a value outside 0 to 3 would address foreign
  // groups.
  if (sidebarPosition < 0 || sidebarPosition > 3) sidebarPosition = 3;
  const Int32 p = sidebarPosition;
  // The tab group's page goes with the panel's gadgets: keep it across the rebuild.
  Int32 page = kPostPage;
  // If there is no tab group yet, as on a first build, the page stays at kPostPage.
  GetInt32(kSidebarTabs, page);
  // Flushes all four strips, not just the new one, so the old side loses its buttons before the
  // same ids are added again.
  for (Int32 q = 0; q < 4; ++q) {
    LayoutFlushGroup(kFirstStripGroup + q);
    LayoutChanged(kFirstStripGroup + q);
  }
  LayoutFlushGroup(kFirstStripGroup + p);
  if (p < 2)
    BuildHorizontalSidebarTabs();
  else
    BuildVerticalSidebarTabs();
  LayoutChanged(kFirstStripGroup + p);

  // Must come before the panels are flushed; RestoreDisplaySettings below fills the new gadgets,
  // which start without the user's values.
  SaveDisplaySettings();
  for (Int32 q = 0; q < 4; ++q) {
    LayoutFlushGroup(kFirstPanelGroup + q);
    LayoutChanged(kFirstPanelGroup + q);
  }
  LayoutFlushGroup(kFirstPanelGroup + p);
  BuildSidebar();
  // Possible only after BuildSidebar, when the tab group exists again.
  SetInt32(kSidebarTabs, page);
  RestoreDisplaySettings();
  RebuildImagerList();
  LayoutChanged(kFirstPanelGroup + p);
  // Comes last, since the fresh gadgets are all visible and enabled until the state is applied to
  // them.
  UpdateSidebar();
}
