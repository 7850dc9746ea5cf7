// GeData: one value of any kind the host stores in containers and parameters.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include "c4d_basetime.h"
#include "c4d_math.h"
#include "c4d_string.h"
#include "c4d_types.h"

class AliasTrans;
class BaseContainer;
class BaseDocument;
class BaseLink;
class BaseList2D;
class HyperFile;
namespace host_values {
struct KeptValues;
}

// Kinds of stored values (GeData::GetType, BaseContainer::GetType).
enum : Int32 {
  DA_NIL = 0,
  DA_LLONG = 5,
  DA_VOID = 14,
  DA_LONG = 15,
  DA_REAL = 19,
  DA_TIME = 22,
  DA_VECTOR = 23,
  DA_MATRIX = 25,
  DA_STRING = 130,
  DA_FILENAME = 131,
  DA_CONTAINER = 132,
  DA_ALIASLINK = 133,
  DA_CUSTOMDATATYPE = 1000000,  // values of registered custom types carry their own type id
};

// Data types of description parameters. Bools are stored as DA_LONG values.
enum : Int32 {
  DTYPE_NONE = 0,
  DTYPE_GROUP = 1,
  DTYPE_COLOR = 3,
  DTYPE_SUBCONTAINER = 5,
  DTYPE_BUTTON = 8,
  DTYPE_DYNAMIC = 10,
  DTYPE_SEPARATOR = 11,
  DTYPE_STATICTEXT = 12,
  DTYPE_LONG = 15,
  DTYPE_REAL = 19,
  DTYPE_TIME = 22,
  DTYPE_VECTOR = 23,
  DTYPE_MATRIX = 25,
  DTYPE_STRING = 130,
  DTYPE_FILENAME = 131,
  DTYPE_BASELISTLINK = 133,
  // The value type of the description types that carry no plain value of their own.
  DTYPE_OTHER = 400006000,
  DTYPE_BOOL = 400006001,
};

// Base of the payload of custom data types. The handler registered for a type id knows the
// payload's real class and allocates, copies, compares and frees it.
struct CustomDataType {};

class CustomDataTypeHandler {
public:
  virtual ~CustomDataTypeHandler() = default;
  virtual CustomDataType* Alloc() const = 0;
  virtual void Free(CustomDataType* data) const = 0;
  virtual Bool Copy(const CustomDataType* source, CustomDataType* dest) const = 0;
  // 0 when equal.
  virtual Int32 Compare(const CustomDataType* a, const CustomDataType* b) const = 0;
  virtual Bool Write(const CustomDataType*, HyperFile*) const { return true; }
  virtual Bool Read(CustomDataType*, HyperFile*, Int32 /*level*/) const { return true; }
  // The level written with every value of the type; a file hands the stored level back to
  // Read, so a type can still read what older versions of it wrote.
  virtual Int32 GetDiskLevel() const { return 0; }
  // Points links inside the payload at copies made in the same clone.
  virtual void TranslateLinks(CustomDataType*, AliasTrans*) const {}
};

// A handler for a payload class T with a default constructor, copy assignment and ==.
template <typename T>
class SimpleCustomDataTypeHandler : public CustomDataTypeHandler {
public:
  CustomDataType* Alloc() const override { return new T(); }
  void Free(CustomDataType* data) const override { delete static_cast<T*>(data); }
  Bool Copy(const CustomDataType* s, CustomDataType* d) const override {
    *static_cast<T*>(d) = *static_cast<const T*>(s);
    return true;
  }
  Int32 Compare(const CustomDataType* a, const CustomDataType* b) const override {
    return *static_cast<const T*>(a) == *static_cast<const T*>(b) ? 0 : 1;
  }
};

// Registers the handler of a custom data type id (false when the id is taken or registration
// is refused). Lookup gives null for unknown ids.
Bool RegisterCustomDataTypeHandler(Int32 type, std::shared_ptr<const CustomDataTypeHandler> handler);
const CustomDataTypeHandler* FindCustomDataTypeHandler(Int32 type);

enum DEFAULTVALUETYPE { DEFAULTVALUE };

class GeData {
public:
  GeData() = default;
  GeData(Bool v) { SetInt32(v ? 1 : 0); }
  GeData(Int32 v) { SetInt32(v); }
  GeData(Int64 v) { SetInt64(v); }
  GeData(Float v) { SetFloat(v); }
  GeData(const Vector& v) { SetVector(v); }
  GeData(const Matrix& v) { SetMatrix(v); }
  GeData(const String& v) { SetString(v); }
  GeData(const char* v) { SetString(String(v)); }
  GeData(const Filename& v) { SetFilename(v); }
  GeData(const BaseTime& v) { SetTime(v); }
  GeData(const BaseContainer& v) { SetContainer(v); }
  GeData(BaseList2D* link) { SetBaseList2D(link); }
  GeData(const BaseLink& link) { SetBaseLink(link); }
  GeData(Int32 type, const CustomDataType& data) { SetCustomDataType(type, data); }
  // The default value of a custom data type.
  GeData(Int32 type, DEFAULTVALUETYPE);
  GeData(const GeData& other) { CopyFrom(other); }
  GeData(GeData&& other) noexcept;
  GeData& operator=(const GeData& other);
  GeData& operator=(GeData&& other) noexcept;
  ~GeData() {
    if (!IsInline()) Free();
  }

  void Free();
  Int32 GetType() const { return _type; }
  Bool IsNil() const { return _type == DA_NIL; }

  // Numbers convert among each other; other kinds give the zero value.
  Bool GetBool() const { return GetInt64() != 0; }
  Int32 GetInt32() const { return static_cast<Int32>(GetInt64()); }
  Int64 GetInt64() const;
  Float GetFloat() const;
  const Vector& GetVector() const;
  const Matrix& GetMatrix() const;
  const String& GetString() const;
  const Filename& GetFilename() const;
  const BaseTime& GetTime() const;
  // The stored container (null unless this is a container).
  BaseContainer* GetContainer() const;
  BaseLink* GetBaseLink() const;
  // The linked element, when it is alive and (with a document) belongs to that document and
  // (with instanceOf) is an instance of that type.
  BaseList2D* GetLink(const BaseDocument* doc, Int32 instanceOf = 0) const;
  void* GetVoid() const;
  // The payload when this holds custom data of that type, else null.
  CustomDataType* GetCustomDataType(Int32 type) const;
  template <typename T>
  T* GetCustomDataType(Int32 type) const { return static_cast<T*>(GetCustomDataType(type)); }

  void SetInt32(Int32 v);
  void SetInt64(Int64 v);
  void SetFloat(Float v);
  void SetVector(const Vector& v);
  void SetMatrix(const Matrix& v);
  void SetString(const String& v);
  void SetFilename(const Filename& v);
  void SetTime(const BaseTime& v);
  void SetContainer(const BaseContainer& v);
  void SetBaseList2D(BaseList2D* link);
  void SetBaseLink(const BaseLink& link);
  void SetVoid(void* v);
  // False (and nil) when no handler is registered for the type.
  Bool SetCustomDataType(Int32 type, const CustomDataType& data);

  friend Bool operator==(const GeData& a, const GeData& b);
  friend Bool operator!=(const GeData& a, const GeData& b) { return !(a == b); }

private:
  // The host's document readers keep a value of a type no installed plug-in registers.
  friend struct host_values::KeptValues;
  // A value keeps the handler it was made with: it can be copied and freed after its type's
  // registration has gone.
  struct Custom {
    Int32 type;
    CustomDataType* data;
    std::shared_ptr<const CustomDataTypeHandler> handler;
  };
  // What the payload holds. Numbers, vectors and times are stored in the value itself; larger
  // or rarer payloads live out of line, so that a value costs little more than its bytes.
  enum class Kind : UChar { None, Number, Real, Vector, Time, Void, Matrix, String, Filename, Container, Link, Custom };
  union Payload {
    Payload() : number(0) {}
    Int64 number;
    Float real;
    Vector vector;
    BaseTime time;
    void* pointer;
    Matrix* matrix;
    String* string;
    Filename* filename;
    BaseContainer* container;
    BaseLink* link;
    Custom* custom;
  };
  // True for the kinds whose payload is held in the value (copied as bytes, nothing to free).
  Bool IsInline() const { return _kind <= Kind::Void; }
  void CopyFrom(const GeData& other);
  // Forgets the payload without freeing it: it was moved away, freed already or never made.
  void MakeNil() {
    _type = DA_NIL;
    _kind = Kind::None;
    _value.number = 0;
  }

  Int32 _type = DA_NIL;
  Kind _kind = Kind::None;
  Payload _value;
};
// Declared outside the class too: a friend declaration alone leaves it hidden in the library.
Bool operator==(const GeData& a, const GeData& b);
#pragma GCC visibility pop
