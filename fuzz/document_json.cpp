// The host program's JSON documents: objects, tags, materials, shaders, render settings and
// video posts with their parameters, links resolved by name.
#include <cstdint>
#include <memory>
#include <string>

#include "c4d.h"
#include "hostapp/document_json.h"
#include "support/FuzzSupport.h"

namespace {

struct DocumentDeleter {
  void operator()(BaseDocument* document) const { BaseDocument::Free(document); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::unique_ptr<BaseDocument, DocumentDeleter> document(hostapp::ParseDocumentJson(
      std::string(reinterpret_cast<const char*>(data), size), fuzz::Scratch().Path().string(), &error));
  fuzz::ClearHostConsole();
  return 0;
}
