// The bake texture window's layout, gadgets and stored settings; running a bake is in
// OstrelBakeTextureDialogBake.cpp.
#include "plugin/bake/OstrelBakeTextureDialog.h"

#include <cstring>
#include <limits>

#include "c4d_customgui_description.h"
#include "c4d_customgui_filename.h"
#include "c4d_gui_interaction.h"
#include "c4d_customgui_inexclude.h"
#include "c4d_customgui_linkbox.h"
#include "c4d_registry.h"
#include "plugin/dialog/DialogGadgets.h"
#include "plugin/dialog/StatusLine.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererAovs.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/registry/DisplayDriverIds.h"

namespace {

constexpr Int32 kLabelWidth = 180;
constexpr Float kFloatRange = 1e18;
// What the user may type into the number fields of the Baking section.
constexpr Int32 kTypedMin = -10;
constexpr Int32 kTypedMax = 100;
// The value of the TIFF driver's format parameter that IsFloatFormat accepts as float.
constexpr Int32 kTiffFloatFormat = 2;
constexpr const char* kBakeDriverName = "bake_driver";

// The sections in header order: header, body, title, opened when nothing is stored.
struct SectionRow {
  Int32 header;
  Int32 body;
  const char* title;
  bool opened;
};
// The row index is also the index into _sectionOpened and _sectionHeaders, and the
// Layout...Section methods use it as a literal from 0 to 4. Moving or inserting a row means
// changing those numbers too.
constexpr SectionRow kSections[] = {
    {kBtdObjectSection, kBtdObjectBody, "Object", true},  {kBtdOutputSection, kBtdOutputBody, "Output", true},
    {kBtdBakingSection, kBtdBakingBody, "Baking", true},  {kBtdUdimSection, kBtdUdimBody, "Udim", false},
    {kBtdAnimationSection, kBtdAnimationBody, "Animation", false},
};

// Formats with their own names in the Format box; deep EXR and the host display are left out.
struct FormatRow {
  Int32 id;
  const char* label;  // null: not offered
};
// A driver without a row is still offered, under the text the driver registry gives it; only a row
// with a null label keeps a driver out of the box.
constexpr FormatRow kFormatRows[] = {
    {EntryIds::kDriverExr, "EXR"}, {EntryIds::kDriverJpeg, "JPEG"}, {EntryIds::kDriverPng, "PNG"}, {EntryIds::kDriverTiff, "TIFF"},
    {EntryIds::kDriverDeepexr, nullptr}, {kDisplayDriverEntryId, nullptr},
};

// Driver data shown in the driver view whatever the driver.
bool IsCommonDriverParameter(Int32 id) {
  return id == 100 || id == 102 || id == 103 || id == 105 || id == 106 || (id >= 1000 && id <= 1999);
}

Int32 BeautyAovId() { return AovIds::kBeauty; }

// Gives the window's container inside the document's settings, not a copy, so what SaveSettings
// writes lands in the document directly. A missing container is created empty first; null means
// there is no document or it has no settings.
BaseContainer* StoredSettings(BaseDocument* doc) {
  BaseContainer* settings = doc ? doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT) : nullptr;
  if (!settings) return nullptr;
  if (!settings->GetContainerInstance(kBakeTextureWindowId))
    settings->SetContainer(kBakeTextureWindowId, BaseContainer());
  return settings->GetContainerInstance(kBakeTextureWindowId);
}

void AddLabel(GeDialog& dialog, Int32 id, const char* text, Int32 flags = BFH_LEFT, Int32 width = kLabelWidth) {
  dialog.AddStaticText(id, flags, width, 10, String(text), 0);
}

// Adds two gadgets, the label and the field, so the enclosing group needs two columns for them to
// share a row.
void AddNumber(GeDialog& dialog, Int32 labelId, Int32 id, const char* label, Int32 labelWidth = kLabelWidth) {
  AddLabel(dialog, labelId, label, BFH_LEFT, labelWidth);
  dialog.AddEditNumberArrows(id, BFH_LEFT, 70, 10);
}

// Leaves the group open: the caller adds the contents and closes it with GroupEnd. The id is the
// one UpdateGadgets hides when the section is folded.
void BeginBody(GeDialog& dialog, Int32 id, Int32 columns, Int32 bottom) {
  dialog.GroupBegin(id, BFH_SCALEFIT | BFV_TOP, columns, 0, String(), 0);
  dialog.GroupBorderSpace(16, 0, 6, bottom);
}

// The text goes under column id 1, the column CreateLayout sets up for the AOV list.
BaseContainer AovRow(const NodeEntryInfo& info) {
  BaseContainer row;
  row.SetString(1, String(info.GetDisplayName()));
  return row;
}

}  // namespace

OstrelBakeTextureDialog::OstrelBakeTextureDialog() { _defaultColor = HostTextColor(*this); }

OstrelBakeTextureDialog::~OstrelBakeTextureDialog() {
  // The bake thread reads the driver and the object settings: it stops before they are freed.
  _thread.InterruptAndWait();
  if (_bakeDriver) BaseObject::Free(_bakeDriver);
  ClearObjectSettings();
}

Bool OstrelBakeTextureDialog::CreateLayout() {
  if (!GeDialog::CreateLayout()) return false;
  // This group stays open across all the Layout... calls below; the last GroupEnd in
  // LayoutStatusAndButtons closes it. UpdateGadgets passes its id to LayoutChanged to lay out the
  // whole window again.
  GroupBegin(kBtdMainGroup, BFH_SCALEFIT | BFV_SCALEFIT, 1, 0, String(), 0);
  GroupBorderSpace(0, 4, 2, 4);

  LayoutObjectSection();
  LayoutOutputSection();
  LayoutBakingSection();
  LayoutUdimSection();
  LayoutAnimationSection();
  LayoutStatusAndButtons();

  // The list can be attached only now, because LayoutObjectSection has to create the kBtdAovs
  // gadget first.
  _aovList.AttachListView(this, kBtdAovs);
  BaseContainer layout;
  layout.SetInt32(1, LV_COLUMN_TEXT);
  _aovList.SetLayout(1, layout);
  _aovList.SetProperty(SLV_MULTIPLESELECTION, 1);
  // No relayout is asked for while the layout is still being built. The values are not loaded yet
  // either, so LoadSettings calls this again once they are.
  UpdateGadgets(false);
  HideElement(kBtdCancel, true);
  return true;
}

// Objects, override material, UV set, AOVs and polygon selections.
void OstrelBakeTextureDialog::LayoutObjectSection() {
  _sectionHeaders[0] = AddSectionBar(*this, kBtdObjectSection, String("Object"), !_sectionOpened[0], true);
  BeginBody(*this, kBtdObjectBody, 1, 6);
  GroupBegin(116, BFH_SCALEFIT, 2, 0, String(), 0);
  AddLabel(*this, 200, "Objects", BFH_LEFT | BFV_TOP);
  BaseContainer listSettings;
  // Makes the list report selection changes as well as changed contents. Command answers with
  // SyncObjectSettings, which is how the material and UV set fields follow the selected objects.
  listSettings.SetBool(IN_EXCLUDE_FLAG_SEND_SELCHANGE_MSG, true);
  BaseContainer anyObject;
  anyObject.SetBool(Obase, true);
  listSettings.SetContainer(IN_EXCLUDE_FLAG_ACCEPT, anyObject);
  _objectsList = static_cast<InExcludeCustomGui*>(
      AddCustomGui(kBtdObjects, CUSTOMGUI_INEXCLUDE_LIST, String(), BFH_SCALEFIT, 300, 80, listSettings));
  AddLabel(*this, kBtdMaterialLabel, "Override Material");
  BaseContainer linkSettings;
  BaseContainer anyMaterial;
  anyMaterial.SetBool(Mbase, true);
  linkSettings.SetContainer(LINKBOX_ACCEPT_MESSAGE_CONTAINER, anyMaterial);
  _materialLink = static_cast<LinkBoxGui*>(
      AddCustomGui(kBtdMaterial, CUSTOMGUI_LINKBOX, String(), BFH_SCALEFIT, 200, 10, linkSettings));
  AddLabel(*this, kBtdUvSetLabel, "UV Set");
  AddEditText(kBtdUvSet, BFH_SCALEFIT, 200, 10);
  GroupEnd();
  GroupBegin(117, BFH_SCALEFIT, 1, 0, String(), 0);
  AddSeparatorH(100, BFH_SCALEFIT);
  GroupEnd();
  GroupBegin(118, BFH_SCALEFIT, 2, 0, String(), 0);
  AddLabel(*this, 212, "AOVs", BFH_LEFT | BFV_TOP);
  GroupBegin(105, BFH_SCALEFIT, 2, 0, String(), 0);
  AddListView(*this, kBtdAovs, BFH_SCALEFIT | BFV_TOP, 100, 60);
  GroupBegin(114, BFH_LEFT | BFV_TOP, 1, 2, String(), 0);
  AddButton(kBtdAddAov, BFH_LEFT | BFV_TOP, 35, 10, String("+"));
  AddButton(kBtdRemoveAov, BFH_LEFT | BFV_TOP, 35, 10, String("-"));
  GroupEnd();
  GroupEnd();
  AddLabel(*this, 228, "Polygon Selections");
  AddCheckbox(kBtdPolygonSelections, BFH_LEFT, 10, 10, String());
  GroupEnd();
  GroupEnd();
}

// Output folder, resolution, format and the driver's own options.
void OstrelBakeTextureDialog::LayoutOutputSection() {
  _sectionHeaders[1] = AddSectionBar(*this, kBtdOutputSection, String("Output"), !_sectionOpened[1], true);
  BeginBody(*this, kBtdOutputBody, 2, 6);
  AddLabel(*this, 202, "Output Folder");
  BaseContainer folderSettings;
  folderSettings.SetBool(FILENAME_DIRECTORY, true);
  AddCustomGui(kBtdOutputFolder, CUSTOMGUI_FILENAME, String(), BFH_SCALEFIT, 100, 10, folderSettings);
  AddNumber(*this, 204, kBtdResolution, "Resolution");
  AddLabel(*this, 208, "Format");
  GroupBegin(115, BFH_LEFT, 3, 0, String(), 0);
  // The box is empty until FillFormats adds the registered drivers, which happens from
  // LoadSettings.
  AddComboBox(kBtdFormat, BFH_LEFT, 220, 10);
  // Two buttons stand for one toggle: UpdateGadgets shows the right arrow while the driver options
  // are hidden and the down arrow while they are shown.
  AddArrowButton(kBtdShowDriverOptions, BFH_LEFT, 20, 10, ARROW_RIGHT);
  AddArrowButton(kBtdHideDriverOptions, BFH_LEFT, 20, 10, ARROW_DOWN);
  GroupEnd();
  // Fills the label column of the two-column body so that the driver view falls into the field
  // column. It is hidden and shown together with the view; hiding only one of them would shift the
  // grid.
  AddStaticText(kBtdDriverSpacer, BFH_LEFT | BFV_SCALEFIT, kLabelWidth, 10, String(), 0);
  BaseContainer viewSettings;
  viewSettings.SetBool(DESCRIPTION_SHOWTITLE, false);
  viewSettings.SetBool(DESCRIPTION_ALLOWFOLDING, true);
  viewSettings.SetBool(DESCRIPTION_ONEELEMENT, true);
  _driverView = static_cast<DescriptionCustomGui*>(
      AddCustomGui(kBtdDriverView, CUSTOMGUI_DESCRIPTION, String(), BFH_SCALEFIT | BFV_SCALEFIT, 0, 140, viewSettings));
  // The view shows only the driver's own options; the type is the Format box's, the file
  // name the bake's.
  if (_driverView)
    SetDescriptionFilter(*_driverView, [this](const DescID& id) {
      // The depth is tested first because id[0] exists only in a path with at least one level. The
      // test reads the current _driverEntryName at each call, so after a format change a refresh
      // of the view is enough and the filter need not be set again.
      return id.GetDepth() == 0 || !IsDriverParameterShown(id[0].id);
    });
  GroupEnd();
}

// Camera samples, UV offsets and scales, surface offset, extended edges.
void OstrelBakeTextureDialog::LayoutBakingSection() {
  _sectionHeaders[2] = AddSectionBar(*this, kBtdBakingSection, String("Baking"), !_sectionOpened[2], true);
  BeginBody(*this, kBtdBakingBody, 1, 6);
  GroupBegin(107, BFH_SCALEFIT, 2, 0, String(), 0);
  AddLabel(*this, 206, "Camera Samples (AA)");
  AddEditSlider(kBtdCameraSamples, BFH_SCALEFIT, 70, 10);
  GroupEnd();
  // Two label-and-field grids stand side by side. The right one passes a label width of 100 in
  // place of the usual 180.
  GroupBegin(108, BFH_SCALEFIT, 2, 0, String(), 0);
  GroupBegin(110, BFH_LEFT, 2, 0, String(), 0);
  AddNumber(*this, 215, kBtdUOffset, "U Offset");
  AddNumber(*this, 217, kBtdVOffset, "V Offset");
  AddNumber(*this, 223, kBtdSurfaceOffset, "Surface Offset");
  GroupEnd();
  GroupBegin(111, BFH_LEFT, 2, 0, String(), 0);
  AddNumber(*this, 219, kBtdUScale, "U Scale", 100);
  AddNumber(*this, 221, kBtdVScale, "V Scale", 100);
  AddLabel(*this, kBtdExtendEdgesLabel, "Extend Edges", BFH_LEFT, 100);
  AddCheckbox(kBtdExtendEdges, BFH_LEFT, 70, 10, String());
  GroupEnd();
  GroupEnd();
  GroupEnd();
}

// Which UDIM tiles are baked.
void OstrelBakeTextureDialog::LayoutUdimSection() {
  _sectionHeaders[3] = AddSectionBar(*this, kBtdUdimSection, String("Udim"), !_sectionOpened[3], true);
  BeginBody(*this, kBtdUdimBody, 2, 0);
  AddLabel(*this, 245, "Enable");
  AddCheckbox(kBtdUdimsEnabled, BFH_LEFT, 220, 10, String());
  AddLabel(*this, 247, "All Udims");
  AddCheckbox(kBtdAllUdims, BFH_LEFT, 220, 10, String());
  AddLabel(*this, 249, "Udims");
  AddEditText(kBtdUdimList, BFH_SCALEFIT, 220, 10);
  GroupEnd();
}

// The frames baked.
void OstrelBakeTextureDialog::LayoutAnimationSection() {
  _sectionHeaders[4] = AddSectionBar(*this, kBtdAnimationSection, String("Animation"), !_sectionOpened[4], true);
  BeginBody(*this, kBtdAnimationBody, 2, 0);
  AddLabel(*this, 230, "Frame Range");
  AddComboBox(kBtdFrameMode, BFH_LEFT, 220, 10);
  // The child ids 0, 1 and 2 are what SaveSettings stores in the document, and UpdateGadgets
  // compares with 2 to enable the custom fields. Renumbering them would change the meaning of
  // stored settings.
  AddChild(kBtdFrameMode, 0, String("Use Render Settings"));
  AddChild(kBtdFrameMode, 1, String("Current Frame"));
  AddChild(kBtdFrameMode, 2, String("Custom"));
  AddNumber(*this, 232, kBtdFrameStart, "Frame Start");
  AddNumber(*this, 234, kBtdFrameEnd, "Frame End");
  AddNumber(*this, 236, kBtdFrameStep, "Frame Step");
  GroupEnd();
}

// The status line and the Bake and Cancel buttons.
void OstrelBakeTextureDialog::LayoutStatusAndButtons() {
  AddSeparatorH(10, BFH_SCALEFIT);
  AddStaticText(1004, BFH_SCALEFIT | BFV_SCALEFIT, 10, 2, String(), 0);
  GroupBegin(112, BFH_SCALEFIT | BFV_SCALEFIT, 1, 0, String(), 0);
  GroupBorderSpace(8, 2, 8, 0);
  AddStaticText(kBtdStatus, BFH_SCALEFIT | BFV_BOTTOM, 100, 16, String(), 0);
  GroupBegin(kBtdButtonGroup, BFH_SCALEFIT, 4, 0, String(), 0);
  GroupBorderSpace(8, 2, 8, 0);
  AddStaticText(1002, BFH_SCALEFIT, 10, 14, String(), 0);
  AddButton(kBtdBake, 0, 100, 14, String("Bake"));
  AddButton(kBtdCancel, 0, 100, 14, String("Cancel"));
  AddStaticText(1003, BFH_SCALEFIT, 10, 14, String(), 0);
  GroupEnd();
  GroupEnd();
  // Closes the main group that CreateLayout opened, after the two groups begun here.
  GroupEnd();
}

Bool OstrelBakeTextureDialog::InitValues() {
  SetTitle(String("Ostrel Bake Texture"));
  ClearStatus();
  // The driver is allocated once and kept when the window is opened again; the destructor frees
  // it. The view, however, is created anew by each CreateLayout, so it is given the driver every
  // time.
  if (!_bakeDriver) {
    _bakeDriver = BaseObject::Alloc(kOstrelDriverObjectId);
    if (_bakeDriver) _bakeDriver->SetName(String(kBakeDriverName));
  }
  if (_driverView) _driverView->SetObject(_bakeDriver);
  LoadSettings();
  return true;
}

Int32 OstrelBakeTextureDialog::Message(const BaseContainer& msg, BaseContainer& result) {
  // Command changes gadgets without saving; the values reach the document here, when an
  // interaction ends. Extend Edges is refreshed as well because the TIFF format is edited inside
  // the driver view, which has no case of its own in Command.
  if (msg.GetId() == BFM_INTERACTEND) {
    UpdateExtendEdges();
    SaveSettings();
  }
  return AbstractDialog::Message(msg, result);
}

Bool OstrelBakeTextureDialog::Command(Int32 id, const BaseContainer& msg) {
  for (std::size_t i = 0; i < std::size(kSections); ++i)
    if (id == kSections[i].header) {
      // Only the flag is flipped here; UpdateGadgets turns it into a hidden or visible body. No
      // section header has a case in the switch below, so the click is finished with that.
      _sectionOpened[i] = !_sectionOpened[i];
      UpdateGadgets(true);
    }
  switch (id) {
    case kBtdObjects: SyncObjectSettings(); break;
    case kBtdFormat:
      UpdateBakeDriver();
      UpdateExtendEdges();
      break;
    case kBtdAddAov: ShowAddAovMenu(); break;
    case kBtdRemoveAov: RemoveSelectedAovs(); break;
    case kBtdShowDriverOptions:
      _driverOptionsShown = true;
      UpdateGadgets(true);
      break;
    case kBtdHideDriverOptions:
      _driverOptionsShown = false;
      UpdateGadgets(true);
      break;
    case kBtdFrameMode:
    case kBtdUdimsEnabled:
    case kBtdAllUdims: UpdateGadgets(true); break;
    case kBtdMaterial:
    case kBtdUvSet: ApplyObjectSetting(id); break;
    case kBtdBake:
      // The buttons change before StartBake runs, so whatever StartBake does to the window
      // afterwards is not overwritten here.
      ShowIdleButtons(false);
      StartBake();
      break;
    case kBtdCancel:
      // The message is set before EndBake and the idle buttons come back only after EndBake has
      // returned.
      SetStatus(String("Interrupting..."), status_colors::kInterrupting);
      EndBake();
      ShowIdleButtons(true);
      break;
    default: break;
  }
  return GeDialog::Command(id, msg);
}

// Derives visibility and enabling from the section flags, the driver option flag and the current
// gadget values, so it must run after any of them changes. Pass true only once the layout is
// complete; CreateLayout and LoadSettings pass false.
void OstrelBakeTextureDialog::UpdateGadgets(bool relayout) {
  for (std::size_t i = 0; i < std::size(kSections); ++i)
    if (_sectionHeaders[i]) HideElement(kSections[i].body, !_sectionOpened[i]);
  HideElement(kBtdDriverSpacer, !_driverOptionsShown);
  HideElement(kBtdDriverView, !_driverOptionsShown);
  HideElement(kBtdShowDriverOptions, _driverOptionsShown);
  HideElement(kBtdHideDriverOptions, !_driverOptionsShown);
  const bool udims = GetFlag(kBtdUdimsEnabled);
  Enable(kBtdAllUdims, udims);
  // The tile list counts only when UDIMs are enabled and not all are wanted. With Enable and All
  // Udims both ticked, as after ticking Enable on the presets, the list stays disabled.
  Enable(kBtdUdimList, udims && !GetFlag(kBtdAllUdims));
  const bool custom = GetInt(kBtdFrameMode) == 2;
  for (const Int32 id : {kBtdFrameStart, kBtdFrameEnd, kBtdFrameStep}) Enable(id, custom);
  if (relayout) LayoutChanged(kBtdMainGroup);
}

// Fills the gadgets from the active document, with presets for absent entries. The order matters:
// the format is set before UpdateBakeDriver reads it from its box, the driver exists before its
// stored data goes in, and the object list is filled before SyncObjectSettings rebuilds the map
// from it. UpdateExtendEdges and UpdateGadgets come last because they read the finished values.
void OstrelBakeTextureDialog::LoadSettings() {
  BaseContainer* stored = StoredSettings(GetActiveDocument());
  // Works on a copy, which is simply empty when there is no document, so the presets below cover
  // that case too.
  const BaseContainer settings = stored ? *stored : BaseContainer();
  for (std::size_t i = 0; i < std::size(kSections); ++i)
    _sectionOpened[i] = settings.GetBool(kSections[i].header, kSections[i].opened);
  // The bars were built by CreateLayout with the earlier flags and have to be told the loaded
  // ones.
  for (std::size_t i = 0; i < std::size(kSections); ++i)
    if (_sectionHeaders[i]) _sectionHeaders[i]->Select(0, _sectionOpened[i]);
  if (auto* folder = static_cast<FilenameCustomGui*>(FindCustomGui(kBtdOutputFolder, CUSTOMGUI_FILENAME)))
    folder->SetData(GeData(settings.GetFilename(kBtdOutputFolder)));
  SetInt32(kBtdResolution, settings.GetInt32(kBtdResolution, 512));
  SetInt32(kBtdCameraSamples, settings.GetInt32(kBtdCameraSamples, 3), 1, 10, 1, false, kTypedMin, kTypedMax);
  SetInt32(kBtdFormat, settings.GetInt32(kBtdFormat, EntryIds::kDriverExr));
  UpdateBakeDriver();
  for (const Int32 id : {kBtdUOffset, kBtdVOffset, kBtdUScale, kBtdVScale, kBtdSurfaceOffset}) {
    const Float preset = id == kBtdUScale || id == kBtdVScale ? 1.0 : id == kBtdSurfaceOffset ? 0.001 : 0.0;
    SetFloat(id, settings.GetFloat(id, preset), -kFloatRange, kFloatRange, 0.01, FORMAT_REAL, kTypedMin, kTypedMax);
  }
  SetBool(kBtdExtendEdges, settings.GetBool(kBtdExtendEdges, true));
  const BaseContainer driverData = settings.GetContainer(kBtdDriverView);
  // Empty data is skipped, so a new driver keeps its own defaults. FillFormats further down ends
  // in UpdateBakeDriver, which writes the format of the box over the driver entry contained in
  // this data.
  if (_bakeDriver && driverData.GetCount() > 0) _bakeDriver->SetData(driverData, true);
  SetBool(kBtdPolygonSelections, settings.GetBool(kBtdPolygonSelections, true));
  SetBool(kBtdUdimsEnabled, settings.GetBool(kBtdUdimsEnabled, false));
  SetBool(kBtdAllUdims, settings.GetBool(kBtdAllUdims, true));
  // The type is tested instead of passing a preset so that a list the user emptied stays empty;
  // only an absent entry gets the preset tiles.
  SetString(kBtdUdimList, settings.GetType(kBtdUdimList) == DA_STRING ? settings.GetString(kBtdUdimList)
                                                                      : String("0:0,0:1,1:0,1:1"));
  SetInt32(kBtdFrameMode, settings.GetInt32(kBtdFrameMode, 1));
  SetInt32(kBtdFrameStart, settings.GetInt32(kBtdFrameStart, 0));
  SetInt32(kBtdFrameEnd, settings.GetInt32(kBtdFrameEnd, 90));
  // The minimum of 1 keeps zero and negative steps out of the field.
  SetInt32(kBtdFrameStep, settings.GetInt32(kBtdFrameStep, 1), 1, std::numeric_limits<Int32>::max(), 1, false, 1,
           std::numeric_limits<Int32>::max());

  // AOVs: registered ones only; "beauty" when none is left.
  for (Int32 id = 0; _aovList.GetItemLine(0, &id, nullptr);) _aovList.RemoveItem(id);
  C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
  const BaseContainer storedAovs = settings.GetContainer(kBtdAovs);
  // The stored container is a set: the AOV ids are its keys, and the true that SaveSettings writes
  // beside each one is not read.
  for (Int32 i = 0; i < storedAovs.GetCount(); ++i)
    if (const NodeEntryInfo* info = aovs ? aovs->Find(storedAovs.GetIndexId(i)) : nullptr)
      _aovList.SetItem(info->id, AovRow(*info));
  if (_aovList.GetItemCount() == 0) {
    BaseContainer beauty;
    beauty.SetString(1, String("beauty"));
    _aovList.SetItem(BeautyAovId(), beauty);
  }
  _aovList.DataChanged();

  // Objects, in the map's order (the stored list order is not restored).
  ClearObjectSettings();
  BaseDocument* doc = GetActiveDocument();
  const BaseContainer objects = settings.GetContainer(kBtdObjects);
  for (Int32 i = 0; i < objects.GetCount(); ++i) {
    const BaseContainer entry = objects.GetContainer(objects.GetIndexId(i));
    // The link is resolved in the active document and must give an object; an entry whose object
    // is gone is dropped here and disappears from the document with the next save.
    auto* object = static_cast<BaseObject*>(entry.GetLink(kBtdObjectLink, doc, Obase));
    if (object) _objectSettings[object] = entry;
  }
  if (_objectsList) {
    InExcludeData list;
    for (const auto& listed : _objectSettings) list.InsertObject(listed.first, 0);
    _objectsList->SetData(GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  }
  SyncObjectSettings();
  FillFormats();
  UpdateExtendEdges();
  UpdateGadgets(false);
}

// Writes the gadget values, the driver's data and the object entries in the form LoadSettings
// reads. Without a document nothing is written. The AOV and object containers are built anew each
// time, so removed entries do not linger.
void OstrelBakeTextureDialog::SaveSettings() {
  BaseContainer* settings = StoredSettings(GetActiveDocument());
  if (!settings) return;
  settings->SetInt32(kBtdVersion, kTamrikDataLevel);
  for (std::size_t i = 0; i < std::size(kSections); ++i) settings->SetBool(kSections[i].header, _sectionOpened[i]);
  settings->SetFilename(kBtdOutputFolder, GetOutputFolder());
  for (const Int32 id : {kBtdResolution, kBtdCameraSamples, kBtdFormat, kBtdFrameMode, kBtdFrameStart, kBtdFrameEnd,
                         kBtdFrameStep})
    settings->SetInt32(id, GetInt(id));
  for (const Int32 id : {kBtdUOffset, kBtdVOffset, kBtdUScale, kBtdVScale, kBtdSurfaceOffset})
    settings->SetFloat(id, GetNumber(id));
  for (const Int32 id : {kBtdExtendEdges, kBtdPolygonSelections, kBtdUdimsEnabled, kBtdAllUdims})
    settings->SetBool(id, GetFlag(id));
  settings->SetContainer(kBtdDriverView, _bakeDriver ? *_bakeDriver->GetDataInstance() : BaseContainer());
  String udims;
  GetString(kBtdUdimList, udims);
  settings->SetString(kBtdUdimList, udims);
  BaseContainer aovs;
  Int32 aovId = 0;
  for (Int32 line = 0; _aovList.GetItemLine(line, &aovId, nullptr); ++line) aovs.SetBool(aovId, true);
  settings->SetContainer(kBtdAovs, aovs);
  BaseContainer objects;
  const InExcludeData list = GetObjectList();
  BaseDocument* doc = GetActiveDocument();
  Int32 key = 0;
  for (Int32 i = 0; i < list.GetObjectCount(); ++i) {
    auto* object = static_cast<BaseObject*>(list.ObjectFromIndex(doc, i));
    // The key advances only for an object that has settings, which keeps the keys free of gaps. If
    // the second of three listed objects no longer resolves, the other two are stored under 0 and
    // 1.
    if (const BaseContainer* entry = GetObjectSettings(object)) objects.SetContainer(key++, *entry);
  }
  settings->SetContainer(kBtdObjects, objects);
}

// Rebuilds the Format box from the registered drivers. The chosen id is remembered first, because
// FreeChildren removes the entries, and is set again once the new ones are in place.
void OstrelBakeTextureDialog::FillFormats() {
  const Int32 current = GetInt(kBtdFormat);
  FreeChildren(kBtdFormat);
  BaseContainer choices;
  if (C4DOxDrivers* drivers = C4DOxDrivers::GetInstance(true)) drivers->FillChoiceList(&choices);
  for (Int32 i = 0; choices.GetIndexId(i) != -1; ++i) {
    const Int32 id = choices.GetIndexId(i);
    const FormatRow* row = nullptr;
    for (const FormatRow& candidate : kFormatRows)
      if (candidate.id == id) row = &candidate;
    // The three outcomes are a null label, which drops the driver, a label from the table, and no
    // row at all, which uses the registry's text.
    if (row && !row->label) continue;
    AddChild(kBtdFormat, id, row ? String(row->label) : choices.GetString(id));
  }
  SetInt32(kBtdFormat, current);
  UpdateBakeDriver();
}

// Brings the driver object in line with the Format box, so the box must hold the new value before
// the call. It does nothing further if no driver can be allocated.
void OstrelBakeTextureDialog::UpdateBakeDriver() {
  if (!_bakeDriver) {
    _bakeDriver = BaseObject::Alloc(kOstrelDriverObjectId);
    if (_bakeDriver) _bakeDriver->SetName(String(kBakeDriverName));
  }
  if (!_bakeDriver) return;
  const Int32 format = GetInt(kBtdFormat);
  // Only the entry id is written. Options set for another format stay in the same container and
  // are still there when the user switches back.
  _bakeDriver->GetDataInstance()->SetInt32(DRIVER_OBJECT_ENTRY, format);
  C4DOxDrivers* drivers = C4DOxDrivers::GetInstance(true);
  const NodeEntryInfo* info = drivers ? drivers->Find(format) : nullptr;
  // Has to be set before the view is refreshed, since the view's filter looks up parameters by
  // this name. It is empty for an unregistered format, and then only the common parameters show.
  _driverEntryName = info ? info->name : std::string();
  if (_driverView) {
    _driverView->SetObject(_bakeDriver);
    _driverView->Refresh();
  }
}

// Common ids pass first, whatever the driver: 1500 is shown even while no driver entry is known.
// Another id, such as 104, must be a parameter of the current driver entry, and "filename" is left
// out even then.
bool OstrelBakeTextureDialog::IsDriverParameterShown(Int32 id) const {
  if (IsCommonDriverParameter(id)) return true;
  if (_driverEntryName.empty()) return false;
  C4DOxParamSet* parameters = SharedTranslatorUtil()->GetEntryParameters(_driverEntryName.c_str());
  const C4DOxParam* parameter = parameters ? parameters->GetParam(id) : nullptr;
  return parameter && std::strcmp(parameter->name.c_str(), "filename") != 0;
}

// EXR counts as float without a look at its options, TIFF only while its format parameter is 2;
// JPEG, PNG and the other formats do not.
bool OstrelBakeTextureDialog::IsFloatFormat() {
  const Int32 format = GetInt(kBtdFormat);
  if (format == EntryIds::kDriverExr) return true;
  return format == EntryIds::kDriverTiff && _bakeDriver &&
         _bakeDriver->GetDataInstance()->GetInt32(ParamIds::kDriverTiffFormat) == kTiffFloatFormat;
}

// Only the enabling changes. The checkbox keeps its value while greyed out, and SaveSettings
// stores it either way, so it returns unchanged with a float format.
void OstrelBakeTextureDialog::UpdateExtendEdges() {
  const bool floatFormat = IsFloatFormat();
  Enable(kBtdExtendEdgesLabel, floatFormat);
  Enable(kBtdExtendEdges, floatFormat);
}

void OstrelBakeTextureDialog::ShowAddAovMenu() {
  C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
  if (!aovs) return;
  BaseContainer menu;
  aovs->FillChoiceList(&menu);
  Int32 id = 0;
  for (Int32 line = 0; _aovList.GetItemLine(line, &id, nullptr); ++line) {
    const String text = menu.GetString(id);
    // AOVs already in the list stay visible in the menu but cannot be chosen again. An empty text
    // means the menu has no entry for that id, and marking it would add one.
    if (!text.IsEmpty()) menu.SetString(id, String((text.GetUtf8() + POPUP_MARK_DISABLED).c_str()));
  }
  // A menu closed without a choice gives 0, which skips the lookup and leaves the list as it is.
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, POPUP_EXECUTECOMMANDS);
  if (const NodeEntryInfo* info = chosen ? aovs->Find(chosen) : nullptr) {
    _aovList.SetItem(info->id, AovRow(*info));
    _aovList.DataChanged();
  }
}

void OstrelBakeTextureDialog::RemoveSelectedAovs() {
  BaseSelect selection;
  if (_aovList.GetSelection(&selection) == 0) return;
  Int32 first = 0, last = 0;
  // The selection holds ranges of item ids, and these are AOV ids, not line numbers. The inner
  // counter is 64 bits wide because with a last id of 2147483647 a 32-bit counter could not pass
  // the end of the range.
  for (Int32 segment = 0; selection.GetRange(segment, std::numeric_limits<Int32>::max(), &first, &last); ++segment)
    for (Int64 id = first; id <= last; ++id) _aovList.RemoveItem(static_cast<Int32>(id));
  _aovList.DataChanged();
}

// Points into the map, so the result is valid only until the entry is removed or
// SyncObjectSettings replaces the map. Null means the object has no settings yet.
const BaseContainer* OstrelBakeTextureDialog::GetObjectSettings(BaseObject* object) const {
  const auto it = _objectSettings.find(object);
  return it == _objectSettings.end() ? nullptr : &it->second;
}

// Makes the settings map match the object list and shows the settings of the selected objects in
// the material and UV set fields. It runs when the list or its selection changes and after
// loading. Known objects keep their entry; a new one starts with nothing but the link to itself.
void OstrelBakeTextureDialog::SyncObjectSettings() {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  const InExcludeData list = GetObjectList();
  std::map<BaseObject*, BaseContainer> kept;
  bool anySelected = false, materialMixed = false, uvSetMixed = false;
  BaseList2D* material = nullptr;
  String uvSet;
  for (Int32 i = 0; i < list.GetObjectCount(); ++i) {
    auto* object = static_cast<BaseObject*>(list.ObjectFromIndex(doc, i));
    if (!object) continue;
    BaseContainer entry;
    if (const BaseContainer* existing = GetObjectSettings(object)) {
      entry = *existing;
    } else {
      entry.SetLink(kBtdObjectLink, object);
    }
    kept[object] = entry;
    // Every listed object is kept in the map above, but only the selected ones take part in what
    // the fields show.
    if (!_objectsList || !_objectsList->GetEntryData(i).GetBool(IN_EXCLUDE_DATA_SELECTION)) continue;
    BaseList2D* entryMaterial = entry.GetLink(kBtdMaterial, doc);
    const String entryUvSet = entry.GetString(kBtdUvSet);
    // The first selected object sets the reference and the others are compared with it. For UV
    // sets a, b, a the second object makes the field mixed, and the third cannot undo that.
    if (!anySelected) {
      material = entryMaterial;
      uvSet = entryUvSet;
      anySelected = true;
    } else {
      materialMixed = materialMixed || entryMaterial != material;
      uvSetMixed = uvSetMixed || entryUvSet != uvSet;
    }
  }
  // Objects that left the list lose their settings.
  _objectSettings = std::move(kept);
  // Covers the whole id range from the material label to the UV set field, so an id placed between
  // them would be switched along with them. With nothing selected the fields are disabled.
  for (Int32 id = kBtdMaterialLabel; id <= kBtdUvSet; ++id) Enable(id, anySelected);
  // Selected objects that differ show mixed values.
  if (_materialLink) {
    TriState<GeData> shown{GeData(material)};
    if (materialMixed) shown.Add(GeData());
    _materialLink->SetData(shown);
  }
  SetString(kBtdUvSet, uvSetMixed ? String() : uvSet, uvSetMixed);
}

// Copies one field into the entries of all selected objects. Only the field named by the id is
// written: with two objects whose UV sets are a and b, choosing a material leaves a and b
// untouched, although the UV field shows them as mixed.
void OstrelBakeTextureDialog::ApplyObjectSetting(Int32 id) {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  BaseList2D* material = _materialLink ? _materialLink->GetLink(doc) : nullptr;
  String text;
  GetString(kBtdUvSet, text);
  const InExcludeData list = GetObjectList();
  for (Int32 i = 0; i < list.GetObjectCount(); ++i) {
    auto* object = static_cast<BaseObject*>(list.ObjectFromIndex(doc, i));
    if (!object || !_objectsList || !_objectsList->GetEntryData(i).GetBool(IN_EXCLUDE_DATA_SELECTION)) continue;
    // The lookup creates an empty entry for an object the map does not have yet; the next line
    // then gives it the link by which LoadSettings finds the object again.
    BaseContainer& entry = _objectSettings[object];
    if (!entry.GetLink(kBtdObjectLink, doc)) entry.SetLink(kBtdObjectLink, object);
    if (id == kBtdMaterial)
      entry.SetLink(kBtdMaterial, material);
    else
      entry.SetString(kBtdUvSet, text);
  }
  // All selected objects now share this text, so setting it without the mixed flag ends the mixed
  // display.
  if (id == kBtdUvSet) SetString(kBtdUvSet, text);
}

// Returns a copy of the list, so changes to it do not reach the gadget. Without the gadget or its
// data the list is empty, and the loops over it do nothing.
InExcludeData OstrelBakeTextureDialog::GetObjectList() {
  if (!_objectsList) return InExcludeData();
  const GeData value = _objectsList->GetData();
  const auto* list = value.GetCustomDataType<InExcludeData>(CUSTOMDATATYPE_INEXCLUDE_LIST);
  return list ? *list : InExcludeData();
}

Filename OstrelBakeTextureDialog::GetOutputFolder() {
  auto* folder = static_cast<FilenameCustomGui*>(FindCustomGui(kBtdOutputFolder, CUSTOMGUI_FILENAME));
  return folder ? folder->GetData().GetFilename() : Filename();
}

// This and the two getters below start from zero or false, which is what callers get if the gadget
// gives no value.
Int32 OstrelBakeTextureDialog::GetInt(Int32 id) {
  Int32 value = 0;
  GetInt32(id, value);
  return value;
}

Float OstrelBakeTextureDialog::GetNumber(Int32 id) {
  Float value = 0;
  GetFloat(id, value);
  return value;
}

bool OstrelBakeTextureDialog::GetFlag(Int32 id) {
  Bool value = false;
  GetBool(id, value);
  return value;
}

// ---- the command ---------------------------------------------------------------------------

Bool OstrelBakeTextureDialogCommand::Execute(BaseDocument*, GeDialog*) {
  _dialog.ClearStatus();
  // The window is opened asynchronously, so Execute returns while it stays open and the document
  // remains usable.
  return _dialog.Open(DLG_TYPE::ASYNC, kBakeTextureWindowId, -1, -1, 600, 640, 0);
}

// Uses the same id as Open, so that a window saved in a host layout is matched with this command
// again.
Bool OstrelBakeTextureDialogCommand::RestoreLayout(void* secret) {
  return _dialog.RestoreLayout(kBakeTextureWindowId, 0, secret);
}

bool RegisterBakeTextureDialogCommand() {
  RegistrationIcons icons;
  RegisterCommandRow({kBakeTextureWindowId, PLUGINFLAG_HIDEPLUGINMENU, kOstrelIconFile}, icons.Get(kOstrelIconFile),
                     HandToHost<OstrelBakeTextureDialogCommand>());
  return true;
}

// Ends a running bake from outside the window. The dialog belongs to the registered command
// object, so it is reached through the plugin registry; if the command is not registered or is of
// another class, nothing happens.
void EndBakeTextureWindow() {
  const BasePlugin* plugin = FindPlugin(kBakeTextureWindowId, PLUGINTYPE_COMMAND);
  auto* command = plugin ? static_cast<CommandData*>(plugin->GetPluginStructure()) : nullptr;
  if (auto* window = dynamic_cast<OstrelBakeTextureDialogCommand*>(command)) window->GetDialog().EndBake();
}
