/*
 * Gives the fuzz targets their common ground: input bytes become a file on disk or a list of
 * texts, and the consoles are kept quiet. Targets that need a file go through Scratch() and Write,
 * which hands back a path for the loader to open; the same file is overwritten for the next input.
 * The two split functions touch no shared state and work on the bytes alone. QuietConsoles belongs
 * in the target's one-time set-up, ClearHostConsole at the end of each input.
 */
#include "support/FuzzSupport.h"

#include <fstream>
#include <unistd.h>

#include "hostapp/host.h"
#include "host_testing.h"
#include "ox/ox.h"

namespace fuzz {

// The process id in the name keeps targets that run side by side apart: process 4321 gets a folder
// ending in -4321.
ScratchFolder::ScratchFolder()
    : root_(std::filesystem::temp_directory_path() / ("tamrik-fuzz-" + std::to_string(::getpid()))) {
  // A folder that already exists is no error here, so one left behind under the same process id is
  // simply used again.
  std::filesystem::create_directories(root_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The overload with an error code reports failure without throwing; an exception leaving a
  // destructor would end the process.
  std::filesystem::remove_all(root_, error);
}

// The relative path must not be absolute, because the / operator would then drop root_ and the
// file would land outside the scratch folder.
std::string ScratchFolder::Write(const std::string& relative, const std::uint8_t* data, std::size_t size) const {
  const std::filesystem::path file = root_ / relative;
  std::filesystem::create_directories(file.parent_path());
  // Truncating matters because targets reuse one name: a 10-byte input after a 500-byte one must
  // not keep the old tail.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // The stream closes as the function returns, so the caller can open the path at once with all
  // bytes in place.
  return file.string();
}

const ScratchFolder& Scratch() {
  // Built once, on the first call, and destroyed at normal exit; a run that ends in std::abort
  // does not reach the destructor, so its folder stays.
  static const ScratchFolder folder;
  return folder;
}

std::vector<std::string> SplitAtNul(const std::uint8_t* data, std::size_t size) {
  // Starting with one empty piece keeps back() valid and makes an empty input give one empty text,
  // not an empty list. The bytes a, 0, 0, b give "a", "" and "b".
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  return pieces;
}

std::vector<std::u16string> SplitAtNulWide(const std::uint8_t* data, std::size_t size) {
  std::vector<std::u16string> pieces(1);
  // Testing i + 1 < size rather than i < size - 1 avoids the unsigned wrap-around at size 0. With
  // 5 bytes the loop takes i = 0 and 2 and leaves the last byte.
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    // Low byte first, whatever the machine's byte order: 41 00 in hex becomes 0x0041. Surrogates
    // are not paired up, so a lone one reaches the target as it is.
    const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0)
      pieces.emplace_back();
    else
      pieces.back() += unit;
  }
  return pieces;
}

// The USD scene target calls this before OxBegin, so the core's console is already silent while
// the core starts.
void QuietConsoles() {
  hostapp::SetConsoleEcho(false);
  OxMsgSetConsoleFlags(nullptr, 0);
}

// The targets that work through the host call this as their last step, so lines from one input do
// not pile up over a long run.
void ClearHostConsole() { hosttest::ClearConsole(); }

}  // namespace fuzz
