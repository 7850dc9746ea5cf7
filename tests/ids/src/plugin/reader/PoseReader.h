#include "plugin/util/documents/ObjectTagIds.h"
// A reader of the table that declares one of its ids again; its own small ids are its own.
constexpr Int32 kExportPref = 1106;
enum : Int32 { kOwnSwitch = 1, kOwnGroup = 1200 };
