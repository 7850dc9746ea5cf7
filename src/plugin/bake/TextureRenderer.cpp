/*
 * Carries a bake from its settings to its result on a clone of the active document, so that tags
 * and drivers change only there. Start checks the settings, clones the document and moves the
 * items' pointers into the clone; then a thread takes over or Run is called directly. Bake gives
 * the objects their drivers, switches the drivers off and, frame by frame, evaluates the clone and
 * sets up the render context before calling render(). The overrides at the end adapt the base
 * renderer's steps: the pre-roll, the logging and the image size.
 */
#include "plugin/bake/TextureRenderer.h"

#include <cstdio>
#include <cstring>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "ox/message.h"
#include "plugin/bake/TextureRendererThread.h"
#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/util/documents/DocumentCounterparts.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/registry/DisplayDriverIds.h"

namespace {

constexpr uint32_t kBakeLogMask = OX_LOG_WARNINGS | OX_LOG_ERRORS | OX_LOG_BACKTRACE;  // console errors and warnings
constexpr Int32 kCloneFlags = 0x400;
constexpr Int32 kTiffFloatFormat = 2;

std::string NameOf(const BaseList2D* element, std::size_t limit) {
  std::string name = element ? StringToStdString(element->GetName()) : std::string();
  if (name.size() > limit) name.resize(limit);
  return name;
}

// Converts the frame number with the document's own frame rate, then runs animation, expressions
// and caches, so that what is exported next matches that frame.
void EvaluateAt(BaseDocument* document, Int32 frame) {
  document->SetTime(BaseTime(frame, document->GetFps()));
  document->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_EXTERNALRENDERER);
}

}  // namespace

TextureRenderer::TextureRenderer() = default;

// The clone belongs to Run or to the thread, which free it; a renderer destroyed before
// either ran frees it here so that nothing is lost.
TextureRenderer::~TextureRenderer() { FreeClone(); }

Int32 TextureRenderer::Start(const TextureBakeSettings& settings, TextureRendererThread* thread) {
  // Lowers the stop flag a previous Interrupt may have left up; otherwise Bake would return
  // OX_INTERRUPT before its first frame.
  GetContext()->SetStopped(false);
  _settings = settings;
  _progress.Clear();
  _warningSeen = false;
  if (_settings.items.empty()) return kBakeNoObject;
  if (_settings.outputFolder.GetString().IsEmpty()) return kBakeNoOutputFolder;
  // Equal start and end frames are valid and bake one frame. A step of zero has to be refused
  // here, because Bake divides by it and advances its loop with it.
  if (_settings.startFrame > _settings.endFrame || _settings.frameStep <= 0) return kBakeInvalidFrameRange;
  _startTime = GeGetMilliSeconds();
  _activeDocument = GetActiveDocument();
  if (!_activeDocument) return OX_ERROR;
  // Frees a clone left by an earlier Start before the pointer is overwritten.
  FreeClone();
  _clone = static_cast<BaseDocument*>(_activeDocument->GetClone(kCloneFlags));
  if (!_clone) return OX_ERROR;
  for (TextureBakeItem& item : _settings.items) {
    // The name is taken before the pointer is replaced, since the warning has to name an object
    // whose counterpart turned out to be null.
    const std::string objectName = NameOf(item.object, 255);
    // From here on the items point into the clone. An object that is not found stays in the list
    // as null, and Bake and doRender pass over it; a material that is not found becomes null, so
    // the object is baked with its own tags.
    item.object = static_cast<BaseObject*>(FindCorrespondingNode(_clone, item.object));
    if (!item.object) LogWarning("Bake: %s object not found in document", objectName.c_str());
    if (item.material) {
      const std::string materialName = NameOf(item.material, 255);
      item.material = static_cast<BaseMaterial*>(FindCorrespondingNode(_clone, item.material));
      if (!item.material) LogWarning("Bake: material override %s not found in document", materialName.c_str());
    }
  }
  if (thread) {
    // The thread gets its renderer before it starts, as it may begin running at once. The 0
    // returned below means only that the bake was started.
    thread->SetRenderer(this);
    thread->Start(THREADMODE::ASYNC, THREADPRIORITY::NORMAL);
    return 0;
  }
  return Run();
}

Int32 TextureRenderer::Run() {
  const Int32 result = Bake();
  FreeClone();
  ShowResult(result);
  return result;
}

void TextureRenderer::FreeClone() {
  // The pointer is cleared even when the clone is not freed, so the destructor can call this again
  // after Run without freeing twice.
  if (_clone && _clone != GetActiveDocument()) BaseDocument::Free(_clone);
  _clone = nullptr;
}

void TextureRenderer::ShowResult(Int32 result) {
  // A bake with renderer warnings wrote its files: "failed" would report a finished bake as a failure.
  if (result == 0 || result == kBakeDoneWithWarnings) {
    char text[1024];
    std::snprintf(text, sizeof(text), "Bake texture finished successfully%s %s",
                  result == kBakeDoneWithWarnings ? " with warnings" : "",
                  FormatDuration(true, false, GeGetMilliSeconds() - _startTime).c_str());
    SetStatusText("%s", text);
  } else if (result == OX_INTERRUPT) {
    SetStatusText("%s", "");
  } else {
    SetStatusText("Bake texture failed");
  }
}

void TextureRenderer::Interrupt() {
  RenderContext* context = GetContext();
  // A repeated call changes nothing, so the status text is set once per stop.
  if (context->IsStopped()) return;
  // The image's render thread sees the flag and interrupts its render (TextureRendererBake):
  // the session belongs to the bake's threads, which make and destroy it.
  context->SetStopped(true);
  SetStatusText("Bake texture interrupted...");
}

void TextureRenderer::PrepareMaterials(const TextureBakeItem& item) {
  BaseObject* object = item.object;
  // Tags are collected first and removed afterwards, because unlinking a tag during the walk would
  // break the GetNext chain.
  std::vector<BaseTag*> removed;
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (tag->GetType() != Ttexture) continue;
    // An override material displaces each texture tag of the object. Without one, only tags
    // restricted to a selection go, and only when polygon selections are turned off.
    if (item.material || (!_settings.usePolygonSelections &&
                          !tag->GetDataInstance()->GetString(TEXTURETAG_RESTRICTION).IsEmpty()))
      removed.push_back(tag);
  }
  for (BaseTag* tag : removed) {
    tag->Remove();
    BaseTag::Free(tag);
  }
  if (!item.material) return;
  // Made after the old texture tags are gone, so the override is the object's only texture tag.
  auto* tag = static_cast<TextureTag*>(object->MakeTag(Ttexture, nullptr));
  if (!tag) {
    LogWarning("Bake Texture: failed to apply custom material to object %s", NameOf(object, 255).c_str());
    return;
  }
  tag->SetMaterial(item.material);
}

BaseObject* TextureRenderer::MakeBakeDriver(const TextureBakeItem& item) {
  BaseObject* driver = BaseObject::Alloc(kOstrelDriverObjectId);
  if (!driver) return nullptr;
  driver->SetName(String("driver ") + item.object->GetName());
  // The user's parameters are merged first, so the type, the enabled state and the filter written
  // below win over equal ids in them. An empty container is not merged.
  if (_settings.driverParameters.GetIndexId(0) != -1) driver->SetData(_settings.driverParameters, true);
  BaseContainer* data = driver->GetDataInstance();
  data->SetInt32(DRIVER_TYPE, _settings.useFormatDriver ? _settings.format : kDisplayDriverEntryId);
  data->SetBool(DRIVER_ENABLED, true);
  data->SetBool(DRIVER_DENOISE, _settings.driverOption105);
  // With extended edges an EXR is written untiled and a TIFF in the float format, even if the
  // merged parameters asked for something else.
  if (_settings.extendEdges && _settings.format == EntryIds::kDriverExr) data->SetBool(ParamIds::kDriverExrTiled, false);
  if (_settings.extendEdges && _settings.format == EntryIds::kDriverTiff) data->SetInt32(ParamIds::kDriverTiffFormat, kTiffFloatFormat);
  data->SetBool(DRIVER_USE_RENDER_FILTER, false);
  OstrelFilterData filter;
  filter.type = _settings.filterType;
  filter.params = _settings.filterParameters;
  data->SetData(DRIVER_FILTER, GeData(kOstrelFilterDataType, filter));
  C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
  for (const Int32 id : _settings.aovIds) {
    NodeEntryInfo* info = aovs ? aovs->Find(id) : nullptr;
    // An id without a registry entry is left out and the bake goes on with the remaining AOVs.
    if (!info) continue;
    BaseObject* aov = BaseObject::Alloc(kOstrelAovObjectId);
    if (!aov) continue;
    aov->SetName(String(info->name.c_str()));
    aov->InsertUnderLast(driver);
  }
  return driver;
}

Int32 TextureRenderer::Bake() {
  _drivers.clear();
  if (!_clone) return OX_ERROR;
  // Integer division drops an incomplete last step: frames 0 to 10 with step 4 give 10 / 4 + 1 =
  // 3, for frames 0, 4 and 8.
  _progress.frameCount = (_settings.endFrame - _settings.startFrame) / _settings.frameStep + 1;
  for (const TextureBakeItem& item : _settings.items) {
    // An object without a counterpart in the clone was named in Start; nothing to prepare.
    if (!item.object) continue;
    PrepareMaterials(item);
    BaseObject* driver = MakeBakeDriver(item);
    if (!driver) continue;
    _clone->InsertObject(driver, nullptr, nullptr);
    _drivers[item.object] = driver;
  }
  // Every driver is off; each item's image switches its own back on.
  std::vector<BaseObject*> drivers;
  // This also gathers the renderable drivers the scene brought along, so that the bake does not
  // write their images. Top-level objects are tested here, deeper ones by CollectDriverObjects.
  for (BaseObject* object = _clone->GetFirstObject(); object; object = object->GetNext()) {
    if (object->GetType() == kOstrelDriverObjectId && IsObjectRenderable(object)) drivers.push_back(object);
    for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) CollectDriverObjects(child, drivers, true);
  }
  for (BaseObject* driver : drivers) driver->SetRenderMode(MODE_OFF);

  _progress.framesDone = 0;
  EvaluateAt(_clone, 0);
  RenderContext* context = GetContext();
  Int32 result = 0;
  for (Int32 frame = _settings.startFrame; frame <= _settings.endFrame; frame += _settings.frameStep) {
    _progress.frame = frame;
    // Tested before the frame's set-up, so a stop that arrives between two frames does not cost
    // another export.
    if (context->IsInterrupted()) {
      SetStatusText("Bake texture interrupted");
      return OX_INTERRUPT;
    }
    // The frame is set before the set-up, whose path resolver numbers the files by it.
    EvaluateAt(_clone, frame);
    // Each frame starts from a cleared context, so the document, the video post and the render
    // kind are set again before FinishSetup.
    context->Clear();
    context->SetDocument(_clone);
    context->UpdateVideoPost();
    context->SetRenderKind(RenderContext::kBakeTexture);
    context->FinishSetup();
    result = render();
    const RenderLogRecord* log = context->GetSessionSettings();
    // Kept over the whole loop: a warning in one frame turns a final 0 into kBakeDoneWithWarnings,
    // while a failure or an interrupt keeps its own code.
    if (log->warningSeen) _warningSeen = true;
    // An error the renderer reported (a driver that could not write its image, which the
    // console names with the reason) fails the frame, however the render itself ended.
    if (result == 0 && log->errorSeen) result = OX_ERROR;
    if (result != 0) break;
    _progress.framesDone = _progress.framesDone + 1;
  }
  // The map points into the clone, which Run frees after this returns.
  _drivers.clear();
  if (result == 0 && _warningSeen) result = kBakeDoneWithWarnings;
  return result;
}

void TextureRenderer::CreateTranslators() {
  StatusSetText(String("Creating translators..."));
  AbstractRenderer::CreateTranslators();
}

void TextureRenderer::initTranslators() {
  AbstractRenderer::initTranslators();
  // The pre-roll runs only until the first frame is finished; later frames continue from the state
  // the document has already reached.
  if (_progress.framesDone != 0 || !GetContext()->IsPreRoll() || _settings.startFrame < 0) return;
  BaseDocument* document = GetContext()->GetDocument();
  if (!document) return;
  // Steps through the frames in order, so that state which builds up from frame to frame is there
  // at the start. With a start frame of 3 the document is evaluated at 0, 1, 2 and 3, and so ends
  // at the frame Bake had set.
  for (Int32 frame = 0; frame <= _settings.startFrame; ++frame) EvaluateAt(document, frame);
}

void TextureRenderer::FillSessionSettings(SessionSettings& settings) {
  settings.log.consoleCallback = true;
  settings.log.logMask = kBakeLogMask;
  settings.log.logToFile = false;
  settings.log.statsEnabled = false;
  settings.log.profileEnabled = false;
  settings.record.consoleOn = true;
  settings.record.consoleMask = kBakeLogMask;
  settings.record.fileOn = false;
}

void TextureRenderer::exportScene() {
  if (BaseDocument* document = GetContext()->GetDocument())
    SetStatusText("Exporting frame %d...", static_cast<int>(document->GetTime().GetFrame(document->GetFps())));
  AbstractRenderer::exportScene();
  OtUniverse* universe = GetContext()->GetUniverse();
  if (OtNode* options = universe ? OxUniverseGetOptions(universe) : nullptr) {
    // Written after the base export, so that the bake's size and sampling replace what that export
    // put on the options node.
    OxNodeSetInt(options, ParamNames::kXres, _settings.width);
    OxNodeSetInt(options, ParamNames::kYres, _settings.height);
    OxNodeSetInt(options, ParamNames::kAASamples, _settings.cameraSamples);
  }
}
