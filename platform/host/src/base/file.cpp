// Files and folders on the local file system.
#include "c4d_file.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
fs::path ToPath(const Filename& name) { return fs::path(name.GetString().GetUtf8()); }
}  // namespace

Bool GeFKill(const Filename& name, Int32 flags) {
  if (name.IsEmpty()) return false;
  std::error_code error;
  const fs::path path = ToPath(name);
  const fs::file_status status = fs::symlink_status(path, error);
  if (error || !fs::exists(status)) return false;
  if (fs::is_directory(status)) {
    if (!(flags & GE_FKILL_DIRECTORY)) return false;
    if (flags & GE_FKILL_RECURSIVE) fs::remove_all(path, error);
    else fs::remove(path, error);
  } else {
    fs::remove(path, error);
  }
  return !error && !fs::exists(fs::symlink_status(path, error));
}

Bool GeFExist(const Filename& name, Bool isDirectory) {
  if (name.IsEmpty()) return false;
  std::error_code error;
  const fs::file_status status = fs::status(ToPath(name), error);
  if (error || !fs::exists(status)) return false;
  return isDirectory ? fs::is_directory(status) : !fs::is_directory(status);
}

Bool GeFCreateDirRec(const Filename& name) {
  if (name.IsEmpty()) return false;
  std::error_code error;
  fs::create_directories(ToPath(name), error);
  return GeFExist(name, true);
}

Bool GeFCopyFile(const Filename& source, const Filename& destination, Int32) {
  if (source.IsEmpty() || destination.IsEmpty()) return false;
  std::error_code error;
  fs::copy_file(ToPath(source), ToPath(destination), fs::copy_options::overwrite_existing, error);
  return !error;
}
