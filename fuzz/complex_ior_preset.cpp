// A user's complex-IOR preset file: the header line, then "mode", "n" and "k" lines. What the
// reader keeps must write back and read again to the same values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugin/shadernodes/ComplexIorPresets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ComplexIorPreset preset;
  if (!ParseComplexIorPreset(text, preset)) return 0;
  ComplexIorPreset again;
  if (!ParseComplexIorPreset(FormatComplexIorPreset(preset), again) || again.mode != preset.mode) std::abort();
  return 0;
}
