/*
 * Shows the bake geometry window, keeps its values in the active document's settings and bakes the
 * selected objects through one ObjExporter. InitValues fills the gadgets with LoadSettings, and
 * later actions write them back with SaveSettings. The Bake button leads from Command to Bake,
 * which collects the selection, reads the gadgets into ObjExportOptions, runs the exporter and
 * turns its result code into a status line. The command class at the end owns the dialog and opens
 * or restores it.
 */
#include "plugin/bake/OstrelBakeGeoDialog.h"

#include <string>

#include "c4d_customgui_filename.h"
#include "c4d_customgui_unitscale.h"
#include "c4d_registry.h"
#include "plugin/dialog/StatusLine.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginVersion.h"

namespace {

constexpr Int32 kSettingsVersion = 1;
// Keys inside the scale's own sub-container, so they only have to differ from each other and not
// from the gadget ids used as keys one level up.
constexpr Int32 kScaleValue = 101;
constexpr Int32 kScaleUnit = 102;
// A result code of the exporter. It shares its number with kScaleValue, but the two are never
// compared or stored together.
constexpr Int32 kResultRenderRunning = 101;
constexpr const char* kRenderRunning = "Another render process is running. Please wait until it is finished.";
constexpr Int32 kLabelWidth = 180;

// Returns a pointer into the document's own settings, so writes through it need no storing back.
// The sub-container is created empty on first use, even when the caller only reads. Null without a
// document.
BaseContainer* StoredSettings(BaseDocument* doc) {
  BaseContainer* settings = doc ? doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT) : nullptr;
  if (!settings) return nullptr;
  if (!settings->GetContainerInstance(kBakeGeoDialogId)) settings->SetContainer(kBakeGeoDialogId, BaseContainer());
  return settings->GetContainerInstance(kBakeGeoDialogId);
}

void AddTitleBar(GeDialog& dialog, Int32 id, const char* title) {
  BaseContainer settings;
  settings.SetBool(QUICKTAB_BAR, true);
  settings.SetString(QUICKTAB_BARTITLE, String(title));
  dialog.AddCustomGui(id, CUSTOMGUI_QUICKTAB, String(), BFH_SCALEFIT | BFV_TOP, 100, 10, settings);
}

void AddRowLabel(GeDialog& dialog, Int32 id, const char* text) {
  dialog.AddStaticText(id, BFH_LEFT, kLabelWidth, 10, String(text), 0);
}

// Adds two gadgets, label and checkbox, which fill one row of the enclosing two-column group. The
// checkbox has no text of its own.
void AddSwitchRow(GeDialog& dialog, Int32 labelId, Int32 id, const char* text) {
  AddRowLabel(dialog, labelId, text);
  dialog.AddCheckbox(id, BFH_LEFT, kLabelWidth, 10, String());
}

}  // namespace

Bool OstrelBakeGeoDialog::CreateLayout() {
  if (!GeDialog::CreateLayout()) return false;
  // Has to be read before InitValues, which already writes a status text in this colour.
  _plainColor = HostTextColor(*this);
  GroupBegin(kBgdMainGroup, BFH_SCALEFIT | BFV_SCALEFIT, 1, 0, String(), 0);
  GroupBorderSpace(8, 8, 8, 8);
  AddTitleBar(*this, kBgdGeneralBar, "General");
  GroupBegin(kBgdGeneralGroup, BFH_SCALEFIT | BFV_TOP, 2, 0, String(), 0);
  GroupBorderSpace(16, 0, 6, 6);
  AddRowLabel(*this, 200, "OBJ Path");
  BaseContainer pathSettings;
  pathSettings.SetBool(FILENAME_SAVE, true);
  AddCustomGui(kBgdPath, CUSTOMGUI_FILENAME, String(), BFH_SCALEFIT, 100, 10, pathSettings);
  AddRowLabel(*this, 202, "Scale");
  AddCustomGui(kBgdScale, CUSTOMGUI_UNITSCALE, String(), BFH_SCALEFIT, 100, 10, BaseContainer());
  AddSwitchRow(*this, 204, kBgdNormals, "Normals");
  AddSwitchRow(*this, 206, kBgdUvs, "Texture Coords (UVs)");
  GroupEnd();
  AddTitleBar(*this, kBgdOptionalBar, "Optional");
  GroupBegin(kBgdOptionalGroup, BFH_SCALEFIT | BFV_TOP, 2, 0, String(), 0);
  GroupBorderSpace(16, 0, 6, 6);
  AddSwitchRow(*this, 208, kBgdFlipX, "Flip X Axis");
  AddSwitchRow(*this, 210, kBgdFlipY, "Flip Y Axis");
  AddSwitchRow(*this, 212, kBgdFlipZ, "Flip Z Axis");
  GroupEnd();
  GroupEnd();
  // Opened after the main group is closed, so the status line and the button stay at the bottom
  // while the main group takes the spare height.
  GroupBegin(kBgdStatusGroup, BFH_SCALEFIT | BFV_BOTTOM, 1, 0, String(), 0);
  GroupBorderSpace(8, 2, 8, 0);
  AddStaticText(kBgdStatus, BFH_SCALEFIT | BFV_BOTTOM, 100, 16, String(), 0);
  GroupBegin(kBgdButtonGroup, BFH_SCALEFIT, 3, 0, String(), 0);
  GroupBorderSpace(8, 2, 8, 8);
  // This empty text and the one after the button both stretch, which keeps the button centred at
  // any window width.
  AddStaticText(1001, BFH_SCALEFIT | BFV_BOTTOM, 10, 14, String(), 0);
  AddButton(kBgdBake, 0, 100, 14, String("Bake"));
  AddStaticText(1002, BFH_SCALEFIT, 10, 14, String(), 0);
  GroupEnd();
  GroupEnd();
  return true;
}

Bool OstrelBakeGeoDialog::InitValues() {
  SetTitle(String("Ostrel Bake Geometry"));
  SetStatusText(String());
  // Read at once: an action before the values were read would store blank gadgets over them.
  LoadSettings();
  // From here on SaveSettings does its work; before this it returns at once.
  _settingsLoaded = true;
  return true;
}

Int32 OstrelBakeGeoDialog::Message(const BaseContainer& msg, BaseContainer& result) {
  // Stored before the base class handles the action, so the settings are current by the time
  // Command runs.
  if (msg.GetId() == BFM_ACTION) SaveSettings();
  return AbstractDialog::Message(msg, result);
}

Bool OstrelBakeGeoDialog::Command(Int32 id, const BaseContainer& msg) {
  if (id == kBgdBake) {
    // Bake runs to its end inside this call, so the button is disabled around it and the group is
    // laid out again to show each change.
    Enable(kBgdBake, false);
    LayoutChanged(kBgdButtonGroup);
    Bake();
    Enable(kBgdBake, true);
    LayoutChanged(kBgdButtonGroup);
  }
  SaveSettings();
  return GeDialog::Command(id, msg);
}

// Stores the path and switches under their gadget ids, so changing an id in the header would
// orphan the values in existing documents. The data level is written as well, but LoadSettings
// does not read it.
void OstrelBakeGeoDialog::SaveSettings() {
  if (!_settingsLoaded) return;
  BaseContainer* settings = StoredSettings(GetActiveDocument());
  if (!settings) return;
  settings->SetInt32(kSettingsVersion, kTamrikDataLevel);
  auto* path = static_cast<FilenameCustomGui*>(FindCustomGui(kBgdPath, CUSTOMGUI_FILENAME));
  settings->SetFilename(kBgdPath, path ? path->GetData().GetFilename() : Filename());
  for (const Int32 id : {kBgdNormals, kBgdUvs, kBgdFlipX, kBgdFlipY, kBgdFlipZ}) {
    Bool value = false;
    GetBool(id, value);
    settings->SetBool(id, value);
  }
  Float scale = 1.0;
  Int32 unit = DOCUMENT_UNIT_CM;
  GetScale(scale, unit);
  BaseContainer scaleSettings;
  scaleSettings.SetFloat(kScaleValue, scale);
  scaleSettings.SetInt32(kScaleUnit, unit);
  settings->SetContainer(kBgdScale, scaleSettings);
}

// The counterpart of SaveSettings, whose keys it must match. Without a document or stored values
// the defaults apply: an empty path, normals and UVs on, no flips, and a scale of 1 cm.
void OstrelBakeGeoDialog::LoadSettings() {
  BaseContainer* settings = StoredSettings(GetActiveDocument());
  const BaseContainer stored = settings ? *settings : BaseContainer();
  if (auto* path = static_cast<FilenameCustomGui*>(FindCustomGui(kBgdPath, CUSTOMGUI_FILENAME)))
    path->SetData(GeData(stored.GetFilename(kBgdPath)));
  SetBool(kBgdNormals, stored.GetBool(kBgdNormals, true));
  SetBool(kBgdUvs, stored.GetBool(kBgdUvs, true));
  SetBool(kBgdFlipX, stored.GetBool(kBgdFlipX, false));
  SetBool(kBgdFlipY, stored.GetBool(kBgdFlipY, false));
  SetBool(kBgdFlipZ, stored.GetBool(kBgdFlipZ, false));
  const BaseContainer scale = stored.GetContainer(kBgdScale);
  SetScale(scale.GetInt32(kScaleUnit, DOCUMENT_UNIT_CM), scale.GetFloat(kScaleValue, 1.0));
}

// Both outputs are set in every case: 1.0 and centimetres remain when the gadget is not found or
// holds no unit scale data.
void OstrelBakeGeoDialog::GetScale(Float& scale, Int32& unit) {
  scale = 1.0;
  unit = DOCUMENT_UNIT_CM;
  auto* gui = static_cast<UnitScaleCustomGui*>(FindCustomGui(kBgdScale, CUSTOMGUI_UNITSCALE));
  if (!gui) return;
  const GeData value = gui->GetData();
  if (const auto* data = value.GetCustomDataType<UnitScaleData>(CUSTOMDATATYPE_UNITSCALE)) {
    DOCUMENT_UNIT documentUnit = DOCUMENT_UNIT_CM;
    data->GetUnitScale(scale, documentUnit);
    unit = documentUnit;
  }
}

// Takes the unit first, the reverse of GetScale. Both arguments are numbers, so swapped ones would
// still compile.
void OstrelBakeGeoDialog::SetScale(Int32 unit, Float scale) {
  auto* gui = static_cast<UnitScaleCustomGui*>(FindCustomGui(kBgdScale, CUSTOMGUI_UNITSCALE));
  if (!gui) return;
  UnitScaleData data;
  data.SetUnitScale(scale, static_cast<DOCUMENT_UNIT>(unit));
  gui->SetData(GeData(CUSTOMDATATYPE_UNITSCALE, data));
}

void OstrelBakeGeoDialog::SetStatusText(const String& text, const Vector& color) {
  SetStatusLine(*this, kBgdStatus, text, color);
}

void OstrelBakeGeoDialog::SetStatusText(const String& text) { SetStatusText(text, _plainColor); }

void OstrelBakeGeoDialog::Bake() {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  SetStatusText(String());
  AtomArray selection;
  doc->GetSelection(selection);
  Int32 count = 0;
  std::string names;
  for (Int32 i = 0; i < selection.GetCount(); ++i) {
    auto* object = static_cast<BaseList2D*>(selection.GetIndex(i));
    // A document's selection can also hold tags or materials; only objects are passed on and
    // counted.
    if (!object || !object->IsInstanceOf(Obase)) continue;
    _exporter.AddSelectedObject(object, false);
    ++count;
    // Names at most two objects: for A, B, C and D the text grows to "A", "A, B", then "A, B,
    // ...", and the fourth adds nothing, while count still reaches 4.
    if (count <= 2) {
      if (count == 2) names += ", ";
      names += StringToStdString(object->GetName());
    } else if (count == 3) {
      names += ", ...";
    }
  }
  // An empty selected set would write the whole scene.
  if (count == 0) {
    SetStatusText(String("Please select the objects to bake"), status_colors::kWarning);
    return;
  }
  auto* pathGui = static_cast<FilenameCustomGui*>(FindCustomGui(kBgdPath, CUSTOMGUI_FILENAME));
  const Filename path = pathGui ? pathGui->GetData().GetFilename() : Filename();
  ObjExportOptions options;
  Bool value = true;
  GetBool(kBgdNormals, value);
  options.normals = value;
  GetBool(kBgdUvs, value);
  options.uvs = value;
  GetScale(options.scale, options.unit);
  GetBool(kBgdFlipX, value);
  options.flipX = value;
  GetBool(kBgdFlipY, value);
  options.flipY = value;
  GetBool(kBgdFlipZ, value);
  options.flipZ = value;
  // Needed before every Start, since the exporter empties its path after a run. An empty path is
  // not caught here: Start returns an error for it, which ends in the last branch below.
  _exporter.SetOptions(path, options);
  SetStatusText(StdStringToString("Baking " + std::to_string(count) + " selected object" + (count > 1 ? "s" : "") +
                                  " (" + names + ") to " + StringToStdString(path.GetString())));
  const Int32 result = _exporter.Start(doc);
  if (result == 0) {
    SetStatusText(String("Baking finished successfully"), status_colors::kSuccess);
    return;
  }
  // Command enables the button again too, but only after Bake returns; doing it here makes it
  // usable before the warning box appears.
  Enable(kBgdBake, true);
  LayoutChanged(kBgdButtonGroup);
  // Start passes on the result of render() unchanged, so the codes are told apart here: 1 and 6
  // count as interrupted, 101 as a busy renderer, and others, such as 9 for a file that cannot be
  // written, as failure.
  if (result == 1 || result == 6) {
    SetStatusText(String("Baking is interrupted!"), status_colors::kWarning);
  } else if (result == kResultRenderRunning) {
    ShowWarningBox("%s", kRenderRunning);
    SetStatusText(String(kRenderRunning), status_colors::kWarning);
  } else {
    SetStatusText(String("Baking failed! Please check the console (Shift + F10) for more details."),
                  status_colors::kFailure);
  }
}

Bool OstrelBakeGeoDialogCommand::Execute(BaseDocument*, GeDialog*) {
  // Removes the message of an earlier bake, also when the window is already open and InitValues
  // may not run again.
  _dialog.SetStatusText(String());
  return _dialog.Open(DLG_TYPE::ASYNC, kBakeGeoDialogId, -1, -1, 500, 240, 0);
}

// Uses the same id as Open above, and the same dialog object, which lives as long as the command.
Bool OstrelBakeGeoDialogCommand::RestoreLayout(void* secret) { return _dialog.RestoreLayout(kBakeGeoDialogId, 0, secret); }

bool RegisterBakeGeoDialogCommand() {
  RegistrationIcons icons;
  RegisterCommandRow({kBakeGeoDialogId, PLUGINFLAG_HIDEPLUGINMENU, kOstrelIconFile}, icons.Get(kOstrelIconFile),
                     HandToHost<OstrelBakeGeoDialogCommand>());
  return true;
}
