// The naming conventions by which one path stands for many files: '#' frame patterns, frame
// numbers in file names, "<udim>"/"<tile>" tokens, and output names from the host's image and
// name formats. The first nine bytes give the numbers (frame, image format, name format, '#'
// count); the rest is the path.
#include <cstdint>
#include <cstring>
#include <string>

#include "plugin/util/files/FramePatterns.h"

namespace {

template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t n = size < sizeof(T) ? size : sizeof(T);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto frame = Take<std::int32_t>(data, size);
  const auto imageFormat = static_cast<std::int32_t>(1099 + Take<std::uint16_t>(data, size) % 32);
  const auto nameFormat = static_cast<std::uint32_t>(Take<std::uint8_t>(data, size) % 8);
  const auto hashes = static_cast<int>(Take<std::int8_t>(data, size));
  const auto udim = Take<std::uint8_t>(data, size);
  const std::string path(reinterpret_cast<const char*>(data), size);

  IsFileSetPattern(path);
  ReplaceUdimToken(path, udim % 2 ? kDefaultUdimValue : "1002");
  ReplaceTileToken(path, udim % 2 ? kDefaultTileValue : "_u2_v1");
  ReplaceHashesWithFrame(path, frame);
  InsertFramePattern(path, ".", hashes);
  std::int64_t start = 0, end = 0;
  FindFrameNumber(path, start, end);
  IsFileSequencePath(path);
  ReplaceFrameNumberWithHashes(path);
  AddSuffixBeforeFramePattern(path, "left");
  MakeOutputFileName(path, imageFormat, nameFormat, frame, udim % 3 == 0);
  return 0;
}
