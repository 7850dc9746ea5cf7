// GeData values.
#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_gedata.h"
#include "elements/kept_values_internal.h"
#include "registry_internal.h"

// GeData is a tagged value: _type is the id callers see, and _kind says which member of _value is
// in use. Numbers, vectors, times and raw pointers sit in place, while matrices, strings,
// filenames, containers, links and custom data are heap objects the value owns. Setters of owned
// payloads build the new one before Free drops the old, then set _type, _kind and _value together.
// Getters give a neutral result when _kind does not match. Custom data is allocated, copied,
// compared and freed through the handler stored beside it.
static_assert(sizeof(GeData) <= 32, "a value holds numbers, vectors and times in place and the rest out of line");

// Makes a default value of a custom type through its registered handler. Without a handler, or
// when Alloc gives nothing, it returns before a field is set. The handler is moved into Custom,
// which keeps it alive as long as the data it must free.
GeData::GeData(Int32 type, DEFAULTVALUETYPE) {
  std::shared_ptr<const CustomDataTypeHandler> handler = host_registry::SharedCustomDataTypeHandler(type);
  if (!handler) return;
  CustomDataType* data = handler->Alloc();
  if (!data) return;
  _type = type;
  _kind = Kind::Custom;
  _value.custom = new Custom{type, data, std::move(handler)};
}

// The payload pointer is taken over as it is, so other must become nil, or two values would own
// the same object.
GeData::GeData(GeData&& other) noexcept : _type(other._type), _kind(other._kind), _value(other._value) {
  other.MakeNil();
}

GeData& GeData::operator=(const GeData& other) {
  if (this == &other) return *this;
  // Plain values are assigned in place: parameters are read into a caller's value on every
  // query, and a number then costs no allocation; a string or matrix reuses the one held.
  if (IsInline() && other.IsInline()) {
    // Neither side owns memory here, so overwriting the union leaves nothing to free.
    _value = other._value;
    _type = other._type;
    _kind = other._kind;
    return *this;
  }
  // With the same kind on both sides, the object already allocated takes the new contents. The
  // type is copied as well, because kind alone does not fix it: Number serves both DA_LONG and
  // DA_LLONG.
  if (_kind == other._kind) {
    switch (_kind) {
      case Kind::Matrix: *_value.matrix = *other._value.matrix; _type = other._type; return *this;
      case Kind::String: *_value.string = *other._value.string; _type = other._type; return *this;
      case Kind::Filename: *_value.filename = *other._value.filename; _type = other._type; return *this;
      default: break;
    }
  }
  // A value that owns what it points at is copied through a temporary: the source may lie
  // inside what this value frees.
  GeData copy(other);
  *this = std::move(copy);
  return *this;
}

// Frees the old payload, then takes the other's without a copy. The self check keeps Free from
// deleting the very payload about to be taken.
GeData& GeData::operator=(GeData&& other) noexcept {
  if (this != &other) {
    Free();
    _type = other._type;
    _kind = other._kind;
    _value = other._value;
    other.MakeNil();
  }
  return *this;
}

// Deletes whatever _kind marks as owned and leaves the value nil, so the setters can fill it as if
// it were new.
void GeData::Free() {
  switch (_kind) {
    case Kind::Matrix: delete _value.matrix; break;
    case Kind::String: delete _value.string; break;
    case Kind::Filename: delete _value.filename; break;
    case Kind::Container: delete _value.container; break;
    case Kind::Link: delete _value.link; break;
    case Kind::Custom:
      // The handler frees the data before the holder goes, since deleting Custom drops a reference
      // to the handler that may be the last.
      _value.custom->handler->Free(_value.custom->data);
      delete _value.custom;
      break;
    default: break;
  }
  MakeNil();
}

// Overwrites the fields without freeing them, so this value must own nothing when it is called.
// Owned payloads get an object of their own; the rest are copied with the union.
void GeData::CopyFrom(const GeData& other) {
  _type = other._type;
  _kind = other._kind;
  switch (other._kind) {
    case Kind::Matrix: _value.matrix = new Matrix(*other._value.matrix); break;
    case Kind::String: _value.string = new String(*other._value.string); break;
    case Kind::Filename: _value.filename = new Filename(*other._value.filename); break;
    case Kind::Container: _value.container = new BaseContainer(*other._value.container); break;
    case Kind::Link: _value.link = new BaseLink(*other._value.link); break;
    case Kind::Custom: {
      const Custom& custom = *other._value.custom;
      const CustomDataTypeHandler& handler = *custom.handler;
      CustomDataType* copy = handler.Alloc();
      // If Copy fails, the new object goes back to its handler and this value turns nil; otherwise
      // it would claim the Custom kind set above without a payload. A successful copy shares the
      // source's handler.
      if (copy && handler.Copy(custom.data, copy)) {
        _value.custom = new Custom{custom.type, copy, custom.handler};
      } else {
        if (copy) handler.Free(copy);
        MakeNil();
      }
      break;
    }
    default: _value = other._value; break;
  }
}

// A Real is cut towards zero, so 2.9 reads as 2 and -2.9 as -2. Kinds other than Number and Real
// give 0.
Int64 GeData::GetInt64() const {
  if (_kind == Kind::Number) return _value.number;
  if (_kind == Kind::Real) return static_cast<Int64>(_value.real);
  return 0;
}

Float GeData::GetFloat() const {
  if (_kind == Kind::Real) return _value.real;
  if (_kind == Kind::Number) return static_cast<Float>(_value.number);
  return 0.0;
}

// On another kind the reference is to a static zero, so callers need no check. Otherwise it points
// into this value and holds until the value is changed or destroyed.
const Vector& GeData::GetVector() const {
  static const Vector zero;
  return _kind == Kind::Vector ? _value.vector : zero;
}
const Matrix& GeData::GetMatrix() const {
  static const Matrix identity;
  return _kind == Kind::Matrix ? *_value.matrix : identity;
}
const String& GeData::GetString() const {
  static const String empty;
  return _kind == Kind::String ? *_value.string : empty;
}
const Filename& GeData::GetFilename() const {
  static const Filename empty;
  return _kind == Kind::Filename ? *_value.filename : empty;
}
const BaseTime& GeData::GetTime() const {
  static const BaseTime zero;
  return _kind == Kind::Time ? _value.time : zero;
}
// Hands out the held container itself, still owned by this value: changes made through the pointer
// change the value, although the method is const.
BaseContainer* GeData::GetContainer() const { return _kind == Kind::Container ? _value.container : nullptr; }
BaseLink* GeData::GetBaseLink() const { return _kind == Kind::Link ? _value.link : nullptr; }
BaseList2D* GeData::GetLink(const BaseDocument* doc, Int32 instanceOf) const {
  const BaseLink* link = GetBaseLink();
  return link ? link->GetLink(doc, instanceOf) : nullptr;
}
void* GeData::GetVoid() const { return _kind == Kind::Void ? _value.pointer : nullptr; }
CustomDataType* GeData::GetCustomDataType(Int32 type) const {
  // A kept value's payload is no object of its type's class: nobody is there to read it.
  if (_kind != Kind::Custom) return nullptr;
  const Custom& custom = *_value.custom;
  // The stored id must equal the one asked for, as this is the check a caller relies on before
  // treating the data as that type's class.
  return custom.type == type && !host_values::IsKeptValueHandler(custom.handler.get()) ? custom.data : nullptr;
}

// The inline setters copy their argument first: it may be this value's own payload.
void GeData::SetInt32(Int32 v) { Free(); _type = DA_LONG; _kind = Kind::Number; _value.number = v; }
// Shares the Number kind with SetInt32 but stores another type id, so operator== tells a 5 set
// here from a 5 set there.
void GeData::SetInt64(Int64 v) { Free(); _type = DA_LLONG; _kind = Kind::Number; _value.number = v; }
void GeData::SetFloat(Float v) { Free(); _type = DA_REAL; _kind = Kind::Real; _value.real = v; }
void GeData::SetVector(const Vector& v) {
  const Vector copy = v;
  Free();
  _type = DA_VECTOR;
  _kind = Kind::Vector;
  _value.vector = copy;
}
void GeData::SetTime(const BaseTime& v) {
  const BaseTime copy = v;
  Free();
  _type = DA_TIME;
  _kind = Kind::Time;
  _value.time = copy;
}
void GeData::SetVoid(void* v) { Free(); _type = DA_VOID; _kind = Kind::Void; _value.pointer = v; }
// The copy is made before Free because v may be the matrix held here, as in
// value.SetMatrix(value.GetMatrix()). If the allocation throws, the old payload is still in place.
void GeData::SetMatrix(const Matrix& v) {
  Matrix* copy = new Matrix(v);
  Free();
  _type = DA_MATRIX;
  _kind = Kind::Matrix;
  _value.matrix = copy;
}
void GeData::SetString(const String& v) {
  String* copy = new String(v);
  Free();
  _type = DA_STRING;
  _kind = Kind::String;
  _value.string = copy;
}
void GeData::SetFilename(const Filename& v) {
  Filename* copy = new Filename(v);
  Free();
  _type = DA_FILENAME;
  _kind = Kind::Filename;
  _value.filename = copy;
}

// The argument may be a container nested in the one held here, so it is copied before the old one
// is deleted.
void GeData::SetContainer(const BaseContainer& v) {
  BaseContainer* copy = new BaseContainer(v);
  Free();
  _type = DA_CONTAINER;
  _kind = Kind::Container;
  _value.container = copy;
}

// The kind becomes Link whatever the element is, so GetBaseLink returns a link object even after a
// null element.
void GeData::SetBaseList2D(BaseList2D* element) {
  BaseLink* link = new BaseLink();
  link->SetLink(element);
  Free();
  _type = DA_ALIASLINK;
  _kind = Kind::Link;
  _value.link = link;
}

void GeData::SetBaseLink(const BaseLink& v) {
  BaseLink* link = new BaseLink(v);
  Free();
  _type = DA_ALIASLINK;
  _kind = Kind::Link;
  _value.link = link;
}

// Copies data through the handler registered for the type. Without a handler, or when Alloc or
// Copy fails, the value ends up nil rather than unchanged, and the result is false.
Bool GeData::SetCustomDataType(Int32 type, const CustomDataType& data) {
  std::shared_ptr<const CustomDataTypeHandler> handler = host_registry::SharedCustomDataTypeHandler(type);
  CustomDataType* copy = handler ? handler->Alloc() : nullptr;
  if (copy && !handler->Copy(&data, copy)) {
    handler->Free(copy);
    copy = nullptr;
  }
  // Runs after the copy, since data may be this value's own payload, and before the failure check,
  // so that a failure clears the value too.
  Free();
  if (!copy) return false;
  _type = type;
  _kind = Kind::Custom;
  _value.custom = new Custom{type, copy, std::move(handler)};
  return true;
}

// Type and kind must agree before payloads are looked at, so an integer 1 and a real 1.0 differ.
// Owned payloads compare by content and Void by address; a Real NaN is unequal even to itself.
Bool operator==(const GeData& a, const GeData& b) {
  if (a._type != b._type || a._kind != b._kind) return false;
  switch (a._kind) {
    case GeData::Kind::None: return true;
    case GeData::Kind::Number: return a._value.number == b._value.number;
    case GeData::Kind::Real: return a._value.real == b._value.real;
    case GeData::Kind::Vector: return a._value.vector == b._value.vector;
    case GeData::Kind::Time: return a._value.time == b._value.time;
    case GeData::Kind::Void: return a._value.pointer == b._value.pointer;
    case GeData::Kind::Matrix: return *a._value.matrix == *b._value.matrix;
    case GeData::Kind::String: return *a._value.string == *b._value.string;
    case GeData::Kind::Filename: return *a._value.filename == *b._value.filename;
    case GeData::Kind::Container: return *a._value.container == *b._value.container;
    case GeData::Kind::Link: return *a._value.link == *b._value.link;
    case GeData::Kind::Custom: {
      const GeData::Custom& ca = *a._value.custom;
      const GeData::Custom& cb = *b._value.custom;
      // Two values can share a type id while one holds kept bytes and the other an object of the
      // type's class. Compare would then read one payload as the other's class, so they count as
      // different first.
      if (host_values::IsKeptValueHandler(ca.handler.get()) != host_values::IsKeptValueHandler(cb.handler.get()))
        return false;
      return ca.handler->Compare(ca.data, cb.data) == 0;
    }
  }
  return false;
}
