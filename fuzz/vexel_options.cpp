// The denoiser tool's command line: the input's NUL-separated pieces are the arguments
// after the program name. An accepted command line holds only values in their ranges.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "VexelOptions.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> args = fuzz::SplitAtNul(data, size);
  VexelOptions options;
  std::string error;
  if (!ParseVexelOptions(args, options, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (options.input.empty() || options.output.empty()) std::abort();
  if (options.patchRadius < 0 || options.patchRadius > 10 || options.searchRadius < 1 || options.searchRadius > 30)
    std::abort();
  if (!std::isfinite(options.strength) || options.strength <= 0.0 || options.strength > 100.0) std::abort();
  if (options.threads == 0 || options.threads < -1 || options.threads > 256) std::abort();
  for (const std::string& name : options.layers)
    if (name.empty()) std::abort();
  for (const std::string& name : options.features)
    if (name.empty()) std::abort();
  return 0;
}
