// The host plug-in messages of a display driver whose "render_to_buffer" is on: every
// driver event goes to every plug-in of the host (the result is ignored), so that another
// plug-in can take the render's outputs and pixels as they come.
//
// Containers: open gives per output a sub-container at 1000 + index (100 name, 101 pixel
// type), then 100 the output count, 101 and 102 the display window's width and height;
// prepare-bucket gives 103..106 = x, y, width, height; process-bucket gives per output of a
// pixel type with values a sub-container (100 name, 101 type, 102 the address of a copy of
// the bucket's values, rows from the top), then 100 the count and 103..106 the bucket.
// The pixel copies live for the duration of the message only: a receiver copies what it
// keeps. The senders reset the output iterator after reading it.
#pragma once
#include "c4d.h"
#include "ox/ox.h"

enum : Int32 {
  kDriverMessageOpen = 1041295,
  kDriverMessageClose = 1041296,
  kDriverMessageBucket = 1041297,
  kDriverMessagePrepareBucket = 1041302,
  kDriverMessageInitialize = 1041303,
  kDriverMessageFinish = 1041304,
};

// A message without data (initialize, close, finish).
void BroadcastDriverEvent(Int32 messageId);
void BroadcastDriverOpen(OtOutputIterator* outputs, const OtBBox2& displayWindow);
void BroadcastPrepareBucket(int x, int y, int width, int height);
void BroadcastBucket(OtOutputIterator* outputs, int x, int y, int width, int height);
