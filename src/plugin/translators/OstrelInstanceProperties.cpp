/*
 * Fills one set of instance values: a matrix array kept apart from a list of named arrays. Storage
 * is set up in InstancePropertyArray::Allocate, which picks one vector by value kind and fills it
 * with defaults, so callers only overwrite elements afterwards. The Take methods copy raw arrays
 * in, and AddConstantProperties adds arrays of one element.
 */
#include "plugin/translators/OstrelInstanceProperties.h"

#include <algorithm>
#include <memory>

// Resetting first leaves only the vector of the new kind filled. An unknown kind ends with count
// 0, which OstrelInstancer::Export skips.
void InstancePropertyArray::Allocate(const char* propertyName, UInt32 valueCount, Int32 valueType) {
  Reset();
  name = propertyName ? propertyName : "";
  type = valueType;
  count = valueCount;
  switch (type) {
    case kInstancePropertyHostMatrix: matrices.assign(count, Matrix()); break;
    case kInstancePropertyHostColor: colors.assign(count, Vector()); break;
    case kInstancePropertyBool:
    case kInstancePropertyByte: bytes.assign(count, 0); break;
    case kInstancePropertyStringList: stringLists.assign(count, {}); break;
    default: count = 0; break;
  }
}

void InstancePropertyArray::Reset() {
  name.clear();
  type = 0;
  count = 0;
  matrices.clear();
  colors.clear();
  bytes.clear();
  stringLists.clear();
}

Matrix* OstrelInstanceProperties::AllocateMatrices(UInt32 count) {
  matrices.Allocate("matrix", count, kInstancePropertyHostMatrix);
  return matrices.matrices.data();
}

// The returned reference holds only until the next AddArray, as growing the list may move its
// elements. Names are not checked, so adding one twice gives two entries.
InstancePropertyArray& OstrelInstanceProperties::AddArray(const char* name, UInt32 count, Int32 type) {
  properties.emplace_back();
  properties.back().Allocate(name, count, type);
  return properties.back();
}

void OstrelInstanceProperties::TakeMatrices(UInt32 count, Matrix* values) {
  // Takes ownership before allocating, so the array is freed even if the allocation throws.
  const std::unique_ptr<Matrix[]> owned(values);
  Matrix* out = AllocateMatrices(count);
  if (owned) std::copy(owned.get(), owned.get() + count, out);
}

void OstrelInstanceProperties::TakeArray(const char* name, UInt32 count, Int32 type, void* values) {
  InstancePropertyArray& property = AddArray(name, count, type);
  if (type == kInstancePropertyHostColor) {
    // The cast must name the type the array was made with, because the unique_ptr deletes it
    // through that type.
    const std::unique_ptr<Vector[]> owned(static_cast<Vector*>(values));
    if (owned) std::copy(owned.get(), owned.get() + count, property.colors.begin());
  } else if (type == kInstancePropertyBool) {
    const std::unique_ptr<bool[]> owned(static_cast<bool*>(values));
    if (owned) std::copy(owned.get(), owned.get() + count, property.bytes.begin());
  } else if (type == kInstancePropertyByte) {
    const std::unique_ptr<UChar[]> owned(static_cast<UChar*>(values));
    if (owned) std::copy(owned.get(), owned.get() + count, property.bytes.begin());
  }
}

void OstrelInstanceProperties::AddConstantProperties(const InstanceShapeValues& values) {
  // Flags of 0x5, for example, add visibility and then opaque; element 0 exists because each count
  // is 1.
  if (values.flags & 0x1) AddArray("visibility", 1, kInstancePropertyByte).bytes[0] = values.visibility;
  if (values.flags & 0x2) AddArray("self_shadows", 1, kInstancePropertyBool).bytes[0] = values.selfShadows;
  if (values.flags & 0x4) AddArray("opaque", 1, kInstancePropertyBool).bytes[0] = values.opaque;
  if (values.flags & 0x8) AddArray("matte", 1, kInstancePropertyBool).bytes[0] = values.matte;
  if (values.flags & 0x10) AddArray("trace_sets", 1, kInstancePropertyStringList).stringLists[0] = values.traceSets;
}

bool OstrelInstanceProperties::HasProperty(const char* name) const {
  if (!name) return false;
  if (matrices.name == name) return true;
  for (const InstancePropertyArray& property : properties)
    if (property.name == name) return true;
  return false;
}

void OstrelInstanceProperties::Reset() {
  matrices.Reset();
  properties.clear();
}
