// The request values of preview jobs and material exchanges that travel as struct values: a
// graph node, a number, an integer vector, a float range and a packed material parameter.
#include <initializer_list>
#include <utility>
#include <vector>

#include "maxon/previewimageprovider.h"

namespace maxon {

namespace {

// Converts request values to and from generic Data by wrapping them as a struct value: a type id
// with a dictionary of named members. The ToData side builds through MakeStruct, which registers
// the struct types on first use. The FromData side checks the type id with StructMembers and then
// reads the members with MemberOr. A wrong type is therefore an error, while an absent or mistyped
// member quietly takes its fallback.
const Id GRAPHNODE_TYPE("net.maxon.graph.graphnode");
const Id UINT32_TYPE("uint32");
const Id INTVECTOR2_TYPE("net.maxon.parametrictype.vec<2,int64>");
const Id FLOATRANGE_TYPE("net.maxon.parametrictype.range<float64>");

// The struct types are known to the data-type registry from the first use on.
void RegisterValueTypes() {
  // The initialiser of a function-local static runs once, even when several threads arrive
  // together; later calls find the types in place.
  static const bool registered = [] {
    // The data-type registry is made before the handles, so that it is destroyed after them
    // at exit, when the handles release their types.
    (void)FindDataType(GRAPHNODE_TYPE);
    static std::vector<RegistrationHandle> handles;
    auto add = [](const Id& id, std::vector<DataTypeMember> members) {
      // A type that fails to register is passed over and the remaining ones are still added.
      if (Result<RegistrationHandle> handle = RegisterDataType(id, std::move(members)))
        handles.push_back(std::move(handle).GetValue());
    };
    add(GRAPHNODE_TYPE, {{Id("graph"), GetDataType<GraphModelValue>()}, {Id("path"), GetDataType<NodePath>()}});
    add(UINT32_TYPE, {{Id("value"), GetDataType<Int64>()}});
    add(INTVECTOR2_TYPE, {{Id("x"), GetDataType<Int64>()}, {Id("y"), GetDataType<Int64>()}});
    add(FLOATRANGE_TYPE, {{Id("min"), GetDataType<Float64>()}, {Id("max"), GetDataType<Float64>()}});
    // Only the flag and the stamp are declared here; the packed value can hold data of varying
    // type and is stored as a further member.
    add(PACKEDMATERIALPARAMETER, {{Id("flag"), GetDataType<bool>()}, {Id("stamp"), GetDataType<Int64>()}});
    return true;
  }();
  (void)registered;
}

Data MakeStruct(const Id& type, std::initializer_list<std::pair<const char*, Data>> members) {
  RegisterValueTypes();
  StructValue value{type, {}};
  for (const auto& [name, data] : members) value.members.Set(Id(name), data);
  return Data(value);
}

// The members of a struct value of the type, or the type error.
Result<const DataDictionary*> StructMembers(const Data& value, const Id& type) {
  // The answer points into the value passed in, so that value must outlive it.
  const StructValue* stored = value.GetTypedPtr<StructValue>();
  if (!stored || !(stored->type == type)) return DataTypeError(value.GetType(), DataType(type));
  return &stored->members;
}

// The stored type has to be T itself for the member to be used; otherwise the fallback is
// returned, just as for an absent name.
template <class T>
T MemberOr(const DataDictionary& members, const char* name, const T& fallback) {
  const Data* data = members.Find(Id(name));
  const T* typed = data ? data->GetTypedPtr<T>() : nullptr;
  return typed ? *typed : fallback;
}

}  // namespace

Data GraphNodeToData(const GraphNode& node) {
  return MakeStruct(GRAPHNODE_TYPE, {{"graph", Data(GraphModelValue{node.GetGraph().GetImpl()})},
                                     {"path", Data(node.GetPath())}});
}

// There are two ways to get no node: a value of another type is an error, while a struct without a
// valid graph succeeds with an invalid node. Callers have to check both the result and IsValid.
Result<GraphNode> GraphNodeFromData(const Data& value) {
  Result<const DataDictionary*> members = StructMembers(value, GRAPHNODE_TYPE);
  if (!members) return members.GetError();
  const GraphModelRef graph(MemberOr(*members.GetValue(), "graph", GraphModelValue{}).impl);
  if (!graph.IsValid()) return GraphNode();
  return graph.GetNode(MemberOr(*members.GetValue(), "path", NodePath()));
}

// Int64 holds the whole unsigned range, so 4294967295 is stored as a positive number.
Data UInt32ToData(UInt32 value) { return MakeStruct(UINT32_TYPE, {{"value", Data(Int64(value))}}); }

Result<UInt32> UInt32FromData(const Data& value) {
  Result<const DataDictionary*> members = StructMembers(value, UINT32_TYPE);
  if (!members) return members.GetError();
  // The cast keeps the low 32 bits: a stored 4294967296 would come back as 0.
  return static_cast<UInt32>(MemberOr<Int64>(*members.GetValue(), "value", 0));
}

Data IntVector2ToData(const IntVector2& value) {
  return MakeStruct(INTVECTOR2_TYPE, {{"x", Data(value.x)}, {"y", Data(value.y)}});
}

Result<IntVector2> IntVector2FromData(const Data& value) {
  Result<const DataDictionary*> members = StructMembers(value, INTVECTOR2_TYPE);
  if (!members) return members.GetError();
  return IntVector2{MemberOr<Int64>(*members.GetValue(), "x", 0), MemberOr<Int64>(*members.GetValue(), "y", 0)};
}

Data FloatRangeToData(const FloatRange& value) {
  return MakeStruct(FLOATRANGE_TYPE, {{"min", Data(value.min)}, {"max", Data(value.max)}});
}

// The bounds are returned as stored, with 0.0 for an absent one; their order is not checked.
Result<FloatRange> FloatRangeFromData(const Data& value) {
  Result<const DataDictionary*> members = StructMembers(value, FLOATRANGE_TYPE);
  if (!members) return members.GetError();
  return FloatRange{MemberOr<Float64>(*members.GetValue(), "min", 0.0),
                    MemberOr<Float64>(*members.GetValue(), "max", 0.0)};
}

// The unsigned stamp travels as a signed number and is cast back on unpacking. A stamp with all
// bits set is stored as -1 and returns unchanged.
Data PackMaterialParameter(const PackedMaterialParameter& parameter) {
  return MakeStruct(PACKEDMATERIALPARAMETER, {{"value", parameter.value},
                                              {"flag", Data(parameter.flag)},
                                              {"stamp", Data(static_cast<Int64>(parameter.stamp))}});
}

Result<PackedMaterialParameter> UnpackMaterialParameter(const Data& value) {
  Result<const DataDictionary*> members = StructMembers(value, PACKEDMATERIALPARAMETER);
  if (!members) return members.GetError();
  // The value is taken as it is, whatever its type; when absent it becomes an empty Data.
  const Data* stored = members.GetValue()->Find(Id("value"));
  return PackedMaterialParameter{stored ? *stored : Data(), MemberOr(*members.GetValue(), "flag", false),
                                 static_cast<UInt64>(MemberOr<Int64>(*members.GetValue(), "stamp", 0))};
}

}  // namespace maxon
