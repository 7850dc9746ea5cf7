// The channel list a Substance node keeps in the document ("available_channels"):
// name;index pairs separated by ';'.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugin/shader/node/OstrelParamBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto channels = ParseSubstanceChannels(text);
  std::size_t separators = 0;
  for (const char c : text) separators += c == ';';
  // One channel per name, a name every second item.
  if (channels.size() != (separators + 2) / 2) std::abort();
  return 0;
}
