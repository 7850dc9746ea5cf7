// The host's folders. They live below one root folder (by default "tamrik-host" in the
// temporary folder), laid out like an installation with its user preference folder.
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "c4d_general.h"
#include "c4d_string.h"
#include "host_testing_app.h"

namespace fs = std::filesystem;

namespace {

struct Folders {
  std::mutex mutex;
  fs::path root;
  std::vector<std::string> pluginFolders;
};

Folders& TheFolders() {
  static Folders folders;
  return folders;
}

fs::path TempFolder() {
  std::error_code error;
  fs::path temp = fs::temp_directory_path(error);
  return error ? fs::path("/tmp") : temp;
}

fs::path Root() {
  Folders& folders = TheFolders();
  const std::lock_guard lock(folders.mutex);
  if (folders.root.empty()) folders.root = TempFolder() / "tamrik-host";
  return folders.root;
}

Filename ToFilename(const fs::path& path) { return Filename(String(path.string())); }

}  // namespace

Filename GeGetC4DPath(Int32 whichpath) {
  const fs::path root = Root();
  switch (whichpath) {
    case C4D_PATH_PREFS:
    case C4D_PATH_STARTUPWRITE: return ToFilename(root / "prefs" / "2024");
    case C4D_PATH_RESOURCE: return ToFilename(root / "app" / "resource");
    case C4D_PATH_LIBRARY: return ToFilename(root / "app" / "library");
    case C4D_PATH_LIBRARY_USER: return ToFilename(root / "prefs" / "2024" / "library");
    case C4D_PATH_ONLINEHELP: return ToFilename(root / "app" / "help");
    case C4D_PATH_HOME: return ToFilename(root / "home");
    case C4D_PATH_DESKTOP: return ToFilename(root / "home" / "Desktop");
    case C4D_PATH_MYDOCUMENTS: return ToFilename(root / "home" / "Documents");
    case C4D_PATH_APPLICATION: return ToFilename(root / "app");
    case C4D_PATH_TEMP: return ToFilename(TempFolder());
    default: return Filename();
  }
}

Filename GeGetStartupPath() { return GeGetC4DPath(C4D_PATH_APPLICATION); }
Filename GeGetStartupWritePath() { return GeGetC4DPath(C4D_PATH_STARTUPWRITE); }

std::vector<Filename> GeGetPluginFolders() {
  Folders& folders = TheFolders();
  const std::lock_guard lock(folders.mutex);
  std::vector<Filename> list;
  for (const std::string& folder : folders.pluginFolders) list.push_back(Filename(String(folder)));
  return list;
}

namespace hostapp {

void SetPluginFolders(std::vector<std::string> pluginFolders) {
  Folders& folders = TheFolders();
  const std::lock_guard lock(folders.mutex);
  folders.pluginFolders = std::move(pluginFolders);
}

}  // namespace hostapp

namespace hosttest {

void SetHostFolderRoot(const std::string& root) {
  Folders& folders = TheFolders();
  const std::lock_guard lock(folders.mutex);
  folders.root = root;
}

void SetPluginFolders(std::vector<std::string> pluginFolders) { hostapp::SetPluginFolders(std::move(pluginFolders)); }

}  // namespace hosttest
