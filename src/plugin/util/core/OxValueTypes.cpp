/*
 * Maps core value types to byte sizes and host description types through one table, and maps host
 * types back through a switch. It also makes zero-filled core arrays.
 */
#include "plugin/util/core/OxValueTypes.h"

#include <cstring>
#include <iterator>

#include "c4d_gedata.h"
#include "ox/array.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// One row of kTypes; the core type number is the index, so the order of the rows must not change.
struct TypeInfo {
  uint32_t size;
  Int32 descriptionType;
};

// Core value types 0 to 18.
constexpr TypeInfo kTypes[] = {
    {0, DTYPE_LONG},   {4, DTYPE_LONG},   {4, DTYPE_LONG},   {1, DTYPE_BOOL},           {4, DTYPE_REAL},
    {12, DTYPE_COLOR}, {16, DTYPE_COLOR}, {12, DTYPE_VECTOR}, {0, DTYPE_NONE},          {8, DTYPE_VECTOR},
    {0, DTYPE_STRING}, {0, DTYPE_NONE},   {0, DTYPE_BASELISTLINK}, {0, DTYPE_NONE},     {0, DTYPE_MATRIX},
    {0, DTYPE_LONG},   {0, kClosureDataTypeId}, {0, DTYPE_LONG}, {0, DTYPE_REAL},
};

}  // namespace

uint32_t PixelTypeSize(uint32_t type) {
  // Type 8 is within the range but has size 0 in the table.
  return type >= 1 && type <= 9 ? kTypes[type].size : 0;
}

Int32 OxTypeToDescriptionType(uint32_t type) {
  return type < std::size(kTypes) ? kTypes[type].descriptionType : 0;
}

uint8_t DescriptionTypeToOxType(Int32 descriptionType) {
  // Not a full inverse of the table: types 5 and 6 both show as DTYPE_COLOR, which comes back as
  // OX_TYPE_RGB only.
  switch (descriptionType) {
    case kClosureDataTypeId: return OX_TYPE_CLOSURE;
    case DTYPE_BOOL: return OX_TYPE_BOOLEAN;
    case DTYPE_STRING:
    case DTYPE_FILENAME:
    case DTYPE_STATICTEXT: return OX_TYPE_STRING;
    case DTYPE_COLOR: return OX_TYPE_RGB;
    case DTYPE_LONG: return OX_TYPE_INT;
    case DTYPE_REAL:
    case DTYPE_TIME: return OX_TYPE_FLOAT;
    case DTYPE_VECTOR: return OX_TYPE_VECTOR;
    case DTYPE_MATRIX: return OX_TYPE_MATRIX;
    default: return OX_TYPE_UNDEFINED;
  }
}

OtArray* CreateZeroedOxArray(uint32_t count, uint8_t keys, uint8_t type) {
  OtArray* array = OxArrayAllocate(count, keys, type);
  if (!array) return nullptr;
  void* data = OxArrayMap(array);
  // The core supplies the byte count, so the element size is not worked out here.
  if (data) std::memset(data, 0, OxArrayGetDataSize(array));
  OxArrayUnmap(array);
  return array;
}
