// The IPR window's persisted settings: the record of IprWindowSettings filled from the
// window, its gadgets, the image area and the IPRenderer, written to the plug-in settings
// container after every change, and read back when the window initialises.
#include "c4d_basecontainer.h"
#include "plugin/iprwindow/IprDisplayFields.h"
#include "plugin/iprwindow/IprWindowSettings.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/util/documents/DocumentServices.h"

namespace {


// Gathers the display state from its two owners: the switches and section folds come from the
// window, the filter and guides from the image area.
IprDisplaySettings DisplaySettingsOf(const OstrelIprWindow& window) {
  IprDisplaySettings display;
  display.filterSwitch = window.displaySwitch;
  display.colourAdjustmentsOn = window.colourAdjust;
  display.filter = window.GetImageArea()->GetFilter();
  display.guides = window.GetImageArea()->guides;
  for (Int32 i = 0; i < IprDisplaySettings::kSectionCount; ++i) display.sectionOpen[i] = window.sectionFolds[i];
  return display;
}

}  // namespace

// Reads the gadgets themselves, so what is saved is what they hold at that moment. Code that
// changes one of these values must update its gadget before saving.
static IprToolbarValues ReadToolbarGadgets(const OstrelIprWindow& window) {
  IprToolbarValues values;
  window.GetFloat(OstrelIprWindow::kScaleField, values.scale);
  window.GetInt32(OstrelIprWindow::kWidthField, values.width);
  window.GetInt32(OstrelIprWindow::kHeightField, values.height);
  window.GetFloat(OstrelIprWindow::kFittedScaleField, values.fittedScale);
  window.GetInt32(OstrelIprWindow::kFittedWidthField, values.fittedWidth);
  window.GetInt32(OstrelIprWindow::kFittedHeightField, values.fittedHeight);
  window.GetFloat(OstrelIprWindow::kZoomField, values.zoom);
  window.GetInt32(OstrelIprWindow::kAovSelector, values.aovId);
  window.GetInt32(OstrelIprWindow::kCameraCombo, values.camera);
  window.GetString(OstrelIprWindow::kViewTransform, values.viewTransform);
  window.GetInt32(OstrelIprWindow::kChannelCombo, values.channel);
  return values;
}

// Saves just the toolbar part of the record, and does nothing when there is no settings container.
void OstrelIprWindow::SaveToolbarValues() {
  if (BaseContainer* settings = GetPluginSettingsContainer(kIprWindowId)) ReadToolbarGadgets(*this).Save(*settings);
}

void OstrelIprWindow::RestoreToolbarValues() {
  // Without a settings container the record's default values are written to the gadgets.
  IprToolbarValues values;
  if (const BaseContainer* settings = GetPluginSettingsContainer(kIprWindowId)) values.Restore(*settings);
  SetInt32(kWidthField, values.width, 0, 100000);
  SetInt32(kHeightField, values.height, 0, 100000);
  // Percent fields hold fractions: 1.0 shows as 100 percent, the upper limit of 10.0 as 1000
  // percent, and a step of 0.01 is one percent.
  SetFloat(kScaleField, values.scale, 0.0, 10.0, 0.01, FORMAT_PERCENT);
  SetFloat(kFittedScaleField, values.fittedScale, 0.0, 10.0, 0.01, FORMAT_PERCENT);
  SetInt32(kFittedWidthField, values.fittedWidth, 0, 100000);
  SetInt32(kFittedHeightField, values.fittedHeight, 0, 100000);
  ShowZoom(values.zoom);
  SetInt32(kAovSelector, values.aovId);
  SetInt32(kCameraCombo, values.camera);
  // Goes through SetViewTransform instead of SetString, so that the colour-space chooser is
  // updated along with the string.
  SetViewTransform(values.viewTransform);
  SetInt32(kChannelCombo, values.channel, 0, 9);
}

void OstrelIprWindow::SaveDisplaySettings() {
  if (BaseContainer* settings = GetPluginSettingsContainer(kIprWindowId)) DisplaySettingsOf(*this).Save(*settings);
}

void OstrelIprWindow::RestoreDisplaySettings() {
  const BaseContainer* settings = GetPluginSettingsContainer(kIprWindowId);
  if (!settings) return;
  // The record starts from the present state, and the stored values are then read over it.
  IprDisplaySettings display = DisplaySettingsOf(*this);
  display.Restore(*settings);
  // The switches and folds are the window's; filter and guide values go to the gadgets and
  // reach the image area through the gadget readers.
  displaySwitch = display.filterSwitch;
  colourAdjust = display.colourAdjustmentsOn;
  for (Int32 i = 0; i < kSectionCount; ++i) sectionFolds[i] = display.sectionOpen[i];
  SetBool(kDisplaySwitch, displaySwitch);
  SetBool(kColourAdjust, colourAdjust);
  // Each table row ties a gadget id to a member of the filter, so this loop and the one in
  // ReadDisplayFilterGadgets cover the same fields.
  for (const IprFilterField& row : kIprFilterFields)
    SetFloat(row.id, display.filter.*row.member, row.min, row.max, row.step, row.percent ? FORMAT_PERCENT : FORMAT_REAL);
  SetBool(kFilterInvert, display.filter.invert);
  for (const IprGuideBoolField& row : kIprGuideBools) SetBool(row.id, display.guides.*row.member);
  for (const IprGuideNumberField& row : kIprGuideNumbers)
    SetFloat(row.id, display.guides.*row.member, row.sliderMin, row.sliderMax, row.step,
             row.percent ? FORMAT_PERCENT : FORMAT_REAL, row.min, row.max);
  for (const IprGuideIntField& row : kIprGuideInts)
    SetInt32(row.id, display.guides.*row.member, row.sliderMin, row.sliderMax, 1, false, row.min, row.max);
  for (const IprGuideColourField& row : kIprGuideColours) {
    const IprGuideColor& colour = display.guides.*row.member;
    SetColorField(row.id, Vector(colour.r, colour.g, colour.b), 1.0, 1.0, 0);
  }
}

void OstrelIprWindow::ReadDisplayFilterGadgets() {
  // The local starts from the current value, so a getter that writes nothing leaves the setting
  // unchanged. The same pattern is used for the values below.
  Bool value = colourAdjust;
  GetBool(kColourAdjust, value);
  colourAdjust = value;
  // Filter threads may be reading the area's settings: edit a copy and hand it over whole.
  IprDisplayFilter filter = GetImageArea()->GetFilter();
  // The filter needs both switches: with the display switch off it stays off, whatever the colour
  // adjustment box says.
  filter.on = displaySwitch && colourAdjust;
  for (const IprFilterField& row : kIprFilterFields) {
    // The gadget delivers a Float while the filter stores a float, so the value goes through a
    // local and is narrowed afterwards.
    Float number = filter.*row.member;
    GetFloat(row.id, number);
    filter.*row.member = static_cast<float>(number);
  }
  Bool invert = filter.invert;
  GetBool(kFilterInvert, invert);
  filter.invert = invert;
  // The channel comes from the toolbar's combo box and not from the filter table, so it is read
  // separately.
  Int32 channel = filter.channel;
  GetInt32(kChannelCombo, channel);
  filter.channel = channel;
  GetImageArea()->SetFilter(filter);
}

void OstrelIprWindow::ReadGuideGadgets() {
  // A reference to the image area's own guides, so each value read below takes effect there
  // directly, with no setter call at the end.
  IprGuides& guides = GetImageArea()->guides;
  for (const IprGuideBoolField& row : kIprGuideBools) {
    Bool value = guides.*row.member;
    GetBool(row.id, value);
    guides.*row.member = value;
  }
  for (const IprGuideNumberField& row : kIprGuideNumbers) GetFloat(row.id, guides.*row.member);
  for (const IprGuideIntField& row : kIprGuideInts) GetInt32(row.id, guides.*row.member);
  for (const IprGuideColourField& row : kIprGuideColours) {
    Vector colour;
    Float brightness = 1.0;
    // A colour is replaced only when the gadget delivers one. The brightness has to be passed to
    // the getter but is not stored.
    if (GetColorField(row.id, colour, brightness)) guides.*row.member = {colour.x, colour.y, colour.z};
  }
  // A temporary record serves to apply the GuidesOn rule to the values just read. It needs the
  // display switch and the guides, so those are filled in first and the result is written back
  // last.
  IprDisplaySettings display;
  display.filterSwitch = displaySwitch;
  display.guides = guides;
  guides.guidesOn = display.GuidesOn();
}

// Collects the full record from the gadgets, the window, the image area and the IPRenderer, then
// writes it in one go. A change must therefore reach its owner before this call, as the isolation
// toggles do by calling SetIsolation first.
void OstrelIprWindow::SaveSettings() {
  BaseContainer* settings = GetPluginSettingsContainer(kIprWindowId);
  if (!settings) return;
  IPRenderer* ipr = IPRenderer::GetInstance();
  IprWindowSettings record;
  record.toolbar = ReadToolbarGadgets(*this);
  record.display = DisplaySettingsOf(*this);
  record.toolbarItems = toolbarItems;
  record.region = ipr->GetRegion();
  record.motionBlur = ipr->IsMotionBlurOn();
  record.autoTx = ipr->IsAutoTx();
  record.anamorphic = ipr->IsAnamorphic();
  record.isolation = ipr->GetIsolation();
  // The elements are stored whether or not the isolation is locked; RestoreSettings decides if
  // they are used.
  record.isolatedElements = ipr->GetIsolatedElements();
  record.viewportMode = GetImageArea()->viewportMode;
  record.snapshotFromRegion = snapshotFromRegion;
  record.snapshotNamePattern = snapshotNamePattern;
  record.showPixelInfo = showPixelInfo;
  record.sidebarShown = sidebarShown;
  // Set to 0 first, so the first page is recorded if the tab gadget delivers nothing.
  record.sidebarPage = 0;
  GetInt32(kSidebarTabs, record.sidebarPage);
  record.sidebarPosition = sidebarPosition;
  record.debugShadingOn = debugShadingOn;
  record.debugPresetId = debugPresetId;
  record.resolutionMode = resolutionMode;
  record.lockRatio = lockRatio;
  record.renderAllAovs = renderAllAovs;
  record.autoStart = autoStart;
  record.toolbarExpanded = toolbarExpanded;
  // The weights exist only once they have been allocated; until then the record keeps its own
  // default.
  if (weights1143) record.sidebarWeights = *weights1143;
  record.Save(*settings);
}

// Puts the window, image area and IPRenderer values back. The record's toolbar and display parts
// are not applied here; RestoreToolbarValues and RestoreDisplaySettings handle those.
void OstrelIprWindow::RestoreSettings() {
  IprWindowSettings record;
  // The present toolbar items go in before Restore runs, so it has them to start from.
  record.toolbarItems = toolbarItems;
  const BaseContainer* settings = GetPluginSettingsContainer(kIprWindowId);
  // Without a container an empty one is restored, so the record is prepared by the same code in
  // both cases.
  if (settings) record.Restore(*settings);
  else record.Restore(BaseContainer());

  IPRenderer* ipr = IPRenderer::GetInstance();
  ipr->SetRegion(record.region);
  snapshotFromRegion = record.snapshotFromRegion;
  snapshotNamePattern = record.snapshotNamePattern;
  showPixelInfo = record.showPixelInfo;
  sidebarShown = record.sidebarShown;
  SetInt32(kSidebarTabs, record.sidebarPage);
  toolbarItems = record.toolbarItems;
  debugShadingOn = record.debugShadingOn;
  debugPresetId = record.debugPresetId;
  resolutionMode = record.resolutionMode;
  lockRatio = record.lockRatio;
  renderAllAovs = record.renderAllAovs;
  autoStart = record.autoStart;
  toolbarExpanded = record.toolbarExpanded;
  sidebarPosition = record.sidebarPosition;
  ipr->SetMotionBlur(record.motionBlur);
  ipr->SetAutoTx(record.autoTx);
  ipr->SetAnamorphic(record.anamorphic);
  GetImageArea()->viewportMode = record.viewportMode;
  ipr->SetIsolation(record.isolation);
  // The stored elements matter only for a locked isolation, which must show the same objects as
  // before. Otherwise the list in the IPRenderer is left as it is.
  if (record.isolation.keep) ipr->GetIsolatedElements() = record.isolatedElements;
}

// Works on the name the gadget holds now and on toolbarItems, so both have to be restored before
// this call.
void OstrelIprWindow::MigrateViewTransform() {
  const BaseContainer* settings = GetPluginSettingsContainer(kIprWindowId);
  String shown;
  GetString(OstrelIprWindow::kViewTransform, shown);
  const String migrated = MigratedViewTransform(settings ? *settings : BaseContainer(), toolbarItems, shown);
  // Only a changed name is handed on to the colour-space list.
  if (!(shown == migrated)) SetViewTransform(migrated);
}
