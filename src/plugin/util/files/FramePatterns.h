// Naming conventions by which one path stands for many files: '#' frame patterns,
// frame numbers in file names, output names built from the host's image and name
// formats, and the "<udim>" / "<tile>" tile tokens. Pure text operations.
#pragma once

#include <cstdint>
#include <string>

// Values put in for a tile token when a resolution has none of its own.
inline constexpr const char* kDefaultUdimValue = "1001";
inline constexpr const char* kDefaultTileValue = "_u1_v1";

bool HasFramePattern(const std::string& path);
// True for a path with '#', "<udim>", "<UDIM>", "<tile>" or "<TILE>".
bool IsFileSetPattern(const std::string& path);
bool HasUdimToken(const std::string& path);
bool HasTileToken(const std::string& path);
// Replace the first "<udim>" (else the first "<UDIM>") by value.
std::string ReplaceUdimToken(const std::string& path, const char* value);
// Replace the first "<tile>" (else the first "<TILE>") by value.
std::string ReplaceTileToken(const std::string& path, const char* value);

// The first '#' run of the file name becomes the zero-padded frame number.
std::string ReplaceHashesWithFrame(const std::string& path, std::int32_t frame);
// Inserts separator and count '#' before the file name's last '.' (or at the end).
std::string InsertFramePattern(const std::string& path, const char* separator, int count);
// The frame number's digits in the base name, with their positions in the whole path
// (end is one past the last digit); empty and -1, -1 when there is none.
std::string FindFrameNumber(const std::string& path, std::int64_t& start, std::int64_t& end);
std::string GetFrameNumber(const std::string& path);
bool IsFileSequencePath(const std::string& path);
std::string ReplaceFrameNumberWithHashes(const std::string& path);
// "/r/img.####.exr" with "left" gives "/r/img_left.####.exr".
std::string AddSuffixBeforeFramePattern(const std::string& path, const std::string& suffix);

// Output file name from the host's image-format id and name-format code. Only the sign
// of frame is used: a negative frame means a single image without a frame pattern. With
// stream set the name gets the "$STREAM_" prefix that stereo naming replaces.
std::string MakeOutputFileName(const std::string& path, std::int32_t imageFormat, std::uint32_t nameFormat,
                               std::int32_t frame, bool stream);
