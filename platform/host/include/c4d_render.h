// Rendering a document: the render call every video post receives (`VideoPostStruct`), the
// render instance with its buffers (`Render`), and `RenderDocument`, which runs the video
// posts of the active render settings frame by frame into a multipass bitmap.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_basetime.h"
#include "c4d_nodedata.h"
#include "c4d_types.h"

class BaseDocument;
class BaseThread;
class BaseVideoPost;
class BaseBitmap;
class MultipassBitmap;
struct NetRenderData;

// Kinds of render call, each made once opening (open true) and once closing.
constexpr Int32 VIDEOPOSTCALL_FRAMESEQUENCE = 1;
constexpr Int32 VIDEOPOSTCALL_FRAME = 2;
constexpr Int32 VIDEOPOSTCALL_SUBFRAME = 3;
constexpr Int32 VIDEOPOSTCALL_RENDER = 4;
constexpr Int32 VIDEOPOSTCALL_INNER = 5;

// Render flags: who renders.
constexpr Int32 RENDERFLAGS_EXTERNAL = 0x01;        // the command-line renderer
constexpr Int32 RENDERFLAGS_NODOCUMENTCLONE = 0x02; // render the document itself
constexpr Int32 RENDERFLAGS_PREVIEWRENDER = 0x08;   // a material preview
constexpr Int32 RENDERFLAGS_IRR = 0x10;             // an interactive viewport render
constexpr Int32 RENDERFLAGS_CREATE_PICTUREVIEWER = 0x20;
constexpr Int32 RENDERFLAGS_BATCHRENDER = 0x100;

// Buffer ids of a render.
constexpr Int32 VPBUFFER_RGBA = 1;
constexpr Int32 VPBUFFER_POSTEFFECT = 111;

class BaseObject;

// Information record 0 of a render: the frame with its borders and the rendered region
// (inclusive pixel bounds; the whole frame unless a region is rendered).
struct RenderInfoFrame {
  Int32 width = 0;
  Int32 height = 0;
  Int32 regionLeft = 0;
  Int32 regionTop = 0;
  Int32 regionRight = -1;
  Int32 regionBottom = -1;
};

// Information record 2 of a render: the view rendered from. Borders are the frame's margins
// around the picture; a viewport render lands at the viewport offsets of the view's image.
struct RenderInfoView {
  Int32 borderX = 0;
  Int32 borderY = 0;
  BaseObject* camera = nullptr;  // the camera object rendered through; null: the document's view
  Int32 viewportOffsetX = 0;
  Int32 viewportOffsetY = 0;
};

// The render instance: the render settings of this render, its information records and the
// image buffers.
class Render {
 public:
  Render(const BaseContainer& settings, MultipassBitmap* image) : settings_(settings), image_(image) {}
  // Information records 0 (frame) and 2 (view), filled by whoever starts the render.
  const RenderInfoFrame& GetInfoFrame() const { return frame_; }
  RenderInfoFrame& GetInfoFrame() { return frame_; }
  const RenderInfoView& GetInfoView() const { return view_; }
  RenderInfoView& GetInfoView() { return view_; }
  // The render settings of this render (a copy of the render data's container).
  BaseContainer GetRenderData() const { return settings_; }
  BaseContainer* GetRenderDataInstance() { return &settings_; }
  // The RGBA image (VPBUFFER_RGBA, sub-id -1) or a post-effect buffer by its sub-id; null
  // when there is none.
  MultipassBitmap* GetBuffer(Int32 id, Int32 subid) const;
  // Asks for a post-effect buffer (float RGB of the image size) named name; answers its
  // sub-id, -1 when refused.
  Int32 AllocateBufferFX(Int32 kind, const String& name, Int32 bitDepth, Bool visible);

 private:
  BaseContainer settings_;
  MultipassBitmap* image_;
  std::vector<MultipassBitmap*> buffers_;
  RenderInfoFrame frame_;
  RenderInfoView view_;
};

// The context of render samples (shading position, ray, render) that the host hands to
// sampling calls of materials and shaders. Allocated and freed through the host.
class VolumeData {
 public:
  static VolumeData* Alloc();
  static void Free(VolumeData*& context);

 private:
  VolumeData() = default;
  ~VolumeData() = default;
};

// One render call of a video post.
struct VideoPostStruct {
  Int32 vp = 0;                           // VIDEOPOSTCALL_...
  Bool open = false;                      // opening (true) or closing (false) call
  const RENDERRESULT* error = nullptr;    // the render's result so far
  BaseDocument* doc = nullptr;
  BaseThread* thread = nullptr;           // test it for a stop request
  Render* render = nullptr;
  Int32 innerPassIndex = 0;
  Int32 innerPassCount = 1;
  Int32 renderFlags = 0;
  BaseTime time;
  NetRenderData* netData = nullptr;       // network render data of a render client; null elsewhere
  Bool netExclude = false;
  VolumeData* vd = nullptr;               // the render's sample context; null outside a render
};

// Progress of a render: 0..1 for the frame being rendered.
using ProgressHook = void(Float progress, Int32 frame, void* privateData);

// Renders the frames of the render settings (RDATA_FRAMEFROM..RDATA_FRAMETO, step
// RDATA_FRAMESTEP; the document's current frame when they are absent) into bitmap, whose
// size is set from RDATA_XRES/RDATA_YRES. Every enabled video post of the document's
// active render data receives AllocateBuffers, then the render calls of the sequence and
// of each frame. Unless RENDERFLAGS_NODOCUMENTCLONE is set a copy of the document is
// rendered. Result: RENDERRESULT_OK, or the first failure (a video post's result, or
// RENDERRESULT_IMAGEBUFFERERROR, RENDERRESULT_FAILED or RENDERRESULT_NOENGINE).
RENDERRESULT RenderDocument(BaseDocument* doc, const BaseContainer& settings, ProgressHook* progress,
                            void* privateData, BaseBitmap* bitmap, Int32 renderFlags, BaseThread* thread);

// Data of MSG_MULTI_RENDERNOTIFICATION, sent to the document's video posts and scene hooks
// before the first frame (start true) and after the last (start false) of a render.
constexpr Int32 RENDERNOTIFICATION_FLAG_DOCUMENTCOPY = 2;  // the document rendered is a copy of the user's
constexpr Int32 RENDERNOTIFICATION_FLAG_NETWORK = 512;      // a Team Render job
struct RenderNotificationData {
  BaseDocument* doc = nullptr;
  Bool start = false;
  Render* render = nullptr;
  Int32 flags = 0;
};
#pragma GCC visibility pop
