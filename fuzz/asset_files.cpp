// The host asset framework's files: an asset's element document, its record text, and the
// list of asset databases in the preferences folder.
#include <cstdint>
#include <memory>
#include <string>

#include "c4d.h"
#include "host_testing_app.h"
#include "hostapp/element_document.h"
#include "maxon/assets.h"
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
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::unique_ptr<BaseDocument, DocumentDeleter> document(hostapp::ReadElementDocument(bytes, &error));
  hostapp::ParseAssetRecordText(bytes, &error);

  // The database list is read when the host meets a preferences folder it has not read yet.
  static int round = 0;
  const std::string root = "root" + std::to_string(++round % 2);
  fuzz::Scratch().Write(root + "/prefs/2024/assets/databases.txt", data, size);
  hosttest::SetHostFolderRoot((fuzz::Scratch().Path() / root).string());
  maxon::GetDatabases();
  fuzz::ClearHostConsole();
  return 0;
}
