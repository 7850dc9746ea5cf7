// The bake texture window running a bake: the settings record made from the gadgets, the
// start on the window's thread, progress and results from core messages 1041323, and the
// interruption by Cancel, closing and the plug-in's end.
#include <string>

#include "c4d_customgui_inexclude.h"
#include "plugin/bake/OstrelBakeTextureDialog.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/dialog/StatusLine.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

constexpr Int32 kDriverAovsOn = 103;           // the bake driver writes the AOV list
constexpr Int32 kDriverOption105 = 105;
// Upper limit, in bytes, for a UV set name taken from an object's settings; a longer name is cut
// to this length before it is sanitized.
constexpr std::size_t kUvSetBytes = 256;
// The console opens with Shift + F10 (as the texture manager says too); "Shift + 10" names no key.
constexpr const char* kConsoleHint = "Check the console (Shift + F10) for more details.";

// Copies type and parameters only if the entry really holds filter data. A null container, a
// missing entry or another data type returns false and leaves the settings' own filter values as
// they were, which is why StartBake can ignore the result.
bool ReadFilter(const BaseContainer* container, Int32 id, TextureBakeSettings& settings) {
  const auto* filter = container ? container->GetData(id).GetCustomDataType<OstrelFilterData>(kOstrelFilterDataType)
                                 : nullptr;
  if (!filter) return false;
  settings.filterType = filter->type;
  settings.filterParameters = filter->params;
  return true;
}

}  // namespace

// The counters start at zero, so one is added for display: frame 12 with framesDone 2 of 10, and
// item 0 of 3 named Cube, gives "Frame 12 (3/10) | Baking Cube... (1/3)".
std::string BakeProgressLine(const TextureBakeProgress& progress, const std::string& name) {
  std::string line = "Frame " + std::to_string(progress.frame.load()) + " (" +
                     std::to_string(progress.framesDone.load() + 1) + "/" + std::to_string(progress.frameCount.load()) +
                     ") | Baking " + name + "... (" + std::to_string(progress.itemIndex.load() + 1) + "/" +
                     std::to_string(progress.itemCount.load()) + ")";
  // A tile count of zero means no tiles are baked and leaves this part out. Tile 1002 at index 1
  // of 4 adds " | UDIM: 1002 (2/4)".
  if (progress.tileCount.load() > 0)
    line += " | UDIM: " + std::to_string(progress.udim.load()) + " (" + std::to_string(progress.tileIndex.load() + 1) +
            "/" + std::to_string(progress.tileCount.load()) + ")";
  return line;
}

void OstrelBakeTextureDialog::SetStatus(const String& text, const Vector& color) {
  SetStatusLine(*this, kBtdStatus, text, color);
}

// Keeps one of Bake and Cancel visible at a time. HideElement takes a hide flag, hence the
// inverted value for Bake, and the group must be laid out again for the change to show.
void OstrelBakeTextureDialog::ShowIdleButtons(bool idle) {
  HideElement(kBtdBake, !idle);
  HideElement(kBtdCancel, idle);
  LayoutChanged(kBtdButtonGroup);
}

// Adds an object once, however often it is listed: a repeated object finds its existing item and
// keeps its first position. A null object, such as a list entry that no longer resolves in the
// document, is skipped, so items always hold an object.
void OstrelBakeTextureDialog::AddBakeItem(BaseObject* object, TextureBakeSettings& settings) {
  if (!object) return;
  TextureBakeItem* item = nullptr;
  for (TextureBakeItem& existing : settings.items)
    if (existing.object == object) item = &existing;
  if (!item) {
    settings.items.push_back({object, nullptr, String()});
    item = &settings.items.back();
  }
  // Without settings of its own the object is still baked, with no override material and an empty
  // UV set name.
  const BaseContainer* entry = GetObjectSettings(object);
  if (!entry) return;
  // The link is resolved in the active document and filtered by Mbase, so the cast only ever sees
  // a material or null.
  item->material = static_cast<BaseMaterial*>(entry->GetLink(kBtdMaterial, GetActiveDocument(), Mbase));
  item->uvSet = String();
  std::string uvSet = StringToStdString(entry->GetString(kBtdUvSet));
  if (uvSet.empty()) return;
  if (uvSet.size() > kUvSetBytes) uvSet.resize(kUvSetBytes);
  item->uvSet = StdStringToString(SanitizeNodeName(uvSet));
}

void OstrelBakeTextureDialog::StartBake() {
  // Checked before anything is changed: the renderer, the thread and _bakeItemNames are shared
  // with the running bake, and refilling the names now would mislabel its progress.
  if (_thread.IsRunning()) {
    MessageDialog(String("Texture baking is already running. Please wait until it's done and try again."));
    return;
  }
  BaseDocument* doc = GetActiveDocument();
  if (!doc) return;
  ClearStatus();
  TextureBakeSettings settings;
  const InExcludeData list = GetObjectList();
  for (Int32 i = 0; i < list.GetObjectCount(); ++i)
    AddBakeItem(static_cast<BaseObject*>(list.ObjectFromIndex(doc, i)), settings);

  // Without a bake driver the container is empty, so the defaults given to the GetBool calls below
  // decide: the AOV list is used and the filter comes from the render settings.
  const BaseContainer driverData = _bakeDriver ? *_bakeDriver->GetDataInstance() : BaseContainer();
  if (driverData.GetBool(kDriverAovsOn, true)) {
    Int32 id = 0;
    // GetItemLine returns false past the last line, which ends the loop; the ids keep the order of
    // the list.
    for (Int32 line = 0; _aovList.GetItemLine(line, &id, nullptr); ++line) settings.aovIds.push_back(id);
  }
  settings.usePolygonSelections = GetFlag(kBtdPolygonSelections);
  settings.outputFolder = GetOutputFolder();
  // One gadget sets both sides, so images are square.
  settings.width = settings.height = GetInt(kBtdResolution);
  settings.cameraSamples = GetInt(kBtdCameraSamples);
  settings.format = GetInt(kBtdFormat);
  C4DOxDrivers* drivers = C4DOxDrivers::GetInstance(true);
  settings.useFormatDriver = drivers && drivers->Find(settings.format) != nullptr;
  settings.driverParameters = driverData;
  settings.driverOption105 = driverData.GetBool(kDriverOption105, false);
  // Either the render settings' pixel filter or the driver's own is read, never a mix of the two.
  if (driverData.GetBool(DRIVER_USE_RENDER_FILTER, true))
    ReadFilter(GetVideoPostContainer(kRendererVideoPostId, doc, false), RS_PIXEL_FILTER, settings);
  else
    ReadFilter(&driverData, DRIVER_FILTER, settings);
  settings.uOffset = GetNumber(kBtdUOffset);
  settings.vOffset = GetNumber(kBtdVOffset);
  settings.uScale = GetNumber(kBtdUScale);
  settings.vScale = GetNumber(kBtdVScale);
  settings.surfaceOffset = GetNumber(kBtdSurfaceOffset);
  // The checkbox alone is not enough: a tick left over from a float format has no effect once the
  // chosen format cannot extend edges.
  settings.extendEdges = GetFlag(kBtdExtendEdges) && IsFloatFormat();
  settings.bakeUdims = GetFlag(kBtdUdimsEnabled);
  settings.allUdims = GetFlag(kBtdAllUdims);
  String udims;
  GetString(kBtdUdimList, udims);
  settings.ParseUdimList(udims);
  switch (GetInt(kBtdFrameMode)) {
    case 0: {
      Int32 mode = 0;
      // GetRenderFrameRange also hands back a mode, which is not needed here.
      GetRenderFrameRange(doc, settings.startFrame, settings.endFrame, settings.frameStep, mode);
      break;
    }
    case 1:
      // Start and end are both the current frame, so one frame is baked: a time of 2 seconds at 25
      // fps gives frame 50.
      settings.startFrame = settings.endFrame = doc->GetTime().GetFrame(static_cast<Float64>(doc->GetFps()));
      settings.frameStep = 1;
      break;
    case 2:
      settings.startFrame = GetInt(kBtdFrameStart);
      settings.endFrame = GetInt(kBtdFrameEnd);
      settings.frameStep = GetInt(kBtdFrameStep);
      break;
    default: break;
  }

  // Progress names the objects by these names: the bake's own document is not read here.
  _bakeItemNames.clear();
  // Filled before Start, because progress can arrive as soon as the thread runs. The order matches
  // settings.items, so the progress record's itemIndex picks the right name.
  for (const TextureBakeItem& item : settings.items) _bakeItemNames.push_back(StringToStdString(item.object->GetName()));

  const Int32 result = _renderer.Start(settings, &_thread);
  // Both codes leave the buttons alone here. Any other code brings Bake back; those without a text
  // below leave the status line empty, as it was cleared above.
  if (result == 0 || result == kBakeDoneWithWarnings) return;
  ShowIdleButtons(true);
  if (result == kBakeNoOutputFolder)
    SetStatus(String("No output folder is specified."), status_colors::kFailure);
  else if (result == kBakeInvalidFrameRange)
    SetStatus(String("The specified frame range is invalid."), status_colors::kFailure);
  else if (result == kBakeNoObject)
    SetStatus(String("No object is specified."), status_colors::kFailure);
}

Bool OstrelBakeTextureDialog::CoreMessage(Int32 id, const BaseContainer& msg) {
  if (id != kBakeTextureWindowId) return GeDialog::CoreMessage(id, msg);
  const Int64 code = msg.GetInt64(BFM_CORE_PAR1);
  if (code == kBakeProgressMessage) {
    // The message is only a signal; the values are read from the renderer's record, so a message
    // handled late shows the state of now, not of when it was sent.
    const TextureBakeProgress& progress = _renderer.GetProgress();
    const Int32 item = progress.itemIndex.load();
    // With no current object, or an index outside the captured names, the previous status text
    // stays.
    if (progress.object.load() && item >= 0 && item < static_cast<Int32>(_bakeItemNames.size()))
      SetStatus(StdStringToString(BakeProgressLine(progress, _bakeItemNames[static_cast<std::size_t>(item)])),
                _defaultColor);
  } else if (code == kBakeResultMessage) {
    // The result is the thread's last act: joined here, a new bake can start at once.
    _thread.Wait(false);
    // The result code travels in the message's pointer parameter, so it is converted back through
    // an integer of pointer size.
    const Int32 result = static_cast<Int32>(reinterpret_cast<std::uintptr_t>(msg.GetVoid(BFM_CORE_PAR2)));
    if (result == 0)
      SetStatus(String("Bake texture finished successfully"), status_colors::kSuccess);
    else if (result == kBakeDoneWithWarnings)
      SetStatus(StdStringToString(std::string("Bake texture finished successfully with warnings. ") + kConsoleHint),
                status_colors::kWarning);
    else if (result == 6)
      ClearStatus();
    else
      SetStatus(StdStringToString(std::string("Bake texture failed. ") + kConsoleHint), status_colors::kFailure);
    // Reached for every result code, so Bake is available again after success and failure alike.
    ShowIdleButtons(true);
  }
  return GeDialog::CoreMessage(id, msg);
}

void OstrelBakeTextureDialog::EndBake() { _thread.InterruptAndWait(); }

void OstrelBakeTextureDialog::AskToInterrupt() {
  if (QuestionDialog(String("Texture baking is in progress. Do you want to interrupt it?"))) EndBake();
}

// Returning true keeps a GeDialog open. The thread is asked again instead of using the answer, so
// a bake that ends by itself while the question is showing also lets the window close.
Bool OstrelBakeTextureDialog::AskClose() {
  if (!_thread.IsRunning()) return false;
  AskToInterrupt();
  // Declining keeps the window (and its bake) going.
  return _thread.IsRunning();
}

void OstrelBakeTextureDialog::DestroyWindow() {
  // If AskClose has already ended the bake, the thread no longer runs and the question is not
  // asked twice.
  if (_thread.IsRunning()) AskToInterrupt();
}
