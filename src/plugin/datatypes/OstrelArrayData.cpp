/*
 * Resizes by replacing: assign discards the old elements, even when the count is unchanged.
 */
#include "plugin/datatypes/OstrelArrayData.h"

#include <algorithm>

void OstrelArrayData::SetCount(Int32 count) {
  values.assign(static_cast<size_t>(std::clamp(count, 0, kMaxArrayCount)), GeData());
}
