/*
 * Sizes the array by refilling it with empty values; negative counts give none.
 */
#include "plugin/customgui/OstrelArrayData.h"

void OstrelArrayData::SetCount(Int32 count) { values.assign(count > 0 ? static_cast<size_t>(count) : 0, GeData()); }
