/*
 * Carries one render job from the host's document to the renderer and tears it down again.
 * SetupFromRenderCall fills the context, then render() runs its stages in a fixed order: reserve
 * the GPU, create translators, begin the session, export the scene, render, clean up. The stages
 * share _context, which holds the document, settings, universe and render session, and _graph,
 * which holds the translators of the current scene. Live renderers are also listed globally, so
 * that a raw pointer can be checked before it is used.
 */
#include "plugin/render/AbstractRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_set>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_render.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/render/CommandLineOverrides.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/textures/OstrelTextureAsset.h"
#include "plugin/display/C4DDisplayDriver.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderSessionRegistry.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/core/HeldRendererLines.h"
#include "plugin/util/core/RenderAndWait.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/maths/Units.h"

namespace {

float Seconds(std::clock_t ticks) { return static_cast<float>(ticks) / static_cast<float>(CLOCKS_PER_SEC); }

}  // namespace

namespace {

// Every renderer from construction to destruction, for FindLive.
struct LiveRenderers {
  // Guards the set below; the constructor, the destructor and FindLive each hold it while they
  // touch the set.
  std::mutex mutex;
  std::unordered_set<const AbstractRenderer*> renderers;
};

LiveRenderers& Live() {
  // Built on first use, so a renderer constructed during static initialisation already finds the
  // list ready.
  static LiveRenderers live;
  return live;
}

}  // namespace

// Looks the address up without dereferencing it, so a pointer to a renderer that is already gone
// gives null. The lock ends with the call: the result stays valid only as long as the caller knows
// the renderer is not being destroyed.
AbstractRenderer* AbstractRenderer::FindLive(const void* pointer) {
  if (!pointer) return nullptr;
  LiveRenderers& live = Live();
  const std::lock_guard lock(live.mutex);
  const auto it = live.renderers.find(static_cast<const AbstractRenderer*>(pointer));
  return it == live.renderers.end() ? nullptr : const_cast<AbstractRenderer*>(*it);
}

AbstractRenderer::AbstractRenderer() {
  {
    LiveRenderers& live = Live();
    const std::lock_guard lock(live.mutex);
    live.renderers.insert(this);
  }
  // Runs after the lock's scope has closed, so creating the context does not hold up other threads
  // that search the live list.
  Reset();
}

AbstractRenderer::~AbstractRenderer() {
  {
    LiveRenderers& live = Live();
    const std::lock_guard lock(live.mutex);
    // Leaving the list comes first, so FindLive stops handing out this renderer before its members
    // are torn down. The translators were created with a pointer to the context and therefore go
    // before it.
    live.renderers.erase(this);
  }
  if (_context) RenderSessionRegistry::GetInstance().Release(_context.get());
  _maskTranslators.clear();
  _graph.Clear(true);
  _context.reset();
}

void AbstractRenderer::Reset() {
  _selectedObjects.clear();
  _selectionFilter = false;
  CreateRenderContext();
}

void AbstractRenderer::SetupFromRenderCall(VideoPostStruct* call) {
  if (!call) return;
  _context->SetRenderCall(call);
  _context->SetDocument(call->doc);
  _context->SetRenderThread(call->thread);
  if (call->render) {
    _context->SetOwnRenderData(call->render->GetRenderData());
    const RenderInfoView& view = call->render->GetInfoView();
    const RenderInfoFrame& frame = call->render->GetInfoFrame();
    _context->SetActiveView(&view);
    // The borders lie on both sides, hence twice: a frame 1920 wide with a border of 100 leaves
    // 1720. The region's edges lose the border once, which moves their origin to the inner
    // picture's corner, so a left edge at 300 becomes 200.
    _context->SetBorders(frame.width - 2 * view.borderX, frame.height - 2 * view.borderY);
    _context->SetRegion(frame.regionLeft - view.borderX, frame.regionRight - view.borderX, frame.regionTop - view.borderY,
                        frame.regionBottom - view.borderY);
  }
  _context->SetPathSearch(_context->GetRenderKind() != RenderContext::kSceneExport);
  _context->FinishSetup();
  _context->GetRenderSettingsSubcontainer();
}

void AbstractRenderer::RegisterLogCallback(OxMsgCallback callback) {
  // This renderer travels as the callback's user data. The id is kept so that
  // DeregisterLogCallback can undo the registration; 0 there means nothing is registered, which
  // makes a second call harmless.
  _logCallbackId = OxMsgRegisterCallback(callback, OX_LOG_RENDER, this);
}

void AbstractRenderer::DeregisterLogCallback() {
  if (_logCallbackId == 0) return;
  OxMsgDeregisterCallback(_logCallbackId);
  _logCallbackId = 0;
}

// Gives the text after the first bar, trimmed, or the whole line when it has none: "00:01 | done"
// becomes "done". An empty result means the line is not for this renderer or has nothing to show.
std::string AbstractRenderer::HandleLogMessage(const char* text, const OtParamValueMap* metadata) {
  if (!text) return {};
  void* universe = nullptr;
  if (metadata) {
    static const OtString kUniverse("universe");
    OxParamValueMapGetPtr(metadata, kUniverse, &universe);
  }
  // A line without a universe in its metadata leaves the pointer null. It therefore passes while
  // the context has no universe yet and is dropped once it has one.
  if (_context && universe != _context->GetUniverse()) return {};
  const char* bar = std::strchr(text, '|');
  std::string message = bar ? bar + 1 : text;
  Trim(message);
  return message;
}

void AbstractRenderer::CreateRenderContext() {
  if (_context) RenderSessionRegistry::GetInstance().Release(_context.get());
  _context = std::make_unique<RenderContext>();
  // Tells initTranslators that the light list belongs to a new context and must be filled again,
  // even when the graph's membership has not changed.
  ++_contextGeneration;
}

bool AbstractRenderer::QueryDisplayFlag() {
  const BaseContainer* settings = _context->GetVideoPostSettings();
  return settings && settings->GetInt32(RS_BUCKET_MARKS) != 2 && !IsGpuRenderDevice(settings);
}

bool AbstractRenderer::IsMotionBlurEnabled() {
  if (_context->GetRenderKind() == RenderContext::kViewport) return false;
  const BaseContainer* settings = _context->GetVideoPostSettings();
  return settings && settings->GetBool(RS_MOTION_BLUR, false);
}

bool AbstractRenderer::CanStartRender() {
  // Jobs that do not use the GPU neither wait for others nor reserve anything.
  if (!_context->IsGpuRender()) return true;
  std::string running;
  bool stopIpr = false;
  {
    // Check and reservation under one hold: two GPU jobs starting together cannot both pass.
    std::lock_guard lock(RenderSessionRegistry::GetMutex());
    RenderSessionRegistry& registry = RenderSessionRegistry::GetInstance();
    std::vector<RenderContext*> gpuJobs;
    registry.CollectGpuRenders(gpuJobs);
    // The job's own context may already be registered; left in the list, it would count as a rival
    // and refuse itself.
    std::erase(gpuJobs, _context.get());
    // A lone interactive render does not block the job, which reserves the GPU at once and stops
    // that render later. A second GPU job beside it, or a single one of another kind, refuses the
    // start.
    if (gpuJobs.empty() || (gpuJobs.size() == 1 && gpuJobs.front()->IsIpr())) {
      stopIpr = !gpuJobs.empty();
      registry.ReserveLocked(_context.get());
    } else {
      // The names are copied while the lock is held, because the other contexts may be gone once
      // it is released.
      for (RenderContext* job : gpuJobs) running += "   - " + StringToStdString(job->GetRenderKindName()) + "\n";
      _context->SetStopped(true);
    }
  }
  if (stopIpr) {
    // The interactive renderer gives way; it is stopped once the registry is released.
    if (IPRenderer* ipr = IPRenderer::PeekInstance()) ipr->Stop(false);
    return true;
  }
  // A refusal names at least one job, so an empty text means the reservation was made.
  if (running.empty()) return true;
  // Shown after the lock is released: a box waiting for the user would hold up the message
  // callbacks of the running renders. Command-line and Team Render jobs log it instead: no one
  // sits at their screen, and a modal box would hold their render thread until someone did;
  // the log reaches the command line's output and the client's log.
  const Int32 kind = _context->GetRenderKind();
  if (kind == RenderContext::kCommandLine || kind == RenderContext::kTeamRender)
    RendererLogWarning("Multiple GPU renders are not allowed.\nPlease wait for all running renders to finish.\n\nRenders in progress:\n%s",
                       running.c_str());
  else
    ShowWarningBox("Multiple GPU renders are not allowed.\nPlease wait for all running renders to finish.\n\nRenders in progress:\n%s",
                   running.c_str());
  return false;
}

void AbstractRenderer::AddTranslator(AbstractTranslator* translator) {
  if (translator) _graph.AddTranslator(translator);
}

AbstractTranslator* AbstractRenderer::FindTranslator(BaseList2D* element) const { return _graph.FindByElement(element); }

void AbstractRenderer::AddSelectedObject(BaseList2D* element, bool includeChildren) {
  if (!element) return;
  _selectedObjects.insert(element);
  if (!includeChildren || !element->IsInstanceOf(Obase)) return;
  // The children are added with their own subtrees, so choosing a parent this way selects its
  // whole hierarchy. The element's siblings are not touched.
  for (BaseObject* child = static_cast<BaseObject*>(element)->GetDown(); child; child = child->GetNext())
    AddSelectedObject(child, true);
}

// An empty selection means the whole scene. With _selectionFilter set the selection narrows shapes
// alone and other translators pass; without it, whatever is not in the selection stays out.
bool AbstractRenderer::IsSelectedForExport(AbstractTranslator* translator) const {
  if (!translator || _selectedObjects.empty()) return true;
  if (_selectionFilter && !translator->IsShapeEntry()) return true;
  return _selectedObjects.count(translator->GetElement()) > 0;
}

void AbstractRenderer::CreateTranslators() {
  // These four point at translators that the graph is about to clear, so they are reset first and
  // no stale pointer outlives the old scene.
  _context->SetOptionsTranslator(nullptr);
  _context->SetCameraTranslator(nullptr);
  _context->SetBackgroundTranslator(nullptr);
  _context->SetColorManagerTranslator(nullptr);
  _graph.Clear(true);
  BaseDocument* doc = _context->GetDocument();
  _context->UpdateVideoPost();
  if (BaseVideoPost* videoPost = _context->GetVideoPost()) {
    AbstractTranslator* options = CreateTranslator(videoPost, _context.get(), true);
    _context->SetOptionsTranslator(options);
    AddTranslator(options);
  }
  // The render camera is handled before the object walk, which then skips the object it covers.
  // One that the selection leaves out is deleted here and the context keeps a null camera.
  if (BaseObject* cameraObject = _context->GetRenderCamera()) {
    AbstractTranslator* camera = CreateTranslator(cameraObject, _context.get(), true);
    if (camera && !IsSelectedForExport(camera)) {
      camera->ReleaseLinks(false);
      delete camera;
      camera = nullptr;
    }
    _context->SetCameraTranslator(camera);
    AddTranslator(camera);
  }
  // Without a document there is nothing to walk; the options and camera translators added above
  // stay in the graph.
  if (!doc) return;
  for (BaseObject* object = doc->GetFirstObject(); object; object = object->GetNext()) CreateObjectTranslators(object);
  // The document's second hierarchy, initialised only once the selection keeps it.
  AbstractTranslator* sceneNodes = CreateSceneNodeTranslator(doc, _context.get());
  if (sceneNodes && IsSelectedForExport(sceneNodes)) sceneNodes->Init();
  AddIfSelected(sceneNodes);
  // Selected elements that are no objects (an exporter's materials and shaders).
  for (BaseList2D* element : _selectedObjects)
    if (element && !element->IsInstanceOf(Obase) && !_context->FindTranslator(element))
      AddIfSelected(CreateTranslator(element, _context.get(), true));
  // Translators that read the nodes of others (instancers read and hide the nodes they
  // place) export after them.
  _graph.OrderByDependencies();
}

// Takes over the translator: one the selection refuses has its links released and is deleted here.
// Callers must go on with the returned pointer, which is null in that case, and not with the one
// they passed in.
AbstractTranslator* AbstractRenderer::AddIfSelected(AbstractTranslator* translator) {
  if (!translator) return nullptr;
  if (!IsSelectedForExport(translator)) {
    translator->ReleaseLinks(false);
    delete translator;
    return nullptr;
  }
  AddTranslator(translator);
  return translator;
}

void AbstractRenderer::CreateObjectTranslators(BaseObject* object) {
  if (!object) return;
  AbstractTranslator* translator = FindTranslator(object);
  AbstractTranslator* camera = _context->GetCameraTranslator();
  // An operator object renders through the options' link to it; on its own only when chosen.
  const bool qualifies = !object->IsInstanceOf(kOstrelOperatorObjectId) || _selectedObjects.count(object) > 0;
  if (qualifies && !translator && !(camera && camera->GetElement() == object))
    translator = AddIfSelected(CreateTranslator(object, _context.get(), true));
  // The first enabled background in hierarchy order wins, and later ones do not replace it. The
  // test also covers a translator that was already in the graph.
  if (translator && !_context->GetBackgroundTranslator() && translator->IsBackground() && translator->IsEnabled())
    _context->SetBackgroundTranslator(translator);
  // The walk goes on below an object that got no translator, so a selected child under an
  // unselected parent is still exported.
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) CreateObjectTranslators(child);
}

// Sorts the translators to export into moving and still ones and prepares their nodes and keys.
// exportScene must call it before it reads the key count, the pre-roll flag or either list.
void AbstractRenderer::initTranslators() {
  _context->SetPreRoll(false);
  const bool motionBlur = IsMotionBlurEnabled();
  const BaseContainer* settings = _context->GetVideoPostSettings();
  // Fewer than two keys cannot span a shutter: that is motion blur off.
  Int32 keys = motionBlur && settings ? settings->GetInt32(RS_MOTION_KEYS, 0) : 1;
  // With blur on, a setting of 3 gives three keys and fills the moving list. A setting of 1 or 0
  // gives one key, and every translator is exported as still.
  const bool keyed = motionBlur && keys >= 2;
  if (!keyed) keys = 1;
  _context->SetMotionKeyCount(keys);
  // The light list follows the graph's membership; an interactive update that adds or
  // removes nothing keeps it.
  std::vector<AbstractTranslator*>& lights = _context->GetLightTranslators();
  // Both values are needed: a new context starts with its own light list even if the graph's
  // version is the same, and a changed graph may hold other lights for the same context.
  if (_lightsContextGeneration != _contextGeneration || _lightsVersion != _graph.GetMembershipVersion()) {
    lights.clear();
    for (size_t i = 0; i < _graph.Size(); ++i)
      if (_graph.At(i)->IsLightTranslator()) lights.push_back(_graph.At(i));
    _lightsContextGeneration = _contextGeneration;
    _lightsVersion = _graph.GetMembershipVersion();
  }
  _motionTranslators.clear();
  _staticTranslators.clear();
  CollectTranslatorsToExport(_exported);
  for (AbstractTranslator* t : _exported) {
    if (t->HasCachedObject() || t->NeedsRefresh()) {
      t->RefreshElement();
      // A translator whose element could not be found again joins neither list, so it gets no node
      // here and is not exported.
      if (!t->GetElement()) continue;
    }
    t->EnsureNode();
    if (t->IsGenerated()) _context->SetPreRoll(true);
    if (keyed && t->IsMotionBlurred()) {
      t->PrepareMotionKeys(keys);
      _motionTranslators.push_back(t);
    } else {
      t->PrepareMotionKeys(1);
      _staticTranslators.push_back(t);
    }
  }
  // Comes after the loop on purpose: a generated translator switches pre-roll on, and the user's
  // setting has the last word. It can switch pre-roll off but does not force it on.
  if (settings && !settings->GetBool(RS_SIMULATION_PRE_ROLL, true)) _context->SetPreRoll(false);
}

// Step -1 is used for the pre-export pass before any key, 0 for the first or only key, and higher
// steps for later keys. Translators without update flags are passed over at every step.
void AbstractRenderer::ExportTranslators(const std::vector<AbstractTranslator*>& list, Int32 step, bool preExport,
                                         bool doExport) {
  if (list.empty()) return;
  // Evaluating the document between keys can rebuild cached objects, so the elements are looked up
  // anew on each call. The loop below skips those that have none.
  for (AbstractTranslator* t : list) t->RefreshElement();
  for (AbstractTranslator* t : list) {
    if (!t->GetElement() || !t->HasUpdateFlags()) continue;
    // An interactive render cannot update such a translator in place, so it is left alone in this
    // pass.
    if (_context->GetRenderKind() == RenderContext::kIpr && t->NeedsRebuild()) continue;
    if (step > 0 && !t->IsMotionBlurred()) continue;
    // Asked before each translator, so a stopped job ends between two exports and not in the
    // middle of one.
    if (_context->IsInterrupted()) return;
    if (preExport) t->PreExport();
    if (doExport) t->Export(step);
    // Attributes do not vary over the shutter, so they are applied once, with the first key.
    if (step == 0) t->ApplyNodeAttributes();
  }
}

void AbstractRenderer::exportScene() {
  _context->ClearTexturePaths();
  _context->ClearProceduralPaths();
  _context->GetTextureRecords().clear();
  BaseDocument* doc = _context->GetDocument();
  if (!doc) return;
  const Int32 fps = doc->GetFps();
  const BaseTime now = doc->GetTime();
  _context->SetRenderTime(now);
  // The shutter stays closed unless initTranslators finds something that moves; the real range is
  // set only then.
  _context->SetShutter(0.0, 0.0);
  initTranslators();
  if (!_motionTranslators.empty()) {
    Float64 start = 0.0, end = 0.0;
    _context->GetShutterRange(start, end);
    _context->SetShutter(start, end);
  }
  // The still translators go first, while the document is at the current frame. The loop below
  // moves its time, and they would otherwise be read at a motion key.
  ExportTranslators(_staticTranslators, 0, true, true);
  if (!_motionTranslators.empty()) {
    // Keys are placed in frames. At frame 10 with a shutter from -0.25 to 0.25 and three keys, the
    // first is 9.75 and the spacing is 0.5 / 2 = 0.25, which gives 9.75, 10 and 10.25.
    const Float64 firstKey = FrameOfTime(now, fps) + _context->GetShutterStart();
    const Int32 count = _context->GetMotionKeyCount();  // 2 or more: initTranslators says so
    const Float64 spacing = (_context->GetShutterEnd() - _context->GetShutterStart()) / (count - 1);
    BaseDocument* evalDoc = _context->GetMotionDocument() ? _context->GetMotionDocument() : doc;
    // Pre-export runs once for the moving translators, before the document's time changes; the key
    // loop then exports without it.
    ExportTranslators(_motionTranslators, -1, true, false);
    // Steps through the whole frames before the first key, so that simulations which build on
    // earlier frames have their state. With a first key of 9.75 and a document starting at 0,
    // frames 0 to 8 are evaluated.
    if (_context->IsPreRoll())
      for (Int32 f = FrameOfTime(evalDoc->GetMinTime(), fps); f < static_cast<Int32>(firstKey); ++f) {
        evalDoc->SetTime(BaseTime(f, fps));
        evalDoc->ExecutePasses(_context->GetRenderThread(), true, true, true, BUILDFLAGS_EXTERNALRENDERER);
      }
    for (Int32 i = 0; i < count; ++i) {
      // Both parts are scaled by 1000, which leaves the time unchanged: frame 9.75 at 30 fps is
      // 9750 / 30000 = 0.325 seconds.
      evalDoc->SetTime(BaseTime((i * spacing + firstKey) * 1000.0, fps * 1000.0));
      evalDoc->ExecutePasses(_context->GetRenderThread(), true, true, true, BUILDFLAGS_EXTERNALRENDERER);
      OnMotionStep();
      ExportTranslators(_motionTranslators, i, false, true);
    }
    // The job's document keeps its time: left at the last key, the IPR's own (uncopied) document drifted each pass.
    if (evalDoc == doc) doc->SetTime(now);
  }
  if (_context->IsInterrupted()) return;
  // Translators gather these folders while they export, so the merge has to wait until the keys
  // are done. The set is emptied once its folders are in the option.
  if (!_context->GetTexturePaths().empty()) {
    MergeSearchPaths(_context->GetTexturePaths(), "texture_searchpath");
    _context->ClearTexturePaths();
  }
  if (!_context->GetProceduralPaths().empty()) {
    MergeSearchPaths(_context->GetProceduralPaths(), "procedural_searchpath");
    _context->ClearProceduralPaths();
  }
  OtNode* options = _context->GetUniverse() ? OxUniverseGetOptions(_context->GetUniverse()) : nullptr;
  // Read back from the options node after the merge, so the session also gets the folders that
  // were just added.
  UpdateTextureSearchPath(RendererSessionState::Get(true),
                          options ? OxNodeGetStr(options, ParamNames::kTextureSearchpath).str() : "");
  _context->CheckDisplacementShaders();
  if (_context->HasDriverPostfixes()) {
    ExpandDriverPostfixes();
    _context->ClearDriverPostfixMap();
  }
  AbstractTranslator* optionsTranslator = _context->GetOptionsTranslator();
  AbstractTranslator* background = _context->GetBackgroundTranslator();
  // The masks are rebuilt only when someone asked for it or when the options or the background
  // changed, which spares most small interactive updates the work.
  if (_context->AreAovShadersPending() || (optionsTranslator && optionsTranslator->HasUpdateFlags()) ||
      (background && background->HasUpdateFlags()))
    UpdateAovShaders();
  const Int32 kind = _context->GetRenderKind();
  // The check is limited to these four kinds of job; a scene export, for one, does not run it.
  if (_context->IsTxOnlyMode() && (kind == RenderContext::kPictureViewer || kind == RenderContext::kIpr ||
                                   kind == RenderContext::kCommandLine || kind == RenderContext::kTeamRender))
    VerifyTxFiles();
}

AbstractTranslator* AbstractRenderer::NewMaskTranslator(BaseTag* tag) {
  return CreateBackgroundMaskTranslator(tag, _context.get());
}

// Replaces the mask shaders of the last pass and keeps the other entries of the options' array. If
// the array holds A and m1 and m1 came from a mask, m1 is taken out, the masks are made anew, and
// A and m2 are written back.
void AbstractRenderer::UpdateAovShaders() {
  _context->SetAovShadersPending(false);
  OtUniverse* universe = _context->GetUniverse();
  OtNode* options = universe ? OxUniverseGetOptions(universe) : nullptr;
  static const OtString kAovShaders(ParamNames::kAovShaders);
  std::vector<OtNode*> shaders;
  if (const OtArray* array = options ? OxNodeGetArray(options, kAovShaders) : nullptr)
    for (uint32_t i = 0; i < OxArrayGetNumElements(array); ++i) shaders.push_back(static_cast<OtNode*>(OxArrayGetPtr(array, i)));
  for (const std::unique_ptr<AbstractTranslator>& mask : _maskTranslators) {
    if (OtNode* node = mask->GetNode()) {
      const auto found = std::find(shaders.begin(), shaders.end(), node);
      if (found != shaders.end()) shaders.erase(found);
    }
    // Done while the translator still exists; clearing the list below destroys it.
    mask->DisconnectNode();
  }
  _maskTranslators.clear();

  std::vector<BaseObject*> objects;
  // The background's masks come first in the array. The loop over the graph skips backgrounds, so
  // the same object is not collected twice.
  if (AbstractTranslator* background = _context->GetBackgroundTranslator())
    if (BaseList2D* element = background->GetElement(); element && element->IsInstanceOf(Obase))
      objects.push_back(static_cast<BaseObject*>(element));
  for (size_t i = 0; i < _graph.Size(); ++i) {
    AbstractTranslator* t = _graph.At(i);
    if (!t->IsEnvironment() || t->IsBackground() || !t->IsEnabled()) continue;
    if (BaseList2D* element = t->GetElement(); element && element->IsInstanceOf(Obase))
      objects.push_back(static_cast<BaseObject*>(element));
  }
  for (BaseObject* object : objects)
    for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
      if (tag->GetType() != kOstrelObjectMaskTagId) continue;
      AbstractTranslator* mask = NewMaskTranslator(tag);
      if (!mask) continue;
      _maskTranslators.emplace_back(mask);
      mask->EnsureNode();
      mask->PrepareMotionKeys(1);
      mask->Export(0);
      // Masks live in their own list and not in the graph, so ReleaseTranslators does not reach
      // them and their snapshot is stored here.
      mask->StoreDirtySnapshot();
      if (OtNode* node = mask->GetNode()) shaders.push_back(node);
    }
  // The masks were still rebuilt above, but without an options node there is no array to write
  // them to.
  if (!options) return;
  OtArray* array = nullptr;
  if (!shaders.empty()) {
    array = OxArrayAllocate(static_cast<uint32_t>(shaders.size()), 1, OX_TYPE_NODE);
    for (size_t i = 0; i < shaders.size(); ++i) OxArraySetPtr(array, static_cast<uint32_t>(i), shaders[i]);
  }
  OxNodeSetArray(options, kAovShaders, array);
}

// Appends the new folders to the option's list, leaving the existing entries in front and in their
// order. Duplicates are not added again.
void AbstractRenderer::MergeSearchPaths(const std::set<std::string>& folders, const char* optionName) {
  OtUniverse* universe = _context->GetUniverse();
  OtNode* options = universe ? OxUniverseGetOptions(universe) : nullptr;
  if (!options) return;
  std::vector<std::string> list;
  const std::string current = OxNodeGetStr(options, optionName).str();
  if (!current.empty()) SplitByChar(current.c_str(), ';', list);
  BaseDocument* doc = _context->GetDocument();
  const std::string docFolder = doc ? StringToStdString(doc->GetDocumentPath().GetString()) : std::string();
  auto listed = [&list](const std::string& folder) { return std::find(list.begin(), list.end(), folder) != list.end(); };
  for (const std::string& folder : folders) {
    if (listed(folder)) continue;
    // The document may already list the folder in relative form. With the document in "/proj", the
    // folder "/proj/tex" loses the 5 characters and the separator, and "tex" is looked up. The
    // length test keeps that cut inside the string.
    if (!docFolder.empty() && folder != docFolder && folder.size() > docFolder.size() &&
        StartsWith(folder.c_str(), docFolder.c_str(), false) && listed(folder.substr(docFolder.size() + 1)))
      continue;  // already listed relative to the document
    list.push_back(folder);
  }
  OxNodeSetStr(options, optionName, JoinPathList(list).c_str());
}

void AbstractRenderer::VerifyTxFiles() {
  const std::vector<TextureRecord>& records = _context->GetTextureRecords();
  if (records.empty()) return;
  AssetScanState state;
  state.colorManager = GetDocumentColorManager(_context->GetDocument());
  // Many shaders can share a texture, so each path is resolved once, with the colour space of its
  // first record.
  std::set<std::string> checked;
  for (const TextureRecord& record : records) {
    if (checked.count(record.path)) continue;
    // The record's path is resolved for this frame already: the asset gets no node, so no
    // frame range of a shader widens it to the whole sequence.
    OstrelTextureAsset asset;
    asset.SetNode(nullptr);
    asset.colorSpace = record.colorSpace;
    asset.Resolve(Filename(StdStringToString(record.path)), &state);
    if (asset.status == TxStatus::Untiled) {
      RendererLogWarning(
          "Some textures are not converted to Tx. Tx files are tiled and MIP-mapped textures, which are more efficient "
          "than ordinary images in terms of memory, disk or network I/O, and time. Open the Tx Manager to convert "
          "textures or set Tx Generation to auto mode in the preferences or render settings.");
      // One warning speaks for the whole scene, so the search ends at the first untiled texture.
      return;
    }
    checked.insert(record.path);
  }
}

void AbstractRenderer::ExpandDriverPostfixes() {
  OtUniverse* universe = _context->GetUniverse();
  if (!universe) return;
  static const OtString kFilename(ParamNames::kFilename);
  for (const auto& [driverName, postfixes] : _context->GetDriverPostfixMap()) {
    OtNode* driver = OxNodeLookUpByName(universe, driverName);
    if (!driver || postfixes.empty()) continue;
    for (const DriverPostfix& postfix : postfixes) {
      // The driver "beauty" with the postfix "left" is cloned as "beauty_left".
      const std::string cloneName = driverName + "_" + postfix.postfix;
      // An earlier export into the same universe may have left a clone of this name. It is removed
      // first so that the new one reflects the driver's present settings.
      if (OtNode* old = OxNodeLookUpByName(universe, cloneName)) OxNodeDestroy(old);
      OtNode* clone = OxNodeClone(driver, cloneName);
      if (!clone) continue;
      if (OxNodeIs(clone, kDisplayDriverEntryName)) OxNodeSetStr(clone, ParamNames::kAovPostfix, postfix.postfix);
      if (OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(clone), kFilename)) {
        const std::string file = OxNodeGetStr(clone, kFilename).str();
        // "left" selects the left eye's text for the stereo tokens; any other postfix counts as
        // the other eye. An empty file name is left empty.
        if (!file.empty()) OxNodeSetStr(clone, kFilename, ReplaceStereoTokens(file, postfix.postfix == "left"));
      }
    }
  }
}

uint32_t LogMaskForVerbosity(Int32 verbosity) {
  // Every level carries the time, backtrace and memory of each line.
  constexpr uint32_t kDecorations = OX_LOG_TIMESTAMP | OX_LOG_BACKTRACE | OX_LOG_MEMORY;
  constexpr uint32_t kErrors = kDecorations | OX_LOG_ERRORS;
  constexpr uint32_t kWarnings = kErrors | OX_LOG_WARNINGS;
  constexpr uint32_t kInfo = kWarnings | OX_LOG_INFO | OX_LOG_STATS | OX_LOG_PLUGINS | OX_LOG_PROGRESS;
  switch (verbosity) {
    case 0: return kErrors;
    case 1: return kWarnings;
    case 2: return kInfo;
    case 3: return OX_LOG_ALL & ~OX_LOG_RENDER;  // debug: everything but the render loop's own lines
    // An unknown level gives an empty mask, without even the decorations.
    default: return 0;
  }
}

void AbstractRenderer::FillSessionSettings(SessionSettings& settings) {
  BaseContainer* renderData = _context->GetRenderData();
  const BaseContainer* videoPost = _context->GetVideoPostSettings();
  bool multiFrame = false;
  if (renderData) {
    BaseDocument* doc = _context->GetDocument();
    const Int32 fps = doc ? doc->GetFps() : 30;
    const Int32 first = FrameOfTime(renderData->GetTime(RDATA_FRAMEFROM), fps);
    const Int32 last = FrameOfTime(renderData->GetTime(RDATA_FRAMETO), fps);
    // The host keeps the step at 1 or more; a stored 0 counts as 1.
    const Int32 step = std::max(1, renderData->GetInt32(RDATA_FRAMESTEP, 1));
    // Integer division tells whether a second frame is reached: 0 to 10 with a step of 20 gives 0,
    // a single frame, while a step of 5 gives 2. Rendering just the current frame counts as single
    // whatever the range says.
    multiFrame =
        (last - first) / step > 0 && renderData->GetInt32(RDATA_FRAMESEQUENCE) != RDATA_FRAMESEQUENCE_CURRENTFRAME;
  }
  // Without the renderer's settings the defaults of SessionSettings stand.
  if (!videoPost) return;
  RendererLogSettings& log = settings.log;
  RenderLogRecord& record = settings.record;
  log.consoleCallback = record.consoleOn = videoPost->GetBool(RS_LOG_TO_CONSOLE);
  log.logToFile = record.fileOn = videoPost->GetBool(RS_LOG_TO_FILE);
  auto resolve = [&](Int32 id, bool frameSwitch) {
    PathResolveOptions options = PathResolveOptions::OutputFile();
    // A job of several frames gets a frame pattern in the file name, so one frame's file does not
    // overwrite the last one's.
    options.insertFramePattern = frameSwitch;
    options.search = _context->IsPathSearch();
    return _context->GetPathResolver().ResolveOutputPath(StringToStdString(videoPost->GetFilename(id).GetString()), options);
  };
  if (log.consoleCallback || log.logToFile) {
    const uint32_t mask = LogMaskForVerbosity(videoPost->GetInt32(RS_LOG_VERBOSITY));
    log.logMask = log.logFileFlags = record.consoleMask = record.fileMask = mask;
    if (log.logToFile) log.logFile = resolve(RS_LOG_FILE, multiFrame);
  }
  log.maxWarnings = videoPost->GetInt32(RS_MAX_WARNINGS, log.maxWarnings);
  log.statsEnabled = videoPost->GetBool(RS_STATS);
  if (log.statsEnabled) {
    log.statsMode = videoPost->GetInt32(RS_STATS_MODE);
    // The frame pattern is used in mode 0 alone; in other modes the frames of a job share one
    // statistics file name.
    log.statsFile = resolve(RS_STATS_FILE, multiFrame && log.statsMode == 0);
  }
  log.profileEnabled = videoPost->GetBool(RS_PROFILE);
  if (log.profileEnabled) log.profileFile = resolve(RS_PROFILE_FILE, multiFrame);
}

void AbstractRenderer::BeginSession() {
  // The overrides are written into the settings before FillSessionSettings reads them, so they
  // pass through the same path as values set by the user. A negative log level or an empty file
  // name means the option was not given.
  if (_context->GetRenderKind() == RenderContext::kCommandLine) {
    const CommandLineOverrides& overrides = GetCommandLineOverrides();
    if (BaseContainer* videoPost = _context->GetVideoPostSettings()) {
      if (overrides.logToConsoleGiven) videoPost->SetBool(RS_LOG_TO_CONSOLE, overrides.logToConsole);
      if (overrides.logLevel >= 0) videoPost->SetInt32(RS_LOG_VERBOSITY, overrides.logLevel);
      if (!overrides.logFile.empty()) {
        videoPost->SetBool(RS_LOG_TO_FILE, true);
        videoPost->SetFilename(RS_LOG_FILE, Filename(StdStringToString(overrides.logFile)));
      }
    }
    _context->SetDeviceOverride(overrides.device);
  }
  SessionSettings settings;
  FillSessionSettings(settings);
  _context->SetSessionSettings(settings.record);
  const Int32 mode = GetSessionMode();
  _context->SetSessionStartTime(std::time(nullptr));
  BeginRendererSession(mode, true, true, &settings.log);
  // A universe that the context already has is reused; the render session is then created on it,
  // so this order matters.
  if (!_context->GetUniverse()) _context->SetUniverse(OxUniverse());
  if (_context->GetUniverse()) _context->SetRenderSession(OxRenderSession(_context->GetUniverse(), mode));
  // The display data keeps its own copy of the session pointer, which Cleanup has to reset
  // together with the context's.
  _context->GetDisplayData()->renderSession = _context->GetRenderSession();
  RenderSessionRegistry::GetInstance().Insert(_context->GetRenderSession(), _context.get());
  OxMsgSetConsoleFlags(_context->GetUniverse(), 0);
  // The file flags stay 0 unless logging to a file is on, even though the mask is also filled when
  // only the console is used.
  OxMsgSetLogFileFlags(_context->GetUniverse(), settings.log.logToFile ? static_cast<int>(settings.log.logFileFlags) : 0);
  _context->SetColorManager();
}

void AbstractRenderer::SendUsagePayloads() {
  _context->SetDefaultMaterialSystem(OstrelShaderNetwork::PreferLegacyMaterials() == 1 ? RenderContext::kLegacyMaterials
                                                                                  : RenderContext::kNodeMaterials);
  OtParamValueMap* session = OxParamValueMap();
  OxParamValueMapSetPtr(session, "render_session", _context->GetRenderSession());
  const bool legacy = _context->GetDefaultMaterialSystem() == RenderContext::kLegacyMaterials;
  OxQMRSendPayload(legacy ? "TAMRIK.DEFAULT_MATERIAL_SYSTEM.LEGACY" : "TAMRIK.DEFAULT_MATERIAL_SYSTEM.NODE", nullptr, 0);
  const std::pair<const char*, Int32> counts[] = {{"TAMRIK.MATERIAL.LEGACY", _context->GetLegacyMaterialCount()},
                                                  {"TAMRIK.MATERIAL.NODE", _context->GetNodeMaterialCount()}};
  for (const auto& [name, count] : counts) {
    OtParamValueMap* values = OxParamValueMap();
    OxParamValueMapSetInt(values, "COUNT", count);
    OxQMRSendPayload(name, values, 0);
    OxParamValueMapDestroy(values);
  }
  OxParamValueMapDestroy(session);
}

void AbstractRenderer::Cleanup() {
  // Sent first, while the render session it refers to still exists. Jobs that are neither final
  // frames nor interactive send nothing.
  if (_context->IsFinalFrameKind() || _context->IsIpr()) SendUsagePayloads();
  _motionTranslators.clear();
  _staticTranslators.clear();
  // The mask translators refer to nodes in the universe, so they go before it is destroyed.
  _maskTranslators.clear();
  _context->GetInstanceHelpers().clear();
  if (BaseDocument* doc = _context->GetDocument())
    if (BaseContainer* settings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)) settings->RemoveData(kRenderOverridesId);
  _context->EndColorTransforms();
  // Taken out of the registry before it is destroyed, so that no other thread can look up a dead
  // session. Release then gives up the context's own entry, including a GPU reservation.
  RenderSessionRegistry::GetInstance().Remove(_context->GetRenderSession());
  RenderSessionRegistry::GetInstance().Release(_context.get());
  if (_context->GetRenderThread() && _context->GetUniverse()) {
    OtNodeIterator* it = OxUniverseGetNodeIterator(_context->GetUniverse(), OX_NODE_DRIVER);
    OtNode* display = nullptr;
    // Stops at the first display driver; display stays null when the universe has none.
    while (!display && !OxNodeIteratorFinished(it)) {
      OtNode* node = OxNodeIteratorGetNext(it);
      if (OxNodeIs(node, kDisplayDriverEntryName)) display = node;
    }
    OxNodeIteratorDestroy(it);
    StopDriverWatcher(display);
  }
  // The session was created on the universe and is therefore destroyed before it. Both pointers to
  // it are cleared, so a second Cleanup finds nothing left to destroy here.
  if (OtRenderSession* session = _context->GetRenderSession()) {
    OxRenderSessionDestroy(session);
    _context->SetRenderSession(nullptr);
    _context->GetDisplayData()->renderSession = nullptr;
  }
  if (OtUniverse* universe = _context->GetUniverse()) {
    OxUniverseDestroy(universe);
    _context->SetUniverse(nullptr);
  }
  // Closes what BeginRendererSession opened in BeginSession, once the session and universe are
  // gone.
  EndRendererSession();
}

void AbstractRenderer::ClearTranslators() { _graph.Clear(true); }

void AbstractRenderer::CollectTranslatorsToExport(std::vector<AbstractTranslator*>& out) {
  // An interactive update exports a few translators of many: the graph's notes name them.
  if (_context->IsSceneUpdate()) {
    _graph.CollectUpdated(out);
    return;
  }
  out.clear();  // keeps its capacity
  for (size_t i = 0; i < _graph.Size(); ++i)
    if (_graph.At(i)->HasUpdateFlags()) out.push_back(_graph.At(i));
}

// Prepares translators that outlive an export for the next update; render() does not call it
// because it clears its translators at the end.
void AbstractRenderer::ReleaseTranslators() {
  // Only what this export wrote has a new state to remember: the others keep their snapshot
  // (an interactive update exports a few translators of many).
  CollectTranslatorsToExport(_released);
  // Every element is looked up before the first snapshot is stored, since storing one can clear
  // the flags of others that follow in the list.
  for (AbstractTranslator* t : _released) t->RefreshElement();
  // A part's snapshot is stored by its owner, which clears the part's flags.
  for (AbstractTranslator* t : _released)
    if (t->HasUpdateFlags()) t->StoreDirtySnapshot();
  // The graph forgets the notes of what was released, so the next update finds only what
  // changed after this export.
  _graph.CollectUpdated(_released);
}

Int32 AbstractRenderer::render() {
  // A refused start is a failure of the frame, not an empty success.
  if (!CanStartRender()) return OX_ERROR;
  _context->SetTranslationGraph(&_graph);
  const std::clock_t totalStart = std::clock();
  if (BaseDocument* doc = _context->GetDocument()) {
    _context->SetRenderTime(doc->GetTime());
    _context->SetUnitScale(GetUnitScaleFactor(doc, _context->GetVideoPostSettings(), RS_SCENE_SCALE));
  }
  std::clock_t start = std::clock();
  // Creation runs before the session begins, so its lines are held here and handed over once
  // BeginSession has applied the log settings.
  HeldRendererLines creationLines;
  CreateTranslators();
  creationTime = Seconds(std::clock() - start);
  // No session has begun yet, so Cleanup is not called: clearing the translators and giving up the
  // registry entry undoes what was done so far.
  if (_context->IsInterrupted()) {
    ClearTranslators();
    RenderSessionRegistry::GetInstance().Release(_context.get());
    return OX_INTERRUPT;
  }
  start = std::clock();
  BeginSession();
  creationLines.HandToSession();
  sessionTime = Seconds(std::clock() - start);
  start = std::clock();
  exportScene();
  exportTime = Seconds(std::clock() - start);
  start = std::clock();
  // Stands when the job was stopped during export. A bad colour configuration is checked first and
  // reports an error even then.
  Int32 result = OX_INTERRUPT;
  if (!CheckColorConfiguration())
    result = OX_ERROR;
  else if (!_context->IsInterrupted())
    result = doRender();
  renderTime = Seconds(std::clock() - start);
  start = std::clock();
  // Runs whatever the result was, since the session has begun by now and must be ended.
  Cleanup();
  ClearTranslators();
  cleanupTime = Seconds(std::clock() - start);
  totalTime = Seconds(std::clock() - totalStart);
  return result;
}

// Without a colour manager translator or its node there is nothing to check, and the render goes
// on. The file is examined only to word the message; the verdict rests on the colour space count.
bool AbstractRenderer::CheckColorConfiguration() {
  AbstractTranslator* translator = _context->GetColorManagerTranslator();
  const OtNode* node = translator ? translator->GetNode() : nullptr;
  // A readable configuration lists at least one colour space.
  if (!node || OxColorManagerGetNumColorSpaces(node, OtString()) > 0) return true;
  // The line names the file and why: a configuration given through the OCIO variable, named
  // alone, left the user guessing whether it was missing or malformed.
  const std::string path = _context->GetColorManager().GetOcioConfigPath();
  std::error_code error;
  // The overload with an error code reports a failure instead of throwing, so a bad path still
  // leads to the message below.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  const char* why = "it is not a colour configuration that can be used";
  // From the plainest cause to the least: a missing file, then a folder, then one that cannot be
  // opened. What passes all three keeps the first wording, that its content is unusable.
  if (!std::filesystem::exists(status))
    why = "there is no such file";
  else if (std::filesystem::is_directory(status))
    why = "it is a folder, not a file";
  else if (!std::ifstream(path))
    why = "it cannot be opened";
  RendererLogError("Render failed: the colour configuration \"%s\" cannot be read: %s", path.c_str(), why);
  return false;
}

// Thread entry point. The outcome goes into the record and not into the return value, which is 0
// even for a failed render, so the record must stay alive until the thread has ended.
unsigned AbstractRenderer::RenderThreadMain(void* data) {
  auto* record = static_cast<RenderThreadData*>(data);
  record->result = RenderAndWait(record->session, OX_RENDER_MODE_CAMERA);
  return 0;
}
