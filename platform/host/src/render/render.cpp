// The host's render pipeline: render calls to the video posts of the active render data,
// frame by frame, into a multipass bitmap.
#include "c4d_render.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_basedraw.h"
#include "c4d_bitmap.h"
#include "c4d_renderdata.h"
#include "c4d_scenehook.h"
#include "c4d_thread.h"
#include "c4d_videopost.h"
#include "c4d_graphview.h"
#include "host_testing_materials.h"
#include "documents/document_names_internal.h"
#include "render_internal.h"

MultipassBitmap* Render::GetBuffer(Int32 id, Int32 subid) const {
  if (id == VPBUFFER_RGBA && subid == -1) return image_;
  if (id == VPBUFFER_POSTEFFECT && subid >= 0 && subid < static_cast<Int32>(buffers_.size()))
    return buffers_[static_cast<std::size_t>(subid)];
  return nullptr;
}

Int32 Render::AllocateBufferFX(Int32 kind, const String& name, Int32 bitDepth, Bool visible) {
  if (!image_ || kind != VPBUFFER_POSTEFFECT || bitDepth != 32) return -1;
  MultipassBitmap* layer = image_->AddLayer(image_->GetLayerNum(image_->GetLayerCount() - 1), COLORMODE_RGBf, !visible);
  if (!layer) return -1;
  layer->SetName(name);
  const Int32 subid = static_cast<Int32>(buffers_.size());
  layer->SetUserID(subid);
  buffers_.push_back(layer);
  return subid;
}

namespace {

struct Call {
  std::vector<BaseVideoPost*> videoPosts;
  VideoPostStruct base;
  RENDERRESULT result = RENDERRESULT_OK;

  // One call to every video post; the first failure becomes the render's result.
  void Send(Int32 kind, Bool open) {
    for (BaseVideoPost* vp : videoPosts) {
      auto* data = vp->GetNodeData<VideoPostData>();
      if (!data) continue;
      VideoPostStruct vps = base;
      vps.vp = kind;
      vps.open = open;
      vps.error = &result;
      const RENDERRESULT r = data->Execute(vp, &vps);
      if (r != RENDERRESULT_OK && result == RENDERRESULT_OK) result = r;
    }
  }
};

// Copies the rendered image into a plain bitmap of the same size, in that bitmap's mode.
void CopyPixels(const MultipassBitmap& from, BaseBitmap& to) {
  std::vector<Float32> row(static_cast<std::size_t>(from.GetBw()) * 4);
  for (Int32 y = 0; y < from.GetBh(); ++y)
    if (from.GetPixelCnt(0, y, from.GetBw(), row.data(), COLORMODE_ARGBf))
      to.SetPixelCnt(0, y, from.GetBw(), row.data(), COLORMODE_ARGBf);
}


// The render thread of a render started without one: video posts always get a thread to
// test for a stop request; nothing asks this one to stop.
struct UninterruptedRenderThread : BaseThread {
  Bool TestBreak() override { return false; }
};

struct DocumentCopy {
  BaseDocument* doc = nullptr;
  ~DocumentCopy() {
    if (doc) BaseDocument::Free(doc);
  }
};

// An external render with "save image" on writes each frame's image to the render path in
// the chosen format; a frame above 0 goes to "<stem>_%04d<suffix>" beside it. False when the
// image could not be written.
bool SaveFrameImage(const BaseContainer& settings, const BaseBitmap& image, Int32 frame) {
  const std::string path = settings.GetFilename(RDATA_PATH).GetString().GetUtf8();
  if (path.empty()) return true;
  std::filesystem::path target(path);
  if (frame > 0) {
    char number[16];
    std::snprintf(number, sizeof number, "_%04d", static_cast<int>(frame));
    target = target.parent_path() / (target.stem().string() + number + target.extension().string());
  }
  const Int32 format = settings.GetInt32(RDATA_FORMAT, FILTER_TIF);
  return image.Save(Filename(String(target.string().c_str())), format) == IMAGERESULT_OK;
}

struct BitmapDeleter {
  void operator()(MultipassBitmap* b) const { MultipassBitmap::Free(b); }
};

}  // namespace

RENDERRESULT RenderDocument(BaseDocument* doc, const BaseContainer& settings, ProgressHook* progress,
                            void* privateData, BaseBitmap* bitmap, Int32 renderFlags, BaseThread* thread) {
  return host_render::RenderDocumentWithNetData(doc, settings, progress, privateData, bitmap, renderFlags, thread, nullptr);
}

namespace host_render {

RENDERRESULT RenderDocumentWithNetData(BaseDocument* doc, const BaseContainer& settings, ProgressHook* progress,
                                       void* privateData, BaseBitmap* bitmap, Int32 renderFlags, BaseThread* thread,
                                       NetRenderData* netData) {
  if (!doc || !bitmap) return RENDERRESULT_IMAGEBUFFERERROR;
  const Int32 width = static_cast<Int32>(std::lround(settings.GetFloat(RDATA_XRES, 800.0)));
  const Int32 height = static_cast<Int32>(std::lround(settings.GetFloat(RDATA_YRES, 600.0)));
  if (width <= 0 || height <= 0) return RENDERRESULT_IMAGEBUFFERERROR;

  DocumentCopy copy;
  BaseDocument* renderDoc = doc;
  if (!(renderFlags & RENDERFLAGS_NODOCUMENTCLONE)) {
    copy.doc = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_NONE, nullptr));
    if (!copy.doc) return RENDERRESULT_OUTOFMEMORY;
    renderDoc = copy.doc;
  }

  // The image: the caller's multipass bitmap, or one of ours copied into the caller's.
  std::unique_ptr<MultipassBitmap, BitmapDeleter> own;
  MultipassBitmap* image = nullptr;
  if (bitmap->IsMultipassBitmap()) {
    image = static_cast<MultipassBitmap*>(bitmap);
    if (image->GetBw() != width || image->GetBh() != height) {
      image->FlushLayers();
      if (image->InitWithMode(width, height, COLORMODE_ARGBf) != IMAGERESULT_OK) return RENDERRESULT_IMAGEBUFFERERROR;
    }
  } else {
    own.reset(MultipassBitmap::Alloc(width, height, COLORMODE_ARGBf));
    if (!own) return RENDERRESULT_OUTOFMEMORY;
    image = own.get();
    if ((bitmap->GetBw() != width || bitmap->GetBh() != height) && bitmap->Init(width, height, 24) != IMAGERESULT_OK)
      return RENDERRESULT_IMAGEBUFFERERROR;
  }

  Render render(settings, image);
  RenderInfoFrame& frame = render.GetInfoFrame();
  frame.width = width;
  frame.height = height;
  frame.regionRight = width - 1;
  frame.regionBottom = height - 1;
  if (settings.GetBool(RDATA_RENDERREGION)) {
    frame.regionLeft = settings.GetInt32(RDATA_RENDERREGION_LEFT);
    frame.regionTop = settings.GetInt32(RDATA_RENDERREGION_TOP);
    frame.regionRight = width - 1 - settings.GetInt32(RDATA_RENDERREGION_RIGHT);
    frame.regionBottom = height - 1 - settings.GetInt32(RDATA_RENDERREGION_BOTTOM);
  }
  // The view rendered from: the document's render view, through its scene camera.
  if (BaseDraw* view = renderDoc->GetRenderBaseDraw()) render.GetInfoView().camera = view->GetSceneCamera(renderDoc);
  Call call;
  if (RenderData* rd = renderDoc->GetActiveRenderData())
    for (BaseVideoPost* vp = rd->GetFirstVideoPost(); vp; vp = vp->GetNext())
      if (vp->IsEnabled()) call.videoPosts.push_back(vp);
  for (BaseVideoPost* vp : call.videoPosts)
    if (auto* data = vp->GetNodeData<VideoPostData>()) data->AllocateBuffers(vp, &render, renderDoc);

  const Int32 fps = renderDoc->GetFps();
  const Int32 current = renderDoc->GetTime().GetFrame(fps);
  // The current-frame mode renders the document's frame alone, whatever range the settings keep.
  const bool currentOnly = settings.GetInt32(RDATA_FRAMESEQUENCE) == RDATA_FRAMESEQUENCE_CURRENTFRAME;
  const Int32 first = !currentOnly && settings.GetType(RDATA_FRAMEFROM) ? settings.GetTime(RDATA_FRAMEFROM).GetFrame(fps)
                                                                        : current;
  const Int32 last = !currentOnly && settings.GetType(RDATA_FRAMETO) ? settings.GetTime(RDATA_FRAMETO).GetFrame(fps)
                                                                     : first;
  const Int32 step = std::max(1, settings.GetInt32(RDATA_FRAMESTEP, 1));

  call.base.doc = renderDoc;
  UninterruptedRenderThread ownThread;
  call.base.thread = thread ? thread : &ownThread;
  call.base.render = &render;
  call.base.renderFlags = renderFlags;
  call.base.netData = netData;
  // The notification says whether the document rendered is a copy of the user's: this render's
  // own, or a Team Render client's of the job's document.
  const Int32 notificationFlags = copy.doc || netData ? RENDERNOTIFICATION_FLAG_DOCUMENTCOPY : 0;
  host_render::SendRenderNotification(renderDoc, &render, true, notificationFlags);
  call.Send(VIDEOPOSTCALL_FRAMESEQUENCE, true);
  for (Int32 frame = first; frame <= last && call.result == RENDERRESULT_OK; frame += step) {
    if (thread && thread->TestBreak()) {
      call.result = RENDERRESULT_USERBREAK;
      break;
    }
    call.base.time = BaseTime(frame, fps);
    renderDoc->SetTime(call.base.time);
    renderDoc->ExecutePasses(thread, true, true, true, BUILDFLAGS_EXTERNALRENDERER);
    if (progress) progress(0.0, frame, privateData);
    call.Send(VIDEOPOSTCALL_FRAME, true);
    call.base.innerPassIndex = 0;
    call.base.innerPassCount = 1;
    call.Send(VIDEOPOSTCALL_INNER, true);
    call.Send(VIDEOPOSTCALL_INNER, false);
    call.Send(VIDEOPOSTCALL_FRAME, false);
    if (own) CopyPixels(*own, *bitmap);
    if (call.result == RENDERRESULT_OK && (renderFlags & RENDERFLAGS_EXTERNAL) && settings.GetBool(RDATA_SAVEIMAGE) &&
        !SaveFrameImage(settings, *bitmap, frame))
      call.result = RENDERRESULT_FAILED;
    if (progress) progress(1.0, frame, privateData);
  }
  call.Send(VIDEOPOSTCALL_FRAMESEQUENCE, false);
  host_render::SendRenderNotification(renderDoc, nullptr, false, notificationFlags);
  return call.result;
}

}  // namespace host_render

// ---- render-sample contexts

namespace {
std::atomic<int>& LiveSampleContexts() {
  static std::atomic<int> live{0};
  return live;
}
}  // namespace

VolumeData* VolumeData::Alloc() {
  ++LiveSampleContexts();
  return new VolumeData();
}

void VolumeData::Free(VolumeData*& context) {
  if (!context) return;
  delete context;
  context = nullptr;
  --LiveSampleContexts();
}

namespace host_testing {
int LiveRenderSampleContexts() { return LiveSampleContexts().load(); }
}  // namespace host_testing

namespace host_render {

namespace {

// Every node of a graph-view network, those inside groups too.
void NotifyGraphNodes(GvNode* node, RenderNotificationData& data) {
  for (; node; node = node->GetNext()) {
    node->Message(MSG_MULTI_RENDERNOTIFICATION, &data);
    NotifyGraphNodes(node->GetDown(), data);
  }
}

}  // namespace

void SendRenderNotification(BaseDocument* doc, Render* render, Bool start, Int32 flags) {
  RenderNotificationData data;
  data.doc = doc;
  data.start = start;
  data.render = render;
  data.flags = flags;
  if (RenderData* rd = doc->GetActiveRenderData())
    for (BaseVideoPost* vp = rd->GetFirstVideoPost(); vp; vp = vp->GetNext()) vp->Message(MSG_MULTI_RENDERNOTIFICATION, &data);
  for (BaseSceneHook* hook = doc->GetFirstSceneHook(); hook; hook = hook->GetNext())
    hook->Message(MSG_MULTI_RENDERNOTIFICATION, &data);
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    if (GvNode* root = hostapp::GraphRootOf(material)) NotifyGraphNodes(root->GetDown(), data);
}

}  // namespace host_render
