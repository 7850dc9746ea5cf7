// Values of custom data types no installed plug-in registers. A host keeps such a value as the
// bytes its type wrote, so the element that holds it still loads, the rest of it works, and a
// save writes the value back as it was.
#pragma once
#include <string>
#include <vector>
#include "c4d_gedata.h"

namespace host_values {

struct KeptValues {
  // A value of the type that holds the bytes its type wrote (its data level first), unread.
  static GeData Make(Int32 type, std::vector<unsigned char> bytes);
  // The kept bytes when the value is such a value, else null.
  static const std::vector<unsigned char>* BytesOf(const GeData& value);
};

// Whether the handler is the one of kept values (their payload is no class of their type).
bool IsKeptValueHandler(const CustomDataTypeHandler* handler);

// Collects, while a document loads on this thread, the types of the values kept unread, and
// names each of them once on the console when the load ends.
class UnknownDataTypeNotices {
public:
  explicit UnknownDataTypeNotices(std::string document);
  ~UnknownDataTypeNotices();
  UnknownDataTypeNotices(const UnknownDataTypeNotices&) = delete;
  UnknownDataTypeNotices& operator=(const UnknownDataTypeNotices&) = delete;

private:
  friend void NoteUnknownDataType(Int32 type);
  std::string _document;
  std::vector<Int32> _types;
  UnknownDataTypeNotices* _outer;
};

// A reader met a value of the type and kept it unread.
void NoteUnknownDataType(Int32 type);

}  // namespace host_values
