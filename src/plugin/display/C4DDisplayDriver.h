// The plug-in's own renderer driver node type, "driver_c4d_display", which hands the
// buckets of every render the plug-in starts to the host: the render's bitmaps and layers,
// previews and raw buffers, as its DisplayDriverData record says.
#pragma once
#include <atomic>
#include <mutex>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/display/BucketBufferPool.h"
#include "plugin/registry/DisplayDriverIds.h"

struct DisplayDriverData;
class BaseBitmap;
class ColorProfile;
class ColorProfileConvert;
class GeUserArea;
class BaseThread;

// Node methods of the display driver, installed into the core at every core begin.
extern const OtNodeMethods DisplayDriverNodeMethods;

// Polls the host render thread and interrupts the core render when the host asks it to stop.
// The mutex guards renderThread: null tells the watcher to end at its next poll.
struct DriverWatcher {
  std::mutex mutex;
  BaseThread* renderThread = nullptr;
  OtRenderSession* session = nullptr;
  Int32 intervalMs = 500;
};

// State of one driver node, created by initialize and released by finish.
struct DisplayDriverLocalData {
  DisplayDriverData* displayData = nullptr;
  bool ownsDisplayData = false;
  uint32_t renderKind = 0;
  OtString colorSpace = "linear";
  const OtNode* colorManager = nullptr;
  bool coreTransform = false;
  bool hostTransform = false;
  // The host's conversion of viewport and swatch pixels ("c4d_color_transform"): prepared
  // at open, released at close; null when it could not be prepared.
  const ColorProfile* sourceProfile = nullptr;
  const ColorProfile* targetProfile = nullptr;
  ColorProfileConvert* hostConverter = nullptr;  // owned
  OtString aovPostfix;
  DriverWatcher* watcher = nullptr;  // owned
  OtThread* watcherThread = nullptr;
  bool renderToBuffer = false;
  // Scratch buffers and pixel copies of the node's bucket drawing, reused across buckets
  // and frames.
  BucketBufferPool buffers;
  // Serialises the buckets a render thread draws itself (outputs that skip the drawing
  // thread): the core can send one area again while its first copy is still being drawn, and
  // two copies must not write the same rows side by side.
  std::mutex directDrawMutex;
};

// The local data's record; creates one of its own (drawing nothing) when it has none.
DisplayDriverData* GetDisplayDriverData(DisplayDriverLocalData* local);
// Prepares the local data's host colour-profile converter from source to target (null
// source: linear RGB; null target: the display profile of the host's preferences). A
// converter the host cannot prepare is dropped and the host transform skipped.
void SetupHostColorTransform(DisplayDriverLocalData* local, const ColorProfile* source, const ColorProfile* target);
void ReleaseHostColorTransform(DisplayDriverLocalData* local);
// Ends the stop watcher of a driver node and waits for its thread, so no interrupt is under
// way when the caller destroys the render session.
void StopDriverWatcher(OtNode* node);
// Draws the corner marks of a bucket (L-shaped runs of 5 pixels) into a bitmap; colour is
// an RGB triple in 0..1 or null for the default light grey.
void DrawBucketMarks(BaseBitmap* bitmap, Int32 width, Int32 height, Int32 x, Int32 y, const double* colour);
// The same marks as eight lines into a user area shown at a zoom and offset; colour null:
// the default mark colour.
void DrawBucketMarksInArea(GeUserArea* area, Int32 width, Int32 height, Int32 x, Int32 y, const double* colour,
                           Float32 zoom, Int32 offsetX, Int32 offsetY);
