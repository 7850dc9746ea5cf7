/*
 * Keeps per-instance values in type-erased buffers: an array stores a kind code beside a void
 * pointer, and allocation, release and size queries all go through one switch that turns the code
 * back into a C++ element type. The property set builds on this with one dedicated array for the
 * matrices and a growing list for everything else. Because the kind decides which delete
 * expression runs, kind and buffer have to change together, so the old buffer is freed before a
 * new kind is stored.
 */
#include "plugin/translators/geometry/OstrelInstanceProperties.h"

#include <type_traits>
#include <utility>

#include "ox/ox.h"
#include "plugin/translators/geometry/ShapeAttributes.h"

namespace {

// Calls fn with a null pointer of the kind's element type; false for a kind without one.
template <class Fn>
bool WithElementType(Int32 type, Fn&& fn) {
  // The pointer handed to fn carries nothing but a type: callers deduce the element type from it
  // and must not read through it.
  switch (type) {
    case InstancePropertyType::Bool: fn(static_cast<bool*>(nullptr)); return true;
    case InstancePropertyType::Byte: fn(static_cast<UChar*>(nullptr)); return true;
    case InstancePropertyType::Int: fn(static_cast<Int32*>(nullptr)); return true;
    case InstancePropertyType::UInt: fn(static_cast<UInt32*>(nullptr)); return true;
    case InstancePropertyType::Float: fn(static_cast<Float32*>(nullptr)); return true;
    case InstancePropertyType::Vector: fn(static_cast<OtVector*>(nullptr)); return true;
    case InstancePropertyType::Vector2: fn(static_cast<OtVector2*>(nullptr)); return true;
    case InstancePropertyType::Rgb: fn(static_cast<OtRGB*>(nullptr)); return true;
    case InstancePropertyType::Rgba: fn(static_cast<OtRGBA*>(nullptr)); return true;
    case InstancePropertyType::Matrix: fn(static_cast<OtMatrix*>(nullptr)); return true;
    case InstancePropertyType::String: fn(static_cast<std::string*>(nullptr)); return true;
    case InstancePropertyType::StringList: fn(static_cast<std::vector<std::string>*>(nullptr)); return true;
    case InstancePropertyType::HostVector:
    case InstancePropertyType::HostPoint:
    case InstancePropertyType::HostColor: fn(static_cast<::Vector*>(nullptr)); return true;
    case InstancePropertyType::HostMatrix: fn(static_cast<::Matrix*>(nullptr)); return true;
    default: return false;
  }
}

}  // namespace

InstancePropertyArray::InstancePropertyArray(InstancePropertyArray&& other) noexcept
    : name(std::move(other.name)), type(other.type), count(other.count), data(other.data) {
  // The source has to let go of the buffer, or both destructors would delete it.
  other.data = nullptr;
  other.count = 0;
}

InstancePropertyArray& InstancePropertyArray::operator=(InstancePropertyArray&& other) noexcept {
  // Without this check a self-move would free the buffer and then go on using it.
  if (this != &other) {
    // Has to run while type still describes the old buffer, since type selects the delete[] used.
    FreeData();
    name = std::move(other.name);
    type = other.type;
    count = other.count;
    data = other.data;
    other.data = nullptr;
    other.count = 0;
  }
  return *this;
}

void InstancePropertyArray::Allocate(const char* propertyName, UInt32 valueCount, Int32 valueType) {
  FreeData();
  name = propertyName ? propertyName : "";
  type = valueType;
  count = valueCount;
  // Value-initialised: host matrices are identities, everything else zero or empty.
  WithElementType(type, [&](auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    // For a kind without an element type this line is not reached: data stays null while count
    // keeps the requested number, so readers have to test data as well as count.
    data = new T[count]();
  });
}

void InstancePropertyArray::Assign(const char* propertyName, UInt32 valueCount, Int32 valueType, void* values) {
  FreeData();
  name = propertyName ? propertyName : "";
  type = valueType;
  count = valueCount;
  data = values;
}

void InstancePropertyArray::FreeData() {
  // Cleared before the early return, so that an array which had a count but no buffer also ends up
  // empty.
  count = 0;
  if (!data) return;
  WithElementType(type, [&](auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    delete[] static_cast<T*>(data);
  });
  data = nullptr;
}

void InstancePropertyArray::Reset() {
  FreeData();
  name.clear();
}

// Several kinds fold into one renderer type, for example Rgb (8) and HostColor (203) both into
// OX_TYPE_RGB. The kind therefore has to be kept for the conversion and cannot be recovered from
// this result.
Int32 InstancePropertyArray::GetOxType() const {
  switch (type) {
    case InstancePropertyType::Bool: return OX_TYPE_BOOLEAN;
    case InstancePropertyType::Byte: return OX_TYPE_BYTE;
    case InstancePropertyType::Int: return OX_TYPE_INT;
    case InstancePropertyType::UInt: return OX_TYPE_UINT;
    case InstancePropertyType::Float: return OX_TYPE_FLOAT;
    case InstancePropertyType::Vector:
    case InstancePropertyType::HostVector:
    case InstancePropertyType::HostPoint: return OX_TYPE_VECTOR;
    case InstancePropertyType::Vector2: return OX_TYPE_VECTOR2;
    case InstancePropertyType::Rgb:
    case InstancePropertyType::HostColor: return OX_TYPE_RGB;
    case InstancePropertyType::Rgba: return OX_TYPE_RGBA;
    case InstancePropertyType::Matrix:
    case InstancePropertyType::HostMatrix: return OX_TYPE_MATRIX;
    case InstancePropertyType::String: return OX_TYPE_STRING;
    case InstancePropertyType::StringList: return OX_TYPE_ARRAY;
    default: return -1;
  }
}

std::string InstancePropertyArray::GetDeclaration() const {
  const Int32 oxType = GetOxType();
  // The negative code is caught before the cast, which would turn -1 into 255 and ask for the name
  // of a type that was not meant.
  return std::string("constant ARRAY ") + (oxType < 0 ? "" : OxParamGetTypeName(static_cast<uint8_t>(oxType)));
}

size_t InstancePropertyArray::PlainElementSize(Int32 type) {
  // Codes 1 to 99 are the kinds copied byte by byte. A code in that range without a case in the
  // switch, such as 50, also yields 0, because size is left untouched.
  if (type <= 0 || type >= 100) return 0;
  size_t size = 0;
  WithElementType(type, [&](auto* tag) { size = sizeof(*tag); });
  return size;
}

bool OstrelInstanceProperties::HasProperty(const char* name) const { return Find(name) != nullptr; }

const InstancePropertyArray* OstrelInstanceProperties::Find(const char* name) const {
  if (!name) return nullptr;
  // The matrices carry a name only once InitMatrices or SetMatrices has run. Adding does not check
  // for duplicates, so among properties of the same name the first one added is found.
  if (matrices.name == name) return &matrices;
  for (const InstancePropertyArray& property : properties)
    if (property.name == name) return &property;
  return nullptr;
}

::Matrix* OstrelInstanceProperties::InitMatrices(UInt32 count) {
  matrices.Allocate("matrix", count, InstancePropertyType::HostMatrix);
  return matrices.As<::Matrix>();
}

void OstrelInstanceProperties::SetMatrices(UInt32 count, ::Matrix* data) {
  matrices.Assign("matrix", count, InstancePropertyType::HostMatrix, data);
}

void OstrelInstanceProperties::AddArrayWithData(const char* name, UInt32 count, Int32 type, void* data) {
  properties.emplace_back().Assign(name, count, type, data);
}

void* OstrelInstanceProperties::AddArray(const char* name, UInt32 count, Int32 type) {
  InstancePropertyArray& property = properties.emplace_back();
  property.Allocate(name, count, type);
  // The buffer pointer survives later additions: when the vector grows, the arrays are moved and
  // hand the same buffer on. It is null for a kind without an element type.
  return property.data;
}

void OstrelInstanceProperties::AddShapeAttributes(const ShapeAttributes& attributes) {
  // A flag that is not set adds no property at all, which leaves room for a value from elsewhere:
  // the instancer's export works out "visibility" itself only when the set has none.
  const Int32 flags = attributes.flags;
  if (flags & ShapeAttributes::kVisibility)
    *static_cast<UChar*>(AddValue("visibility", InstancePropertyType::Byte)) = attributes.visibility;
  if (flags & ShapeAttributes::kSelfShadows)
    *static_cast<bool*>(AddValue("self_shadows", InstancePropertyType::Bool)) = attributes.selfShadows;
  if (flags & ShapeAttributes::kOpaque)
    *static_cast<bool*>(AddValue("opaque", InstancePropertyType::Bool)) = attributes.opaque;
  if (flags & ShapeAttributes::kMatte)
    *static_cast<bool*>(AddValue("matte", InstancePropertyType::Bool)) = attributes.matte;
  if (flags & ShapeAttributes::kTraceSets)
    *static_cast<std::vector<std::string>*>(AddValue("trace_sets", InstancePropertyType::StringList)) =
        attributes.traceSets;
}
