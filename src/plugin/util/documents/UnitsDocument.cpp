// The unit and frame helpers that read host documents and unit-scale values.
#include <algorithm>
#include <cmath>
#include <limits>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_customdata.h"
#include "plugin/util/maths/Units.h"

namespace {

// The tolerance is an absolute difference in centimetres.
struct UnitMatch {
  DOCUMENT_UNIT unit;
  Float tolerance;
};

// Order and tolerances in which a length is matched to a unit (its length is the unit table's).
constexpr UnitMatch kMatches[] = {
    {DOCUMENT_UNIT_KM, 1e-4},   {DOCUMENT_UNIT_M, 1e-4},     {DOCUMENT_UNIT_CM, 1e-4},    {DOCUMENT_UNIT_MM, 1e-5},
    {DOCUMENT_UNIT_MICRO, 1e-10}, {DOCUMENT_UNIT_NM, 1e-10}, {DOCUMENT_UNIT_MILE, 1e-4},  {DOCUMENT_UNIT_YARD, 1e-4},
    {DOCUMENT_UNIT_FOOT, 1e-4}, {DOCUMENT_UNIT_INCH, 1e-4},
};

// What a missing document, unit or value counts as: one metre.
Float MetreInCentimeters() { return UnitLengthInCentimeters(DOCUMENT_UNIT_M); }

// Added before truncation so that a product slightly below a whole frame still reaches it:
// 24.99999 becomes 25, not 24.
constexpr Float kEpsilon = 9.999999747378752e-05;

// The result points into data, which must outlive it.
const UnitScaleData* UnitScaleIn(const BaseContainer& data, Int32 id) {
  return static_cast<const UnitScaleData*>(data.GetCustomDataType(id, CUSTOMDATATYPE_UNITSCALE));
}

Float Seconds(const BaseTime& time) {
  return time.GetDenominator() == 0.0 ? 0.0 : time.GetNumerator() / time.GetDenominator();
}

// Drops the fraction; values that have no 32-bit integer give 0.
Int64 Truncate(Float value) {
  // Converting NaN, an infinity or a value beyond the integer's range is undefined in C++, so
  // these are caught before the cast.
  if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0) return 0;
  return static_cast<Int64>(value);
}

// Keeps the low 32 bits: 2147483648 becomes -2147483648.
Int32 Wrap32(Int64 value) { return static_cast<Int32>(static_cast<UInt32>(value)); }

}  // namespace

Float DocumentCentimeters(const BaseDocument* doc) {
  if (!doc) return MetreInCentimeters();
  // Held in a local because unit points into it until the conversion is done.
  const BaseContainer settings = doc->GetDocumentData(DOCUMENTSETTINGS_GENERAL);
  const UnitScaleData* unit = UnitScaleIn(settings, DOCUMENT_DOCUNIT);
  return unit ? UnitScaleToCentimeters(unit) : MetreInCentimeters();
}

Float UnitScaleToCentimeters(const UnitScaleData* value) {
  if (!value) return MetreInCentimeters();
  Float scale = 1.0;
  DOCUMENT_UNIT unit = DOCUMENT_UNIT_M;
  value->GetUnitScale(scale, unit);
  return scale * UnitLengthInCentimeters(unit);
}

// The caller owns the result, which is null when the allocation fails. 2.54 matches the inch and
// becomes 1 inch; 250 matches no unit and becomes 2.5 metres.
UnitScaleData* CentimetersToUnit(Float centimeters) {
  UnitScaleData* value = UnitScaleData::Alloc();
  if (!value) return nullptr;
  for (const UnitMatch& match : kMatches) {
    if (std::fabs(centimeters - UnitLengthInCentimeters(match.unit)) < match.tolerance) {
      value->SetUnitScale(1.0, match.unit);
      return value;
    }
  }
  value->SetUnitScale(centimeters * 0.01, DOCUMENT_UNIT_M);  // metres
  return value;
}

const char* GetUnitName(const UnitScaleData* value) {
  if (!value) return UnitShortName(DOCUMENT_UNIT_M);
  Float scale = 1.0;
  DOCUMENT_UNIT unit = DOCUMENT_UNIT_M;
  value->GetUnitScale(scale, unit);
  return UnitShortName(unit);
}

// Document unit divided by the value's unit: a document in metres and a value of 1 cm give 100. A
// missing value counts as a metre, so a document in centimetres gives 0.01.
Float GetUnitScaleFactor(const BaseDocument* doc, const BaseContainer* data, Int32 id) {
  const Float documentCm = DocumentCentimeters(doc);
  const UnitScaleData* unit = data ? UnitScaleIn(*data, id) : nullptr;
  if (!unit) return documentCm / MetreInCentimeters();
  return documentCm / UnitScaleToCentimeters(unit);
}

Float ApertureRadius(const BaseDocument* doc, Float focalLengthMm, Float fNumber) {
  return focalLengthMm * 0.1 / DocumentCentimeters(doc) / fNumber * 0.5;
}

Float FNumberFromApertureRadius(const BaseDocument* doc, Float focalLengthMm, Float radius) {
  // Written as a negation so that NaN is rejected together with zero and negative radii.
  if (!(radius > 0.0)) return 0.0;
  return focalLengthMm * 0.1 / DocumentCentimeters(doc) / radius * 0.5;
}

// Works in two steps: timing yields f, the number of frames advanced since from, and mode maps f
// into the range. Without a document, timings 0 and 1 leave f at 0, while timing 2 evaluates its
// range at frame 0 with 30 fps.
Int32 ComputeTextureSequenceFrame(const BaseDocument* doc, Int32 mode, Int32 timing, Int32 from, Int32 to,
                                  const BaseTime& rangeStart, Float fps, const BaseTime& rangeEnd, Int32 loops) {
  // Widened first, since to - from can exceed 32 bits.
  const Int64 diff = static_cast<Int64>(to) - from;
  Int64 f = 0;
  const Float seconds = doc ? Seconds(doc->GetTime()) : 0.0;
  const Float docFps = doc ? static_cast<Float>(doc->GetFps()) : 30.0;
  const Float g = doc ? docFps * seconds : 0.0;
  if (timing == 0 && doc) {
    f = Truncate(g + kEpsilon);
  } else if (timing == 1 && doc) {
    f = Truncate(seconds * fps + kEpsilon);
  } else if (timing == 2) {
    // Spreads loops + 1 passes evenly between start and end, measured in document frames. With
    // diff 10, loops 1 and a range of 0 to 100, each step lasts 100 / 20 = 5 frames, so frame 50
    // gives f = 10. Before the range f is 0, and from its end on it stays at diff.
    const Float s = docFps * Seconds(rangeStart);
    const Float e = docFps * Seconds(rangeEnd);
    if (g <= s) f = 0;
    else if (g >= e) f = Truncate(static_cast<Float>(diff) + kEpsilon);
    else f = Truncate((g - s) / ((e - s) / (static_cast<Float>(diff) * (static_cast<Float>(loops) + 1.0))) + kEpsilon);
  }
  switch (mode) {
    // Holds the first or last frame outside the range.
    case 0: return Wrap32(std::min<Int64>(std::max<Int64>(from + f, from), to));
    // Repeats with a period of diff + 1: for 1 to 4, f = 4 shows 1 again. The test avoids a modulo
    // by zero when to is from - 1.
    case 1: return diff + 1 != 0 ? Wrap32(from + f % (diff + 1)) : from;
    case 2: {
      // A one-frame range shows its only frame.
      if (diff == 0) return from;
      // Plays back and forth; odd passes run backwards. For 1 to 4, f = 0 to 6 shows 1, 2, 3, 4,
      // 3, 2, 1, so a turning frame is not doubled.
      const Int64 q = f / diff;
      const Int64 r = f % diff;
      return Wrap32(q % 2 == 1 ? to - r : from + r);
    }
    default: return 0;
  }
}
