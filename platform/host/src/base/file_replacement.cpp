/*
 * Writes a file's new content to a temporary file beside the target and renames it over the target
 * at the end, so readers find either the old content or the new. The constructor creates the
 * temporary file, Write and WriteAt fill it, and Commit puts it in place. An object destroyed
 * without a successful Commit removes it again. The first failure's text is kept for ReplaceFile
 * and FileWriteProblem to hand on.
 */
#include "file_replacement_internal.h"

#include "hostapp/host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace hostapp {

FileReplacement::FileReplacement(const std::string& target) : target_(target) {
  std::error_code error;
  // Renaming over a link would replace the link itself. Resolving it first keeps the link and
  // replaces the file it leads to.
  if (fs::is_symlink(fs::symlink_status(target_, error))) {
    const fs::path resolved = fs::weakly_canonical(target_, error);
    if (!error) target_ = resolved.string();
  }
  const fs::path path(target_);
  // rename can't cross file systems, so the temporary file goes into the target's own folder; a
  // bare name like "a.txt" uses ".".
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // Hidden and named after the target, so a left-over one (a killed program) says what it was.
  std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkostemp writes the chosen name over the X characters, so it needs a writable, zero-terminated
  // buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (descriptor_ < 0) {
    Fail("cannot create a file in \"" + folder.string() + "\"");
    return;
  }
  temporary_ = name.data();
}

FileReplacement::~FileReplacement() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

// Keeps only the first reason, as later failures tend to follow from it. Always returns false, so
// callers can return its result directly.
bool FileReplacement::Fail(const std::string& step) {
  if (reason_.empty()) reason_ = step.empty() ? std::strerror(errno) : step + ": " + std::strerror(errno);
  return false;
}

bool FileReplacement::Write(std::string_view bytes) {
  if (descriptor_ < 0) return false;
  // write may accept only part: if 4 of 10 bytes go out, the next round sends the other 6. An
  // interrupted call is repeated; a result of 0 counts as failure, or the loop might never end.
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Fail(std::string());
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// pwrite leaves the file position alone, so earlier bytes can be patched and Write still continues
// where it stopped.
bool FileReplacement::WriteAt(std::size_t offset, std::string_view bytes) {
  if (descriptor_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(descriptor_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Fail(std::string());
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::size_t>(written);
  }
  return true;
}

bool FileReplacement::Commit() {
  if (descriptor_ < 0) return false;  // the reason is the failed creation's
  // The target keeps its permissions; a new file gets those the user's mask allows.
  struct stat old {};
  // mkostemp creates the file for its owner only, so the mode has to be set before the rename.
  mode_t mode = 0;
  if (::stat(target_.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so the old one is put back at once. A mask of 022
    // gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(descriptor_, mode) != 0) return Fail(std::string());
  // The data must reach the disk before the rename; otherwise a crash could leave the target's
  // name on incomplete content.
  if (::fsync(descriptor_) != 0) return Fail(std::string());
  const int descriptor = descriptor_;
  // Cleared before closing, so the destructor doesn't close the same descriptor again even if
  // close fails.
  descriptor_ = -1;
  if (::close(descriptor) != 0) return Fail(std::string());
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(std::string());
  // Set only after the rename; until then the destructor still removes the temporary file.
  committed_ = true;
  return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* reason) {
  FileReplacement file(path);
  if (file.Write(bytes) && file.Commit()) return true;
  if (reason) *reason = file.Reason();
  return false;
}

// Tests by really creating a temporary file in the target's folder; the target itself isn't
// touched. An empty result means that worked, not that a later write will have enough space.
std::string FileWriteProblem(const std::string& path) {
  const FileReplacement probe(path);  // removed again as it ends
  return probe.TemporaryPath().empty() ? probe.Reason() : std::string();
}

}  // namespace hostapp
