/*
 * Answers questions about a whole document: its view cameras, takes, frame range, video posts,
 * scene hooks and selection, along with a few host-wide lists and settings. Several of the lookups
 * take a null document to mean the active one, while others return an empty result for it. Most of
 * the code only reads; selecting a take, creating a video post or a plug-in's settings container,
 * and assigning through the library cache change host or process state. Frame numbers all come
 * from FrameOfTime, so the render record and the frame range round alike.
 */
#include "plugin/util/documents/DocumentServices.h"

#include <cmath>

#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_takes.h"
#include "c4d_particles.h"
#include "c4d_baseobject.h"
#include "c4d_basecontainer.h"
#include "c4d_general.h"
#include "c4d_hosttypes.h"
#include "maxon/basearray.h"
#include "c4d_netrender.h"
#include "c4d_renderdata.h"
#include "c4d_scenehook.h"
#include "c4d_scripts.h"
#include "c4d_videopost.h"
#include "plugin/util/documents/ObjectHierarchy.h"

namespace {

BaseDocument* DocumentOrActive(BaseDocument* doc) { return doc ? doc : GetActiveDocument(); }

// An entry that is missing or not stored as a time counts as time zero, which FrameOfTime turns
// into frame 0.
BaseTime TimeEntry(const BaseContainer& data, Int32 id) {
  return data.GetType(id) == DA_TIME ? data.GetTime(id) : BaseTime(0.0, 1.0);
}

BaseObject* CameraOfView(const BaseDocument* doc, const BaseDraw* view) {
  if (!view) return nullptr;
  BaseObject* camera = view->GetSceneCamera(doc);
  if (!camera) camera = view->GetEditorCamera();
  if (!camera) return nullptr;
  // Only a generator that is not itself a camera needs its cache searched; a plain object used as
  // the camera is returned as it is.
  if (!(camera->GetInfo() & OBJECT_GENERATOR) || camera->IsInstanceOf(Ocamera)) return camera;
  // A generator standing in for a camera (a rig): the camera object in its cache.
  BaseObject* cache = camera->GetCache();
  GeListNode* found = cache ? FindObjectOfTypeInTree(cache, Ocamera) : nullptr;
  // A generator without a cache, or without a camera in it, is returned itself, so callers can
  // receive an object that is not an Ocamera.
  return found ? static_cast<BaseObject*>(found) : camera;
}

}  // namespace

BaseObject* GetRenderViewCamera(const BaseDocument* doc) {
  if (!doc) doc = GetActiveDocument();
  return doc ? CameraOfView(doc, doc->GetRenderBaseDraw()) : nullptr;
}

BaseObject* GetActiveViewCamera(const BaseDocument* doc) {
  if (!doc) doc = GetActiveDocument();
  return doc ? CameraOfView(doc, doc->GetActiveBaseDraw()) : nullptr;
}

BaseTake* FindTakeByName(const BaseDocument* doc, const String& name) {
  if (!doc) doc = GetActiveDocument();
  if (!doc || name.IsEmpty()) return nullptr;
  const TakeData* takes = doc->GetTakeData();
  BaseTake* main = takes ? takes->GetMainTake() : nullptr;
  if (!main) return nullptr;
  // The main take's own name is not compared and deeper takes are not visited, so asking for
  // either finds nothing.
  for (BaseTake* take = main->GetDown(); take; take = take->GetNext()) {
    if (take->GetName() == name) return take;
  }
  return nullptr;
}

void SelectTakeByName(BaseDocument* doc, const String& name) {
  // The document is resolved before the search so that the take is found in, and made current in,
  // the same document.
  doc = DocumentOrActive(doc);
  BaseTake* take = FindTakeByName(doc, name);
  // A take that was found proves that the document and its take data exist, which is why neither
  // is tested again.
  if (take) doc->GetTakeData()->SetCurrentTake(take);
}

RenderFrameInfo& InitRenderFrameInfo(RenderFrameInfo& info, BaseDocument* doc, BaseContainer* settings, Int32 frame,
                                     const std::shared_ptr<void>& sharedA, const std::shared_ptr<void>& sharedB,
                                     Int32 value) {
  // The record may be reused from an earlier frame, so it is reset first; the flags, index,
  // pointer and counter that are not assigned below then hold their defaults.
  info = RenderFrameInfo();
  info.doc = doc;
  info.renderData = doc ? doc->GetActiveRenderData() : nullptr;
  // Settings passed in take precedence; otherwise this points at the live container of the active
  // render data, not at a copy. It stays null when there is neither.
  info.settings = settings ? settings : (info.renderData ? info.renderData->GetDataInstance() : nullptr);
  const TakeData* takes = doc ? doc->GetTakeData() : nullptr;
  info.take = takes ? takes->GetCurrentTake() : nullptr;
  // A negative frame can be resolved only with a document; without one, -1 stays -1 in the record.
  info.frame = frame >= 0 || !doc ? frame : FrameOfTime(doc->GetTime(), doc->GetFps());
  info.sharedA = sharedA;
  info.sharedB = sharedB;
  info.value = value;
  return info;
}

bool IsSceneChangeMessage(Int32 message, void*, const BaseDocument* doc) {
  if (!doc) return false;
  if (message == kDocumentRecalculatedMessage) return true;
  if (message != kDocumentChangedMessage) return false;
  const BaseDraw* view = doc->GetActiveBaseDraw();
  // A plain change message counts only when there is no active view or that view is not open; a
  // recalculation message has already counted above in either case.
  return !view || !view->IsViewOpen(doc);
}

BaseVideoPost* FindVideoPostInRenderData(Int32 type, const RenderData* renderData) {
  if (!renderData) return nullptr;
  for (BaseVideoPost* vp = renderData->GetFirstVideoPost(); vp; vp = vp->GetNext()) {
    if (vp->GetType() == type) return vp;
  }
  return nullptr;
}

BaseVideoPost* FindVideoPost(Int32 type, const BaseDocument* doc) {
  if (!doc) doc = GetActiveDocument();
  return doc ? FindVideoPostInRenderData(type, doc->GetActiveRenderData()) : nullptr;
}

BaseContainer* GetVideoPostContainer(Int32 type, BaseDocument* doc, bool create) {
  doc = DocumentOrActive(doc);
  if (!doc) return nullptr;
  RenderData* renderData = doc->GetActiveRenderData();
  if (!renderData) return nullptr;
  // The returned pointer refers to the video post's own data, so writing through it changes the
  // render settings directly.
  if (BaseVideoPost* vp = FindVideoPostInRenderData(type, renderData)) return vp->GetDataInstance();
  if (!create) return nullptr;
  BaseVideoPost* vp = BaseVideoPost::Alloc(type);
  if (!vp) return nullptr;
  // Inserting hands the new video post over to the render data, so it is not freed here.
  renderData->InsertVideoPostLast(vp);
  return vp->GetDataInstance();
}

Int32 FrameOfTime(const BaseTime& time, Float64 fps) {
  // A denominator between 0 and 1 is floored to 0 as well and therefore gives frame 0.
  const Float64 denominator = std::floor(time.GetDenominator());
  if (denominator == 0.0) return 0;
  // The product is floored before the division and the cast drops the rest: 1/24 s at 30 fps gives
  // floor(30) / 24 = 1.25, which is frame 1.
  const Float64 frame = std::floor(time.GetNumerator() * fps) / denominator;
  // The comparison is negated so that NaN, for which every ordered comparison is false, also ends
  // up at 0 instead of reaching the cast.
  if (!(std::fabs(frame) < 2147483647.0)) return 0;
  return static_cast<Int32>(frame);
}

void GetRenderFrameRange(BaseDocument* doc, Int32& first, Int32& last, Int32& step, Int32& mode) {
  // The outputs are set before anything can return, so callers get defined values even without a
  // document or render data.
  first = last = step = -1;
  mode = 0;
  const RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  if (!renderData) return;
  const BaseContainer& settings = *renderData->GetDataInstance();
  const BaseContainer general = doc->GetDocumentData(DOCUMENTSETTINGS_GENERAL);
  const Int32 fps = doc->GetFps();
  // Settings without a frame mode are treated as a manual range.
  mode = settings.GetInt32(RDATA_FRAMESEQUENCE, RDATA_FRAMESEQUENCE_MANUAL);
  switch (mode) {
    case RDATA_FRAMESEQUENCE_MANUAL:
      first = FrameOfTime(TimeEntry(settings, RDATA_FRAMEFROM), fps);
      last = FrameOfTime(TimeEntry(settings, RDATA_FRAMETO), fps);
      // A missing step is reported as 0, so a caller that loops with it must handle 0 itself.
      step = settings.GetInt32(RDATA_FRAMESTEP, 0);
      break;
    case RDATA_FRAMESEQUENCE_CURRENTFRAME:
      // A single frame has a fixed step of 1; the step in the render settings is not consulted.
      first = last = FrameOfTime(doc->GetTime(), fps);
      step = 1;
      break;
    case RDATA_FRAMESEQUENCE_ALLFRAMES:
      first = FrameOfTime(TimeEntry(general, DOCUMENT_MINTIME), fps);
      last = FrameOfTime(TimeEntry(general, DOCUMENT_MAXTIME), fps);
      step = settings.GetInt32(RDATA_FRAMESTEP, 0);
      break;
    case RDATA_FRAMESEQUENCE_PREVIEWRANGE:
      first = FrameOfTime(TimeEntry(general, DOCUMENT_LOOPMINTIME), fps);
      last = FrameOfTime(TimeEntry(general, DOCUMENT_LOOPMAXTIME), fps);
      step = settings.GetInt32(RDATA_FRAMESTEP, 0);
      break;
    // For an unlisted mode the range stays -1, -1, -1, but mode still reports the value that was
    // read.
    default: break;
  }
}

bool IsObjectSelected(const BaseDocument* doc, const BaseObject* object) {
  if (!doc || !object) return false;
  AtomArray selection;
  doc->GetActiveObjects(selection, GETACTIVEOBJECTFLAGS_CHILDREN);
  // The cast only satisfies the array's non-const parameter; the object is not modified.
  return selection.Find(const_cast<BaseObject*>(object)) >= 0;
}

C4DLibrary*& ThinkingParticlesLibraryCache() {
  // The static lives as long as the process, and returning it by reference lets callers store the
  // library through this function.
  static C4DLibrary* cache = nullptr;
  return cache;
}

BaseSceneHook* FindParticleSceneHook(const BaseDocument* doc) {
  if (!doc) return nullptr;
  BaseSceneHook* hook = doc->FindSceneHook(ID_THINKINGPARTICLES);
  return hook && hook->GetType() == ID_THINKINGPARTICLES ? hook : nullptr;
}

BaseList2D* FindSimulationWorld(const BaseDocument* doc) {
  if (!doc) return nullptr;
  const BaseSceneHook* hook = doc->FindSceneHook(ID_SIMULATION_SCENEHOOK);
  if (!hook) return nullptr;
  maxon::BaseArray<BranchInfo> branches;
  if (!hook->GetBranchInfo(branches)) return nullptr;
  for (const BranchInfo& branch : branches) {
    // The hook can own several branches; only one with a list head and exactly this name is
    // searched.
    if (!branch.head || branch.name != String("Simulation World")) continue;
    for (GeListNode* node = branch.head->GetFirst(); node; node = node->GetNext())
      if (node->GetType() == Osimulationworld) return static_cast<BaseList2D*>(node);
  }
  return nullptr;
}

BaseList2D* FindScriptByName(const String& name) {
  const GeListHead* scripts = GetScriptHead();
  if (!scripts) return nullptr;
  for (GeListNode* node = scripts->GetFirst(); node; node = node->GetNext()) {
    auto* script = static_cast<BaseList2D*>(node);
    // The type is compared as well as the name, so an entry of another type with the same name
    // does not match.
    if (script->GetType() == SCRIPTTYPE_SCRIPT && script->GetName() == name) return script;
  }
  return nullptr;
}

bool IsGeneratedDocumentName(const BaseDocument* doc) {
  if (!doc) return false;
  const std::string name = doc->GetDocumentName().GetString().GetUtf8();
  // The length is checked first, so the loop below can index up to 18: 4 characters of prefix, 8
  // digits, the underscore and 6 digits make 19.
  if (name.size() != 19 || name.compare(0, 4, "c4d@") != 0) return false;
  for (std::size_t i = 4; i < 19; ++i) {
    const char c = name[i];
    // Index 12 is the place right after the prefix and the first 8 digits, as in
    // c4d@12345678_123456. Only digits are required; their values are not checked.
    const bool ok = i == 12 ? c == '_' : (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

BaseContainer* GetPluginSettingsContainer(Int32 pluginId) {
  BaseContainer* world = GetWorldContainerInstance();
  BaseContainer* plugins = world ? world->GetContainerInstance(30006) : nullptr;
  if (!plugins) return nullptr;
  if (BaseContainer* existing = plugins->GetContainerInstance(pluginId)) return existing;
  plugins->SetContainer(pluginId, BaseContainer());
  // SetContainer stores a copy of the temporary, so the stored instance has to be fetched for the
  // caller's changes to reach the preferences.
  return plugins->GetContainerInstance(pluginId);
}

void GetNetRenderClientNames(const NetRenderService* service, std::vector<UInt64>& keys) {
  // Both bits are required: with 1 and 8 the mask is 9, and a client in state 1 gives 1 & 9 = 1,
  // which is not 9, and is skipped.
  constexpr Int32 kReady = NETRENDER_CLIENTSTATE_ONLINE | NETRENDER_CLIENTSTATE_AVAILABLE;
  for (const NetRenderClient* client = NetRenderGetFirstClient(service); client; client = client->GetNext()) {
    if (!client->IsEnabled() || (client->GetState() & kReady) != kReady) continue;
    C4DUuid id;
    client->GetIdentifier(id);  // a client without one gives the hash of the empty identifier
    keys.push_back(id.GetHashCode());
  }
}
