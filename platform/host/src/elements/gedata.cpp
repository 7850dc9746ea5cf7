// GeData values and the table of custom data type handlers.
#include <map>
#include <mutex>
#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_gedata.h"
#include "elements/kept_values_internal.h"
#include "registry_internal.h"

namespace {
// The table and its mutex live as long as the process: the plug-in registry, destroyed at
// exit in an order of its own, forgets handlers of the types it registered.
std::mutex& HandlerMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::map<Int32, std::shared_ptr<const CustomDataTypeHandler>>& Handlers() {
  static auto* handlers = new std::map<Int32, std::shared_ptr<const CustomDataTypeHandler>>;
  return *handlers;
}
}  // namespace

Bool RegisterCustomDataTypeHandler(Int32 type, std::shared_ptr<const CustomDataTypeHandler> handler) {
  if (!handler || host_registry::IsRegistrationRefused(type)) return false;
  std::lock_guard lock(HandlerMutex());
  return Handlers().emplace(type, std::move(handler)).second;
}

namespace {
std::shared_ptr<const CustomDataTypeHandler> HandlerOf(Int32 type) {
  host_registry::EnsureHostTypes();
  std::lock_guard lock(HandlerMutex());
  const auto it = Handlers().find(type);
  return it == Handlers().end() ? nullptr : it->second;
}
}  // namespace

const CustomDataTypeHandler* FindCustomDataTypeHandler(Int32 type) { return HandlerOf(type).get(); }

namespace host_registry {
void ForgetCustomDataTypeHandler(Int32 type, const CustomDataTypeHandler* handler) {
  std::lock_guard lock(HandlerMutex());
  const auto it = Handlers().find(type);
  if (it != Handlers().end() && it->second.get() == handler) Handlers().erase(it);
}
void EnsureCustomDataTypeHandlers() { Handlers(); }
}  // namespace host_registry

GeData::GeData(Int32 type, DEFAULTVALUETYPE) {
  std::shared_ptr<const CustomDataTypeHandler> handler = HandlerOf(type);
  if (!handler) return;
  CustomDataType* data = handler->Alloc();
  if (!data) return;
  _type = type;
  _value = Custom{type, data, std::move(handler)};
}

GeData::GeData(GeData&& other) noexcept : _type(other._type), _value(std::move(other._value)) {
  other._type = DA_NIL;
  other._value = std::monostate{};
}

GeData& GeData::operator=(const GeData& other) {
  if (this == &other) return *this;
  // A value that owns what it points at (a container, a link, custom data), on either side, is
  // copied through a temporary: the source may lie inside what this value frees. Plain values
  // are assigned in place: parameters are read into a caller's value on every query, and a
  // number then costs no temporary.
  const auto owns = [](const auto& value) {
    return std::holds_alternative<BaseContainer*>(value) || std::holds_alternative<BaseLink*>(value) ||
           std::holds_alternative<Custom>(value);
  };
  if (owns(other._value) || owns(_value)) {
    GeData copy(other);
    *this = std::move(copy);
    return *this;
  }
  _value = other._value;
  _type = other._type;
  return *this;
}

GeData& GeData::operator=(GeData&& other) noexcept {
  if (this != &other) {
    Free();
    _type = other._type;
    _value = std::move(other._value);
    other._type = DA_NIL;
    other._value = std::monostate{};
  }
  return *this;
}

void GeData::Free() {
  if (auto* bc = std::get_if<BaseContainer*>(&_value)) delete *bc;
  if (auto* link = std::get_if<BaseLink*>(&_value)) delete *link;
  if (auto* custom = std::get_if<Custom>(&_value)) custom->handler->Free(custom->data);
  _value = std::monostate{};
  _type = DA_NIL;
}

void GeData::CopyFrom(const GeData& other) {
  _type = other._type;
  if (auto* bc = std::get_if<BaseContainer*>(&other._value)) {
    _value = new BaseContainer(**bc);
  } else if (auto* link = std::get_if<BaseLink*>(&other._value)) {
    _value = new BaseLink(**link);
  } else if (auto* custom = std::get_if<Custom>(&other._value)) {
    const CustomDataTypeHandler& handler = *custom->handler;
    CustomDataType* copy = handler.Alloc();
    if (copy && handler.Copy(custom->data, copy)) {
      _value = Custom{custom->type, copy, custom->handler};
    } else {
      if (copy) handler.Free(copy);
      _type = DA_NIL;
      _value = std::monostate{};
    }
  } else {
    _value = other._value;
  }
}

Int64 GeData::GetInt64() const {
  if (auto* i = std::get_if<Int64>(&_value)) return *i;
  if (auto* f = std::get_if<Float>(&_value)) return static_cast<Int64>(*f);
  return 0;
}

Float GeData::GetFloat() const {
  if (auto* f = std::get_if<Float>(&_value)) return *f;
  if (auto* i = std::get_if<Int64>(&_value)) return static_cast<Float>(*i);
  return 0.0;
}

const Vector& GeData::GetVector() const {
  static const Vector zero;
  auto* v = std::get_if<Vector>(&_value);
  return v ? *v : zero;
}
const Matrix& GeData::GetMatrix() const {
  static const Matrix identity;
  auto* v = std::get_if<Matrix>(&_value);
  return v ? *v : identity;
}
const String& GeData::GetString() const {
  static const String empty;
  auto* v = std::get_if<String>(&_value);
  return v ? *v : empty;
}
const Filename& GeData::GetFilename() const {
  static const Filename empty;
  auto* v = std::get_if<Filename>(&_value);
  return v ? *v : empty;
}
const BaseTime& GeData::GetTime() const {
  static const BaseTime zero;
  auto* v = std::get_if<BaseTime>(&_value);
  return v ? *v : zero;
}
BaseContainer* GeData::GetContainer() const {
  auto* v = std::get_if<BaseContainer*>(&_value);
  return v ? *v : nullptr;
}
BaseLink* GeData::GetBaseLink() const {
  auto* v = std::get_if<BaseLink*>(&_value);
  return v ? *v : nullptr;
}
BaseList2D* GeData::GetLink(const BaseDocument* doc, Int32 instanceOf) const {
  const BaseLink* link = GetBaseLink();
  return link ? link->GetLink(doc, instanceOf) : nullptr;
}
void* GeData::GetVoid() const {
  auto* v = std::get_if<void*>(&_value);
  return v ? *v : nullptr;
}
CustomDataType* GeData::GetCustomDataType(Int32 type) const {
  // A kept value's payload is no object of its type's class: nobody is there to read it.
  auto* v = std::get_if<Custom>(&_value);
  return v && v->type == type && !host_values::IsKeptValueHandler(v->handler.get()) ? v->data : nullptr;
}

void GeData::SetInt32(Int32 v) { Free(); _type = DA_LONG; _value = Int64(v); }
void GeData::SetInt64(Int64 v) { Free(); _type = DA_LLONG; _value = v; }
void GeData::SetFloat(Float v) { Free(); _type = DA_REAL; _value = v; }
void GeData::SetVector(const Vector& v) { Free(); _type = DA_VECTOR; _value = v; }
void GeData::SetMatrix(const Matrix& v) { Free(); _type = DA_MATRIX; _value = v; }
void GeData::SetString(const String& v) { Free(); _type = DA_STRING; _value = v; }
void GeData::SetFilename(const Filename& v) { Free(); _type = DA_FILENAME; _value = v; }
void GeData::SetTime(const BaseTime& v) { Free(); _type = DA_TIME; _value = v; }
void GeData::SetVoid(void* v) { Free(); _type = DA_VOID; _value = v; }

void GeData::SetContainer(const BaseContainer& v) {
  BaseContainer* copy = new BaseContainer(v);
  Free();
  _type = DA_CONTAINER;
  _value = copy;
}

void GeData::SetBaseList2D(BaseList2D* element) {
  BaseLink* link = new BaseLink();
  link->SetLink(element);
  Free();
  _type = DA_ALIASLINK;
  _value = link;
}

void GeData::SetBaseLink(const BaseLink& v) {
  BaseLink* link = new BaseLink(v);
  Free();
  _type = DA_ALIASLINK;
  _value = link;
}

Bool GeData::SetCustomDataType(Int32 type, const CustomDataType& data) {
  Free();
  std::shared_ptr<const CustomDataTypeHandler> handler = HandlerOf(type);
  if (!handler) return false;
  CustomDataType* copy = handler->Alloc();
  if (!copy) return false;
  if (!handler->Copy(&data, copy)) {
    handler->Free(copy);
    return false;
  }
  _type = type;
  _value = Custom{type, copy, std::move(handler)};
  return true;
}

Bool operator==(const GeData& a, const GeData& b) {
  if (a._type != b._type) return false;
  switch (a._type) {
    case DA_NIL: return true;
    case DA_CONTAINER: return *a.GetContainer() == *b.GetContainer();
    case DA_ALIASLINK: return *a.GetBaseLink() == *b.GetBaseLink();
    default: break;
  }
  if (auto* ca = std::get_if<GeData::Custom>(&a._value)) {
    auto* cb = std::get_if<GeData::Custom>(&b._value);
    if (!cb || host_values::IsKeptValueHandler(ca->handler.get()) != host_values::IsKeptValueHandler(cb->handler.get()))
      return false;
    return ca->handler->Compare(ca->data, cb->data) == 0;
  }
  return a._value == b._value;
}
