// The scene hook's part in each document evaluation: colour management and default denoiser
// refresh, and the change tracking that keeps the interactive render in step with the user's
// edits by queueing translators for update, removal or addition.
#include <cmath>
#include <shared_mutex>

#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/scenehook/OstrelSceneHook.h"
#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The same value registers the hook in AddToExecution and is tested in Execute, so both places
// have to keep using this constant.
constexpr Int32 kHookExecutionPriority = 10100;
constexpr Int32 kBackgroundObjectType = 5122;

// Null both when there is no interactive renderer and when it exists but is not active, so callers
// need a single test.
IPRenderer* ActiveIpr() {
  IPRenderer* ipr = IPRenderer::PeekInstance();
  return ipr && ipr->IsActive() ? ipr : nullptr;
}

// A translator that is part of another (a propagating link) changes with it: its linker's
// dirty test covers it. One linked without propagation (a material its shapes use) is
// watched on its own, or its edits would never reach the render.
bool IsLinked(const AbstractTranslator* translator) { return translator->GetPropagatingLinkerCount() != 0; }

// Stored settings are single precision. A NaN recorded and still there is no change: were
// it one, every evaluation pass would restart the interactive render without end.
bool SameFloat(float recorded, Float now) {
  // The current value is narrowed before the comparison. A setting of 0.1 is recorded as about
  // 0.1000000015; compared with the double 0.1 it would differ on every pass, while 0.1 narrowed
  // the same way is equal.
  const float current = static_cast<float>(now);
  return recorded == current || (std::isnan(recorded) && std::isnan(current));
}

// For values recorded in double precision, such as the unit scale; no narrowing here, but NaN is
// treated as in SameFloat.
bool SameDouble(double recorded, double now) { return recorded == now || (std::isnan(recorded) && std::isnan(now)); }

// May be null; the callers take that as leave to restart the render without asking.
IPRDisplaySync* DisplaySync() { return RenderContext::GetSharedDisplayData()->ReadDisplaySync(); }

void QueueRendererVideoPostUpdate(IPRenderer* ipr, BaseDocument* doc) {
  ipr->QueueObjectUpdate(FindVideoPost(kRendererVideoPostId, doc), kDirtyAll);
}

// Links of a container of isolated elements, resolved in the document, in order.
std::vector<BaseList2D*> ResolvedLinks(const BaseContainer& links, BaseDocument* doc) {
  // A link whose element is gone gives null and keeps its place in the list. Two lists are
  // therefore equal only with the same elements in the same order.
  std::vector<BaseList2D*> out;
  for (Int i = 0; i < links.GetCount(); ++i) out.push_back(links.GetLink(links.GetIndexId(i), doc));
  return out;
}

}  // namespace

Bool OstrelSceneHook::AddToExecution(BaseSceneHook* node, PriorityList* list) {
  // The list can be null, in which case nothing is registered and the answer is still true.
  if (list) list->Add(node, kHookExecutionPriority, EXECUTIONFLAGS_NONE);
  return true;
}

EXECUTIONRESULT OstrelSceneHook::Execute(BaseSceneHook* node, BaseDocument* doc, BaseThread* bt, Int32 priority,
                                         EXECUTIONFLAGS flags) {
  // Passes at another priority, or without a document, go straight to the host default, whose
  // result is returned in every case.
  if (priority == kHookExecutionPriority && doc) {
    bool colorChanged = false;
    // Colour refresh belongs to the active document and to full cache passes. The IPR step below
    // has its own conditions, because the IPR may render a document that is not the active one and
    // must also follow camera-only passes.
    if ((flags & EXECUTIONFLAGS_CACHEBUILDING) && !(flags & EXECUTIONFLAGS_CAMERAONLY) && doc == GetActiveDocument())
      colorChanged = RefreshColorAndRenderSettings(doc);
    IPRenderer* ipr = ActiveIpr();
    // Comes after the colour refresh, whose answer decides whether the IPR must restart. The flag
    // is off while AddNewObjectsToIpr creates translators, which keeps this step out of that work.
    if (trackingEnabled_ && ipr && ipr->GetContext() && ipr->GetContext()->GetDocument() == doc)
      RunIprStep(doc, flags, colorChanged);
  }
  return SceneHookData::Execute(node, doc, bt, priority, flags);
}

// Works in three parts, each with its own recorded state: the alternate view of the video post,
// the document's colour settings, and the default denoiser. Only the second part makes the answer
// true.
bool OstrelSceneHook::RefreshColorAndRenderSettings(BaseDocument* doc) {
  BaseVideoPost* videoPost = FindVideoPost(kRendererVideoPostId, doc);
  const UInt32 videoPostDirty = videoPost ? videoPost->GetDirty(DIRTYFLAGS_DATA) : 0;
  bool compareView = false;
  // The recorded pointer is compared and not followed, as the video post it named may have been
  // deleted since. Both pointers are null when the document had no renderer video post before and
  // has none now.
  if (videoPost != rendererVideoPost_) {
    if (C4DOxColorManagers* managers = C4DOxColorManagers::GetInstance(true)) managers->PostRefreshEvents();
    compareView = true;
  } else if (videoPostDirty != videoPostDirty_) {
    compareView = true;
  }
  // A changed video post is only a reason to look. An edit of some other setting raises the dirty
  // count too, but the materials are updated only if the alternate view's name really differs.
  if (compareView) {
    const std::string view = GetDocumentColorManager(doc)->GetAlternateView();
    if (view != alternateView_) {
      OstrelShaderNetwork::UpdateAllMaterials(doc, true, true);
      alternateView_ = view;
    }
  }
  rendererVideoPost_ = videoPost;
  videoPostDirty_ = videoPostDirty;

  bool colorChanged = false;
  const UInt32 documentDirty = doc->GetDirty(DIRTYFLAGS_DATA);
  // The document's colour settings matter only while the video post takes its colour management
  // from the document, and reading them is put off until the document's dirty count has moved.
  if (videoPost && videoPost->GetDataInstance()->GetInt32(kColorManagerKindId) == EntryIds::kColorManagerC4d &&
      documentDirty != documentDirty_) {
    DocumentColorSettings now;
    GetDocumentColorSettings(doc, now);
    // The OCIO fields count only in OCIO mode: with both modes equal and not OCIO, a different
    // display name is no change. Entering or leaving OCIO is caught by the mode itself.
    const bool changed = now.mode != colorSettings_.mode ||
                         (now.mode == DOCUMENT_COLOR_MANAGEMENT_OCIO && (now.ocioConfig != colorSettings_.ocioConfig ||
                                            now.renderingSpace != colorSettings_.renderingSpace ||
                                            now.display != colorSettings_.display || now.view != colorSettings_.view ||
                                            now.thumbnailView != colorSettings_.thumbnailView));
    if (changed) {
      if (OstrelColorManager* manager = GetVideoPostColorManager(videoPost)) manager->Invalidate();
      if (C4DOxColorManagers* managers = C4DOxColorManagers::GetInstance(true)) managers->PostRefreshEvents();
      // Has to run before the next line overwrites the recorded settings, or the thumbnail views
      // would compare equal.
      if (now.thumbnailView != colorSettings_.thumbnailView) OstrelShaderNetwork::UpdateAllMaterials(doc, true, false);
      colorSettings_ = now;
      colorChanged = true;
    }
  }
  documentDirty_ = documentDirty;

  if (doc->GetHDirty(HDIRTYFLAGS_RENDERSETTINGS) != renderSettingsDirty_) {
    bool applied = false;
    for (RenderData* rd = doc->GetFirstRenderData(); rd; rd = rd->GetNext()) {
      // This loop covers the top level and FindRendererVideoPosts the settings below. In both
      // statements the call stands left of the ||, so it still runs once an earlier application
      // has changed something.
      if (rd->GetDataInstance()->GetInt32(RDATA_RENDERENGINE) == kRendererVideoPostId)
        applied = OstrelRenderer::ApplyDefaultDenoiser(rd) || applied;
      applied = FindRendererVideoPosts(rd->GetDown()) || applied;
    }
    if (applied) EventAdd(0);
    // The denoiser's own changes are not a change of the user's next time.
    renderSettingsDirty_ = doc->GetHDirty(HDIRTYFLAGS_RENDERSETTINGS);
  }
  return colorChanged;
}

// Picks one kind of change test from the evaluation flags, runs it under the render lock, then
// restarts the render as the result demands. The IPR is used without a null test: Execute has
// already found it active with a context.
void OstrelSceneHook::RunIprStep(BaseDocument* doc, EXECUTIONFLAGS flags, bool colorChanged) {
  (void)doc;
  IPRenderer* ipr = ActiveIpr();
  std::lock_guard changeLock(changeMutex_);
  // Leaves before the end of the method, so a pending full rescan stays pending for a pass that
  // does build caches.
  if (!(flags & EXECUTIONFLAGS_CACHEBUILDING)) return;
  Int32 state = 0;
  {
    // The inner block ends this lock before the restart calls below; the change mutex is held
    // until the method returns.
    std::lock_guard renderLock(ipr->GetRenderLock());
    // A colour change means a full restart, which makes looking for single changes pointless.
    if (colorChanged) {
      state = 2;
    } else if (flags & EXECUTIONFLAGS_CAMERAONLY) {
      state = CameraOnlyPass();
    } else if ((flags & EXECUTIONFLAGS_EXPRESSION) || fullRescanPending_) {
      state = ScanSceneChanges();
    } else {
      // With no expression pass and no rescan pending, the cheaper settings comparison decides
      // whether the whole scene is scanned. An answer of 1 leads to the scan, which can still
      // raise the state to 2, for example when an isolated element is gone.
      const Int32 compared = CompareIprSettings();
      state = compared == 2 ? 2 : compared == 1 ? ScanSceneChanges() : 0;
    }
  }
  if (RenderContext* context = ipr->GetContext()) context->ReleaseKeptObjects();
  // State 1 needs no branch of its own: what the tests queued is found through HasPendingChanges,
  // which also picks up changes queued elsewhere.
  if (state == 2 || ipr->NeedsFullRestart()) {
    ipr->Restart();
  } else if (ipr->HasPendingChanges()) {
    // With a display sync, the restart waits for its consent. When it declines, nothing here
    // empties the queue, so a later pass can ask again.
    IPRDisplaySync* sync = DisplaySync();
    if (!sync || sync->RequestUpdate(false)) ipr->RestartIfChanged();
  }
  fullRescanPending_ = false;
}

// The light test for passes where only the camera is evaluated: the render camera first, then the
// translators that ask to be polled. Linked ones are left to their linkers, and all others wait
// for a full scan.
Int32 OstrelSceneHook::CameraOnlyPass() {
  IPRenderer* ipr = ActiveIpr();
  Int32 state = CheckCameraChanges() ? 1 : 0;
  TranslationGraph& graph = ipr->GetGraph();
  for (size_t i = 0; i < graph.Size(); ++i) {
    AbstractTranslator* translator = graph.At(i);
    if (!translator->NeedsPolling() || IsLinked(translator)) continue;
    // The refresh comes before the tests, since they go by the element the translator holds.
    // ScanSceneChanges keeps the same order.
    if (translator->HasCachedObject() || translator->NeedsRefresh()) translator->RefreshElement();
    if (translator->NeedsRebuild()) {
      ipr->QueueTranslatorRemoval(translator);
      state = 1;
    } else if (translator->GetElement()) {
      if (translator->IsDirty()) {
        ipr->QueueTranslatorUpdate(translator, kDirtyAll);
        state = 1;
      }
      // Called for clean translators as well as changed ones, and only after the dirty test has
      // been made.
      translator->Invalidate();
    }
  }
  return state;
}

// Goes from the widest reason to the narrowest. Settings container, colour manager and isolation
// can each demand a restart, and are tested before anything is queued; then follow the camera, the
// background and each translator. RunIprStep calls it with the render lock held.
Int32 OstrelSceneHook::ScanSceneChanges() {
  IPRenderer* ipr = ActiveIpr();
  RenderContext* context = ipr ? ipr->GetContext() : nullptr;
  if (!context) return 0;
  // What the scan's dirty tests read of the document is kept until the scan returns.
  struct ChangeScan {
    RenderContext* context;
    // Tied to the scope so that the scan is ended on every return below, including the early ones
    // that answer 2. Copying is barred because a copy would end it a second time.
    explicit ChangeScan(RenderContext* c) : context(c) { context->BeginChangeScan(); }
    ~ChangeScan() { context->EndChangeScan(); }
    ChangeScan(const ChangeScan&) = delete;
    ChangeScan& operator=(const ChangeScan&) = delete;
  } scan(context);
  TranslationGraph& graph = ipr->GetGraph();
  graph.BeginBatch();
  BaseDocument* doc = context->GetDocument();

  BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, doc, false);
  if (!settings) {
    // The document lost its renderer video post: the IPR renders with new settings.
    if (RenderData* rd = doc ? doc->GetActiveRenderData() : nullptr)
      if (BaseVideoPost* videoPost = BaseVideoPost::Alloc(kRendererVideoPostId)) {
        // The render settings own the video post from here on. Its container is a new one, so the
        // pointer test below normally answers 2 and the IPR restarts with it.
        rd->InsertVideoPostLast(videoPost);
        settings = videoPost->GetDataInstance();
      }
  }
  // Compares the containers' addresses, not their contents: another video post with identical
  // values still means a restart, because the context holds the old one's container.
  if (settings != context->GetVideoPostSettings()) return 2;
  if (AbstractTranslator* colorManager = context->GetColorManagerTranslator(); colorManager && colorManager->IsDirty())
    return 2;

  const IprIsolationSettings& isolation = ipr->GetIsolation();
  if (isolation.on) {
    BaseContainer& kept = ipr->GetIsolatedElements();
    // Without keep, the isolation follows the user: with A and B recorded and only A collected
    // now, the lists differ and the IPR restarts. With keep, the recorded list stands and only the
    // loss of an element matters, which is tested next.
    if (!isolation.keep) {
      BaseContainer now;
      ipr->CollectIsolation(now, isolation);
      if (ResolvedLinks(now, doc) != ResolvedLinks(kept, doc)) return 2;
    }
    bool removed = false;
    // Counts down because removing an entry shifts the later ones: with entries 0, 1 and 2,
    // removing 1 moves 2 into its place, and that one has been visited already. All dead links go
    // before the return, so the next scan does not restart for them again.
    for (Int i = kept.GetCount() - 1; i >= 0; --i) {
      const Int32 id = kept.GetIndexId(i);
      if (!kept.GetLink(id, doc)) removed = kept.RemoveData(id) || removed;
    }
    if (removed) return 2;
  }

  Int32 result = 0;
  // The camera translator is looked up afresh in each scan, as the render camera may be another
  // object by now. One that has no translator yet gets it here and is queued as an addition; if
  // creation fails, the context is left with none.
  BaseObject* camera = context->GetRenderCamera();
  AbstractTranslator* cameraTranslator = camera ? context->FindTranslator(camera) : nullptr;
  context->SetCameraTranslator(cameraTranslator);
  if (!cameraTranslator && camera) {
    cameraTranslator = CreateTranslator(camera, context, true);
    context->SetCameraTranslator(cameraTranslator);
    if (cameraTranslator) {
      ipr->QueueTranslatorAddition(cameraTranslator);
      result = 1;
    }
  }

  AbstractTranslator* background = context->GetBackgroundTranslator();
  if (background && background->NeedsRebuild()) {
    CheckBackgroundTranslator();
    result = 1;
  } else {
    for (size_t i = 0; i < graph.Size(); ++i) {
      AbstractTranslator* translator = graph.At(i);
      // One changed background translator is enough to stop the loop, because
      // CheckBackgroundTranslator searches the whole document anyway. Those that need a rebuild
      // are left to the loop below, which queues their removal.
      if (translator->IsBackground() && !translator->NeedsRebuild() && translator->IsDirty()) {
        CheckBackgroundTranslator();
        result = 1;
        break;
      }
    }
  }

  for (size_t i = 0; i < graph.Size(); ++i) {
    AbstractTranslator* translator = graph.At(i);
    if (IsLinked(translator)) continue;
    if (translator->HasCachedObject() || translator->NeedsRefresh()) translator->RefreshElement();
    if (translator->NeedsRebuild()) {
      ipr->QueueTranslatorRemoval(translator);
      // A translator without an element is not queued for an update, though the rebuild test above
      // still applies to it.
      result = 1;
    } else if (translator->GetElement() && translator->IsDirty()) {
      ipr->QueueTranslatorUpdate(translator, kDirtyAll);
      result = 1;
    }
  }
  // A separate loop, run after every test and over linked translators too. Since a linker's dirty
  // test covers what is linked to it, invalidating a linked translator inside the loop above could
  // hide its change from a linker that comes later.
  for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->Invalidate();
  return result;
}

// Holds the settings recorded for the IPR against the current ones. What shapes the whole render
// answers 2; a changed region or frame rate answers 1, on which RunIprStep scans the scene;
// otherwise the options and camera translators decide.
Int32 OstrelSceneHook::CompareIprSettings() {
  IPRenderer* ipr = ActiveIpr();
  RenderContext* context = ipr ? ipr->GetContext() : nullptr;
  if (!context) return 0;
  BaseDocument* doc = context->GetDocument();
  const IprSettingsSnapshot& recorded = ipr->GetSettingsSnapshot();
  const BaseContainer* settings = context->GetVideoPostSettings();

  // These settings, the progressive one included, are compared only while the IPR has motion blur
  // on. With it off, editing the shutter length causes no restart from here.
  if (settings && ipr->IsMotionBlurOn()) {
    if (recorded.motionBlur != settings->GetBool(RS_MOTION_BLUR) || recorded.setting1204 != settings->GetBool(RS_DEFORM_MOTION) ||
        recorded.setting1202 != settings->GetBool(RS_CAMERA_MOTION) || recorded.setting1210 != settings->GetInt32(RS_MOTION_KEYS, 2) ||
        recorded.shutterPosition != settings->GetInt32(RS_SHUTTER_POSITION))
      return 2;
    if (!SameFloat(recorded.shutterLength, settings->GetFloat(RS_SHUTTER_LENGTH)) ||
        !SameFloat(recorded.customShutterStart, settings->GetFloat(RS_SHUTTER_START)) ||
        !SameFloat(recorded.customShutterEnd, settings->GetFloat(RS_SHUTTER_END)))
      return 2;
    if (recorded.enableProgressiveRender != settings->GetBool(kEnableProgressiveRenderId)) return 2;
  }
  if (!SameDouble(recorded.unitScale, GetUnitScaleFactor(doc, settings, RS_SCENE_SCALE))) return 2;
  if (settings && recorded.renderDevice != settings->GetInt32(kRenderDeviceId)) return 2;
  Int32 width = 0, height = 0;
  ipr->GetResolution(width, height);
  if (recorded.width != width || recorded.height != height) return 2;

  // A region that is switched off counts as four zeros. Recorded borders of 100 and 500 therefore
  // differ once it is off, while moving the borders of a switched-off region changes nothing.
  Int32 left = 0, right = 0, top = 0, bottom = 0;
  if (const BaseContainer* renderData = context->GetRenderData(); renderData && renderData->GetBool(RDATA_RENDERREGION)) {
    left = renderData->GetInt32(RDATA_RENDERREGION_LEFT);
    right = renderData->GetInt32(RDATA_RENDERREGION_RIGHT);
    top = renderData->GetInt32(RDATA_RENDERREGION_TOP);
    bottom = renderData->GetInt32(RDATA_RENDERREGION_BOTTOM);
  }
  if (recorded.regionLeft != left || recorded.regionRight != right || recorded.regionTop != top ||
      recorded.regionBottom != bottom) {
    DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
    if (shared->ReadImageArea()) {
      ipr->InterruptRender();
      // Cleared under the display lock's write side, as every change of the buffers' pixels:
      // the window frees the area under it too. The interrupt comes first, outside it: a
      // starting render may wait for that side.
      const std::unique_lock write(shared->displayStateLock);
      // Read again now that the lock is held: the window may have freed the area after the first
      // look, which was made before the lock was taken.
      if (IPRImageArea* area = shared->imageArea) {
        area->ClearImageHeld();
        area->Redraw(true);  // a request only
      }
    }
    QueueRendererVideoPostUpdate(ipr, doc);
    return 1;
  }
  // Nothing is queued here; the answer makes the caller run the scan, whose dirty tests find the
  // translators concerned.
  if (doc && !SameFloat(recorded.frameRate, static_cast<Float>(doc->GetFps()))) return 1;

  Int32 answer = 0;
  if (AbstractTranslator* options = context->GetOptionsTranslator()) {
    if (options->IsDirty()) {
      ipr->QueueTranslatorUpdate(options, kDirtyAll);
      answer = 1;
    }
    options->Invalidate();
  }
  if (AbstractTranslator* camera = context->GetCameraTranslator()) {
    // A rebuild outranks an update, so the camera is queued for one or the other and not for both.
    if (camera->NeedsRebuild()) {
      ipr->QueueTranslatorRemoval(camera);
      answer = 1;
    } else if (camera->IsDirty()) {
      ipr->QueueTranslatorUpdate(camera, kDirtyAll);
      answer = 1;
    }
    camera->Invalidate();
  }
  return answer;
}

// True only when the camera's own translator was queued. Updates of a followed camera or of the
// object the view looks through are queued without changing the answer; RunIprStep notices them
// through HasPendingChanges.
bool OstrelSceneHook::CheckCameraChanges() {
  IPRenderer* ipr = ActiveIpr();
  RenderContext* context = ipr ? ipr->GetContext() : nullptr;
  AbstractTranslator* camera = context ? context->GetCameraTranslator() : nullptr;
  if (!camera) return false;
  BaseObject* defaultCamera = context->PeekDefaultCamera();
  bool queued = false;
  // The camera the editor's default camera follows, and what lies below it.
  auto queueFollowed = [&]() {
    // The default camera is used without a null test, so this may be called only where
    // onDefaultCamera holds, which implies that it exists.
    BaseList2D* target = defaultCamera->GetDataInstance()->GetLink(RenderContext::kDefaultCameraSourceId, context->GetDocument());
    if (!target) return;
    if (AbstractTranslator* translator = context->FindTranslator(target)) ipr->QueueTranslatorUpdate(translator, 1);
    QueueHierarchyChanges(target, ipr);
  };
  const bool onDefaultCamera = defaultCamera && camera->GetElement() == defaultCamera;
  if (camera->NeedsRebuild()) {
    ipr->QueueTranslatorRemoval(camera);
    queued = true;
  } else if (camera->IsDirty()) {
    ipr->QueueTranslatorUpdate(camera, kDirtyAll);
    queued = true;
    if (onDefaultCamera)
      queueFollowed();
    else if (camera->GetElement())
      QueueHierarchyChanges(camera->GetElement(), ipr);
  } else if (camera->IsDirtyTracking() && onDefaultCamera) {
    queueFollowed();
  } else if (BaseObject* viewCamera = GetActiveViewCamera(context->GetDocument());
             viewCamera && !viewCamera->IsInstanceOf(Ocamera)) {
    // The view can look through an object that is not a camera. Its own translator is queued
    // without a dirty test, whereas the objects below it are queued only if they changed.
    if (AbstractTranslator* translator = context->FindTranslator(viewCamera)) {
      ipr->QueueTranslatorUpdate(translator, 1);
      QueueHierarchyChanges(viewCamera, ipr);
    }
  }
  camera->Invalidate();
  return queued;
}

// Tests what lies below the element and not the element itself, which the callers deal with. Null
// and elements that are not objects, such as materials, give false.
bool OstrelSceneHook::QueueHierarchyChanges(BaseList2D* element, IPRenderer* renderer) {
  auto* object = dynamic_cast<BaseObject*>(element);
  RenderContext* context = renderer ? renderer->GetContext() : nullptr;
  if (!object || !context) return false;
  bool queued = false;
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
    if (AbstractTranslator* translator = context->FindTranslator(child)) {
      if (translator->NeedsRebuild()) {
        renderer->QueueTranslatorRemoval(translator);
        queued = true;
      } else if (translator->IsDirty()) {
        renderer->QueueTranslatorUpdate(translator, kDirtyAll);
        queued = true;
      }
    }
    // Descends even below a child without a translator, since its own children may have one. The
    // call stands first so that an earlier hit does not cut the walk short.
    queued = QueueHierarchyChanges(child, renderer) || queued;
  }
  return queued;
}

// Creates the parent's translator before those of its children. Forced applies to the given
// element alone; its descendants get a translator only if the context finds none for them.
void OstrelSceneHook::AddTranslatorsForHierarchy(BaseList2D* element, IPRenderer* renderer, bool forced) {
  if (!element || !renderer) return;
  RenderContext* context = renderer->GetContext();
  if (forced || !context || !context->FindTranslator(element))
    if (AbstractTranslator* translator = CreateTranslator(element, context, true)) renderer->QueueTranslatorAddition(translator);
  // Reached also when the element already had a translator, so a new child below a known parent is
  // still added.
  if (auto* object = dynamic_cast<BaseObject*>(element))
    for (BaseObject* child = object->GetDown(); child; child = child->GetNext())
      AddTranslatorsForHierarchy(child, renderer, false);
}

// Walks the object, its later siblings and everything below them. Null objects are not collected
// but are entered: for a null holding a cube and a sphere, the result is the cube and the sphere.
void OstrelSceneHook::CollectUntranslatedObjects(BaseObject* object, IPRenderer* renderer, std::vector<BaseObject*>& out) {
  RenderContext* context = renderer ? renderer->GetContext() : nullptr;
  for (; object; object = object->GetNext()) {
    if (object->GetType() != Onull && (!context || !context->FindTranslator(object))) out.push_back(object);
    CollectUntranslatedObjects(object->GetDown(), renderer, out);
  }
}

void OstrelSceneHook::AddNewObjectsToIpr(IPRenderer* renderer) {
  RenderContext* context = renderer ? renderer->GetContext() : nullptr;
  BaseDocument* doc = context ? context->GetDocument() : nullptr;
  if (!doc) return;
  std::vector<BaseObject*> found;
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) {
    // Each top-level object and its descendants, depth first.
    if (top->GetType() != Onull && !context->FindTranslator(top)) found.push_back(top);
    CollectUntranslatedObjects(top->GetDown(), renderer, found);
  }
  // With nothing new, neither the tracking flag nor the running render is touched.
  if (found.empty()) return;
  // Off while translators are being created, so that an evaluation in between does not run the IPR
  // step on a half-added set. It must be on again before leaving, or Execute would stop following
  // the user's edits.
  trackingEnabled_ = false;
  for (BaseObject* object : found) AddTranslatorsForHierarchy(object, renderer, false);
  // Comes after the additions so that a new background object can be taken into account.
  CheckBackgroundTranslator();
  trackingEnabled_ = true;
  ScanSceneChanges();
  IPRDisplaySync* sync = DisplaySync();
  if (!sync || sync->RequestUpdate(true)) renderer->RestartIfChanged();
}

AbstractTranslator* OstrelSceneHook::FindEnabledBackgroundTranslator(IPRenderer* renderer, BaseObject* object) {
  // The loop body runs once: siblings of the given object are the caller's business, and null
  // falls through to the null result.
  for (; object; object = nullptr) {
    if (object->GetType() == kBackgroundObjectType)
      if (AbstractTranslator* translator = renderer->FindTranslator(object); translator && translator->IsEnabled())
        return translator;
    // Also reached when the object is a background whose translator is missing or disabled, so an
    // enabled one further down can still be found. The first in depth-first order wins.
    for (BaseObject* child = object->GetDown(); child; child = child->GetNext())
      if (AbstractTranslator* found = FindEnabledBackgroundTranslator(renderer, child)) return found;
  }
  return nullptr;
}

// Makes the first enabled background in document order the context's current one. The video post
// is queued only if the choice or its node entry changed. With A current and then disabled, and B
// enabled after it, B is found, recorded and the video post queued; the next call finds B again
// and queues nothing unless its node entry changed.
void OstrelSceneHook::CheckBackgroundTranslator() {
  IPRenderer* ipr = ActiveIpr();
  RenderContext* context = ipr ? ipr->GetContext() : nullptr;
  BaseDocument* doc = context ? context->GetDocument() : nullptr;
  if (!doc) return;
  AbstractTranslator* found = nullptr;
  for (BaseObject* top = doc->GetFirstObject(); top && !found; top = top->GetNext())
    found = FindEnabledBackgroundTranslator(ipr, top);
  AbstractTranslator* current = context->GetBackgroundTranslator();
  if (!found) {
    if (current) {
      context->SetBackgroundTranslator(nullptr);
      QueueRendererVideoPostUpdate(ipr, doc);
    }
  } else if (found != current) {
    context->SetBackgroundTranslator(found);
    QueueRendererVideoPostUpdate(ipr, doc);
  } else if (found->IsNodeEntryChanged()) {
    QueueRendererVideoPostUpdate(ipr, doc);
  }
}
