/*
 * Rewrites paths purely as text, without touching the disk. Frame handling works in two
 * directions: '#' runs are inserted into a name and later filled with a number, or an existing
 * number is located and turned back into '#'. Edits are computed inside the file name and shifted
 * by FolderLength, so dots, digits and '#' in folder names are left alone. Tile tokens, by
 * contrast, are looked for in the whole path. The functions share no state, and input that offers
 * nothing to replace comes back unchanged.
 */
#include "plugin/util/files/FramePatterns.h"

#include "c4d_bitmap.h"

#include "plugin/util/text/FileNames.h"

#include <cstdio>

namespace
{
bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool Contains(const std::string& text, const char* token)
{
  return text.find(token) != std::string::npos;
}

// Replaces the first occurrence of first, or when there is none of second, by value.
std::string ReplaceFirstToken(const std::string& path, const char* first, const char* second,
                              const char* value)
{
  // The first spelling wins wherever it stands: with both present, "<udim>" is replaced even if
  // "<UDIM>" comes earlier. Mixed case such as "<Udim>" is not recognised.
  size_t pos = path.find(first);
  const char* token = first;
  if (pos == std::string::npos)
  {
    pos = path.find(second);
    token = second;
  }
  // A null value means no replacement, whereas an empty string removes the token.
  if (pos == std::string::npos || value == nullptr)
    return path;
  std::string result = path;
  result.replace(pos, std::char_traits<char>::length(token), value);
  return result;
}

size_t FolderLength(const std::string& path)
{
  // Relies on the file name being the tail of the path; the result includes the last separator and
  // is the index where the name starts.
  return path.size() - GetFileName(path).size();
}

const char* OutputExtensionOfImageFormat(std::int32_t id)
{
  switch (id)
  {
  case FILTER_B3D_ALT:
  case FILTER_B3D:
    return "b3d";
  case FILTER_TIF:
  case FILTER_TIF_B3D:
    return "tif";
  case FILTER_TGA:
    return "tga";
  case FILTER_BMP:
    return "bmp";
  case FILTER_IFF:
    return "iff";
  case FILTER_JPG:
    return "jpg";
  case FILTER_PCT:
    return "pct";
  case FILTER_PSD:
    return "psd";
  case FILTER_RLA:
    return "rla";
  case FILTER_RPF:
    return "rpf";
  case FILTER_PSB:
    return "psb";
  case FILTER_AVI:
    return "avi";
  case FILTER_MOV:
    return "mov";
  case FILTER_HDR:
    return "hdr";
  case FILTER_EXR_ALT:
  case FILTER_EXR:
    return "exr";
  case FILTER_PNG:
    return "png";
  case FILTER_DPX:
    return "dpx";
  case FILTER_IES:
    return "ies";
  default:
    // Null tells MakeOutputFileName to keep the extension that the path already has.
    return nullptr;
  }
}
} // namespace

bool HasFramePattern(const std::string& path)
{
  // Searches the whole path, folders included, while ReplaceHashesWithFrame fills only a run in
  // the file name.
  return path.find('#') != std::string::npos;
}

bool IsFileSetPattern(const std::string& path)
{
  return !path.empty() && (HasFramePattern(path) || HasUdimToken(path) || HasTileToken(path));
}

bool HasUdimToken(const std::string& path)
{
  return Contains(path, "<udim>") || Contains(path, "<UDIM>");
}

bool HasTileToken(const std::string& path)
{
  return Contains(path, "<tile>") || Contains(path, "<TILE>");
}

std::string ReplaceUdimToken(const std::string& path, const char* value)
{
  return ReplaceFirstToken(path, "<udim>", "<UDIM>", value);
}

std::string ReplaceTileToken(const std::string& path, const char* value)
{
  return ReplaceFirstToken(path, "<tile>", "<TILE>", value);
}

std::string ReplaceHashesWithFrame(const std::string& path, std::int32_t frame)
{
  if (path.empty())
    return {};
  const size_t nameStart = FolderLength(path);
  const size_t first = path.find('#', nameStart);
  if (first == std::string::npos)
    return path;
  size_t last = first;
  while (last < path.size() && path[last] == '#')
    ++last;
  // Zero-padded to the run's width, the sign inside it; a run of any length is filled.
  const size_t width = last - first;
  // Widened to 64 bits before negating, because the smallest 32-bit frame has no positive
  // counterpart in 32 bits.
  const std::string digits = std::to_string(frame < 0 ? -static_cast<std::int64_t>(frame) : frame);
  std::string number = frame < 0 ? "-" : "";
  // For "####", frame 7 gives "0007" and -7 gives "-007". A number wider than the run is written
  // in full: 12345 gives "12345".
  if (digits.size() + number.size() < width) number.append(width - digits.size() - number.size(), '0');
  number += digits;
  std::string result = path;
  result.replace(first, width, number);
  return result;
}

std::string InsertFramePattern(const std::string& path, const char* separator, int count)
{
  if (path.empty())
    return {};
  const std::string name = GetFileName(path);
  if (name.empty())
    return path;
  const size_t dot = name.rfind('.');
  // The dot is searched in the name alone, so one in a folder name cannot attract the pattern.
  // "/r.1/img.exr" with "." and 4 becomes "/r.1/img.####.exr"; without a dot the text goes at the
  // end.
  const size_t at = dot == std::string::npos ? path.size() : FolderLength(path) + dot;
  std::string insert;
  if (separator != nullptr)
    insert = separator;
  if (count > 0)
    insert.append(static_cast<size_t>(count), '#');
  std::string result = path;
  result.insert(at, insert);
  return result;
}

// The positions refer to the whole path, so callers can edit it directly. The extension is not
// scanned, which keeps the digit of an ending like ".mp4" from being taken as a frame.
std::string FindFrameNumber(const std::string& path, std::int64_t& start, std::int64_t& end)
{
  start = -1;
  end = -1;
  if (path.empty())
    return {};
  const size_t folderLength = FolderLength(path);
  const std::string base = GetFileBaseName(path);

  // Scan from the right; the rightmost run of digits that follows '.' or '_', or that is
  // at least three digits long, is the frame number.
  size_t i = base.size();
  while (i > 0)
  {
    if (!IsDigit(base[i - 1]))
    {
      --i;
      continue;
    }
    const size_t runEnd = i;
    while (i > 0 && IsDigit(base[i - 1]))
      --i;
    const size_t runStart = i;
    const size_t length = runEnd - runStart;
    // In "shot_12_v3" the scan first meets "3", which is short and follows 'v', and rejects it; it
    // then accepts "12" because of the '_' before it. In "img0042" the run counts by its length
    // alone.
    const bool accepted = length >= 3 || (runStart > 0 && (base[runStart - 1] == '.' || base[runStart - 1] == '_'));
    if (accepted)
    {
      start = static_cast<std::int64_t>(folderLength + runStart);
      end = static_cast<std::int64_t>(folderLength + runEnd);
      return base.substr(runStart, length);
    }
  }
  return {};
}

std::string GetFrameNumber(const std::string& path)
{
  std::int64_t start = 0, end = 0;
  return FindFrameNumber(path, start, end);
}

bool IsFileSequencePath(const std::string& path)
{
  if (path.empty())
    return false;
  // One or the other is enough: "img.####.exr" and "img_0012.exr" both count as sequences.
  return HasFramePattern(path) || !GetFrameNumber(path).empty();
}

std::string ReplaceFrameNumberWithHashes(const std::string& path)
{
  std::int64_t start = 0, end = 0;
  if (FindFrameNumber(path, start, end).empty())
    return path;
  std::string result = path;
  // One '#' for each digit keeps the padding width: "img_0012.exr" becomes "img_####.exr", and
  // filling in frame 12 restores the name.
  result.replace(static_cast<size_t>(start), static_cast<size_t>(end - start),
                 static_cast<size_t>(end - start), '#');
  return result;
}

std::string AddSuffixBeforeFramePattern(const std::string& path, const std::string& suffix)
{
  if (suffix.empty() || GetFileName(path).empty())
    return path;
  const size_t folderLength = FolderLength(path);
  const std::string base = GetFileBaseName(path);
  size_t c = base.size();
  while (c > 0 && base[c - 1] == '#')
    --c;
  // The separator before the '#' run must stay attached to it, so the suffix goes in front of that
  // separator. For "img.####" c is 4 and k is 3, which gives "img_left.####".
  size_t k = c;
  if (c > 0 && (base[c - 1] == '.' || base[c - 1] == '_'))
    k = c - 1;
  std::string result = path;
  // At the very start of the name there is nothing to separate from, so "####.exr" becomes
  // "left####.exr" without an underscore.
  result.insert(folderLength + k, k > 0 ? "_" + suffix : suffix);
  return result;
}

// Takes the path apart, rebuilds the name from its base and puts the folder back. The '#' run is
// left for a later ReplaceHashesWithFrame. For "/r/beauty.png" with the TIF format, name format 6
// and frame 3, the result is "/r/beauty.####.tif"; with frame -1 it is "/r/beauty.tif".
std::string MakeOutputFileName(const std::string& path, std::int32_t imageFormat, std::uint32_t nameFormat,
                               std::int32_t frame, bool stream)
{
  if (path.empty())
    return {};
  const char* formatExtension = OutputExtensionOfImageFormat(imageFormat);
  const std::string extension = formatExtension != nullptr ? formatExtension : GetFileExtension(path);
  const std::string base = GetFileBaseName(path);
  const bool withFrame = frame >= 0;

  std::string name = base;
  // Codes 0, 3 and 6 write an extension and 1, 2, 4 and 5 leave it off. An unknown code gives the
  // bare base name.
  switch (nameFormat)
  {
  case 0:
    name += withFrame ? "####." + extension : "." + extension;
    break;
  case 1:
    name += withFrame ? "####" : "";
    break;
  case 2:
    name += withFrame ? ".####" : "";
    break;
  case 3:
    name += withFrame ? "###." + extension : "." + extension;
    break;
  case 4:
    name += withFrame ? "###" : "";
    break;
  case 5:
    name += withFrame ? ".###" : "";
    break;
  case 6:
    name += withFrame ? ".####." + extension : "." + extension;
    break;
  default:
    break;
  }
  if (stream)
    name = "$STREAM_" + name;

  const std::string folder = GetFolderPath(path);
  if (folder.empty())
    return name;
  return folder + "/" + name;
}
