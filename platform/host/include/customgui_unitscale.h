// The host's unit-scale value: a scale and a length unit (custom data type 200000275 of the
// unit-scale library 200000274). A document keeps its own under DOCUMENT_DOCUNIT (2117).
#pragma once
#include "c4d_gedata.h"

enum DOCUMENT_UNIT : Int32 {
  DOCUMENT_UNIT_KM = 1,
  DOCUMENT_UNIT_M = 2,
  DOCUMENT_UNIT_CM = 3,
  DOCUMENT_UNIT_MM = 4,
  DOCUMENT_UNIT_MICRO = 5,
  DOCUMENT_UNIT_NM = 6,
  DOCUMENT_UNIT_MILE = 7,
  DOCUMENT_UNIT_YARD = 8,
  DOCUMENT_UNIT_FOOT = 9,
  DOCUMENT_UNIT_INCH = 10,
};

constexpr Int32 CUSTOMDATATYPE_UNITSCALE = 200000275;
constexpr Int32 LIBRARY_UNITSCALE = 200000274;

class UnitScaleData : public CustomDataType {
public:
  // A new value (scale 1, metres) in host memory; free it with Free.
  static UnitScaleData* Alloc();
  static void Free(UnitScaleData*& data);

  // Fills scale and unit; false (and the outputs untouched) when there is nothing to read.
  Bool GetUnitScale(Float& scale, DOCUMENT_UNIT& unit) const;
  Bool SetUnitScale(Float scale, DOCUMENT_UNIT unit);

  friend Bool operator==(const UnitScaleData& a, const UnitScaleData& b) {
    return a._scale == b._scale && a._unit == b._unit;
  }

private:
  Float _scale = 1.0;
  DOCUMENT_UNIT _unit = DOCUMENT_UNIT_M;
};

// Registers the unit-scale data type with the value store (done by the host at start-up;
// calling it again does nothing).
void RegisterUnitScaleDataType();
