// Writing finished buckets where the render kind wants them: the host render's layers
// (at once or through the job's BucketDrawThread), preview bitmaps, preview images and raw
// buffers. Runs on the core's bucket threads and on the drawing thread.
#pragma once
#include "c4d.h"
#include "ox/ox.h"

struct DisplayDriverLocalData;
struct DriverBucket;
class BaseBitmap;
class MultipassBitmap;

// process-bucket of every kind but the interactive ones.
void ProcessBucketHost(OtNode* node, DisplayDriverLocalData* local, OtOutputIterator* outputs, int x, int y,
                       int width, int height);
// process-bucket of the interactive kinds: the bucket into the IPR image area's buffers and,
// when it is shown and the first flush is done, into its float view.
void ProcessBucketIpr(OtNode* node, DisplayDriverLocalData* local, OtOutputIterator* outputs, int x, int y,
                      int width, int height);
// Draws one bucket of a job record into its host layer (with alpha layer, colour transform
// and progress). Safe from several threads for different buckets. A bucket that owns its
// values (a queued copy) may be colour-transformed in place: the copy is spent.
void DrawBucket(DriverBucket& bucket, DisplayDriverLocalData* local);
// Bucket marks of a bucket about to be rendered, for a job that draws through its drawing
// thread: queued in the beauty's place (an entry of pixel type kBucketMarksOnly), so that
// the thread, the one writer of the picture while it runs, draws them in turn with the
// bucket's pixels. The bucket's pixels replace its marks; marks never replace pixels still
// waiting (the core renders an imager's changed buckets again at the end of a pass).
inline constexpr int kBucketMarksOnly = -1;
void QueueBucketMarks(DisplayDriverLocalData* local, int x, int y, int width, int height);
// Writes a bucket as rows of RGB floats into a bitmap (viewport, material preview).
void WriteRowsRgb(DisplayDriverLocalData* local, BaseBitmap* bitmap, Int32 width, Int32 height, Int32 x, Int32 y,
                  const void* values, int pixelType, bool clamp);
// close of the modes that postpone colour transforms to whole layers.
void TransformLayersAtClose(DisplayDriverLocalData* local, bool withImageLayer);
// Colour and alpha of one value of a core pixel type.
void ConvertPixel(const void* value, int pixelType, float rgba[4]);
