// The value of the plug-in's array data type: a list of host values of one data type, shown
// by the array GUI and exported into renderer array parameters.
#pragma once
#include <vector>

#include "c4d_gedata.h"

enum : Int32 { kOstrelArrayDataType = 1035661 };
// The most elements an array holds; stored arrays claiming more are not read.
inline constexpr Int32 kMaxArrayCount = 1 << 20;

class OstrelArrayData : public CustomDataType {
public:
  // Replaces the values by count empty ones (none for a negative count, at most
  // kMaxArrayCount).
  void SetCount(Int32 count);
  Int32 GetCount() const { return static_cast<Int32>(values.size()); }
  friend bool operator==(const OstrelArrayData& a, const OstrelArrayData& b) {
    return a.enabled == b.enabled && a.elementDataType == b.elementDataType && a.values == b.values &&
           a.defaultValue == b.defaultValue;
  }

  Int32 enabled = 1;
  // Host data type of every value; a new array holds Bools (each an Int32 0 or 1).
  Int32 elementDataType = DTYPE_BOOL;
  std::vector<GeData> values;
  GeData defaultValue;
};
