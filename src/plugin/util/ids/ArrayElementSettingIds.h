// The settings of an array value's element fields: the array data type's properties, which a
// parameter's GUI ranges write beside the plain limits and the array GUI reads.
#pragma once
#include "c4d_types.h"

enum : Int32 {
  ARRAY_ELEMENT_INT_MIN = 1001,
  ARRAY_ELEMENT_INT_MAX = 1002,
  ARRAY_ELEMENT_INT_MINSLIDER = 1003,
  ARRAY_ELEMENT_INT_MAXSLIDER = 1004,
  ARRAY_ELEMENT_INT_STEP = 1005,
  ARRAY_ELEMENT_FLOAT_MIN = 1006,
  ARRAY_ELEMENT_FLOAT_MAX = 1007,
  ARRAY_ELEMENT_FLOAT_MINSLIDER = 1008,
  ARRAY_ELEMENT_FLOAT_MAXSLIDER = 1009,
  ARRAY_ELEMENT_FLOAT_STEP = 1010,
};
