// A module's string table (res/strings.str) as the host reads it at start-up, and the
// strings of a few ids with their '#' arguments filled in.
#include <cstdint>

#include "c4d.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Scratch().Write("plugin/res/strings.str", data, size);
  if (g_resource.Init(Filename(String((fuzz::Scratch().Path() / "plugin").string())))) {
    for (Int32 id = 1000; id < 1004; ++id) {
      GeLoadString(id);
      GeLoadString(id, String("one"), String("two"));
    }
  }
  g_resource.Free();
  fuzz::ClearHostConsole();
  return 0;
}
