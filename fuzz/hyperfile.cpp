// The host's own document files (.c4d): every version the host still reads, from the element
// streams of earlier hosts (materials, shaders, objects, links and node graphs through the
// elements' own Read) to the sections of a document of now. A document that loads is saved
// again and the saved bytes read back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "hostapp/element_document.h"
#include "support/FuzzSupport.h"

namespace {

struct DocumentDeleter {
  void operator()(BaseDocument* document) const { BaseDocument::Free(document); }
};
using DocumentPtr = std::unique_ptr<BaseDocument, DocumentDeleter>;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string folder = fuzz::Scratch().Path().string();
  std::string error;
  const DocumentPtr document(hostapp::ReadElementDocument(std::string(reinterpret_cast<const char*>(data), size), folder, &error));
  if (document) {
    const std::vector<unsigned char> saved = hostapp::WriteElementDocument(*document);
    const DocumentPtr again(hostapp::ReadElementDocument(std::string(saved.begin(), saved.end()), folder, &error));
  }
  fuzz::ClearHostConsole();
  return 0;
}
