// Files and folders on the local file system.
#include "c4d_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
fs::path ToPath(const Filename& name) { return fs::path(name.GetString().GetUtf8()); }
}  // namespace

Bool GeFKill(const Filename& name, Int32 flags) {
  if (name.IsEmpty()) return false;
  std::error_code error;
  const fs::path path = ToPath(name);
  // Looks at the link itself, not its target: a link to a folder is removed like a file, without
  // the directory flag, and the folder stays.
  const fs::file_status status = fs::symlink_status(path, error);
  if (error || !fs::exists(status)) return false;
  if (fs::is_directory(status)) {
    // Folders need the directory flag. Without the recursive flag as well, only an empty folder
    // can be removed.
    if (!(flags & GE_FKILL_DIRECTORY)) return false;
    if (flags & GE_FKILL_RECURSIVE) fs::remove_all(path, error);
    else fs::remove(path, error);
  } else {
    fs::remove(path, error);
  }
  // The removal's own error is tested first, because the second check reuses the variable.
  return !error && !fs::exists(fs::symlink_status(path, error));
}

// Follows links, so a broken link doesn't exist here. The kind must match too: asking for a folder
// where a file stands gives false.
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
  // create_directories also reports false for a folder that was already there, so success is
  // judged by whether the folder exists now.
  return GeFExist(name, true);
}

namespace {
// Checks a folder's own files first, then goes depth-first through its subfolders in sorted order:
// a/b/t.png wins over c/t.png. An error while listing ends the listing, but the entries gathered
// so far are still searched.
bool SearchFolder(const fs::path& folder, const fs::path& name, fs::path& found) {
  std::vector<fs::path> files, folders;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind;
    // Must come before the folder test, which follows links: a link back to a parent folder would
    // make the recursion endless.
    if (it->is_symlink(kind)) {
      if (it->is_regular_file(kind)) files.push_back(it->path());  // a linked folder is not entered
    } else if (it->is_directory(kind)) {
      folders.push_back(it->path());
    } else if (it->is_regular_file(kind)) {
      files.push_back(it->path());
    }
  }
  // Directory iteration has no fixed order; sorting makes the same tree give the same hit.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& file : files)
    if (file.filename() == name) {
      found = file;
      return true;
    }
  for (const fs::path& sub : folders)
    if (SearchFolder(sub, name, found)) return true;
  return false;
}
}  // namespace

Bool GeSearchFile(const Filename& directory, const Filename& name, Filename* found) {
  fs::path match;
  // Only the last component counts: "tex/wood.png" searches for "wood.png" at any depth.
  const fs::path file = ToPath(name).filename();
  const bool hit = !directory.IsEmpty() && !file.empty() && SearchFolder(ToPath(directory), file, match);
  // A miss clears the output instead of leaving an old value; null is accepted when only the
  // answer matters.
  if (found) *found = hit ? Filename(String(match.string().c_str())) : Filename();
  return hit;
}

// Overwrites an existing destination file but doesn't create its folder, so a missing one makes
// the copy fail.
Bool GeFCopyFile(const Filename& source, const Filename& destination, Int32) {
  if (source.IsEmpty() || destination.IsEmpty()) return false;
  std::error_code error;
  fs::copy_file(ToPath(source), ToPath(destination), fs::copy_options::overwrite_existing, error);
  return !error;
}
