/*
 * Writes a new version of a file under a temporary name and swaps it in by renaming. The
 * constructor settles the real target and opens the stream, the caller writes, and Commit
 * finishes; the destructor calls Discard for whatever is left. A non-empty _temporary means there
 * is still a file to remove.
 */
#include "plugin/util/files/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

ReplacingFile::ReplacingFile(const std::string& target) {
  if (target.empty() || target.back() == '/') return;
  _path = target;
  struct stat link {};
  // lstat looks at the link itself, where stat would follow it.
  if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    if (!error) _path = resolved.string();
  }
  const std::size_t slash = _path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : _path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? _path : _path.substr(slash + 1);
  // Staying in the target's folder keeps the rename within one file system. For "out/a.txt" the
  // name is "out/.a.txt." and six generated characters.
  const std::string pattern = folder + "." + name + ".XXXXXX";
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return;
  _temporary = temporary.data();
  // mkostemp makes the file private (0600); the new file keeps the mode of the one it
  // replaces, or gets that of a plain new file.
  struct stat existing {};
  const mode_t mode = stat(_path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
  // Once fdopen succeeds the stream owns the descriptor, so it is closed by hand on failure only.
  if (fchmod(fd, mode) != 0 || !(_file = fdopen(fd, "wb"))) {
    close(fd);
    unlink(_temporary.c_str());
    _temporary.clear();
  }
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Discard() {
  if (_file) std::fclose(_file);
  _file = nullptr;
  if (!_temporary.empty()) unlink(_temporary.c_str());
  _temporary.clear();
}

bool ReplacingFile::Commit() {
  if (!_file) return false;
  // A full disk shows in the stream's error flag or when the buffer is flushed at close.
  const bool written = std::ferror(_file) == 0;
  const bool closed = std::fclose(_file) == 0;
  // fclose ends the stream even when it fails; clearing the pointer stops Discard from closing it
  // again.
  _file = nullptr;
  if (!written || !closed || rename(_temporary.c_str(), _path.c_str()) != 0) {
    Discard();
    return false;
  }
  // The temporary name is gone after the rename, so the destructor must not unlink it.
  _temporary.clear();
  return true;
}

bool WriteFileReplacing(const std::string& path, const std::string& content) {
  ReplacingFile file(path);
  if (!file.Get()) return false;
  // Leaving early lets the destructor drop the temporary file. Empty content skips the write and
  // still commits an empty file.
  if (!content.empty() && std::fwrite(content.data(), 1, content.size(), file.Get()) != content.size()) return false;
  return file.Commit();
}
