// The IPR window's toolbar: the 24 items of IprToolbarItems laid out in rows that fit the
// window's width (group 1171 is flushed and rebuilt when the rows change), their gadgets,
// icons and enabling, the show commands of the "View" menu and the expand arrow.
#include "c4d_basecontainer.h"
#include "c4d_general.h"
#include "c4d_gui.h"
#include "c4d_resource.h"
#include "plugin/iprwindow/IprResolutionPresets.h"
#include "plugin/iprwindow/IprIsolationIds.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/customgui/OstrelColorSpaceCustomGui.h"
#include "plugin/customgui/OstrelComboPopupCustomGui.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/render/TestRenderer.h"
#include "plugin/iprwindow/IprWindowIcons.h"

namespace {

constexpr Int32 kToolbarScroll = 1176;
constexpr Int32 kToolbarRowsGroup = 1177;
// Row r of the toolbar gets the group id 2900 + r, which lets UpdateToolbar hide rows by index.
constexpr Int32 kFirstRowGroup = 2900;
constexpr Int32 kArrowGroup = 1190;
constexpr Int32 kFieldWidth = 70;

// One bitmap button: its gadget id, its icon resources and the string id of its tooltip, where 0
// means no tooltip. A second icon also makes it a toggle button.
struct ButtonRow {
  Int32 gadget;
  Int32 firstIcon;
  Int32 secondIcon;  // 0: a one-icon button
  Int32 tooltip;
};
constexpr ButtonRow kButtons[] = {
    {1001, kIprIconStartOff, kIprIconStartOn, 100000},
    {1002, kIprIconPauseOff, kIprIconPauseOn, 100001},
    {1174, kIprIconTestRenderOff, kIprIconTestRenderOn, 100002},
    {1159, kIprIconImagersOff, kIprIconImagersOn, 100008},
    {1058, kIprIconFilterOff, kIprIconFilterOn, 100009},
    {1034, kIprIconDebugOff, kIprIconDebugOn, 100010},
    {kIprIsolateEnabled, kIprIconIsolateOff, kIprIconIsolateOn, 100011},
    {1012, kIprIconRegionOff, kIprIconRegionOn, 100012},
    {1035, kIprIconMotionBlurOff, kIprIconMotionBlurOn, 100013},
    {1136, kIprIconAutoTxOff, kIprIconAutoTxOn, 100014},
    {1079, kIprIconReloadTextures, 0, 100019},
    {1011, kIprIconSnapshot, 0, 100020},
    {1172, kIprIconCopy, 0, 100021},
};

// A null result tells BuildToolbar that the item is not a bitmap button and has to be built by its
// switch.
const ButtonRow* FindButton(Int32 gadget) {
  for (const ButtonRow& row : kButtons)
    if (row.gadget == gadget) return &row;
  return nullptr;
}

// Gadgets of the resolution modes, kFixedResolution first: shown in their mode, the read-only
// ones disabled.
struct ModeGadgets {
  std::vector<Int32> shown;
  std::vector<Int32> readOnly;
};
// UpdateToolbar indexes this table with mode - kFixedResolution, so the rows must stay in the
// order of the mode values. The first id in each row is the mode's label, built in BuildToolbar.
const ModeGadgets kModeGadgets[] = {
    {{1164, IprGadgets::kResolutionPreset, IprGadgets::kWidthField, IprGadgets::kHeightField}, {}},
    {{1165, IprGadgets::kScaleField}, {}},
    {{1166, IprGadgets::kFittedScaleField}, {IprGadgets::kFittedScaleField}},
    {{1168, IprGadgets::kFittedWidthField, IprGadgets::kFittedHeightField},
     {IprGadgets::kFittedWidthField, IprGadgets::kFittedHeightField}},
};

// Usable only outside a test render.
constexpr Int32 kRenderOnlyGadgets[] = {1027, 1034, kIprIsolateEnabled, 1012, 1035,
                                       1136, 1082, IprGadgets::kColourSpaceList, 1102, 1079};

}  // namespace

void OstrelIprWindow::InitToolbarItems() { toolbarItems = MakeIprToolbarItems(); }

OstrelIprWindow::ToolbarItem& OstrelIprWindow::FindToolbarItem(Int32 gadgetId) {
  for (ToolbarItem& item : toolbarItems)
    if (item.gadgetId == gadgetId) return item;
  // One shared empty item; reset on every use, so a caller's write never sticks.
  static ToolbarItem none;
  none = ToolbarItem{};
  return none;
}

// Measures the gadgets as they stand in the window and fills rows with indices into toolbarItems,
// not gadget ids. It stores nothing itself, so ToolbarRowsChanged can use it as a trial run and
// RebuildToolbar can pass the members.
void OstrelIprWindow::LayoutToolbarRows(std::vector<std::vector<Int32>>& rows, Int32& rowWidth) {
  Int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  GetVisibleArea(kToolbarScroll, &x1, &y1, &x2, &y2);
  rowWidth = x2 - x1;
  // BuildToolbar leaves the arrow group out when there is exactly one row, so the width starts
  // from 0.
  Int32 arrowWidth = 0;
  GetItemDim(kArrowGroup, nullptr, nullptr, &arrowWidth, nullptr);
  rows = LayoutIprToolbarRows(toolbarItems, rowWidth, [this](Int32 gadget) {
    Int32 width = 0;
    GetItemDim(gadget, nullptr, nullptr, &width, nullptr);
    return width;
  }, arrowWidth);
}

bool OstrelIprWindow::ToolbarRowsChanged() {
  std::vector<std::vector<Int32>> rows;
  Int32 width = 0;
  LayoutToolbarRows(rows, width);
  // The width counts as well as the rows: going from 800 to 790 pixels reports a change even if
  // each item stays in its row.
  return width != toolbarRowWidth || rows != toolbarRows;
}

// The order matters. The rows are measured and the field values saved while the old gadgets still
// exist; the flush then removes them, the build creates empty ones and the saved values go back
// in. UpdateToolbar comes last because new gadgets know nothing of the current icons, enabling or
// hidden rows.
void OstrelIprWindow::RebuildToolbar() {
  LayoutToolbarRows(toolbarRows, toolbarRowWidth);
  SaveToolbarValues();
  LayoutFlushGroup(kToolbarGroup);
  BuildToolbar();
  RestoreToolbarValues();
  LayoutChanged(kToolbarGroup);
  UpdateToolbar();
}

static void AddButtonGadget(OstrelIprWindow& window, const ButtonRow& row) {
  BaseContainer settings;
  settings.SetBool(BITMAPBUTTON_BUTTON, true);
  if (row.secondIcon) settings.SetBool(BITMAPBUTTON_TOGGLE, true);
  auto* button = static_cast<BitmapButtonCustomGui*>(
      window.AddCustomGui(row.gadget, CUSTOMGUI_BITMAPBUTTON, String(), 0, 0, 0, settings));
  if (!button) return;
  button->SetImage(row.firstIcon);
  // The second argument selects the image for the toggled state.
  if (row.secondIcon) button->SetImage(row.secondIcon, true);
  if (row.tooltip) button->SetTooltip(GeLoadString(row.tooltip));
}

static void AddLabelledNumber(OstrelIprWindow& window, Int32 id) {
  window.AddEditNumberArrows(id, BFH_LEFT, kFieldWidth, 0);
}

// Needs toolbarRows filled and the toolbar group open for new gadgets, as RebuildToolbar arranges.
// The nesting is scroll group, rows group, one group per row, then the items; the arrow group sits
// beside the rows group inside the scroll group. Each GroupBegin needs its GroupEnd, or later
// gadgets land in the wrong group.
void OstrelIprWindow::BuildToolbar() {
  ScrollGroupBegin(kToolbarScroll, BFH_SCALEFIT | BFV_SCALEFIT, 0);
  GroupBegin(kToolbarRowsGroup, BFH_SCALEFIT, 1, static_cast<Int32>(toolbarRows.size()), String(), 0);
  GroupBorderSpace(2, 0, 2, 0);
  for (size_t r = 0; r < toolbarRows.size(); ++r) {
    const std::vector<Int32>& row = toolbarRows[r];
    GroupBegin(kFirstRowGroup + static_cast<Int32>(r), BFH_LEFT, static_cast<Int32>(row.size()), 1, String(), 0);
    GroupSpace(2, 2);
    for (Int32 index : row) {
      // The rows hold plain indices, so one that does not fit toolbarItems is skipped rather than
      // read out of bounds.
      if (index < 0 || static_cast<size_t>(index) >= toolbarItems.size()) continue;
      const ToolbarItem& item = toolbarItems[static_cast<size_t>(index)];
      if (item.IsSeparator()) {
        AddSeparatorV(0);
        continue;
      }
      if (const ButtonRow* button = FindButton(item.gadgetId)) {
        AddButtonGadget(*this, *button);
        continue;
      }
      switch (item.gadgetId) {
        case 1027:  // resolution
          GroupBegin(1027, BFH_LEFT, 2, 1, String(), 0);
          GroupBegin(1178, BFH_LEFT, 1, 0, String(), 0);
          // Labels 0 to 2 get the ids 1164 to 1166 and label 3 gets 1168, the same ids that
          // kModeGadgets lists; the strings run from 100003 to 100006.
          for (Int32 label = 0; label < 4; ++label)
            AddStaticText(1164 + (label == 3 ? 4 : label), BFH_LEFT, 0, 0, GeLoadString(100003 + label), 0);
          AddComboBox(kResolutionModePopup, BFH_LEFT);
          // The entry ids are the mode values themselves, so the popup's value can be used as the
          // mode.
          for (Int32 mode = kFixedResolution; mode <= kFitView; ++mode)
            AddChild(kResolutionModePopup, mode, GeLoadString(100097 + mode));
          GroupEnd();
          GroupBegin(1179, BFH_LEFT, 0, 1, String(), 0);
          AddPopupButton(kResolutionPreset, BFH_LEFT);
          // The fields of all four modes are created side by side; UpdateToolbar then hides those
          // that do not belong to the current mode.
          for (Int32 id : {kWidthField, kHeightField, kScaleField, kFittedScaleField, kFittedWidthField,
                           kFittedHeightField})
            AddLabelledNumber(*this, id);
          GroupEnd();
          GroupEnd();
          break;
        case 1080:  // zoom
          GroupBegin(1080, BFH_LEFT, 2, 1, String(), 0);
          GroupBegin(1180, BFH_LEFT, 1, 1, String(), 0);
          AddStaticText(1181, BFH_LEFT, 0, 0, GeLoadString(100007), 0);
          GroupEnd();
          AddLabelledNumber(*this, kZoomField);
          GroupEnd();
          break;
        case 1081:  // AOV list
          GroupBegin(1081, BFH_LEFT, 2, 1, String(), 0);
          AddStaticText(1183, BFH_LEFT, 0, 0, GeLoadString(100015), 0);
          AddCustomGui(kAovSelector, kComboPopupCustomGuiId, String(), BFH_LEFT, 0, 0, BaseContainer());
          GroupEnd();
          break;
        case 1082:  // camera list
          GroupBegin(1082, BFH_LEFT, 2, 1, String(), 0);
          AddStaticText(1185, BFH_LEFT, 0, 0, GeLoadString(100016), 0);
          AddComboBox(kCameraCombo, BFH_LEFT);
          GroupEnd();
          break;
        case kColourSpaceList: {
          GroupBegin(kColourSpaceList, BFH_LEFT, 2, 1, String(), 0);
          AddStaticText(1187, BFH_LEFT, 0, 0, GeLoadString(100017), 0);
          BaseContainer settings;
          for (Int32 flag : {COLORSPACE_SHOW_VIEW_DEFAULT, COLORSPACE_HIDE_AUTO, COLORSPACE_HIDE_RAW,
                             COLORSPACE_HIDE_SRGB, COLORSPACE_HIDE_LINEAR_SRGB, COLORSPACE_HIDE_LINEAR})
            settings.SetBool(flag, true);
          AddCustomGui(kViewTransform, kColorSpaceCustomGuiId, String(), BFH_LEFT, 0, 0, settings);
          GroupEnd();
          break;
        }
        case 1102:  // channel selector
          GroupBegin(1102, BFH_LEFT, 2, 1, String(), 0);
          AddStaticText(1189, BFH_LEFT, 0, 0, GeLoadString(100018), 0);
          AddComboBox(kChannelCombo, BFH_LEFT);
          AddChild(kChannelCombo, 0, GeLoadString(100097));
          // Entry 0 has its own string, 100097; channels 1 to 9 use 100088 to 100096.
          for (Int32 channel = 1; channel <= 9; ++channel)
            AddChild(kChannelCombo, channel, GeLoadString(100087 + channel));
          GroupEnd();
          break;
        // An item that is neither a button nor one of the cases above adds no gadget to its row.
        default:
          break;
      }
    }
    GroupEnd();
  }
  GroupEnd();
  // With a single row there is nothing to fold away, so the arrow is left out. Its direction is
  // fixed here, which is why ToggleToolbarExpanded rebuilds the toolbar.
  if (toolbarRows.size() != 1) {
    GroupBegin(kArrowGroup, BFH_RIGHT, 1, 1, String(), 0);
    GroupBorderSpace(0, 2, 2, 2);
    GroupSpace(0, 0);
    AddArrowButton(kToolbarArrow, BFH_RIGHT, 0, 0, toolbarExpanded ? ARROW_UP : ARROW_DOWN);
    GroupEnd();
  }
  GroupEnd();

  // The AOV selector asks the window for its menu on every click and leaves choices to it.
  if (auto* aovSelector = static_cast<iOstrelComboPopupCustomGui*>(FindCustomGui(kAovSelector, kComboPopupCustomGuiId)))
    aovSelector->SetCallbacks(this, AovMenuFillCallback, AovMenuChoiceCallback);
  // The new camera combo has no entries yet, so the lists are filled again after each build, once
  // their gadgets exist.
  RebuildAovModel();
  RefreshCameraList();

  // The map holds raw pointers to gadgets, and a flush leaves the old ones dangling. It is
  // therefore emptied and refilled with the buttons that exist now; a button missing from the rows
  // has no entry.
  toolbarButtons.clear();
  for (const ButtonRow& row : kButtons) {
    auto* button = static_cast<BitmapButtonCustomGui*>(FindCustomGui(row.gadget, CUSTOMGUI_BITMAPBUTTON));
    if (button) toolbarButtons[row.gadget] = button;
  }
  const std::pair<Int32, void (OstrelIprWindow::*)()> popups[] = {
      {1159, &OstrelIprWindow::ShowImagerMenu},  {1058, &OstrelIprWindow::ShowDisplaySettingsMenu},
      {1034, &OstrelIprWindow::ShowDebugMenu},   {kIprIsolateEnabled, &OstrelIprWindow::ShowIsolateMenu},
      {1011, &OstrelIprWindow::ShowSnapshotMenu},
  };
  // The popup method is kept as a member pointer and called on this window. The capture copies
  // action by name because a structured binding cannot be captured directly in C++17.
  for (const auto& [gadget, action] : popups) {
    auto found = toolbarButtons.find(gadget);
    if (found != toolbarButtons.end()) found->second->SetPopupCallback([this, action = action] { (this->*action)(); });
  }
  for (const auto& [gadget, icon] :
       {std::pair{1011, kIprIconSnapshot}, std::pair{1079, kIprIconReloadTextures}, std::pair{1172, kIprIconCopy}}) {
    auto found = toolbarButtons.find(gadget);
    if (found != toolbarButtons.end()) found->second->SetImage(icon);
  }
}

// Brings icons, enabling and visibility in line with the renderer's and the window's state. It
// reads that state and changes none of it, so callers set the state first and then call this.
void OstrelIprWindow::UpdateToolbar() {
  IPRenderer* ipr = IPRenderer::GetInstance();
  const IprIsolationSettings& isolation = ipr->GetIsolation();
  const bool regionOn = ipr->GetRegion().on;
  // Buttons that are not in the current layout are missing from the map and are passed over.
  const auto setIcon = [this](Int32 gadget, Int32 icon) {
    auto found = toolbarButtons.find(gadget);
    if (found != toolbarButtons.end()) found->second->SetImage(icon);
  };
  setIcon(1001, ipr->IsActive() ? kIprIconStartOn : kIprIconStartOff);
  setIcon(1002, ipr->IsPaused() ? kIprIconPauseOn : kIprIconPauseOff);
  Enable(1002, ipr->IsActive());
  setIcon(1174, GetTestRenderer() && GetTestRenderer()->IsActive() ? kIprIconTestRenderOn : kIprIconTestRenderOff);
  setIcon(1012, regionOn ? kIprIconRegionOn : kIprIconRegionOff);
  setIcon(1159, AnyImagerEnabled() ? kIprIconImagersOn : kIprIconImagersOff);
  setIcon(1058, displaySwitch ? kIprIconFilterOn : kIprIconFilterOff);
  setIcon(1034, debugShadingOn ? kIprIconDebugOn : kIprIconDebugOff);
  // Three states: off, on, and on with keep set, which shows the locked icon. With isolation off,
  // keep has no effect on the icon.
  setIcon(kIprIsolateEnabled, !isolation.on ? kIprIconIsolateOff : isolation.keep ? kIprIconIsolateLocked : kIprIconIsolateOn);
  setIcon(1035, ipr->IsMotionBlurOn() ? kIprIconMotionBlurOn : kIprIconMotionBlurOff);
  setIcon(1136, ipr->IsAutoTx() ? kIprIconAutoTxOn : kIprIconAutoTxOff);
  // The region icon needs both the snapshot option and a region that is on; either one alone gives
  // the plain icon.
  setIcon(1011, snapshotFromRegion && regionOn ? kIprIconSnapshotRegion : kIprIconSnapshot);

  Enable(kCameraCombo, !GetImageArea()->viewportMode);
  // Items without a menu id cannot be switched by the user, so their visibility is left alone.
  for (const ToolbarItem& item : toolbarItems)
    if (item.menuId != 0) HideElement(item.gadgetId, !item.shown);

  // Shows the gadgets of the current mode and hides those of the other three. In kFixedResolution,
  // for example, label 1164, the preset popup and the width and height fields stay visible.
  for (Int32 mode = kFixedResolution; mode <= kFitView; ++mode) {
    const ModeGadgets& gadgets = kModeGadgets[mode - kFixedResolution];
    for (Int32 id : gadgets.shown) HideElement(id, mode != resolutionMode);
    for (Int32 id : gadgets.readOnly) Enable(id, false);
  }
  for (Int32 id : kRenderOnlyGadgets) Enable(id, !testRenderMode);

  // The popup is built anew on each update so that its check mark follows lockRatio. The presets
  // submenu is added only once presetsMenu exists.
  BaseContainer popup;
  popup.SetString(kLockRatio, String("Lock ratio") + String(lockRatio ? POPUP_MARK_CHECKED : ""));
  if (presetsMenu) popup.SetContainer(kIprPresetsMenuId, *presetsMenu);
  SetPopup(kResolutionPreset, popup);

  // Starts at row 1: the first row stays visible when the toolbar is folded.
  for (size_t r = 1; r < toolbarRows.size(); ++r) HideElement(kFirstRowGroup + static_cast<Int32>(r), !toolbarExpanded);
  // One layout pass at the end applies all the hiding done above.
  LayoutChanged(kMainGroup);
}

void OstrelIprWindow::ToggleToolbarItem(Int32 gadgetId) {
  ToolbarItem* item = nullptr;
  for (ToolbarItem& candidate : toolbarItems)
    if (candidate.gadgetId == gadgetId) item = &candidate;
  // Separators and items without a menu entry cannot be toggled; an unknown id ends here too.
  if (!item || item->IsSeparator() || item->menuId == 0) return;
  item->shown = !item->shown;
  MenuInitString(item->menuId, true, item->shown);
  SaveSettings();
  // The new visibility is applied before the rows are measured, and the costly rebuild runs only
  // if the measurement differs from the current layout.
  UpdateToolbar();
  if (ToolbarRowsChanged()) RebuildToolbar();
}

void OstrelIprWindow::ToggleToolbarExpanded() {
  toolbarExpanded = !toolbarExpanded;
  SaveSettings();
  RebuildToolbar();
  // Folding rows in or out changes the room left for the image, so the two modes with read-only
  // fitted fields work out their resolution again while a render is active.
  if ((resolutionMode == kFitScaled || resolutionMode == kFitView) && IPRenderer::GetInstance()->IsActive())
    ApplyResolution();
}
