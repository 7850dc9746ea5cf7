// The option text of a command-line scene export ("-ostrelSceneExport"), read into the
// scene export options container: items, switches, whole numbers and format names.
#include <cstdint>
#include <string>

#include "c4d.h"
#include "plugin/export/SceneExportFromOptions.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ParseSceneExportOptions(text.c_str());
  fuzz::ClearHostConsole();
  return 0;
}
