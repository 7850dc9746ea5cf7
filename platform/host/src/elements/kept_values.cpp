// Values of custom data types no installed plug-in registers, kept as their type wrote them.
#include <algorithm>
#include <memory>
#include "c4d_general.h"
#include "elements/kept_values_internal.h"

namespace {

// Wraps the raw bytes of a custom value in a GeData that carries the value's type id. Make gives
// such values one private handler, so GeData copies, compares and frees them like other custom
// data, and BytesOf recognises them by that handler's address. Separately, UnknownDataTypeNotices
// objects form a stack per thread: NoteUnknownDataType adds to the innermost one, whose destructor
// prints a warning per type.
struct KeptData : CustomDataType {
  std::vector<unsigned char> bytes;
  bool operator==(const KeptData& other) const { return bytes == other.bytes; }
};

// Copies and compares the kept bytes; it is never registered for a type.
const std::shared_ptr<const CustomDataTypeHandler>& KeptHandler() {
  // The shared pointer is allocated and not deleted, so the handler is still there for kept values
  // destroyed late at exit.
  static const auto* handler = new std::shared_ptr<const CustomDataTypeHandler>(
      std::make_shared<SimpleCustomDataTypeHandler<KeptData>>());
  return *handler;
}

// The innermost notices object alive on this thread, or null when there is none.
thread_local host_values::UnknownDataTypeNotices* t_notices = nullptr;

}  // namespace

namespace host_values {

// release passes the data to Custom, and GeData::Free later returns it through the kept handler.
// Empty bytes still make a kept value, for which BytesOf gives an empty vector and not null.
GeData KeptValues::Make(Int32 type, std::vector<unsigned char> bytes) {
  auto data = std::make_unique<KeptData>();
  data->bytes = std::move(bytes);
  GeData value;
  value._type = type;
  value._kind = GeData::Kind::Custom;
  value._value.custom = new GeData::Custom{type, data.release(), KeptHandler()};
  return value;
}

const std::vector<unsigned char>* KeptValues::BytesOf(const GeData& value) {
  const GeData::Custom* custom = value._kind == GeData::Kind::Custom ? value._value.custom : nullptr;
  if (!custom || !IsKeptValueHandler(custom->handler.get())) return nullptr;
  return &static_cast<const KeptData*>(custom->data)->bytes;
}

bool IsKeptValueHandler(const CustomDataTypeHandler* handler) { return handler && handler == KeptHandler().get(); }

UnknownDataTypeNotices::UnknownDataTypeNotices(std::string document)
    : _document(std::move(document)), _outer(t_notices) {
  t_notices = this;
}

UnknownDataTypeNotices::~UnknownDataTypeNotices() {
  // Each object puts back the one it found, so nested ones must end in reverse order on the thread
  // that made them, as scoped locals do.
  t_notices = _outer;
  for (const Int32 type : _types)
    GePrint(String("Warning: " + _document + ": values of data type " + std::to_string(type) +
                   ", which no installed plug-in provides, are kept as they were"));
}

// Types 7, 9, 7 leave 7 and 9 in the list, hence two warnings. With no notices object on this
// thread, the call does nothing.
void NoteUnknownDataType(Int32 type) {
  if (!t_notices) return;
  std::vector<Int32>& types = t_notices->_types;
  if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
}

}  // namespace host_values
