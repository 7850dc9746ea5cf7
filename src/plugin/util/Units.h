// Length units, pixel regions, frame mapping of image and file sequences, and a small
// seeded random-number generator.
#pragma once
#include <string>
#include "c4d_types.h"

// Centimetres of one host length unit (1 km … 10 in); 100 for an unknown unit number.
Float UnitLengthInCentimeters(Int32 unit);
// Short name of a host length unit ("km", "m", …); "m" for an unknown unit number.
const char* UnitShortName(Int32 unit);

// A rectangle of pixels, bounds included. The empty region is x 0..-1, y 0..-1.
struct RenderRegion {
  Int32 xMin = 0;
  Int32 xMax = -1;
  Int32 yMin = 0;
  Int32 yMax = -1;

  void Reset();
  bool IsValid() const;
  // "(xmin,ymin) - (xmax,ymax)"
  std::string ToString() const;
};

// The pixel region of tile `index` when the image is cut into columns × rows tiles, counted
// row by row. Tiles at the right and bottom edges are clipped to the image; a tile past the
// image gets a region that is not valid. Zero or negative columns or rows give the empty region.
void ComputeTileRegion(Int32 width, Int32 height, Int32 columns, Int32 rows, Int32 index,
                       RenderRegion& region);

// A sequence of frames first, first + step, … up to last, shown from scene frame `offset`.
// The modes say what a scene frame outside the sequence gets.
struct FrameSequence {
  enum Mode : Int32 { kNone = 0, kHold = 1, kLoop = 2, kPingPong = 3 };

  Int32 first = 0;
  Int32 last = 0;
  Int32 step = 1;
  Int32 offset = 0;
  Int32 beforeMode = kNone;
  Int32 afterMode = kNone;

  // The sequence frame for a scene frame, or -1 for none.
  Int32 MapFrame(Int32 frame) const;
};

// The small seeded generator used for scattering and per-point variation. Arithmetic is
// 32-bit with wrap-around so that sequences are the same on every machine.
class RandomGenerator {
public:
  RandomGenerator() = default;

  // Seeds the generator; the first draw after Init is a special scrambled value.
  void Init(Int32 seed);
  // Seeds the generator for the ordinary sequence.
  void Seed(Int32 seed);
  // Next value in [0, 1).
  Float Get01();
  // Next value in [-1, 1).
  Float Get11();

  Int32 GetState() const { return _state; }

private:
  bool _firstDraw = false;
  Int32 _state = 100;
  Int32 _reserved = 0;
  Int64 _reserved64 = 0;
};
