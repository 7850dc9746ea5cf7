// Where the display driver writes a render's buckets. Every render context embeds one job
// record; the interactive render shares one process-wide record (GetSharedDisplayData).
// Renderers fill the record before the render; the driver reads it on the core's threads.
// Progress, the last printed percent and the bucket-mark flag are written from several
// bucket threads and are atomic; the maps are filled before the render and only read while it runs.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "c4d.h"
#include "c4d_colorspace.h"
#include "c4d_thread.h"
#include "ox/ox.h"
#include "plugin/display/BucketDrawThread.h"

class BaseBitmap;
class BaseMaterial;
class BaseThread;
class ColorProfile;
class ImageArea;
class IPRImageArea;
class IPRDisplaySync;
class MultipassBitmap;
struct VideoPostStruct;
namespace maxon {
struct PreviewPixelBuffer;
}

struct DisplayDriverData {
  DisplayDriverData() = default;
  DisplayDriverData(const DisplayDriverData&) = delete;
  DisplayDriverData& operator=(const DisplayDriverData&) = delete;

  // Head.
  OtRenderSession* renderSession = nullptr;
  std::atomic<BaseThread*> renderThread{nullptr};
  std::atomic<bool> bucketMarks{true};
  std::atomic<float> progress{0.0f};
  bool clearAfterRender = true;
  Int32 alphaLayerId = -1;  // post-effect layer of the beauty's alpha; -1 none

  // Job record.
  std::map<Int32, Int32> aovLayers;  // |djb2(AOV name)| -> post-effect layer id
  VideoPostStruct* renderCall = nullptr;
  BaseBitmap* targetBitmap = nullptr;
  BaseMaterial* previewMaterial = nullptr;
  ImageArea* previewUserArea = nullptr;  // the preview window's picture, filled bucket by bucket
  std::atomic<Int32> lastPrintedPercent{0};
  Int32 viewportOffsetX = 0;
  Int32 viewportOffsetY = 0;
  // |djb2(output name)| -> caller-owned buffer of size bytes, rows of xres pixels of pixelType.
  struct RawBuffer {
    void* data = nullptr;
    size_t size = 0;
    int pixelType = 0;
  };
  std::map<Int32, RawBuffer> rawBuffers;
  const unsigned char* regionMask = nullptr;  // one byte per layer pixel; 0 keeps the pixel
  // When the colour transforms run: per bucket, on all layers at close, or the beauty per
  // bucket and the AOVs at close.
  enum ColorTransformMode : Int32 { kTransformPerBucket = 0, kTransformAtClose = 1, kTransformBeautyPerBucket = 2 };
  Int32 colorTransformMode = kTransformPerBucket;  // a ColorTransformMode
  // Which outputs go through the drawing thread: none, all, or "RGBA" only.
  enum QueueMode : Int32 { kQueueNone = 0, kQueueAll = 1, kQueueBeauty = 2 };
  Int32 queueMode = kQueueNone;  // a QueueMode
  const ColorProfile* imageLayerProfile = nullptr;  // null: the host's linear RGB
  // Node-material preview: previewWidth x previewHeight RGBA floats, bottom row first; shared
  // with the preview provider, written only while this record points at it.
  std::shared_ptr<maxon::PreviewPixelBuffer> previewPixels;
  Int32 previewWidth = 0;
  Int32 previewHeight = 0;
  bool keepAlpha = false;
  JobRef previewJob;  // node-material preview: its cancellation stops the render
  // Guards the data entries of the render's bitmap (progress, progress text): the drawing
  // workers and the renderer's log callback write them from several threads.
  std::mutex bitmapDataMutex;
  // Serialises material-swatch buckets written into the target bitmap with the preview
  // refresh that reads the whole bitmap.
  std::mutex previewBitmapMutex;
  // The host's view transform of RGB and RGBA pixels (the document's display pipeline).
  bool displayTransformOn = false;
  std::unique_ptr<DisplayColorTransform> displayTransform;
  BucketDrawThread drawThread;
  // Display drivers of this job that are open (stereo clones share the record); the drawing
  // thread runs until the last one closes. Open and close run on the core's render thread.
  Int32 openDrivers = 0;

  // Interactive record.
  IPRImageArea* imageArea = nullptr;
  IPRDisplaySync* displaySync = nullptr;
  std::atomic<bool> suspended{false};
  // Shared by the driver while it copies a bucket into the IPR's buffers and view; exclusive
  // while the IPR's buffer list or display set-up changes.
  GeRWSpinLock displayStateLock;

  // The render call's image (the multipass bitmap the host renders into); null without.
  MultipassBitmap* GetImageLayer() const;
  // The post-effect layer of a layer id; null when there is none.
  MultipassBitmap* GetPostEffectLayer(Int32 layerId) const;
  // Interactive record: the image area, read under the read side of displayStateLock. Only
  // the main thread, which alone frees an area (its window stops the renderer first), may use
  // it once the lock is let go; other threads read imageArea and use it under the read side.
  IPRImageArea* ReadImageArea();
  // Interactive record: the display sync, read under the read side of displayStateLock (a
  // test render's thread names its own).
  IPRDisplaySync* ReadDisplaySync();
  // Interactive record: forgets the image area and display sync (the IPR stops).
  void ClearOutputs();
  // Interactive record: true without an image area, or when it holds only the buffer "RGBA".
  bool HasSingleRgbaOutput() const;
};

// Registers the display driver and the render jobs' messages with the renderer session
// (util/core/RendererSession.h, below this layer). Every unit that includes this header runs
// it once as the program starts, so the session of any program that renders knows them
// before its first core begin.
bool RegisterDisplayWithRendererSession();
inline const bool kDisplayRegisteredWithRendererSession = RegisterDisplayWithRendererSession();
