// The stand-in libraries export their API and nothing else, so that loading them (and every
// plug-in that links them) binds few symbols.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "c4d.h"
#include "ox/ox.h"

namespace library_exports_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The library that holds the function, opened again by its file name.
void* LibraryOf(void* function, std::string& file) {
  Dl_info info{};
  if (!dladdr(function, &info) || !info.dli_fname) return nullptr;
  file = info.dli_fname;
  return dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
}

TEST(LibraryExports, ApiFunctionsResolveAndInnerFunctionsStayInside) {
  struct Library {
    void* api;
    const char* apiName;
    const char* innerName;  // a function the library's own units share
  };
  const Library libraries[] = {
      {reinterpret_cast<void*>(&HostAllocClear), "_Z14HostAllocClearl", "_ZN13host_elements14NextDirtyStampEv"},
      {reinterpret_cast<void*>(&OxUniverseDestroy), "_Z17OxUniverseDestroyP10OtUniverse", "_ZN2ox10AllEntriesEv"},
  };
  for (const Library& library : libraries) {
    std::string file;
    void* handle = LibraryOf(library.api, file);
    ASSERT_NE(handle, nullptr) << library.apiName;
    SCOPED_TRACE(file);
    EXPECT_EQ(dlsym(handle, library.apiName), library.api);
    EXPECT_EQ(dlsym(handle, library.innerName), nullptr);
    dlclose(handle);
  }
}

}  // namespace

}  // namespace library_exports_test
