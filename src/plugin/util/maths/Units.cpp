/*
 * Converts host length units, splits an image into tiles, maps scene frames onto an image sequence
 * and produces repeatable pseudo-random numbers. These four parts are independent of each other.
 * Region and frame arithmetic is widened to 64 bits and wrapped back to 32 at the end, so large
 * inputs do not overflow on the way. The random generator is the one part with changing state
 * between calls: Init or Seed sets it, and the draws read it.
 */
#include "plugin/util/maths/Units.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "c4d_customdata.h"

namespace {

struct UnitEntry {
  const char* name;
  Float centimeters;
};

// The host's length units DOCUMENT_UNIT_KM to DOCUMENT_UNIT_INCH, in their order.
constexpr UnitEntry kUnits[] = {
    {"km", 100000.0}, {"m", 100.0},      {"cm", 1.0},     {"mm", 0.1},     {"micro", 0.0001},
    {"nm", 1e-7},     {"mile", 160934.0}, {"yard", 91.44}, {"ft", 30.48},   {"in", 2.54},
};
// Catches a missing or extra row, but not rows in the wrong order; UnitOf indexes by position.
static_assert(std::size(kUnits) == DOCUMENT_UNIT_INCH - DOCUMENT_UNIT_KM + 1);

bool IsKnownUnit(Int32 unit) { return unit >= DOCUMENT_UNIT_KM && unit <= DOCUMENT_UNIT_INCH; }

// An unknown unit number reads as metres.
const UnitEntry& UnitOf(Int32 unit) { return kUnits[(IsKnownUnit(unit) ? unit : DOCUMENT_UNIT_M) - DOCUMENT_UNIT_KM]; }

// 32-bit two's-complement results without signed overflow.
Int32 Wrap32(Int64 value) { return static_cast<Int32>(static_cast<std::uint32_t>(value)); }

// Keeps the low 31 bits, so a state is not negative. The largest, 2147483647, times kRandomScale
// stays just below 1.
constexpr std::uint32_t kRandomMask = 0x7FFFFFFFu;
constexpr Float kRandomScale = 4.656612870908988e-10;

// Unsigned arithmetic makes the overflow wrap in a defined way. 0 steps to 69069, and that to
// 475628534.
Int32 RandomStep(Int32 x) {
  const std::uint32_t next = (static_cast<std::uint32_t>(x) + 1u) * 69069u;
  return static_cast<Int32>(next & kRandomMask);
}

}  // namespace

Float UnitLengthInCentimeters(Int32 unit) { return UnitOf(unit).centimeters; }

const char* UnitShortName(Int32 unit) { return UnitOf(unit).name; }

// Bounds are inclusive, so a maximum of -1 below a minimum of 0 is an empty region that IsValid
// refuses, while 0 to 0 is one pixel.
void RenderRegion::Reset() {
  xMin = 0;
  xMax = -1;
  yMin = 0;
  yMax = -1;
}

bool RenderRegion::IsValid() const { return xMax >= xMin && yMax >= yMin; }

std::string RenderRegion::ToString() const {
  char buffer[128];
  std::snprintf(buffer, sizeof(buffer), "(%d,%d) - (%d,%d)", xMin, yMin, xMax, yMax);
  return buffer;
}

// Tiles are numbered row by row. Their size is rounded up and the last ones are cut at the image
// edge: width 100 in 3 columns gives 34, so 0-33, 34-67 and 68-99. With many columns a tile can
// start past the edge and come out invalid: width 5 in 4 columns gives size 2, and the last tile
// runs from 6 to 4.
void ComputeTileRegion(Int32 width, Int32 height, Int32 columns, Int32 rows, Int32 index,
                       RenderRegion& region) {
  if (columns <= 0 || rows <= 0) {
    region.Reset();
    return;
  }
  const Int32 tileWidth = static_cast<Int32>(static_cast<Float32>(width) / static_cast<Float32>(columns)) +
                          (width % columns != 0 ? 1 : 0);
  const Int32 tileHeight = static_cast<Int32>(static_cast<Float32>(height) / static_cast<Float32>(rows)) +
                           (height % rows != 0 ? 1 : 0);
  const Int64 column = index % columns;
  const Int64 row = index / columns;
  const Int64 xMin = column * tileWidth;
  const Int64 yMin = row * tileHeight;
  region.xMin = Wrap32(xMin);
  region.xMax = Wrap32(std::min<Int64>(width - 1, xMin + tileWidth - 1));
  region.yMin = Wrap32(yMin);
  region.yMax = Wrap32(std::min<Int64>(height - 1, yMin + tileHeight - 1));
}

namespace {

// Index of scene offset e in a looping sequence of count frames.
Int64 LoopIndex(Int64 e, Int64 count) { return count > 0 ? ((e % count) + count) % count : 0; }

// Index of scene offset e in a sequence of n + 1 frames played forward and backward. A
// sequence of a single frame always shows that frame (the formula gave one before its first).
Int64 PingPongIndex(Int64 e, Int64 n) {
  const Int64 d = e < 0 ? -e : e;
  if (n < 1) return 0;
  if (d < 1) return -1;
  // q counts the passes and r the place within one; even passes run forward, odd ones backward.
  // For n = 3, distances 1 to 7 give 1, 2, 3, 2, 1, 0, 1, so the end frames are not shown twice.
  const Int64 q = (d - 1) / n;
  const Int64 r = (d - 1) % n;
  return (q % 2 == 0) ? r + 1 : n - r - 1;
}

}  // namespace

// Returns -1 where there is no frame to show. With first 10, last 13, step 1 and offset 100, frame
// 104 lands on 14: kHold gives 13, kLoop 10, kPingPong 12 and kNone -1. Frame 99 lands on 9: kLoop
// gives 13 and kPingPong 11.
Int32 FrameSequence::MapFrame(Int32 frame) const {
  if (last < first) return -1;
  const Int64 e = static_cast<Int64>(frame) - offset;
  // The index of the last frame that whole steps reach: 10 to 15 in steps of 2 gives 2, so a loop
  // covers 10, 12 and 14.
  const Int64 n = step != 0 ? (static_cast<Int64>(last) - first) / step : 0;
  auto wrapped = [&](Int32 mode) -> Int64 {
    const Int64 index = mode == kLoop ? LoopIndex(e, n + 1) : PingPongIndex(e, n);
    return static_cast<Int64>(first) + static_cast<Int64>(step) * index;
  };

  Int64 v = static_cast<Int64>(first) + static_cast<Int64>(step) * e;
  if (v < first) {
    switch (beforeMode) {
      case kNone: v = -1; break;
      case kHold: return first;
      case kLoop:
      case kPingPong: v = wrapped(beforeMode); break;
      default: return Wrap32(v);
    }
  }
  if (v > last) {
    switch (afterMode) {
      case kNone: return -1;
      case kHold: return last;
      case kLoop:
      case kPingPong: return Wrap32(wrapped(afterMode));
      default: return Wrap32(v);
    }
  }
  return Wrap32(v);
}

void RandomGenerator::Init(Int32 seed) {
  _state = RandomStep(seed);
  _firstDraw = true;
  _reserved = 0;
}

void RandomGenerator::Seed(Int32 seed) {
  _state = RandomStep(seed);
  _firstDraw = false;
  _reserved = 0;
}

Float RandomGenerator::Get01() {
  if (_firstDraw) {
    _firstDraw = false;
    // The first draw after Init comes from a shifted copy and leaves _state alone. The second draw
    // therefore equals the first one after Seed with the same seed.
    return RandomStep(RandomStep(Wrap32(static_cast<Int64>(_state) + 1000))) * kRandomScale;
  }
  _state = RandomStep(_state);
  return _state * kRandomScale;
}

// Stretches the range of Get01 to run from -1 up to just below 1, using up one draw.
Float RandomGenerator::Get11() {
  const Float value = Get01();
  return (value + value) - 1.0;
}
