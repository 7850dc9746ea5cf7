/*
 * Lets the user set up an export in a window and runs it on a separate thread, so that the host
 * stays usable meanwhile. Each edit goes straight into the active document's settings, from which
 * InitValues fills the gadgets again. Export leads through StartExport to PrepareExport, which
 * copies the gadget values into the thread's exporter and starts the thread. The result returns as
 * a core message on the main thread, which joins the thread before it uses the exporter again.
 * Path and format gadgets keep each other in step through the Update methods.
 */
#include "plugin/export/OstrelSceneExportDialog.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "c4d_customgui_filename.h"
#include "c4d_gui_interaction.h"
#include "c4d_registry.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/registry/C4DOxSceneFormats.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/text/FileNames.h"

namespace {

// These numbers are both the entry ids of the combo boxes and the values saved in documents, so
// renumbering them would change the meaning of settings already stored.
constexpr Int32 kSceneTypeWhole = 0;
constexpr Int32 kSceneTypePartial = 1;
constexpr Int32 kObjectsWholeDocument = 0;
constexpr Int32 kObjectsSelected = 1;
constexpr Int32 kObjectsPerObject = 2;
constexpr Int32 kFrameModeRender = 0;
constexpr Int32 kFrameModeCurrent = 1;
constexpr Int32 kFrameModeCustom = 2;

constexpr const char* kCommandIcon = "osc.png";

// The switches the window keeps in the document, with their values before the first change.
struct StoredSwitch {
  Int32 id;
  bool byDefault;
};
// The table serves both directions: InitValues loads each row with its default, and Message stores
// a switch only if its id is found here. A new switch gadget therefore needs a row to be
// remembered.
constexpr StoredSwitch kStoredSwitches[] = {
    {kSedCompressed, false}, {kSedBinary, true},         {kSedExpandProcedurals, false},
    {kSedOptionsNode, true}, {kSedCameras, true},        {kSedLights, true},
    {kSedShapes, true},      {kSedShaders, true},        {kSedDrivers, true},
    {kSedImagers, true},     {kSedFilters, true},        {kSedWithChildren, true},
    {kSedReplace, false},    {kSedRelativePaths, false}, {kSedUsdBinary, true},
};

bool IsStoredSwitch(Int32 id) {
  for (const StoredSwitch& entry : kStoredSwitches)
    if (entry.id == id) return true;
  return false;
}

// The integer entries the window keeps in the document (their defaults are the document's).
bool IsIntegerEntry(Int32 id) {
  // The range test relies on the frame mode, first frame, last frame and frame step having
  // consecutive ids, 1015 to 1018; an id inserted between them would be stored as an integer too.
  return (id >= kSedFrameMode && id <= kSedFrameStep) || id == kSedObjects || id == kSedExportType || id == kSedFormat;
}

// Gives the live container inside the document's settings, so writes through the pointer are kept
// without setting it back. It is created when absent and fetched again after the insertion, since
// the caller needs the stored container and not the temporary. Null without a document or its
// settings.
BaseContainer* StoredSettings(BaseDocument* doc) {
  BaseContainer* settings = doc ? doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT) : nullptr;
  if (!settings) return nullptr;
  if (!settings->GetContainerInstance(kSceneExportDialogId)) settings->SetContainer(kSceneExportDialogId, BaseContainer());
  return settings->GetContainerInstance(kSceneExportDialogId);
}

// Frames are counted at the document's own rate: 2 seconds at 25 frames per second give frame 50.
Int32 TimeAsFrame(BaseDocument* doc, const BaseTime& time) { return time.GetFrame(static_cast<Float64>(doc->GetFps())); }

bool IsOscOrUsd(Int32 format) { return format == OscSceneFormatId() || format == UsdSceneFormatId(); }

// Accepts both spellings: ".usd" gives "usd", "usd" stays as it is, and an empty string is
// returned before front() could be called on it.
std::string WithoutLeadingDot(const std::string& extension) {
  return !extension.empty() && extension.front() == '.' ? extension.substr(1) : extension;
}

// The export renders through the renderer video post; it is added here, on the main thread,
// rather than by the export on its thread.
void EnsureRendererVideoPost(BaseDocument* doc) {
  RenderData* renderData = doc->GetActiveRenderData();
  // A video post that is already there is kept, so repeated exports do not pile up copies in the
  // render settings.
  if (!renderData || FindVideoPost(kRendererVideoPostId, doc)) return;
  if (BaseVideoPost* added = BaseVideoPost::Alloc(kRendererVideoPostId)) renderData->InsertVideoPost(added, nullptr);
}

// The shared holder may be empty, which lets PeekSceneExportDialog and FreeSceneExportDialog look
// for the window without creating it.
std::unique_ptr<OstrelSceneExportDialog>& DialogHolder() {
  static std::unique_ptr<OstrelSceneExportDialog> dialog;
  return dialog;
}

}  // namespace

// ---- SceneExportThread ---------------------------------------------------------------------

SceneExportThread::~SceneExportThread() {
  // The thread has to end here, while _exporter and _interrupted still exist, because Main uses
  // both.
  if (IsRunning()) {
    Interrupt();
    Wait(false);
  }
}

void SceneExportThread::Main() {
  // The flag is tested for a stop that came between the start of the thread and this line;
  // otherwise Stop performs the whole export here.
  const Int32 result = _interrupted ? SceneExporter::kResultInterrupted : _exporter.Stop();
  // The result goes through UInt32 so that a negative code is not sign-extended to 64 bits: -1
  // travels as 0xFFFFFFFF, and CoreMessage turns the low 32 bits back into -1.
  SpecialEventAdd(kSceneExportDialogId, kSceneExportResultMessage, static_cast<UInt64>(static_cast<UInt32>(result)));
}

void SceneExportThread::Interrupt() {
  _interrupted = true;
  // Main reads the flag just once, before the export, so an export already under way can be
  // reached only through the exporter.
  _exporter.Interrupt();
}

// ---- the window ----------------------------------------------------------------------------

OstrelSceneExportDialog::~OstrelSceneExportDialog() {
  // StopExport would also switch the buttons; at destruction only the thread matters, and the
  // window may no longer exist.
  if (_thread.IsRunning()) {
    _thread.Interrupt();
    _thread.Wait(false);
  }
}

Bool OstrelSceneExportDialog::CreateLayout() {
  GeDialog::CreateLayout();
  if (!LoadDialogResource(kSceneExportDialogId)) return false;
  // The path field saves: a file that does not exist yet may be named.
  LayoutFlushGroup(kSedPathGroup);
  BaseContainer pathSettings;
  pathSettings.SetBool(FILENAME_SAVE, true);
  AddCustomGui(kSedPath, CUSTOMGUI_FILENAME, String(), BFH_SCALEFIT, 300, 10, pathSettings);
  // The entries use the scene-format ids themselves, so the gadget's value can be passed to the
  // exporter and the format registry without a translation.
  AddChild(kSedFormat, OscSceneFormatId(), String("OSC"));
  AddChild(kSedFormat, UsdSceneFormatId(), String("USD"));
  AddChild(kSedExportType, kSceneTypeWhole, String("Scene"));
  AddChild(kSedExportType, kSceneTypePartial, String("Partial (Lights, Shapes and Shaders)"));
  AddChild(kSedObjects, kObjectsWholeDocument, String("Whole Document"));
  AddChild(kSedObjects, kObjectsSelected, String("Selected Objects"));
  AddChild(kSedObjects, kObjectsPerObject, String("Selected Objects, One File per Object"));
  AddChild(kSedFrameMode, kFrameModeRender, String("Render Settings"));
  AddChild(kSedFrameMode, kFrameModeCurrent, String("Current Frame"));
  AddChild(kSedFrameMode, kFrameModeCustom, String("Custom"));
  // The layout can be built again while an export runs; _exporting then brings back the Stop
  // button instead of Export.
  ShowIdleButtons(!_exporting);
  return true;
}

Bool OstrelSceneExportDialog::InitValues() {
  if (!GeDialog::InitValues()) return false;
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return true;
  BaseContainer* all = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  // Read without StoredSettings, which would add an empty container to a document merely because
  // the window was opened.
  const BaseContainer settings = all && all->GetContainerInstance(kSceneExportDialogId)
                                     ? all->GetContainer(kSceneExportDialogId)
                                     : BaseContainer();
  Filename defaultPath = doc->GetDocumentName();
  defaultPath.SetSuffix(String(kSceneExtension));
  // The type is tested rather than the text, so a stored path wins even when it is empty, and the
  // default serves only documents that never stored one.
  SetPath(settings.GetType(kSedPath) == DA_FILENAME ? settings.GetFilename(kSedPath) : defaultPath);
  SetInt32(kSedFormat, settings.GetInt32(kSedFormat, OscSceneFormatId()));
  for (const StoredSwitch& entry : kStoredSwitches) SetBool(entry.id, settings.GetBool(entry.id, entry.byDefault));
  SetInt32(kSedFrameMode, settings.GetInt32(kSedFrameMode, kFrameModeRender));
  SetInt32(kSedFirstFrame, settings.GetInt32(kSedFirstFrame, TimeAsFrame(doc, doc->GetMinTime())));
  SetInt32(kSedLastFrame, settings.GetInt32(kSedLastFrame, TimeAsFrame(doc, doc->GetMaxTime())));
  SetInt32(kSedFrameStep, settings.GetInt32(kSedFrameStep, 1));
  SetInt32(kSedObjects, settings.GetInt32(kSedObjects, kObjectsWholeDocument));
  SetInt32(kSedExportType, settings.GetInt32(kSedExportType, kSceneTypeWhole));
  SetString(kSedStatus, String());
  // Both updates read the gadgets, not the settings, and so must follow the calls that fill them.
  UpdateFormatOptions();
  UpdateEnabling();
  LayoutChanged(kSedMainGroup);
  return true;
}

Int32 OstrelSceneExportDialog::Message(const BaseContainer& msg, BaseContainer& result) {
  if (msg.GetId() == BFM_ACTION) {
    const Int32 id = msg.GetInt32(BFM_ACTION_ID);
    // Null without an active document: the edit is then not stored, but the gadgets below are
    // still kept consistent.
    BaseContainer* settings = StoredSettings(GetActiveDocument());
    const GeData& value = msg.GetData(BFM_ACTION_VALUE);
    if (settings) {
      if (id == kSedPath)
        settings->SetFilename(id, value.GetType() == DA_FILENAME ? value.GetFilename() : GetPath());
      else if (id == kSedFreeText)
        settings->SetString(id, value.GetString());
      else if (IsIntegerEntry(id))
        settings->SetInt32(id, value.GetInt32());
      else if (IsStoredSwitch(id))
        settings->SetBool(id, value.GetBool());
    }
    switch (id) {
      case kSedPath: UpdateFormatFromPath(); break;
      case kSedCompressed: UpdatePathExtension(); break;
      case kSedExportType: {
        // A partial export starts from the selected objects and a full one from the whole
        // document; the user can still change the choice afterwards. It is stored here explicitly
        // because the current action carries the id of the export type, not that of the objects.
        const Int32 objects = GetInt(kSedExportType) == kSceneTypePartial ? kObjectsSelected : kObjectsWholeDocument;
        SetInt32(kSedObjects, objects);
        if (settings) settings->SetInt32(kSedObjects, objects);
        break;
      }
      case kSedFormat:
        UpdatePathExtension();
        UpdateFormatOptions();
        UpdateEnabling();
        LayoutChanged(kSedMainGroup);
        break;
      default: break;
    }
  } else if (msg.GetId() == BFM_INTERACTEND) {
    // Catches gadgets that have no case above but affect what is enabled, such as the frame mode
    // and the object choice.
    UpdateEnabling();
  }
  return AbstractDialog::Message(msg, result);
}

Bool OstrelSceneExportDialog::Command(Int32 id, const BaseContainer&) {
  if (id == kSedExport) {
    const Int32 exportType = GetInt(kSedExportType);
    // The thread and this window share one exporter, so a second start must be refused while the
    // thread runs: PrepareExport would reset the exporter in the middle of its work.
    if ((exportType == kSceneTypeWhole || exportType == kSceneTypePartial) && !_thread.IsRunning())
      StartExport(exportType);
  } else if (id == kSedStop) {
    StopExport();
  }
  return true;
}

Bool OstrelSceneExportDialog::CoreMessage(Int32 id, const BaseContainer& msg) {
  if (id == kSceneExportDialogId && msg.GetInt64(BFM_CORE_PAR1) == kSceneExportResultMessage) {
    // Undoes the packing done in SceneExportThread::Main; the parameter holds a number, not an
    // address.
    const Int32 result = static_cast<Int32>(reinterpret_cast<std::uintptr_t>(msg.GetVoid(BFM_CORE_PAR2)));
    // The thread posts as its last step; it is joined before anything else touches the exporter.
    _thread.Wait(false);
    _exporting = false;
    ShowIdleButtons(true);
    SetString(kSedStatus, String());
    if (result == SceneExporter::kResultOk) {
      // The exported document, when it still exists: the user may have closed it meanwhile.
      auto* exported = static_cast<BaseDocument*>(_exportedDocument.ForceGetLink());
      _exportedDocument.SetLink(nullptr);
      // Replacing objects changes the document, so it is done here on the main thread, after the
      // join, and before the window closes.
      if (exported) _thread.GetExporter().ReplaceWithProcedurals(exported);
      Close();
      return true;
    }
    // An interrupted export gets no warning, and the window stays open with its settings for
    // another try.
    if (result == SceneExporter::kResultFailed) ShowWarningBox("%s", "Export failed.");
  }
  return GeDialog::CoreMessage(id, msg);
}

Bool OstrelSceneExportDialog::AskClose() {
  if (_thread.IsRunning()) StopExport();
  // False allows the window to close; by now no export is running any more.
  return false;
}

void OstrelSceneExportDialog::DestroyWindow() {
  // Does nothing when AskClose has already stopped the thread.
  if (_thread.IsRunning()) StopExport();
}

void OstrelSceneExportDialog::SetStatusText(const String& text) { SetString(kSedStatus, text); }

void OstrelSceneExportDialog::StartExport(Int32 exportType) {
  _exporting = true;
  ShowIdleButtons(false);
  // On success _exporting stays true until the result message or StopExport clears it; only when
  // no thread was started are the flag and the buttons put back here.
  if (PrepareExport(exportType) == kSceneExportNothingSelected) {
    ShowWarningBox("%s", "Please select the objects you want to export!");
    _exporting = false;
    ShowIdleButtons(true);
  }
}

void OstrelSceneExportDialog::StopExport() {
  // The order matters: waiting without interrupting first would block the main thread for the rest
  // of the export.
  _thread.Interrupt();
  _thread.Wait(false);
  _exporting = false;
  ShowIdleButtons(true);
}

void OstrelSceneExportDialog::ShowIdleButtons(bool idle) {
  HideElement(kSedExport, !idle);
  HideElement(kSedStop, idle);
  // Hiding an element takes visible effect only once its group is laid out again.
  LayoutChanged(kSedButtonGroup);
}

Int32 OstrelSceneExportDialog::PrepareExport(Int32 exportType) {
  BaseDocument* doc = GetActiveDocument();
  SceneExporter& exporter = _thread.GetExporter();
  // The exporter outlives a single export and AddSelectedObject adds to it, so it is reset before
  // anything is set.
  exporter.Reset();
  // Shares the code for an empty selection, which makes StartExport bring back the Export button.
  if (!doc) return kSceneExportNothingSelected;
  const Filename path = GetPath();
  const Int32 format = GetInt(kSedFormat);
  // These values apply to formats other than OSC and USD; USD takes only its own binary switch and
  // leaves the other two off.
  bool binary = true, expand = false, compressed = false;
  if (format == OscSceneFormatId()) {
    binary = GetFlag(kSedBinary);
    expand = GetFlag(kSedExpandProcedurals);
    compressed = GetFlag(kSedCompressed);
  } else if (format == UsdSceneFormatId()) {
    binary = GetFlag(kSedUsdBinary);
  }
  const bool partial = exportType == kSceneTypePartial;
  // The switch alone is not enough: it keeps its tick while disabled, so the conditions under
  // which UpdateEnabling offers it are tested again.
  const bool replace = IsOscOrUsd(format) && partial && GetFlag(kSedReplace);
  exporter.SetOptions(path, format, binary, expand, compressed, true, replace, GetFlag(kSedRelativePaths));

  const bool options = !partial && GetFlag(kSedOptionsNode);
  // A partial export can keep only lights, shapes and shaders. With every switch ticked it passes
  // two false values, three true ones and six false ones. The sixth and tenth arguments have no
  // switch and simply follow the export type, while the first and last share the options switch.
  exporter.SetNodeMask(options, !partial && GetFlag(kSedCameras), GetFlag(kSedLights), GetFlag(kSedShapes),
                       GetFlag(kSedShaders), !partial, !partial && GetFlag(kSedDrivers),
                       !partial && GetFlag(kSedImagers), !partial && GetFlag(kSedFilters), !partial, options);

  Int32 first = 1, last = 50, step = 1;
  switch (GetInt(kSedFrameMode)) {
    // First and last are equal and the step stays 1, so exactly one frame is exported.
    case kFrameModeCurrent: first = last = TimeAsFrame(doc, doc->GetTime()); break;
    case kFrameModeCustom:
      first = GetInt(kSedFirstFrame);
      last = GetInt(kSedLastFrame);
      step = GetInt(kSedFrameStep);
      break;
    case kFrameModeRender: {
      Int32 mode = 0;
      GetRenderFrameRange(doc, first, last, step, mode);
      break;
    }
    default: break;
  }
  exporter.SetFrameRange(first, last, step, 0);

  const Int32 objects = GetInt(kSedObjects);
  // For the whole document no objects are added to the exporter.
  if (objects == kObjectsSelected || objects == kObjectsPerObject) {
    const bool withChildren = GetFlag(kSedWithChildren);
    AtomArray selection;
    doc->GetSelection(selection);
    std::vector<BaseList2D*> chosen;
    // The selection can hold other elements than objects, such as tags; those are skipped, so
    // selecting only tags counts as no objects.
    for (Int32 i = 0; i < selection.GetCount(); ++i)
      if (auto* element = static_cast<BaseList2D*>(selection.GetIndex(i)); element && element->IsInstanceOf(Obase))
        chosen.push_back(element);
    if (objects == kObjectsSelected) {
      AtomArray materials;
      doc->GetActiveMaterials(materials);
      for (Int32 i = 0; i < materials.GetCount(); ++i)
        if (auto* material = static_cast<BaseList2D*>(materials.GetIndex(i))) chosen.push_back(material);
    }
    // Leaves before the thread is started. The options already set do no harm, since the next call
    // begins with a reset.
    if (chosen.empty()) return kSceneExportNothingSelected;
    for (BaseList2D* element : chosen) exporter.AddSelectedObject(element, withChildren);
  }
  exporter.SetExportPerObject(objects == kObjectsPerObject);
  exporter.SetDocument(doc, true);
  EnsureRendererVideoPost(doc);
  _exportedDocument.SetLink(doc);
  // Has to come before Start: a flag left over from an earlier stop would make Main report the new
  // export as interrupted without running it.
  _thread.Arm();
  _thread.Start(THREADMODE::ASYNC, THREADPRIORITY::NORMAL);
  return 0;
}

// Works from the current gadget values alone, so it can be called at any time and repeatedly.
// Disabling does not clear a gadget: its value returns with the choice that enables it.
void OstrelSceneExportDialog::UpdateEnabling() {
  const bool custom = GetInt(kSedFrameMode) == kFrameModeCustom;
  for (const Int32 id : std::initializer_list<Int32>{kSedFirstFrame, kSedLastFrame, kSedFrameStep, kSedFirstFrameLabel, kSedLastFrameLabel,
                         kSedFrameStepLabel})
    Enable(id, custom);
  const bool whole = GetInt(kSedExportType) == kSceneTypeWhole;
  for (const Int32 id : std::initializer_list<Int32>{kSedOptionsNode, kSedCameras, kSedDrivers, kSedImagers,
                                                     kSedFilters, kSedOptionsNodeLabel,
                         kSedCamerasLabel, kSedDriversLabel, kSedImagersLabel, kSedFiltersLabel})
    Enable(id, whole);
  // Must match the condition in PrepareExport, or the window would offer a replacement that the
  // export ignores.
  const bool replace = IsOscOrUsd(GetInt(kSedFormat)) && GetInt(kSedExportType) == kSceneTypePartial;
  Enable(kSedReplace, replace);
  Enable(kSedReplaceLabel, replace);
  const Int32 objects = GetInt(kSedObjects);
  const bool children = objects == kObjectsSelected || objects == kObjectsPerObject;
  Enable(kSedWithChildren, children);
  Enable(kSedWithChildrenLabel, children);
}

void OstrelSceneExportDialog::UpdateFormatOptions() {
  const Int32 format = GetInt(kSedFormat);
  const bool osc = format == OscSceneFormatId();
  // For formats other than OSC and USD the whole group disappears, so its title and inner groups
  // need no update.
  HideElement(kSedFormatGroup, !IsOscOrUsd(format));
  if (IsOscOrUsd(format)) {
    // The options' title bar names the format.
    if (auto* bar = static_cast<QuickTabCustomGui*>(FindCustomGui(kSedFormatTitle, CUSTOMGUI_QUICKTAB))) {
      const SceneFormatInfo* record = C4DOxSceneFormats::GetInstance(true)->Get(format);
      // Without this, each change of format would add another title to the bar.
      bar->ClearStrings();
      bar->AppendString(QUICKTAB_BARTITLE, record ? String(record->name.c_str()) : String("Format"), true);
    }
    HideElement(kSedOscGroup, !osc);
    HideElement(kSedUsdGroup, format != UsdSceneFormatId());
  }
  // These two stand outside the condition because they must also vanish for formats whose option
  // group is hidden.
  HideElement(kSedOscOnlyElement2, !osc);
  HideElement(kSedOscOnlyElement, !osc);
}

void OstrelSceneExportDialog::UpdatePathExtension() {
  Filename path = GetPath();
  if (path.GetString().IsEmpty()) return;
  // The two-part extension goes as a whole.
  if (GetFileExtension(StringToStdString(path.GetString())) == kCompressedSceneExtension) path.ClearSuffix();
  // For a compressed name such as shot.osc.gz the last part is already gone here, so the suffix is
  // osc and SetSuffix below replaces just that.
  const std::string suffix = StringToStdString(path.GetSuffix());
  C4DOxSceneFormats* formats = C4DOxSceneFormats::GetInstance(true);
  // Only an extension that belongs to a known format is replaced. A name without one, or one like
  // shot.v2 whose ending no format claims, stays as the user typed it.
  if (suffix.empty() || !formats->FindByExtension(suffix.c_str())) return;
  const Int32 format = GetInt(kSedFormat);
  const SceneFormatInfo* record = formats->Get(format);
  if (!record || record->extensions.empty()) return;
  // OSC is always rewritten, since the compression switch chooses between its two extensions.
  // Other formats keep a path that already fits, so shot.usda survives a change to USD; otherwise
  // their first registered extension is used.
  std::string extension;
  if (format == OscSceneFormatId())
    extension = GetFlag(kSedCompressed) ? kCompressedSceneExtension : kSceneExtension;
  else if (record->MatchesExtension(suffix.c_str()))
    return;
  else
    extension = WithoutLeadingDot(record->extensions.front());
  path.SetSuffix(StdStringToString(WithoutLeadingDot(extension)));
  SetPath(path);
  // SetPath changes only the gadget, so the new path is stored here as well.
  if (BaseContainer* settings = StoredSettings(GetActiveDocument())) settings->SetFilename(kSedPath, path);
}

// The counterpart of UpdatePathExtension: a path with a known extension selects its format. The
// path is not rewritten in turn, so what the user typed stays, and an unknown or missing extension
// leaves the format alone.
void OstrelSceneExportDialog::UpdateFormatFromPath() {
  const std::string suffix = StringToStdString(GetPath().GetSuffix());
  if (suffix.empty()) return;
  const SceneFormatInfo* format = C4DOxSceneFormats::GetInstance(true)->FindByExtension(suffix.c_str());
  if (!format) return;
  SetInt32(kSedFormat, format->id);
  UpdateFormatOptions();
  UpdateEnabling();
  LayoutChanged(kSedMainGroup);
}

Filename OstrelSceneExportDialog::GetPath() {
  auto* gui = static_cast<FilenameCustomGui*>(FindCustomGui(kSedPath, CUSTOMGUI_FILENAME));
  return gui ? gui->GetData().GetFilename() : Filename();
}

void OstrelSceneExportDialog::SetPath(const Filename& path) {
  if (auto* gui = static_cast<FilenameCustomGui*>(FindCustomGui(kSedPath, CUSTOMGUI_FILENAME)))
    gui->SetData(GeData(path));
}

Int32 OstrelSceneExportDialog::GetInt(Int32 id) {
  // Zero remains when the gadget cannot be read; for the export type, the objects and the frame
  // mode that is the first entry of the list.
  Int32 value = 0;
  GetInt32(id, value);
  return value;
}

bool OstrelSceneExportDialog::GetFlag(Int32 id) {
  Bool value = false;
  GetBool(id, value);
  return value;
}

// ---- command and the process-wide window ------------------------------------------------------

Bool OstrelSceneExportDialogCommand::Execute(BaseDocument*, GeDialog*) {
  // An asynchronous window returns control at once, so the user can go on editing, or even close,
  // the document while it is open.
  return GetSceneExportDialog()->Open(DLG_TYPE::ASYNC, kSceneExportDialogId, -1, -1, 600, 600, 0);
}

OstrelSceneExportDialog* GetSceneExportDialog() {
  std::unique_ptr<OstrelSceneExportDialog>& dialog = DialogHolder();
  if (!dialog) dialog = std::make_unique<OstrelSceneExportDialog>();
  return dialog.get();
}

OstrelSceneExportDialog* PeekSceneExportDialog() { return DialogHolder().get(); }

void FreeSceneExportDialog() {
  std::unique_ptr<OstrelSceneExportDialog>& dialog = DialogHolder();
  if (!dialog) return;
  // The window is closed first and then destroyed; the destructor ends an export that is still
  // running. Emptying the holder here keeps this from happening as late as the destruction of
  // static objects.
  if (dialog->IsOpen()) dialog->Close();
  dialog.reset();
}

bool RegisterSceneExportDialogCommand() {
  RegistrationIcons icons;
  RegisterCommandRow({kSceneExportDialogId, PLUGINFLAG_HIDEPLUGINMENU, kCommandIcon}, icons.Get(kCommandIcon),
                     HandToHost<OstrelSceneExportDialogCommand>());
  return true;
}
