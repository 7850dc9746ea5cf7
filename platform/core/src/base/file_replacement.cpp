#include "file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace ox {
namespace {

// Render threads may write files at the same time: each temporary name is the process's and
// a counter's, and made exclusively.
std::atomic<unsigned> g_temporary_count{0};

}  // namespace

FileReplacement::FileReplacement(const std::string& target) : target_(target) {
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(target_, error))) {
    const fs::path resolved = fs::weakly_canonical(target_, error);
    if (!error) target_ = resolved.string();
  }
  const fs::path path(target_);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // Hidden and named after the target, so that a left-over one (a killed program) says what
  // it was. Made with the mode of a new file, as the user's mask allows.
  for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
    const std::string name = "." + path.filename().string() + "." + std::to_string(::getpid()) + "-" +
                             std::to_string(g_temporary_count.fetch_add(1));
    const std::string candidate = (folder / name).string();
    descriptor_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor_ >= 0) temporary_ = candidate;
    else if (errno != EEXIST) break;
  }
  if (descriptor_ < 0) Fail("cannot create a file in \"" + folder.string() + "\"");
}

FileReplacement::~FileReplacement() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool FileReplacement::Fail(const std::string& step) {
  if (reason_.empty()) reason_ = step.empty() ? std::strerror(errno) : step + ": " + std::strerror(errno);
  return false;
}

bool FileReplacement::Write(std::string_view bytes) {
  if (descriptor_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Fail(std::string());
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool FileReplacement::Commit() {
  if (temporary_.empty()) return false;  // the reason is the failed creation's
  if (descriptor_ >= 0) {
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && ::fchmod(descriptor_, old.st_mode & 07777) != 0) return Fail(std::string());
    if (::fsync(descriptor_) != 0) return Fail(std::string());
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) return Fail(std::string());
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(std::string());
  committed_ = true;
  return true;
}

}  // namespace ox
