#include "module_state.h"

namespace module_state {
namespace {
std::string& FolderStorage() {
  static std::string folder;
  return folder;
}
}  // namespace

void SetFolder(const char* folder) { FolderStorage() = folder ? folder : ""; }
const std::string& Folder() { return FolderStorage(); }
void Release() { FolderStorage().clear(); }

}  // namespace module_state
