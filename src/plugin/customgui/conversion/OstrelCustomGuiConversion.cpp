/*
 * Registers the plug-in's two node data types and its six UI conversions with the host, and holds
 * the accessors for the vector-colour struct. On module initialisation the data types go in first,
 * then the conversions, whose handles are collected in one static vector; on release the handles
 * are dropped first and the types after them. The accessors share VColorFromStruct, which turns a
 * host struct into the plain value that the ordering, the hash and GetVColorFromData work on.
 * SetVColorData goes the other way and builds a struct through the registered type, so it needs
 * that registration to have succeeded.
 */
#include "plugin/customgui/conversion/OstrelCustomGuiConversion.h"

#include <bit>
#include <memory>
#include <utility>
#include <vector>

#include "maxon/nodespaces.h"
#include "maxon/uiconversions.h"
#include "plugin/customgui/conversion/OstrelDirectoryUiConversion.h"
#include "plugin/customgui/conversion/OstrelPresetPopupUiConversion.h"
#include "plugin/customgui/conversion/OstrelStringUiConversions.h"
#include "plugin/customgui/conversion/OstrelVColorUiConversion.h"
#include "plugin/shader/graph/NodeSpaceIds.h"

namespace {

// The member hash of a 64-bit and of a 32-bit member.
UInt64 MemberHash(UInt64 bits) {
  // A Float64 such as 1.0 has nothing but zeros in its low 32 bits, so the high half is folded
  // down before the smaller shifts mix the bits.
  UInt64 t = bits ^ (bits >> 32);
  t = t ^ (t >> 20) ^ (t >> 12);
  return t ^ (t >> 7) ^ (t >> 4);
}
// Gives the same result as the 64-bit overload for values below 2^32, where the fold would add
// nothing; an input of 1 yields 1.
UInt64 MemberHash(UInt32 bits) {
  UInt32 t = bits;
  t = t ^ (t >> 20) ^ (t >> 12);
  return t ^ (t >> 7) ^ (t >> 4);
}

template <class Conversion>
maxon::UiConversionClass ClassOf() {
  // The explicit return type turns the concrete pointer into one to the interface; every call of
  // the lambda makes a new instance.
  return [] { return std::unique_ptr<maxon::UiConversionInterface>(std::make_unique<Conversion>()); };
}

// The id is a reference, so a row must not outlive the constant it names.
struct UiConversionRow {
  const maxon::Id& id;
  maxon::UiConversionClass conversionClass;
};

// Made after the host's registry answered once, so that at exit it is released before the
// registry it releases into.
std::vector<maxon::RegistrationHandle>& UiConversionRegistrations() {
  static std::vector<maxon::RegistrationHandle> registrations = [] {
    maxon::UiConversions::GetIds();
    return std::vector<maxon::RegistrationHandle>();
  }();
  return registrations;
}

// Stops at the first refusal and hands that error to the host; handles stored before it stay in
// the static vector until FreeUiConversions or program exit.
maxon::Result<void> RegisterUiConversions() {
  // The vector-colour conversion and the node space's descriptions use the data types.
  if (maxon::Result<void> types = RegisterNodeSpaceDataTypes(); !types) return types;
  const UiConversionRow rows[] = {
      {NodeSpaceIds::UI_COLOR_SPACE, ClassOf<OstrelColorSpaceUiConversion>()},
      {NodeSpaceIds::UI_MULTILINE, ClassOf<OstrelMultilineUiConversion>()},
      {NodeSpaceIds::UI_STATICTEXT, ClassOf<OstrelStaticTextUiConversion>()},
      {NodeSpaceIds::UI_DIRECTORY, ClassOf<OstrelDirectoryUiConversion>()},
      {NodeSpaceIds::UI_VCOLOR, ClassOf<OstrelVColorUiConversion>()},
      {NodeSpaceIds::UI_PRESET_POPUP, ClassOf<OstrelPresetPopupUiConversion>()},
  };
  std::vector<maxon::RegistrationHandle>& registrations = UiConversionRegistrations();
  for (const UiConversionRow& row : rows) {
    maxon::Result<maxon::RegistrationHandle> handle = maxon::UiConversions::Register(row.id, row.conversionClass);
    if (!handle) return handle.GetError();
    // The handle must be kept, because destroying it would take the conversion out of the registry
    // again.
    registrations.push_back(std::move(handle).GetValue());
  }
  return maxon::OK;
}

void FreeUiConversions() {
  // Pops from the back, so conversions leave in reverse order of registration, and the types they
  // use go last.
  std::vector<maxon::RegistrationHandle>& registrations = UiConversionRegistrations();
  while (!registrations.empty()) registrations.pop_back();
  FreeNodeSpaceDataTypes();
}

// The host registers the data types and conversions when it initialises the module, and
// unregisters them when it frees it.
const maxon::ModuleInitialization uiConversionsModule(kUiConversionsModuleId, {}, &RegisterUiConversions,
                                                      &FreeUiConversions);

}  // namespace

// A member of the wrong type counts as missing: a struct with type 2 and no usable value reads as
// type 2 with the default vector.
iOstrelVColorDataType VColorFromStruct(const maxon::StructValue& value) {
  iOstrelVColorDataType read;
  if (const maxon::Data* member = value.members.Find(kNodeVColorTypeMember); member && member->GetTypedPtr<Int32>())
    read.type = *member->GetTypedPtr<Int32>();
  if (const maxon::Data* member = value.members.Find(kNodeVColorValueMember); member && member->GetTypedPtr<Vector>())
    read.value = *member->GetTypedPtr<Vector>();
  return read;
}

// LESS or GREATER only when the type and every component lie on the same side; any other
// pair orders EQUAL, also two values that are not equal (this is not a total order).
maxon::COMPARERESULT CompareVColor(const iOstrelVColorDataType& a, const iOstrelVColorDataType& b) {
  const auto allBelow = [](const iOstrelVColorDataType& x, const iOstrelVColorDataType& y) {
    return x.type < y.type && x.value.x < y.value.x && x.value.y < y.value.y && x.value.z < y.value.z;
  };
  if (allBelow(a, b)) return maxon::COMPARERESULT::LESS;
  if (allBelow(b, a)) return maxon::COMPARERESULT::GREATER;
  return maxon::COMPARERESULT::EQUAL;
}

UInt64 HashVColor(const iOstrelVColorDataType& value) {
  constexpr UInt64 kFactor = 0xbf58476d1ce4e5b9ULL;
  // The cast selects the 32-bit overload; a plain Int32 would be ambiguous between the two.
  UInt64 hash = MemberHash(static_cast<UInt32>(value.type));
  // Multiplying before each addition makes the order of the components count, and the added 1
  // keeps a zero component from contributing nothing. Overflow wraps, as the arithmetic is
  // unsigned.
  for (const Float64 component : {value.value.x, value.value.y, value.value.z})
    hash = hash * kFactor + MemberHash(std::bit_cast<UInt64>(component)) + 1;
  return hash;
}

maxon::Result<maxon::DataType> GetVColorDataType() { return maxon::FindDataType(NodeSpaceIds::DATATYPE_VCOLOR); }

maxon::Result<void> GetVColorFromData(const maxon::Data& data, Vector& value, Int32& type) {
  const auto* stored = data.GetTypedPtr<maxon::StructValue>();
  // Being a struct is not enough: a closure value is one too and is refused here by its type id.
  if (!stored || !(stored->type == NodeSpaceIds::DATATYPE_VCOLOR))
    return maxon::DataTypeError(data.GetType(), maxon::DataType(NodeSpaceIds::DATATYPE_VCOLOR));
  const iOstrelVColorDataType read = VColorFromStruct(*stored);
  value = read.value;
  type = read.type;
  return maxon::OK;
}

maxon::Result<void> SetVColorData(maxon::Data& data, const Vector& value, Int32 type) {
  maxon::DataDictionary members;
  members.Set(kNodeVColorTypeMember, maxon::Data(type));
  members.Set(kNodeVColorValueMember, maxon::Data(value));
  // Built apart from the target and moved in after success, which is what keeps the old content on
  // failure. The type number is stored as given, without a check for 1 or 2.
  maxon::Result<maxon::Data> made = maxon::MakeStructData(NodeSpaceIds::DATATYPE_VCOLOR, members);
  if (!made) return made.GetError();
  data = std::move(made).GetValue();
  return maxon::OK;
}
