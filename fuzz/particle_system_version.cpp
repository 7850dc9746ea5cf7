// The version text the particle system's library answers: its major version and the three
// decimal fields behind the colour rule. The input is the text.
#include <cstdint>
#include <string>

#include "c4d_string.h"
#include "plugin/translators/particles/XPLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String text(std::string(reinterpret_cast<const char*>(data), size).c_str());
  XPLibrary::MajorVersionOf(text);
  XPLibrary::IsLegacyColorVersion(XPLibrary::ParseVersion(text));
  return 0;
}
