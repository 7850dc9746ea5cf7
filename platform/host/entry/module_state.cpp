#include "module_state.h"

#include "maxon/application.h"

namespace module_state {
namespace {
std::string& FolderStorage() {
  static std::string folder;
  return folder;
}
}  // namespace

void SetFolder(const char* folder) {
  const std::string previous = FolderStorage();
  FolderStorage() = folder ? folder : "";
  // The host answers where a module's resources are from the folder it was loaded from.
  NoteModuleFolder(previous.c_str(), FolderStorage().c_str());
}
const std::string& Folder() { return FolderStorage(); }
void Release() { FolderStorage().clear(); }

}  // namespace module_state
