// Shared by the fuzz targets: a private scratch folder for parsers that read files, the
// input cut into texts, and quiet consoles so that a long run keeps nothing per input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

// A folder of the process's own below the temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return root_; }
  // Writes the bytes to the file at relative (its folders made first); answers its full path.
  std::string Write(const std::string& relative, const std::uint8_t* data, std::size_t size) const;

 private:
  std::filesystem::path root_;
};

// The process's scratch folder, made on first use.
const ScratchFolder& Scratch();

// The input's pieces between NUL bytes (a trailing empty piece included).
std::vector<std::string> SplitAtNul(const std::uint8_t* data, std::size_t size);
// The input as UTF-16 code units (a trailing odd byte dropped), cut at zero units.
std::vector<std::u16string> SplitAtNulWide(const std::uint8_t* data, std::size_t size);

// The host's console neither echoes nor keeps lines, the core prints nothing.
void QuietConsoles();
// Forgets the host console lines of the last input.
void ClearHostConsole();

}  // namespace fuzz
