/*
 * Builds the export window and turns what its gadgets show into one run of the material export
 * command. InitValues loads the gadgets from the active document's settings, and gadget events
 * write them back through SaveSettings. The Export button leads through Command to RunExport,
 * which checks the look name and the selection, packs an options container and leaves it in the
 * document's settings for the command to pick up. The command answers in that same container, and
 * the result code becomes the text and colour of the status line.
 */
#include "plugin/export/OstrelMaterialExportDialog.h"

#include <string>
#include <vector>

#include "c4d_customgui_filename.h"
#include "c4d_registry.h"
#include "plugin/dialog/StatusLine.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/export/OstrelMaterialExportCommand.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginVersion.h"

namespace {

// Entry id under which SaveSettings writes kTamrikDataLevel; the other entries use gadget ids,
// which start at 100, so 1 collides with none of them.
constexpr Int32 kSettingsVersion = 1;
// Id of the first link in the materials and objects containers; further links follow without gaps,
// so three materials take 100, 101 and 102.
constexpr Int32 kFirstLink = 100;
constexpr Int32 kNamesShown = 3;
constexpr const char* kDefaultLook = "look1";
constexpr const char* kConsoleHint = " Please check the console (Shift + F10) for more details.";
constexpr const char* kRenderRunning = "Another render process is running. Please wait until it is finished.";
constexpr Int32 kResultRenderRunning = 101;

BaseContainer* DocumentSettings(BaseDocument* doc) {
  return doc ? doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT) : nullptr;
}

// Returns the window's own container inside the document's settings, adding an empty one on first
// use. The pointer refers to the stored container and not to a copy, so SaveSettings changes the
// document directly through it. Null when there is no document or it has no settings.
BaseContainer* StoredSettings(BaseDocument* doc) {
  BaseContainer* settings = DocumentSettings(doc);
  if (!settings) return nullptr;
  if (!settings->GetContainerInstance(kMaterialExportDialogCommandId))
    settings->SetContainer(kMaterialExportDialogCommandId, BaseContainer());
  return settings->GetContainerInstance(kMaterialExportDialogCommandId);
}

void AddLabel(GeDialog& dialog, Int32 id, const char* text) { dialog.AddStaticText(id, BFH_LEFT, 180, 10, String(text), 0); }

}  // namespace

// The fields group has two columns, so gadgets pair up as label and field in the order they are
// added. A new row needs both, and UpdateVisibility must hide both or the later pairs shift.
Bool OstrelMaterialExportDialog::CreateLayout() {
  if (!GeDialog::CreateLayout()) return false;
  // Must be set before InitValues runs, because clearing the status line there already uses this
  // colour.
  _plainColor = HostTextColor(*this);
  GroupBegin(kMedMainGroup, BFH_SCALEFIT | BFV_SCALEFIT, 1, 0, String(), 0);
  GroupBorderSpace(8, 8, 8, 8);
  GroupBegin(kMedFieldsGroup, BFH_SCALEFIT | BFV_SCALEFIT, 2, 0, String(), 0);
  GroupBorderSpace(0, 0, 0, 0);
  AddLabel(*this, kMedPathLabel, "Output Path");
  BaseContainer pathSettings;
  pathSettings.SetBool(FILENAME_SAVE, true);
  AddCustomGui(kMedPath, CUSTOMGUI_FILENAME, String(), BFH_SCALEFIT, 100, 10, pathSettings);
  AddLabel(*this, kMedFormatLabel, "Format");
  AddComboBox(kMedFormat, BFH_LEFT, 100, 10);
  AddChild(kMedFormat, kMaterialExportOsc, String("OSC"));
  AddChild(kMedFormat, kMaterialExportMaterialx, String("MaterialX"));
  AddLabel(*this, kMedModeLabel, "Mode");
  AddComboBox(kMedMode, BFH_LEFT, 100, 10);
  AddChild(kMedMode, kMaterialxLookMode, String("Look"));
  AddChild(kMedMode, kMaterialxMaterialsMode, String("Material"));
  AddLabel(*this, kMedLookLabel, "Look");
  AddEditText(kMedLook, BFH_SCALEFIT, 200, 10);
  AddLabel(*this, kMedRelativeLabel, "Relative Assignments");
  AddCheckbox(kMedRelative, BFH_LEFT, 70, 10, String());
  AddLabel(*this, kMedPropertiesLabel, "Properties");
  AddEditText(kMedProperties, BFH_SCALEFIT, 200, 10);
  GroupEnd();
  GroupEnd();
  // An empty text that scales in both directions takes up the spare height, which keeps the status
  // line and the button at the bottom edge.
  AddStaticText(1003, BFH_SCALEFIT | BFV_SCALEFIT, 10, 14, String(), 0);
  GroupBegin(kMedStatusGroup, BFH_SCALEFIT | BFV_BOTTOM, 1, 0, String(), 0);
  GroupBorderSpace(8, 2, 8, 0);
  AddStaticText(kMedStatus, BFH_SCALEFIT | BFV_BOTTOM, 100, 16, String(), 0);
  // Three columns with a scaling empty text on either side keep the Export button centred at its
  // fixed width.
  GroupBegin(kMedButtonGroup, BFH_SCALEFIT, 3, 0, String(), 0);
  GroupBorderSpace(8, 2, 8, 8);
  AddStaticText(1001, BFH_SCALEFIT | BFV_BOTTOM, 10, 14, String(), 0);
  AddButton(kMedExport, 0, 100, 14, String("Export"));
  AddStaticText(1002, BFH_SCALEFIT, 10, 14, String(), 0);
  GroupEnd();
  GroupEnd();
  return true;
}

// The visibility depends on the format and mode gadgets, so the settings have to be loaded first.
Bool OstrelMaterialExportDialog::InitValues() {
  SetTitle(String("Ostrel Material Export"));
  SetStatusText(String());
  LoadSettings();
  UpdateVisibility();
  return true;
}

void OstrelMaterialExportDialog::LoadSettings() {
  BaseContainer* settings = StoredSettings(GetActiveDocument());
  // Working on a copy lets a missing container pass as an empty one: each field then gets its
  // default, which is OSC, material mode, "look1" and relative assignments on.
  const BaseContainer stored = settings ? *settings : BaseContainer();
  if (auto* path = static_cast<FilenameCustomGui*>(FindCustomGui(kMedPath, CUSTOMGUI_FILENAME)))
    path->SetData(GeData(stored.GetFilename(kMedPath)));
  SetInt32(kMedFormat, stored.GetInt32(kMedFormat, kMaterialExportOsc));
  SetInt32(kMedMode, stored.GetInt32(kMedMode, kMaterialxMaterialsMode));
  // The type check tells a look name that was never stored from one the user cleared: the first
  // shows "look1", the second stays empty.
  SetString(kMedLook, stored.GetType(kMedLook) == DA_STRING ? stored.GetString(kMedLook) : String(kDefaultLook));
  SetBool(kMedRelative, stored.GetBool(kMedRelative, true));
  SetString(kMedProperties, stored.GetString(kMedProperties));
}

void OstrelMaterialExportDialog::SaveSettings() {
  BaseContainer* settings = StoredSettings(GetActiveDocument());
  if (!settings) return;
  settings->SetInt32(kSettingsVersion, kTamrikDataLevel);
  settings->SetFilename(kMedPath, GetPath());
  settings->SetInt32(kMedFormat, GetInt(kMedFormat));
  settings->SetInt32(kMedMode, GetInt(kMedMode));
  String text;
  GetString(kMedLook, text);
  settings->SetString(kMedLook, text);
  Bool relative = true;
  GetBool(kMedRelative, relative);
  settings->SetBool(kMedRelative, relative);
  GetString(kMedProperties, text);
  settings->SetString(kMedProperties, text);
}

// The mode row shows for MaterialX alone, and the look, relative and properties rows only when the
// mode is Look as well.
void OstrelMaterialExportDialog::UpdateVisibility() {
  const bool materialx = GetInt(kMedFormat) == kMaterialExportMaterialx;
  const bool look = materialx && GetInt(kMedMode) == kMaterialxLookMode;
  HideElement(kMedModeLabel, !materialx);
  HideElement(kMedMode, !materialx);
  // Relies on the ids 202 to 207 being exactly the three label and field pairs of a look. A gadget
  // given an id in between would be hidden with them.
  for (Int32 id = kMedLookLabel; id <= kMedProperties; ++id) HideElement(id, !look);
  LayoutChanged(kMedMainGroup);
}

// The button is disabled for the length of the export and enabled again here, which also covers
// the early returns of RunExport. Saving comes last, so the settings hold the values as they stand
// after the event was handled.
Bool OstrelMaterialExportDialog::Command(Int32 id, const BaseContainer& msg) {
  if (id == kMedFormat || id == kMedMode) UpdateVisibility();
  if (id == kMedExport) {
    Enable(kMedExport, false);
    LayoutChanged(kMedButtonGroup);
    RunExport();
    Enable(kMedExport, true);
    LayoutChanged(kMedButtonGroup);
  }
  SaveSettings();
  return GeDialog::Command(id, msg);
}

Int32 OstrelMaterialExportDialog::Message(const BaseContainer& msg, BaseContainer& result) {
  if (msg.GetId() == BFM_ACTION) SaveSettings();
  return AbstractDialog::Message(msg, result);
}

void OstrelMaterialExportDialog::SetStatusText(const String& text, const Vector& color) {
  SetStatusLine(*this, kMedStatus, text, color);
}

void OstrelMaterialExportDialog::SetStatusText(const String& text) { SetStatusText(text, _plainColor); }

// Runs in three stages: collect the options and stop with a warning if something is missing, hand
// them to the command, then translate its result code. Nothing is stored in the document until the
// checks have passed.
void OstrelMaterialExportDialog::RunExport() {
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  SetStatusText(String());
  const Filename path = GetPath();
  const Int32 format = GetInt(kMedFormat);
  const Int32 mode = GetInt(kMedMode);
  BaseContainer options;
  options.SetFilename(kMaterialExportFile, path);
  options.SetInt32(kMaterialExportFormat, format);

  // The mode gadget keeps its value while hidden, so the format has to be tested too: OSC with a
  // leftover Look mode still exports materials.
  const bool lookMode = format == kMaterialExportMaterialx && mode == kMaterialxLookMode;
  String look;
  std::vector<BaseList2D*> materials;
  std::string names;
  if (lookMode) {
    options.SetInt32(kMaterialExportMtlxMode, mode);
    GetString(kMedLook, look);
    // The command would replace an empty name with a default; the window asks for one instead.
    if (look.IsEmpty()) {
      SetStatusText(String("Please set the look name"), status_colors::kWarning);
      return;
    }
    Bool relative = true;
    GetBool(kMedRelative, relative);
    String properties;
    GetString(kMedProperties, properties);
    options.SetString(kMaterialExportLook, look);
    options.SetBool(kMaterialExportRelative, relative);
    options.SetString(kMaterialExportProperties, properties);
    AtomArray selection;
    doc->GetSelection(selection);
    BaseContainer objects;
    // The counter moves only for real objects, so other selected elements leave no gap. An object,
    // a tag and another object give links 100 and 101, and a counter still at 100 means no object
    // was found.
    Int32 next = kFirstLink;
    for (Int32 i = 0; i < selection.GetCount(); ++i)
      if (auto* object = static_cast<BaseList2D*>(selection.GetIndex(i)); object && object->IsInstanceOf(Obase))
        objects.SetLink(next++, object);
    // Without an object the command would export the look of the whole scene.
    if (next == kFirstLink) {
      SetStatusText(String("Please select the objects which look you want to export"), status_colors::kWarning);
      return;
    }
    options.SetContainer(kMaterialExportObjects, objects);
  } else {
    if (format == kMaterialExportMaterialx) options.SetInt32(kMaterialExportMtlxMode, mode);
    AtomArray selected;
    doc->GetActiveMaterials(selected);
    for (Int32 i = 0; i < selected.GetCount(); ++i)
      if (auto* material = static_cast<BaseList2D*>(selected.GetIndex(i))) materials.push_back(material);
    if (materials.empty()) {
      SetStatusText(String("Please select the Ostrel Materials you want to export"), status_colors::kWarning);
      return;
    }
    BaseContainer links;
    for (std::size_t i = 0; i < materials.size(); ++i) {
      links.SetLink(kFirstLink + static_cast<Int32>(i), materials[i]);
      // Collects at most three names for the success message. Five materials A to E read "A, B, C,
      // ...", while exactly three read "A, B, C" without the dots.
      if (i < static_cast<std::size_t>(kNamesShown)) {
        if (i > 0) names += ", ";
        names += StringToStdString(materials[i]->GetName());
      }
    }
    if (materials.size() > static_cast<std::size_t>(kNamesShown)) names += ", ...";
    options.SetContainer(kMaterialExportMaterials, links);
  }

  const std::string pathText = StringToStdString(path.GetString());
  const std::string count = std::to_string(materials.size());
  if (lookMode)
    SetStatusText(StdStringToString("Exporting look '" + StringToStdString(look) + "' to " + pathText));
  else if (materials.size() == 1)
    SetStatusText(StdStringToString("Exporting 1 material to " + pathText));
  else
    SetStatusText(StdStringToString("Exporting " + count + " materials to " + pathText));

  BaseContainer* settings = DocumentSettings(doc);
  if (!settings) return;
  // The command looks for its options under its own id, so they must be in place before the call.
  // The result is read right after it, which depends on the command having finished by then.
  settings->SetContainer(kMaterialExportCommandId, options);
  CallCommand(kMaterialExportCommandId, kMaterialExportRunSubId);
  // Takes a copy, since the next line removes the stored container and the result code with it.
  const BaseContainer answered = settings->GetContainer(kMaterialExportCommandId);
  settings->RemoveData(kMaterialExportCommandId);
  const Int32 result = answered.GetInt32(kMaterialExportResult, 0);

  if (result != 0) {
    Enable(kMedExport, true);
    LayoutChanged(kMedButtonGroup);
    // Codes 1 and 6 are interruptions and shown as a warning, 101 means another render is running,
    // and any other non-zero code, such as 9, counts as a failure.
    if (result == 1 || result == 6) {
      SetStatusText(String("Material export is interrupted!"), status_colors::kWarning);
    } else if (result == kResultRenderRunning) {
      ShowWarningBox("%s", kRenderRunning);
      SetStatusText(String(kRenderRunning), status_colors::kWarning);
    } else {
      SetStatusText(StdStringToString(std::string("Material export failed!") + kConsoleHint), status_colors::kFailure);
    }
    return;
  }
  if (lookMode)
    SetStatusText(StdStringToString("Look '" + StringToStdString(look) + "' exported successfully"),
                  status_colors::kSuccess);
  else if (materials.size() == 1)
    SetStatusText(StdStringToString("1 material (" + names + ") exported successfully"), status_colors::kSuccess);
  else
    SetStatusText(StdStringToString(count + " materials (" + names + ") exported successfully"),
                  status_colors::kSuccess);
}

// Gives an empty file name when the gadget cannot be found.
Filename OstrelMaterialExportDialog::GetPath() {
  auto* gui = static_cast<FilenameCustomGui*>(FindCustomGui(kMedPath, CUSTOMGUI_FILENAME));
  return gui ? gui->GetData().GetFilename() : Filename();
}

Int32 OstrelMaterialExportDialog::GetInt(Int32 id) {
  Int32 value = 0;
  GetInt32(id, value);
  return value;
}

// The window opens asynchronously and outlives this call, which is why the dialog is a member of
// the command and not a local variable.
Bool OstrelMaterialExportDialogCommand::Execute(BaseDocument*, GeDialog*) {
  _dialog.SetStatusText(String());
  return _dialog.Open(DLG_TYPE::ASYNC, kMaterialExportDialogCommandId, -1, -1, 600, 240, 0);
}

// Has to pass the same id as Open, as the host uses it to match a saved layout with this window.
Bool OstrelMaterialExportDialogCommand::RestoreLayout(void* secret) {
  return _dialog.RestoreLayout(kMaterialExportDialogCommandId, 0, secret);
}

bool RegisterMaterialExportDialogCommand() {
  RegistrationIcons icons;
  RegisterCommandRow({kMaterialExportDialogCommandId, PLUGINFLAG_HIDEPLUGINMENU, kOstrelIconFile},
                     icons.Get(kOstrelIconFile), HandToHost<OstrelMaterialExportDialogCommand>());
  return true;
}
