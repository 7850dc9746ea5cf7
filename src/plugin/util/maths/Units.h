// Length units, pixel regions, frame mapping of image and file sequences, and a small
// seeded random-number generator.
#pragma once
#include <string>
#include "c4d_types.h"

class BaseContainer;
class BaseDocument;
class BaseTime;
class UnitScaleData;

// Centimetres of one host length unit (1 km … 10 in); 100 for an unknown unit number.
Float UnitLengthInCentimeters(Int32 unit);
// Short name of a host length unit ("km", "m", …); "m" for an unknown unit number.
const char* UnitShortName(Int32 unit);

// Centimetres of a unit-scale value (scale × unit); 100 for null.
Float UnitScaleToCentimeters(const UnitScaleData* value);
// A new unit-scale value (the caller frees it): the table unit of that length with scale 1,
// else metres with the length scaled.
UnitScaleData* CentimetersToUnit(Float centimeters);
// Short name of a unit-scale value's unit; "m" for null.
const char* GetUnitName(const UnitScaleData* value);
// Centimetres of one length unit of the document; 100 without a document or unit.
Float DocumentCentimeters(const BaseDocument* doc);
// Centimetres per document unit divided by centimetres per unit of the value stored under id
// in data; a missing value on either side counts as one metre.
Float GetUnitScaleFactor(const BaseDocument* doc, const BaseContainer* data, Int32 id);
// The aperture radius in document units of a lens (focal length in millimetres, f-number).
Float ApertureRadius(const BaseDocument* doc, Float focalLengthMm, Float fNumber);
// The f-number of a lens whose aperture radius (document units) is given: the inverse of
// ApertureRadius. 0 for a radius that is not positive.
Float FNumberFromApertureRadius(const BaseDocument* doc, Float focalLengthMm, Float radius);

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

// The image frame of an animated texture at the document's current time. Modes: 0 once,
// 1 loop, 2 ping-pong; timings: 0 frame by frame, 1 by seconds, 2 stretched over a range.
Int32 ComputeTextureSequenceFrame(const BaseDocument* doc, Int32 mode, Int32 timing, Int32 from, Int32 to,
                                  const BaseTime& rangeStart, Float fps, const BaseTime& rangeEnd, Int32 loops);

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
  [[maybe_unused]] Int64 _reserved64 = 0;  // kept for the layout; nothing reads it
};
