/*
 * Works in two steps: the timing kind turns the document's time into an offset f, then the mode
 * folds first + f into the sequence's range.
 */
#include "plugin/util/files/ImageSequenceFrame.h"

#include <algorithm>

#include "c4d_basedocument.h"

namespace {

// The casts below cut off fractions, so a product of 28.9999999 would show frame 28; this small
// addend lifts it to 29.
constexpr Float64 kEpsilon = static_cast<Float64>(1e-4f);

Int32 Modulo(Int32 value, Int32 divisor) {
  // The remainder takes the sign of value: -1 % 5 is -1, corrected to 4. The divisor must be
  // positive.
  const Int32 m = value % divisor;
  return m < 0 ? m + divisor : m;
}

}  // namespace

Int32 ComputeImageSequenceFrame(BaseDocument* document, Int32 mode, Int32 timing, Int32 first, Int32 last,
                                const BaseTime& rangeStart, Float imageFps, const BaseTime& rangeEnd, Int32 loops) {
  const Float64 seconds = document ? document->GetTime().Get() : 0.0;
  const Float64 docFps = document && document->GetFps() > 0 ? document->GetFps() : 30.0;
  Int32 f = 0;
  switch (timing) {
    case 0:
      f = static_cast<Int32>(seconds * docFps + kEpsilon);
      break;
    case 1:
      f = static_cast<Int32>(seconds * imageFps + kEpsilon);
      break;
    // With range frames 0 to 100, first 1, last 11 and loops 1, frame 50 gives 0.5 * 10 * 2 = 10.
    case 2: {
      const Float64 start = rangeStart.Get() * docFps;
      const Float64 end = rangeEnd.Get() * docFps;
      const Float64 frame = seconds * docFps;
      if (frame < start)
        f = 0;
      else if (frame > end)
        f = last - first;
      else if (end > start)
        f = static_cast<Int32>((frame - start) / (end - start) * (last - first) * (loops + 1) + kEpsilon);
      break;
    }
    default:
      break;
  }
  switch (mode) {
    case 0:
      // std::clamp requires an upper bound no smaller than the lower one, hence the max.
      return std::clamp(first + f, first, std::max(first, last));
    case 1:
      return first + Modulo(f, last - first + 1 > 0 ? last - first + 1 : 1);
    case 2: {
      // A one-frame sequence has nothing to swing between: it shows its only frame.
      const Int32 span = last - first;
      if (span <= 0) return first;
      // For frames 1 to 5, f from 0 to 8 gives 1 2 3 4 5 4 3 2 1.
      return (f / span) % 2 == 1 ? last - Modulo(f, span) : first + Modulo(f, span);
    }
    default:
      return 0;
  }
}
