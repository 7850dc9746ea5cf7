/*
 * Packs a display driver's events into host containers and sends each to the plug-ins with
 * GePluginMessage. Open and bucket events walk the core's output iterator, build one sub-container
 * per output, and rewind the iterator for the next reader. Pixels travel as addresses of temporary
 * copies, which exist only until the send returns.
 */
#include "plugin/display/DriverBroadcast.h"

#include <cstring>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_general.h"
#include "c4d_memory.h"
#include "plugin/util/core/OxValueTypes.h"

namespace {

// Numbers repeat because they belong to different containers: 100 is the name inside an output's
// sub-container but the count in the message itself. Outputs start at 1000, clear of the bucket
// keys 103 to 106.
enum : Int32 {
  kFirstOutput = 1000,
  kName = 100,
  kPixelType = 101,
  kPixels = 102,
  kCount = 100,
  kWidth = 101,
  kHeight = 102,
  kBucketX = 103,
  kBucketY = 104,
  kBucketWidth = 105,
  kBucketHeight = 106,
};

void SetBucket(BaseContainer& message, int x, int y, int width, int height) {
  message.SetInt32(kBucketX, x);
  message.SetInt32(kBucketY, y);
  message.SetInt32(kBucketWidth, width);
  message.SetInt32(kBucketHeight, height);
}

bool HasPixelCopy(int type) {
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

}  // namespace

void BroadcastDriverEvent(Int32 messageId) { GePluginMessage(messageId, nullptr); }

void BroadcastDriverOpen(OtOutputIterator* outputs, const OtBBox2& displayWindow) {
  BaseContainer message;
  Int32 count = 0;
  OtString name;
  int type = 0;
  while (OxOutputIteratorGetNext(outputs, &name, &type, nullptr)) {
    BaseContainer output;
    output.SetString(kName, String(name.c_str()));
    output.SetInt32(kPixelType, type);
    message.SetContainer(kFirstOutput + count++, output);
  }
  // The loop leaves the iterator at its end, where the next reader would find no outputs.
  OxOutputIteratorReset(outputs);
  message.SetInt32(kCount, count);
  // The window's bounds are inclusive, hence the 1: minx 0 and maxx 639 give a width of 640.
  message.SetInt32(kWidth, displayWindow.maxx - displayWindow.minx + 1);
  message.SetInt32(kHeight, displayWindow.maxy - displayWindow.miny + 1);
  GePluginMessage(kDriverMessageOpen, &message);
}

void BroadcastPrepareBucket(int x, int y, int width, int height) {
  BaseContainer message;
  SetBucket(message, x, y, width, height);
  GePluginMessage(kDriverMessagePrepareBucket, &message);
}

void BroadcastBucket(OtOutputIterator* outputs, int x, int y, int width, int height) {
  BaseContainer message;
  std::vector<unsigned char*> copies;
  Int32 count = 0;
  OtString name;
  int type = 0;
  const void* values = nullptr;
  while (OxOutputIteratorGetNext(outputs, &name, &type, &values)) {
    // A skipped output does not advance count, so the sub-containers stay numbered without gaps
    // from 1000.
    if (!HasPixelCopy(type) || !values || width <= 0 || height <= 0) continue;
    const size_t bytes = PixelTypeSize(static_cast<uint32_t>(type)) * static_cast<size_t>(width) * static_cast<size_t>(height);
    unsigned char* copy = NewMemClear<unsigned char>(static_cast<Int>(bytes));
    // A refused allocation drops this output only; the others are still sent.
    if (!copy) continue;
    std::memcpy(copy, values, bytes);
    // The container stores a bare address and frees nothing, so this list owns the copies until
    // after the send.
    copies.push_back(copy);
    BaseContainer output;
    output.SetString(kName, String(name.c_str()));
    output.SetInt32(kPixelType, type);
    output.SetVoid(kPixels, copy);
    message.SetContainer(kFirstOutput + count++, output);
  }
  OxOutputIteratorReset(outputs);
  message.SetInt32(kCount, count);
  SetBucket(message, x, y, width, height);
  GePluginMessage(kDriverMessageBucket, &message);
  // No receiver in the system takes the copies over: they end with the message.
  for (unsigned char* copy : copies) DeleteMem(copy);
}
