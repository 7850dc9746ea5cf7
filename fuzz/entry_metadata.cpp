// Renderer metadata as the entry records read it: widgets, units, ranges, enum menus, option
// lists, default texts and arrays, custom parameter names. Each input is a metadata file for
// one entry with every parameter kind; a fresh record, its defaults and its description are
// built from it.
#include <cstdint>
#include <string>

#include "c4d_description.h"
#include "ox/ox.h"
#include "ox_testing.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "support/FuzzSupport.h"

namespace {

constexpr const char* kEntry = R"(
entry fuzz_all shader RGBA
  param b BYTE 3
  param i INT 5
  param u UINT 7
  param f FLOAT 1.5
  param c RGB 0.5 0.25 1
  param ca RGBA 0.1 0.2 0.3 0.4
  param v VECTOR 2 4 -6
  param v2 VECTOR2 1 2
  param s STRING "hello"
  param n NODE
  param m MATRIX identity
  param e ENUM b a,b,c
  param fa ARRAY FLOAT 1 2 3
  param ia ARRAY INT 4 5
  param va ARRAY VECTOR
  param sa ARRAY STRING
  output out_color RGBA
  output out_vector VECTOR
)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  OxBegin();
  OxTestingAddEntryTable("fuzz_all", kEntry);
  RegisterCustomDataTypesAndGuis();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::Scratch().Write("entry.mtd", data, size);
  OxMetaDataLoadFile(path.c_str());
  TranslatorUtil util;
  util.GetEntryRecord("fuzz_all");
  BaseContainer defaults;
  util.SetEntryDefaults(&defaults, "fuzz_all");
  Description description;
  util.BuildEntryDescription(nullptr, nullptr, &description, "fuzz_all");
  return 0;
}
