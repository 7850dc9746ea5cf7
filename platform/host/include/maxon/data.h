// maxon::Data: a typed value of the node graphs. Each value carries its data type, named by
// an Id; reading a value as another type fails (numbers are not converted between types).
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "c4d_math.h"
#include "c4d_types.h"
#include "maxon/cstring.h"
#include "maxon/id.h"
#include "maxon/nodepath.h"
#include "maxon/registration.h"
#include "maxon/result.h"
#include "maxon/url.h"

class BaseList2D;

namespace maxon {

// Colours of three and four components.
struct Color {
  Float64 r = 0.0, g = 0.0, b = 0.0;
  friend bool operator==(const Color&, const Color&) = default;
};
struct ColorA {
  Float64 r = 0.0, g = 0.0, b = 0.0, a = 0.0;
  friend bool operator==(const ColorA&, const ColorA&) = default;
};
// A time in seconds.
struct TimeValue {
  Float64 seconds = 0.0;
  friend bool operator==(const TimeValue&, const TimeValue&) = default;
};
// A node's asset: the template's id and its version.
struct AssetIdWithVersion {
  Id id;
  Id version;
  friend bool operator==(const AssetIdWithVersion&, const AssetIdWithVersion&) = default;
};
// A link to a host element as a node graph stores it (see MakeLinkValue in graph.h).
struct ElementLink {
  std::shared_ptr<BaseList2D*> anchor;
  friend bool operator==(const ElementLink&, const ElementLink&) = default;
};

// A universally unique identifier (the value of ports that link to host elements).
struct Uuid {
  std::array<std::uint8_t, 16> bytes{};
  friend bool operator==(const Uuid&, const Uuid&) = default;
};

class GraphModelImpl;
// A counted reference to a graph model as a value (GraphModelRef, maxon/graph.h, takes it).
struct GraphModelValue {
  std::shared_ptr<GraphModelImpl> impl;
  friend bool operator==(const GraphModelValue&, const GraphModelValue&) = default;
};

class Data;
// Values by Id (a copied dictionary shares its entries until one of the copies changes).
class DataDictionary {
public:
  void Set(const Id& key, const Data& value);
  // The value of a key; null when the dictionary has none.
  const Data* Find(const Id& key) const;
  Int GetCount() const;
  // The keys, in their order.
  std::vector<Id> GetKeys() const;
  friend bool operator==(const DataDictionary& a, const DataDictionary& b);

private:
  std::shared_ptr<const std::map<Id, Data>> _entries;
};
// Declared outside the class too: a friend declaration alone leaves it hidden in the library.
bool operator==(const DataDictionary& a, const DataDictionary& b);

// A value of a struct data type registered at run time (RegisterDataType): the type's id
// and its members by name.
struct StructValue {
  Id type;
  DataDictionary members;
  friend bool operator==(const StructValue&, const StructValue&) = default;
};

// A data type, named by its Id.
class DataType {
public:
  DataType() = default;
  explicit DataType(const Id& id) : _id(id) {}
  const Id& GetId() const { return _id; }
  bool IsValid() const { return !_id.IsEmpty(); }
  friend bool operator==(const DataType& a, const DataType& b) { return a._id == b._id; }

private:
  Id _id;
};

// The data type of a value type: "bool", "int32", "int64", "float64",
// "net.maxon.parametrictype.col<3,float64>", "…col<4,float64>", "net.maxon.parametrictype.vec<3,float64>",
// "…vec<2,float64>", "net.maxon.parametrictype.mat<vec<3,float64>>", "net.maxon.datatype.string",
// "net.maxon.datatype.url", "net.maxon.datatype.timevalue", "net.maxon.datatype.id",
// "net.maxon.parametrictype.tuple<id,id>", "net.maxon.parametrictype.cowreference<baselink>",
// "net.maxon.graph.nodepath", "net.maxon.datatype.datadictionary", "net.maxon.graph.graphmodelref",
// "net.maxon.datatype.cstring", "net.maxon.parametrictype.cowreference<net.maxon.interface.uuid>" and the
// arrays "net.maxon.parametrictype.basearray<…>" of Ids, Strings, Datas and (Id, Data) pairs.
template <class T>
const DataType& GetDataType();

class Data {
public:
  Data() = default;
  template <class T>
  explicit Data(const T& value) : _value(value) {}

  bool IsEmpty() const { return _value.index() == 0; }
  bool IsPopulated() const { return !IsEmpty(); }
  // The value's type; an invalid type for an empty value.
  DataType GetType() const;
  // The stored value when it is of type T; null otherwise.
  template <class T>
  const T* GetTypedPtr() const { return std::get_if<T>(&_value); }
  // The value as T, or an error naming both types.
  template <class T>
  Result<T> Get() const;

  friend bool operator==(const Data&, const Data&) = default;

private:
  std::variant<std::monostate, bool, Int32, Int64, Float64, Color, ColorA, Vector, Vector2d, Matrix, String, Url,
               TimeValue, Id, AssetIdWithVersion, ElementLink, NodePath, DataDictionary, StructValue, GraphModelValue,
               CString, Uuid, std::vector<Id>, std::vector<String>, std::vector<Data>, std::vector<std::pair<Id, Data>>>
      _value;
};

// The data type registered under an id (the types above and those registered at run time);
// an error when there is none.
Result<DataType> FindDataType(const Id& id);

// One member of a struct data type.
struct DataTypeMember {
  Id name;
  DataType type;
};
// The result of ordering two values.
enum class COMPARERESULT { LESS = -1, EQUAL = 0, GREATER = 1, INCOMPARABLE = 2 };
// What a struct type defines beyond its members. An operation left empty is not defined:
// the host then answers as for any such type (below).
// A hash that stands for a value across runs and machines (128 bits); empty when the value's
// type has none.
struct UniqueHash {
  UInt64 low = 0;
  UInt64 high = 0;
  bool IsEmpty() const { return low == 0 && high == 0; }
  friend bool operator==(const UniqueHash&, const UniqueHash&) = default;
};
struct DataTypeOperations {
  std::function<COMPARERESULT(const StructValue&, const StructValue&)> compare;
  std::function<UInt64(const StructValue&)> hash;
  std::function<UniqueHash(const StructValue&)> uniqueHash;
};
// Registers a struct data type under id in the registry "net.maxon.registry.datatypes"
// (an empty member list makes an empty struct); releasing the handle unregisters it. An
// error when the id is taken. The members are the type's serialisation description: a
// value is stored and read member by member in their order.
Result<RegistrationHandle> RegisterDataType(const Id& id, std::vector<DataTypeMember> members,
                                            DataTypeOperations operations = {});
// The members of a registered struct type, in order; an error for another id.
Result<std::vector<DataTypeMember>> GetDataTypeMembers(const Id& id);
// The host's order of two values of one struct type: the type's compare, or without one the
// critical console line "Stop: Compare not defined." and INCOMPARABLE (as for values of
// different types or of other kinds).
COMPARERESULT CompareData(const Data& a, const Data& b);
// The host's hash of a struct value: the type's hash, or without one the critical console
// line "Stop: GetHashCode not defined." and 0.
UInt64 GetDataHashCode(const Data& value);
// The host's unique hash of a struct value: the type's unique hash, or without one the
// critical console line "Stop: GetUniqueHashCode not defined." and an empty hash.
UniqueHash GetDataUniqueHashCode(const Data& value);
// A value of a registered struct type. Members not given take an empty value; a member the
// type lacks, or one of another type, is an error, as is a type that is not registered.
Result<Data> MakeStructData(const Id& type, const DataDictionary& members);

// The type error of a value read as another type.
Error DataTypeError(const DataType& stored, const DataType& wanted);

template <class T>
Result<T> Data::Get() const {
  if (const T* value = GetTypedPtr<T>()) return *value;
  return DataTypeError(GetType(), GetDataType<T>());
}

}  // namespace maxon
#pragma GCC visibility pop
