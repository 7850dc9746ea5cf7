/*
 * Offers the host one conversion table for both directions: GetConversionsTo forwards to
 * GetConversionsFrom, so an edit to the table changes both. Callers get a pointer to static data.
 */
#include "plugin/datatypes/OstrelClosureDataTypeClass.h"

#include <iterator>

namespace {
constexpr Int32 kClosureConversions[] = {kClosureDataTypeId, ID_GV_VALUE_TYPE_4, ID_GV_VALUE_TYPE_3,
                                         ID_GV_VALUE_TYPE_2,  ID_GV_VALUE_TYPE_1, ID_GV_VALUE_TYPE_6};
}  // namespace

Int32 OstrelClosureDataTypeClass::GetConversionsFrom(const Int32*& table) {
  table = kClosureConversions;
  return static_cast<Int32>(std::size(kClosureConversions));
}

Int32 OstrelClosureDataTypeClass::GetConversionsTo(const Int32*& table) { return GetConversionsFrom(table); }
