// The renderer's search-folder lists of the render settings: one ';'-separated text with the
// host's render-path tokens and environment variables, split and made absolute against the
// document folder. (Subfolders are not listed: that would walk whatever folders a text names.)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/util/files/SearchPaths.h"
#include "support/FuzzSupport.h"

namespace {

struct DocumentDeleter {
  void operator()(BaseDocument* document) const { BaseDocument::Free(document); }
};

BaseDocument* TheDocument() {
  static const std::unique_ptr<BaseDocument, DocumentDeleter> document([] {
    BaseDocument* doc = BaseDocument::Alloc();
    doc->SetDocumentPath(Filename(String(fuzz::Scratch().Path().string())));
    doc->SetDocumentName(Filename(String("shot_010.c4d")));
    return doc;
  }());
  return document.get();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BaseContainer settings;
  settings.SetString(kTextureSearchPathId, String(std::string(reinterpret_cast<const char*>(data), size)));
  settings.SetBool(kSearchSubfoldersId, false);
  std::vector<std::string> folders;
  CollectTextureSearchFolders(TheDocument(), &settings, true, folders);
  CollectSearchFolders(TheDocument(), &settings, kTextureSearchPathId, false, folders);
  fuzz::ClearHostConsole();
  return 0;
}
