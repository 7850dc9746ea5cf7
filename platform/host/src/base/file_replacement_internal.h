// Files the host writes replace their target only once they are whole: the bytes go to a
// temporary file beside the target, which is flushed, closed and renamed over it. A write
// that fails half-way (a full disk, a file-size limit) leaves the old file as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hostapp {

class FileReplacement {
 public:
  // Makes the temporary file beside `target` (a symbolic link: beside the file it names).
  explicit FileReplacement(const std::string& target);
  // Removes the temporary file unless it replaced the target.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The temporary file, for writers that open files by name; empty when it could not be made.
  const std::string& TemporaryPath() const { return temporary_; }
  // Appends to the temporary file; false (with the reason) when the system refuses.
  bool Write(std::string_view bytes);
  // Writes over bytes written before, from `offset` on (a length known only at the end of what
  // follows it); false (with the reason) when the system refuses.
  bool WriteAt(std::size_t offset, std::string_view bytes);
  // Flushes and closes the temporary file and renames it over the target, with the target's
  // permissions; false (with the reason) when any step fails.
  bool Commit();
  // The system's reason of the first failure, e.g. "No space left on device".
  const std::string& Reason() const { return reason_; }

 private:
  bool Fail(const std::string& step);

  std::string target_;
  std::string temporary_;
  int descriptor_ = -1;
  bool committed_ = false;
  std::string reason_;
};

// Writes `bytes` as the whole file at `path` through a FileReplacement; false with the
// system's reason in `reason`.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* reason);

}  // namespace hostapp
