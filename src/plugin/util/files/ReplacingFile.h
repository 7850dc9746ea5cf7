// A file that replaces another whole or not at all: the bytes go to a hidden temporary file
// beside the target, and Commit renames it into place, so a reader sees the old file or the
// whole new one, never a part. Without a successful Commit the temporary file is removed and
// the target is left as it was. A symbolic link at the target stays a link: the file it
// points at is the one replaced. The new file keeps the mode of the one it replaces.
#pragma once

#include <cstdio>
#include <string>

class ReplacingFile {
public:
  explicit ReplacingFile(const std::string& target);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The stream to write to; null when no temporary file could be made (no folder, an empty
  // path, a path naming a folder).
  std::FILE* Get() const { return _file; }
  // The temporary file's path (empty without one), for a writer that writes the file by its
  // name; the stream is then left unused and Commit renames what that writer left there.
  const std::string& TemporaryPath() const { return _temporary; }
  // Closes the stream and renames the file into place. False when any write failed, the
  // file could not be closed or renamed, or there is no stream; the target is then unchanged.
  bool Commit();

private:
  void Discard();

  std::string _path;
  std::string _temporary;
  std::FILE* _file = nullptr;
};

// Writes the bytes through a ReplacingFile. False when the file could not be written (an
// existing file at path is then left as it was).
bool WriteFileReplacing(const std::string& path, const std::string& content);
