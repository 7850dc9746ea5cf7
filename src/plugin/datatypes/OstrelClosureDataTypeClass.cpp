#include "plugin/datatypes/OstrelClosureDataTypeClass.h"

#include <iterator>

namespace {
constexpr Int32 kClosureConversions[] = {kClosureDataTypeId, 400007004, 400007003, 400007002, 400007001, 400007006};
}  // namespace

Int32 OstrelClosureDataTypeClass::GetConversionsFrom(const Int32*& table) {
  table = kClosureConversions;
  return static_cast<Int32>(std::size(kClosureConversions));
}

Int32 OstrelClosureDataTypeClass::GetConversionsTo(const Int32*& table) { return GetConversionsFrom(table); }
