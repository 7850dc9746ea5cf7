// Parameter metadata texts from renderer metadata files: the preset list of a preset popup
// (the first byte picks the parameter's renderer type), the shader classification words
// and the normalised AOV names.
#include <cstdint>
#include <string>

#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/registry/C4DOxShaders.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr Int32 kTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 15};
  const Int32 type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const C4DOxParamPresetPopupExtension presets("fuzz.param", type, text.c_str(), text.c_str());
  const auto copy = presets.Clone();

  C4DOxShaderInfo shader("fuzz");
  shader.ParseClassification(text.c_str());
  (void)NormalizeAovName(text.c_str());
  fuzz::ClearHostConsole();
  return 0;
}
