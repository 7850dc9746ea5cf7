// The frame of an image sequence to show at a document's current time.
#pragma once
#include "c4d.h"

class BaseDocument;

// Timing kinds: 0 the document frame, 1 the document time in seconds times the image frame
// rate, 2 the document frame mapped from [rangeStart, rangeEnd] onto (last - first) ×
// (loops + 1) frames (0 before the range, last - first after it). Modes: 0 clamp first + f
// into [first, last], 1 loop, 2 ping-pong between first and last (first when they are
// equal). Unknown kinds give f = 0, unknown modes frame 0. Without a document, time 0 at 30
// frames per second.
Int32 ComputeImageSequenceFrame(BaseDocument* document, Int32 mode, Int32 timing, Int32 first, Int32 last,
                                const BaseTime& rangeStart, Float imageFps, const BaseTime& rangeEnd, Int32 loops);
