// Description resources (res/description/<name>.res) as the host reads them when it builds
// an element's description: items, groups, cycles, settings, includes, and the values of
// the settings in each parameter's data type.
#include <cstdint>
#include <memory>

#include "c4d.h"
#include "support/FuzzSupport.h"

namespace {

struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  RegisterResourceFolder(Filename(String((fuzz::Scratch().Path() / "res").string())));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Scratch().Write("res/description/fuzzed.res", data, size);
  const std::unique_ptr<Description, DescriptionDeleter> description(Description::Alloc());
  description->LoadDescription(String("fuzzed"));
  fuzz::ClearHostConsole();
  return 0;
}
