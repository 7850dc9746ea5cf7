// The host's folders. They live below one root folder, laid out like an installation with its
// user preference folder: by default "tamrik-host" in the user's own configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), as a host keeps its preferences; TAMRIK_HOST_FOLDER names
// another. (It once lay in the temporary folder, shared by every user of the machine.)
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include <pwd.h>
#include <unistd.h>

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

// The root a run starts with.
fs::path DefaultRoot() {
  if (const char* named = std::getenv("TAMRIK_HOST_FOLDER"); named && *named) {
    std::error_code error;
    const fs::path absolute = fs::absolute(named, error);
    return error ? fs::path(named) : absolute;
  }
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') return fs::path(config) / "tamrik-host";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* user = ::getpwuid(::getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (home && *home) return fs::path(home) / ".config" / "tamrik-host";
  // No home at all: a folder of this user's own in the temporary folder.
  return TempFolder() / ("tamrik-host-" + std::to_string(::getuid()));
}

fs::path Root() {
  Folders& folders = TheFolders();
  const std::lock_guard lock(folders.mutex);
  if (folders.root.empty()) folders.root = DefaultRoot();
  return folders.root;
}

Filename ToFilename(const fs::path& path) { return Filename(String(path.string())); }

}  // namespace

Filename GeGetC4DPath(Int32 whichpath) {
  const fs::path root = Root();
  // The user preference folder, the installation and the user's home below the root.
  const fs::path prefs = root / "prefs" / "2024", app = root / "app", home = root / "home";
  switch (whichpath) {
    case C4D_PATH_PREFS:
    case C4D_PATH_STARTUPWRITE: return ToFilename(prefs);
    case C4D_PATH_RESOURCE: return ToFilename(app / "resource");
    case C4D_PATH_LIBRARY: return ToFilename(app / "library");
    case C4D_PATH_LIBRARY_USER: return ToFilename(prefs / "library");
    case C4D_PATH_ONLINEHELP: return ToFilename(app / "help");
    case C4D_PATH_HOME: return ToFilename(home);
    case C4D_PATH_DESKTOP: return ToFilename(home / "Desktop");
    case C4D_PATH_MYDOCUMENTS: return ToFilename(home / "Documents");
    case C4D_PATH_APPLICATION: return ToFilename(app);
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
