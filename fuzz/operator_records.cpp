// The editor settings an operator graph import reads from a scene file: an assignment record
// (fields joined with ':', '\' escapes) read into an entry, and the key array layout is not
// text. The record comes from the file as it stands, so any bytes may arrive.
#include <cstdint>
#include <string>

#include "c4d.h"
#include "plugin/translators/scene/OperatorNodeSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string record(reinterpret_cast<const char*>(data), size);
  SplitRecordFields(record);
  BaseContainer container;
  // No document: references find nothing and no transform target is made.
  ReadAssignmentRecord(record, container, 0, nullptr, nullptr);
  return 0;
}
