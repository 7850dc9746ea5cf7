/*
 * Finds the files on disk that belong to a numbered sequence, a UDIM set or a tile set.
 * ExpandFileSet picks the kind from the pattern, and each finder lists the pattern's folder and
 * compares names in three parts: the text before the placeholder, the placeholder and the rest.
 * Patterns must be absolute; a relative one with a placeholder is logged and finds nothing.
 * Results are appended in the unsorted order of the listing.
 */
#include "plugin/util/files/FileSets.h"

#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/logging/Logging.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace
{
// Independent of the locale and, unlike std::isdigit, defined for negative char values.
bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool SamePrefix(const std::string& a, const std::string& b, size_t length)
{
  // The size tests matter because compare clamps the length: two equal strings shorter than length
  // would otherwise pass.
  return a.size() >= length && b.size() >= length && a.compare(0, length, b, 0, length) == 0;
}

// Both positions may equal the string's size, meaning an empty rest; beyond it, compare throws.
bool SameRest(const std::string& a, size_t fromA, const std::string& b, size_t fromB)
{
  return a.compare(fromA, std::string::npos, b, fromB, std::string::npos) == 0;
}

// The visible files of the pattern's folder as full paths. In the root folder the
// listing's "//name" is taken as "/name" so that patterns there can match.
std::vector<std::string> ListCandidateFiles(const std::string& pattern)
{
  const std::string folder = GetFolderPath(pattern);
  std::vector<std::string> files = ListFiles(folder, false);
  if (folder == "/")
  {
    for (std::string& file : files)
      file.erase(0, 1);
  }
  return files;
}

// Value of the digits [from, to) as a 32-bit integer; none when it does not fit.
std::optional<std::int32_t> ParseFrame(const std::string& text, size_t from, size_t to)
{
  std::int32_t value = 0;
  // Leading zeros are accepted, so "0010" is 10, while "2147483648" overflows and gives none.
  const auto [end, error] = std::from_chars(text.data() + from, text.data() + to, value);
  if (error != std::errc() || end != text.data() + to)
    return std::nullopt;
  return value;
}

// Position of the first '#' run of the sequence pattern's file name and the position
// just after it; false when the file name has none.
bool FindSequenceRun(const std::string& pattern, size_t& start, size_t& end)
{
  // Callers apply start and end to the pattern itself, so the replacement has to keep its length.
  const std::string work = HasFramePattern(pattern) ? pattern : ReplaceFrameNumberWithHashes(pattern);
  // Searching from the file name on keeps a '#' in a folder name from being taken as the frame
  // number.
  const size_t nameStart = work.size() - GetFileName(work).size();
  start = work.find('#', nameStart);
  if (start == std::string::npos)
    return false;
  end = start;
  while (end < work.size() && work[end] == '#')
    ++end;
  return true;
}

// The first occurrence of token, else of alternative; npos when there is neither.
size_t FindToken(const std::string& pattern, const char* token, const char* alternative)
{
  const size_t pos = pattern.find(token);
  return pos != std::string::npos ? pos : pattern.find(alternative);
}
} // namespace

// For "/s/a.##.exr" the run is [5, 7). "/s/a.0012.exr" matches with digits in [5, 9) and the same
// rest ".exr": the digit count need not equal the number of hashes.
void FindFileSequence(const std::string& pattern, const std::set<std::int32_t>& frames,
                      std::vector<std::string>& files)
{
  if (pattern.empty())
    return;
  size_t s = 0, e = 0;
  if (!FindSequenceRun(pattern, s, e))
    return;
  if (!IsAbsolutePath(pattern))
  {
    LogError("Can not find file sequence, absolute path required: %s", pattern.c_str());
    return;
  }
  for (const std::string& file : ListCandidateFiles(pattern))
  {
    // The length is tested before file[s] is read, as a file name may end right after the prefix.
    if (!SamePrefix(file, pattern, s) || file.size() <= s || !IsDigit(file[s]))
      continue;
    size_t k = s;
    while (k < file.size() && IsDigit(file[k]))
      ++k;
    // An empty set accepts every frame, even numbers too long for 32 bits. With a filter those are
    // skipped, as the set cannot contain them.
    if (!frames.empty())
    {
      const std::optional<std::int32_t> frame = ParseFrame(file, s, k);
      if (!frame || frames.count(*frame) == 0)
        continue;
    }
    if (SameRest(file, k, pattern, e))
      files.push_back(file);
  }
}

void FindAllSequenceFiles(const std::string& pattern, std::vector<std::string>& files)
{
  FindFileSequence(pattern, {}, files);
}

void GetFileSequenceRange(const std::string& pattern, std::int32_t& first, std::int32_t& last)
{
  // -1 can mark "none yet" because the frames are read from digits alone and are never negative.
  // Both stay -1 when nothing matches.
  first = -1;
  last = -1;
  if (pattern.empty())
    return;
  std::vector<std::string> files;
  FindAllSequenceFiles(pattern, files);
  size_t s = 0, e = 0;
  if (files.empty() || !FindSequenceRun(pattern, s, e))
    return;
  // Every listed file shares the pattern's prefix, so its digits also begin at s. Files 0008 and
  // 0012 give 8 and 12.
  for (const std::string& file : files)
  {
    size_t k = s;
    while (k < file.size() && IsDigit(file[k]))
      ++k;
    // A frame number too long for 32 bits has no place in the range.
    const std::optional<std::int32_t> frame = ParseFrame(file, s, k);
    if (!frame)
      continue;
    if (first == -1 || first > *frame)
      first = *frame;
    if (last == -1 || last < *frame)
      last = *frame;
  }
}

void FindUdimSet(const std::string& pattern, std::vector<std::string>& files)
{
  const size_t p = FindToken(pattern, "<udim>", "<UDIM>");
  if (p == std::string::npos)
    return;
  if (!IsAbsolutePath(pattern))
  {
    LogError("Can not find udim set, absolute path required: %s", pattern.c_str());
    return;
  }
  for (const std::string& file : ListCandidateFiles(pattern))
  {
    // Four digits replace the six characters of the token, so a match is two shorter:
    // "/t/a.<udim>.png" has 15 characters, "/t/a.1001.png" 13. The equal length also keeps the
    // accesses below within the name.
    if (file.size() != pattern.size() - 2 || !SamePrefix(file, pattern, p))
      continue;
    if (!std::all_of(file.begin() + p, file.begin() + p + 4, IsDigit))
      continue;
    if (SameRest(file, p + 4, pattern, p + 6))
      files.push_back(file);
  }
}

void FindTileSet(const std::string& pattern, std::vector<std::string>& files)
{
  const size_t p = FindToken(pattern, "<tile>", "<TILE>");
  if (p == std::string::npos)
    return;
  if (!IsAbsolutePath(pattern))
  {
    LogError("Can not find tile set, absolute path required: %s", pattern.c_str());
    return;
  }
  for (const std::string& file : ListCandidateFiles(pattern))
  {
    // "_u1_v1" is as long as "<tile>", hence equal sizes. Only single digits fit; "_u10_v1" makes
    // the name too long.
    if (file.size() != pattern.size() || !SamePrefix(file, pattern, p))
      continue;
    const bool isTile = file[p] == '_' && file[p + 1] == 'u' && IsDigit(file[p + 2]) && file[p + 3] == '_' &&
                        file[p + 4] == 'v' && IsDigit(file[p + 5]);
    if (isTile && SameRest(file, p + 6, pattern, p + 6))
      files.push_back(file);
  }
}

void ExpandFileSet(const std::string& pattern, std::vector<std::string>& files)
{
  if (pattern.empty())
    return;
  // The order decides for mixed patterns: one with a frame pattern is searched as a sequence, and
  // a UDIM or tile token in it is compared literally. A pattern without a placeholder adds
  // nothing.
  if (HasFramePattern(pattern))
    FindAllSequenceFiles(pattern, files);
  else if (HasUdimToken(pattern))
    FindUdimSet(pattern, files);
  else if (HasTileToken(pattern))
    FindTileSet(pattern, files);
}

std::string GetFirstFileOfSet(const std::string& pattern)
{
  std::vector<std::string> files;
  ExpandFileSet(pattern, files);
  if (files.empty())
    return {};
  // The smallest in string order, not by number: "a.10.png" comes before "a.9.png".
  return *std::min_element(files.begin(), files.end());
}
