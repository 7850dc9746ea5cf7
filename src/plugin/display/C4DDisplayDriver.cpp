/*
 * Connects the render core's output driver callbacks to Cinema 4D, choosing by render kind where
 * pixels go and how a stop request gets back to the core. Each node holds a
 * DisplayDriverLocalData, made in Initialize and deleted in Finish, which points to a
 * DisplayDriverData record that is either given by the caller or owned by the node. Update rereads
 * the parameters, Open prepares targets and the shared drawing thread, PrepareBucket marks a
 * bucket, ProcessBucket passes its pixels on, and Close drains and finishes the picture. Beside
 * this, a watcher thread polls the host's render thread and interrupts the session on a break; it
 * must be joined before the session goes away.
 */
#include "plugin/display/C4DDisplayDriver.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "c4d_bitmap.h"
#include "c4d_customdata.h"
#include "c4d_general.h"
#include "c4d_gui.h"
#include "c4d_render.h"
#include "c4d_thread.h"
#include "plugin/display/BucketDrawing.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/DriverBroadcast.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// A break is noticed up to about this long after it is raised, and EndWatcher may wait as long for
// a watcher that is asleep.
constexpr Int32 kWatchIntervalMs = 500;
// Shorter than the interval of the other kinds: at 40 ms the watcher looks about 25 times a
// second, so a preview reacts to a break sooner.
constexpr Int32 kPreviewWatchIntervalMs = 40;
// The host preferences' page and entry of the display colour profile.
constexpr Int32 kPreferencesColorPage = 1086;

// Whether the buckets go through the drawing thread (all outputs, or the beauty only).
bool QueuesBuckets(const DisplayDriverData* data) {
  return data->queueMode == DisplayDriverData::kQueueAll || data->queueMode == DisplayDriverData::kQueueBeauty;
}

// Each step of the lookup may find nothing; without the page or its profile entry the default sRGB
// profile is used. The profile still belongs to its container or to the host, so callers must not
// free it.
const ColorProfile* PreferencesDisplayProfile() {
  const BaseContainer* world = GetWorldContainerInstance();
  const BaseContainer* page = world ? world->GetContainerInstance(kPreferencesColorPage) : nullptr;
  const auto* profile = page ? static_cast<const ColorProfileData*>(
                                   page->GetCustomDataType(CUSTOMDATATYPE_COLORPROFILE, CUSTOMDATATYPE_COLORPROFILE))
                             : nullptr;
  return profile ? profile->GetProfile() : ColorProfile::GetDefaultSRGB();
}

// Null before Initialize has stored the data and again after Finish has cleared it, which is why
// the callbacks test the result before using it.
DisplayDriverLocalData* Local(const OtNode* node) {
  return static_cast<DisplayDriverLocalData*>(OxNodeGetLocalData(node));
}

bool IsIprKind(uint32_t kind) { return kind == RenderContext::kIpr || kind == RenderContext::kTestRender; }

// The kinds that write into the host's layered bitmap. Open and PrepareBucket give only these the
// drawing thread's start, the progress reset and the marks in the bitmap.
bool IsHostBitmapKind(uint32_t kind) {
  return kind == RenderContext::kPictureViewer || kind == RenderContext::kCommandLine ||
         kind == RenderContext::kTeamRender;
}

// The defaults leave both colour transforms off and name no record, so a node with untouched
// parameters works on a record of its own.
void DeclareParameters(OtParamList* params, const OtNodeEntry*) {
  OxParamListAddUInt(params, "render_mode", 0);
  OxParamListAddBool(params, "c4d_color_transform", false);
  OxParamListAddBool(params, "ostrel_color_transform", false);
  OxParamListAddStr(params, "color_space", "linear");
  OxParamListAddBool(params, "render_to_buffer", false);
  OxParamListAddStr(params, "aov_postfix", "");
  OxParamListAddPtr(params, "render_data_ptr", nullptr);
  // The last imager of the chain that runs on the picture before it reaches the host: the
  // driver translator sets it, and without it the display's imagers never ran.
  OxParamListAddPtr(params, "input", nullptr);
}

// Polls until there is no thread left to watch or a break has been seen. It returns after a single
// interrupt, but the DriverWatcher stays allocated until EndWatcher has joined the thread.
unsigned WatcherMain(void* data) {
  auto* watcher = static_cast<DriverWatcher*>(data);
  for (;;) {
    Int32 interval = 0;
    OtRenderSession* interrupt = nullptr;
    bool stop = false;
    {
      // TestBreak runs under the lock, so once EndWatcher or Update has changed the pointer here,
      // the former thread object is not touched again.
      std::lock_guard lock(watcher->mutex);
      if (!watcher->renderThread) return 0;
      stop = watcher->renderThread->TestBreak();
      interrupt = watcher->session;
      interval = watcher->intervalMs;
    }
    if (stop) {
      // Outside the lock: the render, while it builds its job, updates this node and takes
      // the same lock. The session outlives the call: its owner joins this thread first.
      if (interrupt) OxRenderInterrupt(interrupt, OX_BLOCKING);
      return 0;
    }
    GeSleep(interval);
  }
}

// Leaves local->watcher null when the record has no render thread yet or the thread cannot be
// created, so that a later Update can try again.
void StartWatcher(DisplayDriverLocalData* local, Int32 interval) {
  DisplayDriverData* data = GetDisplayDriverData(local);
  BaseThread* thread = data->renderThread.load();
  if (!thread) return;
  auto watcher = std::make_unique<DriverWatcher>();
  watcher->renderThread = thread;
  // Copied once at the start, so the record must already hold its session here. With a null
  // session a break just ends the watcher without interrupting anything.
  watcher->session = data->renderSession;
  watcher->intervalMs = interval;
  local->watcherThread = OxThreadCreate(&WatcherMain, watcher.get(), OX_PRIORITY_HIGH);
  // Ownership moves to the node only when the thread exists; otherwise the unique_ptr frees the
  // watcher on return.
  if (local->watcherThread) local->watcher = watcher.release();
}

// The order matters: clearing the pointer makes the loop end at its next look, the wait lets it
// get there, and only then may the structure it reads be deleted. Calling this again without a new
// watcher does nothing.
void EndWatcher(DisplayDriverLocalData* local) {
  if (!local->watcher) return;
  {
    std::lock_guard lock(local->watcher->mutex);
    local->watcher->renderThread = nullptr;
  }
  if (local->watcherThread) {
    OxThreadWait(local->watcherThread);
    OxThreadClose(local->watcherThread);
    local->watcherThread = nullptr;
  }
  delete local->watcher;
  local->watcher = nullptr;
}

// Starts the stop watcher that the render kind asks for, once per node.
void StartWatcherForKind(DisplayDriverLocalData* local) {
  if (local->watcher) return;
  switch (local->renderKind) {
    case RenderContext::kPictureViewer:
    case RenderContext::kViewport:
    case RenderContext::kCommandLine:
    case RenderContext::kTeamRender:
    case RenderContext::kObjectMask: StartWatcher(local, kWatchIntervalMs); break;
    case RenderContext::kMaterialPreview: StartWatcher(local, kPreviewWatchIntervalMs); break;
    // Without a given record there is no render thread to watch, so this only creates an empty
    // record. The kIpr kind falls to the default and gets no watcher here.
    case RenderContext::kTestRender:
      if (local->displayData) StartWatcher(local, kWatchIntervalMs);
      else GetDisplayDriverData(local);
      break;
    default: break;
  }
}

// The record named by "render_data_ptr" replaces one the driver made for itself.
void ReadDisplayData(OtNode* node, DisplayDriverLocalData* local) {
  auto* given = static_cast<DisplayDriverData*>(OxNodeGetPtr(node, ParamNames::kRenderDataPtr));
  // A null parameter keeps the current record, and the same pointer must not go on to the delete
  // below.
  if (!given || given == local->displayData) return;
  if (local->ownsDisplayData) delete local->displayData;
  local->displayData = given;
  local->ownsDisplayData = false;
}

void Initialize(OtNode* node) {
  auto* local = new DisplayDriverLocalData();
  OxDriverInitialize(node, true);
  local->renderKind = static_cast<uint32_t>(OxNodeGetUInt(node, ParamNames::kRenderMode));
  // Must come before StartWatcherForKind, which takes the render thread and the session from this
  // record.
  ReadDisplayData(node, local);
  local->renderToBuffer = OxNodeGetBool(node, ParamNames::kRenderToBuffer);
  local->aovPostfix = OxNodeGetStr(node, ParamNames::kAovPostfix);
  StartWatcherForKind(local);
  OxNodeSetLocalData(node, local);
  if (local->renderToBuffer) BroadcastDriverEvent(kDriverMessageInitialize);
}

void Update(OtNode* node) {
  DisplayDriverLocalData* local = Local(node);
  if (!local) return;
  local->renderKind = static_cast<uint32_t>(OxNodeGetUInt(node, ParamNames::kRenderMode));
  local->renderToBuffer = OxNodeGetBool(node, ParamNames::kRenderToBuffer);
  local->hostTransform = OxNodeGetBool(node, ParamNames::kC4dColorTransform);
  local->coreTransform = OxNodeGetBool(node, ParamNames::kOstrelColorTransform);
  if (local->coreTransform) {
    local->colorSpace = OxNodeGetStr(node, ParamNames::kColorSpace);
    const OtNode* options = OxUniverseGetOptions(OxNodeGetUniverse(node));
    local->colorManager = options ? static_cast<const OtNode*>(OxNodeGetPtr(options, ParamNames::kColorManager)) : nullptr;
    // Without a target space there is nothing to convert to, so the core transform counts as off.
    if (local->colorSpace.empty()) local->coreTransform = false;
  }
  if (local->coreTransform) {
    // Into the rendering space itself the transform changes nothing: the buckets' rows then go
    // to the layers as they came, without a pass over their pixels for it.
    OtString narrow, linear;
    OxColorManagerGetDefaults(local->colorManager, narrow, linear);
    // For example, if the colour manager names its linear space "linear" and color_space is
    // "linear" too, the transform is switched off here. An empty name from the manager proves
    // nothing and leaves it on.
    if (!linear.empty() && linear == local->colorSpace) local->coreTransform = false;
  }
  local->aovPostfix = OxNodeGetStr(node, ParamNames::kAovPostfix);
  // A node may be initialised before its parameters are set: the record and the watcher
  // are taken up here when initialize had none (such a render drew nothing and ignored a break).
  ReadDisplayData(node, local);
  StartWatcherForKind(local);
  if (local->watcher) {
    // The record may have been given another render thread since the watcher started. The new
    // pointer is stored under the watcher's lock because its loop reads it there; a null one ends
    // the loop.
    BaseThread* thread = GetDisplayDriverData(local)->renderThread.load();
    std::lock_guard lock(local->watcher->mutex);
    if (local->watcher->renderThread != thread) local->watcher->renderThread = thread;
  }
}

void Finish(OtNode* node) {
  DisplayDriverLocalData* local = Local(node);
  if (!local) return;
  // Joined first, while the host thread it polls is still known to the record and before the local
  // data that holds the watcher is deleted.
  EndWatcher(local);
  const uint32_t kind = local->renderKind;
  if (IsHostBitmapKind(kind) || kind == RenderContext::kMaterialPreview || kind == RenderContext::kObjectMask) {
    DisplayDriverData* data = GetDisplayDriverData(local);
    // A given record outlives this node, so its pointers to things of the finished render are
    // dropped here, rather than left for the next user of the record.
    if (data->clearAfterRender) {
      data->renderThread.store(nullptr);
      data->renderCall = nullptr;
      data->targetBitmap = nullptr;
      data->previewMaterial = nullptr;
      data->previewUserArea = nullptr;
      data->rawBuffers.clear();
      data->regionMask = nullptr;
    }
  }
  if (local->renderToBuffer) BroadcastDriverEvent(kDriverMessageFinish);
  ReleaseHostColorTransform(local);
  if (local->ownsDisplayData) delete local->displayData;
  // Cleared before the delete, so that Local returns null instead of a dangling pointer if the
  // node is asked again.
  OxNodeSetLocalData(node, nullptr);
  delete local;
}

// Reads the kind from the parameter, since the local data may not exist yet, and refreshes the
// stored kind when it does. The two material previews take only colour pixels, the other kinds
// also scalars and vectors.
bool SupportsPixelType(const OtNode* node, uint8_t type) {
  const uint32_t kind = static_cast<uint32_t>(OxNodeGetUInt(node, ParamNames::kRenderMode));
  if (DisplayDriverLocalData* local = Local(node)) local->renderKind = kind;
  if (kind == RenderContext::kMaterialPreview || kind == RenderContext::kNodeMaterialPreview)
    return type == OX_TYPE_RGB || type == OX_TYPE_RGBA;
  switch (type) {
    case OX_TYPE_INT:
    case OX_TYPE_UINT:
    case OX_TYPE_FLOAT:
    case OX_TYPE_RGB:
    case OX_TYPE_RGBA:
    case OX_TYPE_VECTOR:
    case OX_TYPE_VECTOR2: return true;
    default: return false;
  }
}

const char** NoExtension() { return nullptr; }

void Open(OtNode* node, OtOutputIterator* outputs, OtBBox2 displayWindow, OtBBox2, int) {
  DisplayDriverLocalData* local = Local(node);
  if (!local) return;
  if (local->renderToBuffer) BroadcastDriverOpen(outputs, displayWindow);
  const uint32_t kind = local->renderKind;
  if (local->hostTransform) {
    // The viewport shows its pixels in the display profile of the host's preferences, a
    // swatch in sRGB.
    if (kind == RenderContext::kViewport) SetupHostColorTransform(local, nullptr, nullptr);
    else if (kind == RenderContext::kMaterialPreview) SetupHostColorTransform(local, nullptr, ColorProfile::GetDefaultSRGB());
  }
  if (IsHostBitmapKind(kind)) {
    DisplayDriverData* data = GetDisplayDriverData(local);
    MultipassBitmap* image = data->GetImageLayer();
    // The image layer becomes the target on which Close sets the final progress. Without a layer
    // the former target stays.
    if (image) data->targetBitmap = image;
    data->lastPrintedPercent.store(0);
    if (image && !local->hostTransform)
      image->SetColorProfile(data->imageLayerProfile ? data->imageLayerProfile : ColorProfile::GetDefaultLinearRGB());
    // Counts the open drivers that share one drawing thread. With two stereo eyes the count goes
    // from 0 to 1, which starts the thread, then to 2, which does not; the closes go to 1 and then
    // to 0, and only the last ends it. The local data must be set before Start, because the thread
    // works with it.
    if (QueuesBuckets(data) && data->openDrivers++ == 0) {
      data->drawThread.SetStopRequested(false);
      data->drawThread.SetLocalData(local);
      data->drawThread.Start(THREADMODE::ASYNC, THREADPRIORITY::LOWEST);
    }
  } else if (kind == RenderContext::kMaterialPreview) {
    DisplayDriverData* data = GetDisplayDriverData(local);
    BaseThread* thread = data->renderThread.load();
    // A break raised before the render got this far is acted on at once, without waiting for the
    // watcher's next look.
    if (thread && thread->TestBreak() && data->renderSession) OxRenderInterrupt(data->renderSession, OX_BLOCKING);
  } else if (kind == RenderContext::kNodeMaterialPreview) {
    // A preview cancelled before its first bucket stops here, not only at that bucket.
    DisplayDriverData* data = GetDisplayDriverData(local);
    if (data->previewJob.IsCancelled() && data->renderSession) OxRenderInterrupt(data->renderSession, OX_BLOCKING);
  } else if (IsIprKind(kind)) {
    // The interactive kinds draw only into a record given to them. Without one, an empty record is
    // made and nothing is prepared.
    if (!local->displayData) {
      GetDisplayDriverData(local);
      return;
    }
    DisplayDriverData* data = local->displayData;
    // Buffers change type only while no bucket is copied into them.
    const std::unique_lock write(data->displayStateLock);
    IPRImageArea* area = data->imageArea;
    if (!area) return;
    OtString name;
    int type = 0;
    while (OxOutputIteratorGetNext(outputs, &name, &type, nullptr)) {
      IPRBuffer* buffer = area->FindBuffer(name.c_str());
      // Outputs that the area has no buffer for are passed over, and a buffer whose type already
      // fits is not allocated again. The others keep their width and height and change only the
      // type.
      if (!buffer || buffer->type == static_cast<uint8_t>(type)) continue;
      buffer->type = static_cast<uint8_t>(type);
      buffer->Allocate(buffer->width, buffer->height);
    }
    // The loop above ran the iterator to its end; the reset lets whoever uses it next start from
    // the first output again.
    OxOutputIteratorReset(outputs);
  }
}

// Answers yes for each bucket, so none is skipped on the driver's word.
bool NeedsBucket(OtNode*, int, int, int, int, uint16_t) { return true; }

void PrepareBucket(OtNode* node, int x, int y, int width, int height, uint16_t) {
  DisplayDriverLocalData* local = Local(node);
  if (!local) return;
  if (local->renderToBuffer) BroadcastPrepareBucket(x, y, width, height);
  if (IsIprKind(local->renderKind)) {
    if (!local->displayData) {
      GetDisplayDriverData(local);
      return;
    }
    DisplayDriverData* data = local->displayData;
    IPRDisplaySync* sync = nullptr;
    {
      // A shared lock is enough, since it only has to keep out Open, which changes buffer types
      // under the exclusive lock. The sync pointer is copied out so that Redraw runs after the
      // release and does not hold up a writer.
      const std::shared_lock read(data->displayStateLock);
      if (!data->imageArea || !data->bucketMarks.load()) return;
      data->imageArea->InsertBucket(x, y, width, height);
      sync = data->displaySync;
    }
    if (sync) sync->Redraw(false);
    return;
  }
  if (!IsHostBitmapKind(local->renderKind)) return;
  DisplayDriverData* data = GetDisplayDriverData(local);
  if (!data->bucketMarks.load()) return;
  // While the drawing thread draws the queued buckets it alone writes the picture: the core
  // may render a bucket again (an imager's changed area at the end of a pass, on its own
  // thread) while the drawing thread still draws its older copy.
  if (QueuesBuckets(data)) QueueBucketMarks(local, x, y, width, height);
  else DrawBucketMarks(data->GetImageLayer(), width, height, x, y, nullptr);
}

// The broadcast comes first and for every kind, so listeners get the bucket before
// ProcessBucketIpr or ProcessBucketHost handles it.
void ProcessBucket(OtNode* node, OtOutputIterator* outputs, OtSampleIterator*, int x, int y, int width, int height,
                   uint16_t) {
  DisplayDriverLocalData* local = Local(node);
  if (!local) return;
  if (local->renderToBuffer) BroadcastBucket(outputs, x, y, width, height);
  // The interactive kinds write into the IPR image area, which draws them itself.
  if (IsIprKind(local->renderKind)) {
    ProcessBucketIpr(node, local, outputs, x, y, width, height);
    return;
  }
  ProcessBucketHost(node, local, outputs, x, y, width, height);
}

// Empty because ProcessBucket has already passed the pixels on.
void WriteBucket(OtNode*, OtOutputIterator*, OtSampleIterator*, int, int, int, int) {}

void Close(OtNode* node, OtOutputIterator*) {
  DisplayDriverLocalData* local = Local(node);
  if (!local) return;
  const uint32_t kind = local->renderKind;
  const bool renderToBuffer = local->renderToBuffer;
  if (IsHostBitmapKind(kind) || kind == RenderContext::kMaterialPreview || kind == RenderContext::kObjectMask) {
    DisplayDriverData* data = GetDisplayDriverData(local);
    // The last open driver of the job stops the drawing thread, which draws what is queued.
    if (QueuesBuckets(data) && data->openDrivers > 0 && --data->openDrivers == 0 &&
        !data->drawThread.IsStopRequested()) {
      // The flag has to be set before End(true), which waits for the thread. When this returns the
      // queue is drawn, so the layer transforms below also cover the last buckets.
      data->drawThread.SetStopRequested(true);
      data->drawThread.End(true);
    }
    // In the first mode no layer has been transformed yet, so the image layer is included. In the
    // second the beauty was done bucket by bucket, and a second pass would transform it twice.
    if (data->colorTransformMode == DisplayDriverData::kTransformAtClose) TransformLayersAtClose(local, true);
    else if (data->colorTransformMode == DisplayDriverData::kTransformBeautyPerBucket) TransformLayersAtClose(local, false);
    if (data->targetBitmap) {
      // A stereo eye closes while the shared drawing thread still draws the other eye's
      // buckets and writes the progress of the same bitmap.
      std::lock_guard lock(data->bitmapDataMutex);
      data->targetBitmap->SetData(BASEBITMAP_DATA_PROGRESS, GeData(Float(1.0)));
    }
    // The watcher keeps its own copy of the thread pointer, so clearing the record's does not stop
    // it; EndWatcher does that in Finish. Preview targets and raw buffers also stay until then.
    if (data->clearAfterRender) {
      data->renderThread.store(nullptr);
      data->renderCall = nullptr;
      data->targetBitmap = nullptr;
      data->imageLayerProfile = nullptr;
    }
  } else if (IsIprKind(kind)) {
    if (!local->displayData) {
      GetDisplayDriverData(local);
    } else {
      DisplayDriverData* data = local->displayData;
      const std::shared_lock read(data->displayStateLock);
      if (data->imageArea && data->bucketMarks.load()) data->imageArea->ClearBuckets();
    }
  }
  ReleaseHostColorTransform(local);
  if (renderToBuffer) BroadcastDriverEvent(kDriverMessageClose);
}

// Both tables are filled by position: an entry must stay in the slot of the callback it serves,
// and the two null slots stand for callbacks this node does not have.
const OxCommonMethods kCommonMethods = {nullptr, nullptr, DeclareParameters, Initialize, Update, Finish};
const OxDriverMethods kDriverMethods = {SupportsPixelType, NoExtension,   Open,        NeedsBucket,
                                        PrepareBucket,     ProcessBucket, WriteBucket, Close};

// Default mark colour, shared by every driver and never changed.
constexpr unsigned char kDefaultMarkRun[6][4] = {
    {255, 250, 250, 250}, {255, 250, 250, 250}, {255, 250, 250, 250},
    {255, 250, 250, 250}, {255, 250, 250, 250}, {255, 250, 250, 250}};

}  // namespace

const OtNodeMethods DisplayDriverNodeMethods = {&kCommonMethods, &kDriverMethods};

// Creates the record on first use, so callers never get null. ReadDisplayData may later delete an
// owned record in favour of a given one, so the pointer should not be kept across an Update.
DisplayDriverData* GetDisplayDriverData(DisplayDriverLocalData* local) {
  if (!local->displayData) {
    local->displayData = new DisplayDriverData();
    local->ownsDisplayData = true;
  }
  return local->displayData;
}

// Free takes the pointer by reference and sets it to null, so Close and Finish can both call this.
void ReleaseHostColorTransform(DisplayDriverLocalData* local) {
  if (local && local->hostConverter) ColorProfileConvert::Free(local->hostConverter);
}

// A null source means linear RGB and a null target the display profile of the preferences. An
// earlier converter is released first, so repeated calls do not leak. If the transform cannot be
// prepared, hostConverter ends up null.
void SetupHostColorTransform(DisplayDriverLocalData* local, const ColorProfile* source, const ColorProfile* target) {
  if (!local) return;
  ReleaseHostColorTransform(local);
  local->sourceProfile = source ? source : ColorProfile::GetDefaultLinearRGB();
  local->targetProfile = target ? target : PreferencesDisplayProfile();
  ColorProfileConvert* converter = ColorProfileConvert::Alloc();
  if (converter &&
      !converter->PrepareTransform(COLORMODE_RGBf, local->sourceProfile, COLORMODE_RGBf, local->targetProfile, false))
    ColorProfileConvert::Free(converter);
  local->hostConverter = converter;
}

// Lets the owner of the session join the watcher before the session is destroyed, without waiting
// for Finish. Finish then finds no watcher and skips its own join.
void StopDriverWatcher(OtNode* node) {
  DisplayDriverLocalData* local = node ? Local(node) : nullptr;
  if (!local || !local->watcher) return;
  EndWatcher(local);
}

// Draws corner marks of five pixels along each edge and leaves the corner pixels themselves
// untouched. Sides of nine pixels or fewer get no marks. A null colour selects the default run.
void DrawBucketMarks(BaseBitmap* bitmap, Int32 width, Int32 height, Int32 x, Int32 y, const double* colour) {
  if (!bitmap || width <= 9 || height <= 9) return;
  unsigned char custom[6][4];
  const void* run = kDefaultMarkRun;
  if (colour) {
    for (auto& pixel : custom) {
      pixel[0] = 255;
      // Components are expected in 0 to 1, as the cast does not clamp. It cuts off the fraction:
      // 0.5 gives 127.5 and is stored as 127.
      for (int c = 0; c < 3; ++c) pixel[c + 1] = static_cast<unsigned char>(255.0 * colour[c]);
    }
    run = custom;
  }
  // For x = 128 and width = 64 the runs cover 129 to 133 and 186 to 190, between the edge columns
  // 128 and 191.
  for (const Int32 row : {y, y + height - 1}) {
    bitmap->SetPixelCnt(x + 1, row, 5, run, COLORMODE_ARGB);
    bitmap->SetPixelCnt(x + width - 6, row, 5, run, COLORMODE_ARGB);
  }
  for (const Int32 column : {x, x + width - 1}) {
    for (Int32 r = 1; r <= 5; ++r) {
      bitmap->SetPixelCnt(column, y + r, 1, run, COLORMODE_ARGB);
      bitmap->SetPixelCnt(column, y + height - 1 - r, 1, run, COLORMODE_ARGB);
    }
  }
}

// The same marks as lines in a zoomed view. The size test uses unzoomed bucket pixels, so zooming
// out does not make marks vanish.
void DrawBucketMarksInArea(GeUserArea* area, Int32 width, Int32 height, Int32 x, Int32 y, const double* colour,
                           Float32 zoom, Int32 offsetX, Int32 offsetY) {
  if (!area || width <= 9 || height <= 9) return;
  const Int32 left = static_cast<Int32>(x * zoom) + offsetX;
  // Scales the bucket's last pixel, not the one after it. With x = 128, width = 64, zoom 0.5 and
  // offset 10, left is 74 and right is 95 + 10 = 105.
  const Int32 right = static_cast<Int32>((x + width - 1) * zoom) + offsetX;
  const Int32 top = static_cast<Int32>(y * zoom) + offsetY;
  const Int32 bottom = static_cast<Int32>((y + height - 1) * zoom) + offsetY;
  // Rounded to the nearest integer: zoom 0.5 gives 3, so with the edges 74 and 105 the top lines
  // run from 75 to 77 and from 102 to 104.
  const Int32 length = static_cast<Int32>(std::lround(6.0f * zoom));
  if (colour)
    area->DrawSetPen(static_cast<Float32>(colour[0]), static_cast<Float32>(colour[1]), static_cast<Float32>(colour[2]));
  else
    area->DrawSetPen(250.0f / 255.0f, 250.0f / 255.0f, 250.0f / 255.0f);
  area->DrawLine(left + 1, top, left + length, top);
  area->DrawLine(right - length, top, right - 1, top);
  area->DrawLine(left + 1, bottom, left + length, bottom);
  area->DrawLine(right - length, bottom, right - 1, bottom);
  area->DrawLine(left, top + 1, left, top + length);
  area->DrawLine(left, bottom - length, left, bottom - 1);
  area->DrawLine(right, top + 1, right, top + length);
  area->DrawLine(right, bottom - length, right, bottom - 1);
}
