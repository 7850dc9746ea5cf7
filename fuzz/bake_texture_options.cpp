// The option text of a command-line texture bake ("-ostrelBakeTexture"), read into the bake
// settings container, and UDIM tile lists as the bake command reads them.
#include <cstdint>
#include <string>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "plugin/bake/TextureBakeFromOptions.h"
#include "plugin/bake/TextureBakeSettings.h"
#include "support/FuzzSupport.h"

namespace {
BaseDocument* g_document = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  g_document = BaseDocument::Alloc();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  BaseContainer options;
  FillTextureBakeOptions(text.c_str(), g_document, options);
  TextureBakeSettings settings;
  settings.ParseUdimList(String(text.c_str()));
  fuzz::ClearHostConsole();
  return 0;
}
