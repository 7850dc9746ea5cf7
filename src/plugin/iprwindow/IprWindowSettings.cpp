/*
 * Writes the window's state into a BaseContainer and reads it back, upgrading values stored by
 * older data levels. IprWindowSettings drives both directions: it hands the container to the
 * toolbar values and the display settings, then handles the remaining keys itself. All parts share
 * one flat container, so a key must be unique across them and must be the same in Save and
 * Restore. Restore ends with the view transform's migration, which needs the toolbar values and
 * item visibility already read.
 */
#include "plugin/iprwindow/IprWindowSettings.h"

#include "plugin/iprwindow/IprDisplayFields.h"
#include "plugin/iprwindow/IprIsolationIds.h"

#include "plugin/util/ids/RendererAovs.h"

namespace {

// Holds the data level of the save, which the limits below are compared with. Each limit is
// inclusive: it names the last level that still needs the old treatment.
constexpr Int32 kVersionKey = 1;
// Versions whose stored meaning changed.
constexpr Int32 kMotionBlurInvertedUpTo = 1000022;
constexpr Int32 kHiddenViewTransformResetUpTo = 1000112;
constexpr Int32 kOldViewTransformNamesUpTo = 1000152;

// The switches that GuidesOn tests, as member pointers so that one loop covers them. A guide whose
// switch is not listed here would not turn the guides on by itself.
constexpr bool IprGuides::*kGuideEnables[] = {
    &IprGuides::safeFrameAOn, &IprGuides::safeFrameBOn, &IprGuides::gridOn,   &IprGuides::diagonalOn,
    &IprGuides::slantsOn,     &IprGuides::sectionsOn,   &IprGuides::spiralOn, &IprGuides::centerMarksOn,
};

// The container stores a guide colour as a vector, with r, g and b in x, y and z; ToColour is the
// way back.
Vector ToVector(const IprGuideColor& colour) { return Vector(colour.r, colour.g, colour.b); }
IprGuideColor ToColour(const Vector& v) { return {v.x, v.y, v.z}; }

}  // namespace

// Also the AOV that a restored toolbar selects when the container holds no selection.
Int32 IprRgbaAovId() {
  return AovIds::kBeauty;
}
Int32 IprAlphaAovId() {
  return AovIds::kAlpha;
}
Int32 IprIdAovId() {
  return AovIds::kObjectId;
}
Int32 IprDepthAovId() {
  return AovIds::kDepth;
}

// ---- toolbar gadgets -------------------------------------------------------------------------

void IprToolbarValues::Save(BaseContainer& settings) const {
  // Each value is kept under the id of its gadget, so renumbering a gadget would lose what was
  // stored for it.
  settings.SetFloat(IprGadgets::kScaleField, scale);
  settings.SetInt32(IprGadgets::kWidthField, width);
  settings.SetInt32(IprGadgets::kHeightField, height);
  settings.SetFloat(IprGadgets::kFittedScaleField, fittedScale);
  settings.SetInt32(IprGadgets::kFittedWidthField, fittedWidth);
  settings.SetInt32(IprGadgets::kFittedHeightField, fittedHeight);
  settings.SetFloat(IprGadgets::kZoomField, zoom);
  settings.SetInt32(IprGadgets::kAovSelector, aovId);
  settings.SetInt32(IprGadgets::kCameraCombo, camera);
  settings.SetString(IprGadgets::kViewTransform, viewTransform);
  settings.SetInt32(IprGadgets::kChannelCombo, channel);
}

// The fallbacks are fixed and do not depend on the current members: an empty container gives 800 x
// 600, a scale and zoom of 1.0 (100 %) and the view transform "view_default".
void IprToolbarValues::Restore(const BaseContainer& settings) {
  width = settings.GetInt32(IprGadgets::kWidthField, 800);
  height = settings.GetInt32(IprGadgets::kHeightField, 600);
  scale = settings.GetFloat(IprGadgets::kScaleField, 1.0);
  fittedScale = settings.GetFloat(IprGadgets::kFittedScaleField, 1.0);
  fittedWidth = settings.GetInt32(IprGadgets::kFittedWidthField, 800);
  fittedHeight = settings.GetInt32(IprGadgets::kFittedHeightField, 600);
  zoom = settings.GetFloat(IprGadgets::kZoomField, 1.0);
  aovId = settings.GetInt32(IprGadgets::kAovSelector, IprRgbaAovId());
  camera = settings.GetInt32(IprGadgets::kCameraCombo, 0);
  viewTransform = settings.GetString(IprGadgets::kViewTransform, String("view_default"));
  channel = settings.GetInt32(IprGadgets::kChannelCombo, 0);
}

// ---- display settings ------------------------------------------------------------------------

const Int32 IprDisplaySettings::kSectionKeys[kSectionCount] = {1063, 1228, 1231, 1235, 1239,
                                                                1243, 1247, 1253, 1261, 1266};

// True when the display switch is on and at least one guide is enabled; with the switch off,
// enabled guides do not count.
bool IprDisplaySettings::GuidesOn() const {
  if (!filterSwitch) return false;
  for (bool IprGuides::*enable : kGuideEnables)
    if (guides.*enable) return true;
  return false;
}

// Finds the open flag by the key's position in kSectionKeys: 1231 is at index 2 and gives
// sectionOpen[2]. The pointer leads into this object, so writing through it changes what Save
// stores; an unknown key gives null.
bool* IprDisplaySettings::SectionOpen(Int32 key) {
  for (Int32 i = 0; i < kSectionCount; ++i)
    if (kSectionKeys[i] == key) return &sectionOpen[i];
  return nullptr;
}

void IprDisplaySettings::Save(BaseContainer& settings) const {
  settings.SetBool(IprGadgets::kDisplaySwitch, filterSwitch);
  settings.SetBool(IprGadgets::kColourAdjust, colourAdjustmentsOn);
  // The filter and guide values are table-driven. Save and Restore walk the same rows, so a new
  // row is stored and read back without a change here.
  for (const IprFilterField& row : kIprFilterFields) settings.SetFloat(row.id, filter.*row.member);
  settings.SetBool(IprGadgets::kFilterInvert, filter.invert);
  for (Int32 i = 0; i < kSectionCount; ++i) settings.SetBool(kSectionKeys[i], sectionOpen[i]);
  for (const IprGuideBoolField& row : kIprGuideBools) settings.SetBool(row.id, guides.*row.member);
  for (const IprGuideNumberField& row : kIprGuideNumbers) settings.SetFloat(row.id, guides.*row.member);
  for (const IprGuideIntField& row : kIprGuideInts) settings.SetInt32(row.id, guides.*row.member);
  for (const IprGuideColourField& row : kIprGuideColours) settings.SetVector(row.id, ToVector(guides.*row.member));
}

void IprDisplaySettings::Restore(const BaseContainer& settings) {
  // A missing key keeps the member's current value here, as it does for the sections and guides
  // below, while the filter values take their row's fallback. Restoring into a used object can
  // therefore keep some of its old display state.
  filterSwitch = settings.GetBool(IprGadgets::kDisplaySwitch, filterSwitch);
  colourAdjustmentsOn = settings.GetBool(IprGadgets::kColourAdjust, colourAdjustmentsOn);
  for (const IprFilterField& row : kIprFilterFields)
    filter.*row.member = static_cast<float>(settings.GetFloat(row.id, row.fallback));
  filter.invert = settings.GetBool(IprGadgets::kFilterInvert, false);
  // Computed only after the switches and filter values above have been read, so that it reflects
  // the restored state.
  filter.on = FilterOn();
  for (Int32 i = 0; i < kSectionCount; ++i) sectionOpen[i] = settings.GetBool(kSectionKeys[i], sectionOpen[i]);
  for (const IprGuideBoolField& row : kIprGuideBools) guides.*row.member = settings.GetBool(row.id, guides.*row.member);
  for (const IprGuideNumberField& row : kIprGuideNumbers)
    guides.*row.member = settings.GetFloat(row.id, guides.*row.member);
  for (const IprGuideIntField& row : kIprGuideInts) guides.*row.member = settings.GetInt32(row.id, guides.*row.member);
  for (const IprGuideColourField& row : kIprGuideColours)
    guides.*row.member = ToColour(settings.GetVector(row.id, ToVector(guides.*row.member)));
  // Has to come last: GuidesOn reads filterSwitch and the guide switches restored above.
  guides.guidesOn = GuidesOn();
}

// ---- the whole container ---------------------------------------------------------------------

void IprWindowSettings::Save(BaseContainer& settings) const {
  // Writes the current level, not the version member, which holds the level of the container last
  // restored. The values below are saved in their present meaning, so this level must lie above
  // the limits at the top.
  settings.SetInt32(kVersionKey, kTamrikDataLevel);
  toolbar.Save(settings);
  display.Save(settings);
  // The keys run x0, x1, y0, y1: both horizontal edges come before the vertical ones.
  settings.SetBool(1013, region.on);
  settings.SetFloat(1014, region.x0);
  settings.SetFloat(1015, region.x1);
  settings.SetFloat(1016, region.y0);
  settings.SetFloat(1017, region.y1);
  settings.SetBool(1021, snapshotFromRegion);
  settings.SetString(1108, snapshotNamePattern);
  settings.SetBool(IprGadgets::kShowPixelInfo, showPixelInfo);
  settings.SetBool(1059, sidebarShown);
  settings.SetInt32(IprGadgets::kSidebarTabs, sidebarPage);
  // Separators have menu id 0 and are skipped; they would all write to the same key 0.
  for (const IprToolbarItem& item : toolbarItems)
    if (item.menuId != 0) settings.SetBool(item.menuId, item.shown);
  settings.SetBool(1138, debugShadingOn);
  settings.SetInt32(1034, debugPresetId);
  settings.SetInt32(IprGadgets::kResolutionModePopup, resolutionMode);
  settings.SetBool(IprGadgets::kLockRatio, lockRatio);
  settings.SetBool(IprGadgets::kRenderAllAovs, renderAllAovs);
  // 1035 is the motion blur button's own id and holds its state; whether the button is visible is
  // stored under its menu id, 1093. Auto Tx does the same with 1136 and 1137.
  settings.SetBool(1035, motionBlur);
  settings.SetBool(1136, autoTx);
  settings.SetBool(IprGadgets::kAnamorphic, anamorphic);
  settings.SetBool(IprGadgets::kViewportMode, viewportMode);
  settings.SetBool(kIprIsolateEnabled, isolation.on);
  settings.SetBool(kIprIsolateObjects, isolation.objects);
  settings.SetBool(kIprIsolateLights, isolation.lights);
  settings.SetBool(kIprIsolateMaterials, isolation.materials);
  settings.SetBool(kIprIsolateHierarchy, isolation.descendants);
  settings.SetBool(kIprIsolateLocked, isolation.keep);
  // The isolated elements are only meaningful while locked; an unlocked save keeps what the
  // key held.
  if (isolation.keep) settings.SetContainer(1105, isolatedElements);
  settings.SetBool(IprGadgets::kAutoStart, autoStart);
  settings.SetBool(IprGadgets::kToolbarArrow, toolbarExpanded);
  settings.SetInt32(IprGadgets::kSidebarPosition, sidebarPosition);
  settings.SetContainer(IprGadgets::kPostWeights, sidebarWeights);
}

void IprWindowSettings::Restore(const BaseContainer& settings) {
  // A container without a version reads as 0 and so gets every migration.
  version = settings.GetInt32(kVersionKey, 0);
  toolbar.Restore(settings);
  display.Restore(settings);
  // Without stored values the region is off and spans 0.2 to 0.8 on both axes.
  region.on = settings.GetBool(1013, false);
  region.x0 = static_cast<float>(settings.GetFloat(1014, 0.2));
  region.x1 = static_cast<float>(settings.GetFloat(1015, 0.8));
  region.y0 = static_cast<float>(settings.GetFloat(1016, 0.2));
  region.y1 = static_cast<float>(settings.GetFloat(1017, 0.8));
  snapshotFromRegion = settings.GetBool(1021, false);
  snapshotNamePattern = settings.GetString(1108, String("snapshot <index>"));
  showPixelInfo = settings.GetBool(IprGadgets::kShowPixelInfo, false);
  sidebarShown = settings.GetBool(1059, false);
  sidebarPage = settings.GetInt32(IprGadgets::kSidebarTabs, 0);
  // The fallback is the item's current flag, so an item added after the container was saved keeps
  // its visibility from the table.
  for (IprToolbarItem& item : toolbarItems)
    if (item.menuId != 0) item.shown = settings.GetBool(item.menuId, item.shown);
  debugShadingOn = settings.GetBool(1138, false);
  debugPresetId = settings.GetInt32(1034, 0);
  resolutionMode = settings.GetInt32(IprGadgets::kResolutionModePopup, kScaledResolution);
  lockRatio = settings.GetBool(IprGadgets::kLockRatio, false);
  renderAllAovs = settings.GetBool(IprGadgets::kRenderAllAovs, false);
  // Auto start, the expanded toolbar and auto Tx fall back to on, unlike most switches here.
  autoStart = settings.GetBool(IprGadgets::kAutoStart, true);
  toolbarExpanded = settings.GetBool(IprGadgets::kToolbarArrow, true);
  sidebarPosition = settings.GetInt32(IprGadgets::kSidebarPosition, 3);

  // Up to 1000022 the key meant "motion blur off".
  motionBlur = version > kMotionBlurInvertedUpTo ? settings.GetBool(1035, false) : !settings.GetBool(1035, true);
  // For the motion blur line above: a stored true means off at level 1000022 and on at 1000023.
  // The old branch falls back to true before negating, so a missing key gives off in both cases.
  autoTx = settings.GetBool(1136, true);
  anamorphic = settings.GetBool(IprGadgets::kAnamorphic, false);
  viewportMode = settings.GetBool(IprGadgets::kViewportMode, false);
  isolation.on = settings.GetBool(kIprIsolateEnabled, false);
  isolation.objects = settings.GetBool(kIprIsolateObjects, true);
  isolation.lights = settings.GetBool(kIprIsolateLights, true);
  isolation.materials = settings.GetBool(kIprIsolateMaterials, false);
  isolation.descendants = settings.GetBool(kIprIsolateHierarchy, true);
  isolation.keep = settings.GetBool(kIprIsolateLocked, false);
  // Mirrors Save, which writes the elements only while locked; otherwise the member keeps its
  // present content.
  if (isolation.keep) isolatedElements = settings.GetContainer(1105);
  // Tests for the key first, because GetContainer returns an empty container for a missing one and
  // would wipe the present weights.
  if (settings.GetDataPointer(IprGadgets::kPostWeights)) sidebarWeights = settings.GetContainer(IprGadgets::kPostWeights);

  // Runs after toolbar.Restore and the item loop, since it takes the restored name and the
  // restored visibility of the colour space list.
  toolbar.viewTransform = MigratedViewTransform(settings, toolbarItems, toolbar.viewTransform);
}

// Returns the name to use in place of shown, which is a view transform name and not a flag. The
// level is read from the container itself, so the result does not depend on the version member.
String MigratedViewTransform(const BaseContainer& settings, const IprToolbarItems& items, const String& shown) {
  const Int32 version = settings.GetInt32(kVersionKey, 0);
  String name = shown;
  // At level 1000100 with the colour space list hidden, any name becomes "view_default". If the
  // table has no such item, FindToolbarItem's empty item counts as shown and the name stays.
  if (version <= kHiddenViewTransformResetUpTo && !FindToolbarItem(items, IprGadgets::kColourSpaceList).shown)
    name = String("view_default");
  // Applies whether or not the list is shown: at level 1000120 "auto" becomes "view_default",
  // while a name other than these two passes through unchanged.
  if (version <= kOldViewTransformNamesUpTo && (name == String("C4D display") || name == String("auto")))
    name = String("view_default");
  return name;
}
