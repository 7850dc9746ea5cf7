#pragma once
// Files the renderer writes (the images of its file drivers) replace their target only once
// they are whole: the bytes go to a hidden temporary file beside the target, which is
// flushed, closed and renamed over it. A write that fails part-way (a full disk, a file-size
// limit, a folder that cannot be written) leaves the old file as it was and removes the
// temporary one; the failure carries the system's reason.
#include <string>
#include <string_view>

namespace ox {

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
  // Flushes and closes the temporary file and renames it over the target; a replaced target's
  // permissions stay. False (with the reason) when any step fails.
  bool Commit();
  // Why the first step failed, with the system's reason, e.g. "cannot create a file in
  // "/out": Not a directory" or "No space left on device".
  const std::string& Reason() const { return reason_; }

 private:
  bool Fail(const std::string& step);

  std::string target_;
  std::string temporary_;
  int descriptor_ = -1;
  bool committed_ = false;
  std::string reason_;
};

}  // namespace ox
