/*
 * Takes path strings apart and puts them together again by looking at their bytes. FileNameStart
 * finds where the last component begins, and GetFileName and AddPrefixToFileName cut there.
 * GetFileExtension works on that name, ReplaceFileExtension on the extension's length, and
 * GetFileBaseName on both. The kind tests compare the end of the path with suffix tables through
 * EndsWith, and GetFileKind runs them in turn. No state is kept between calls.
 */
#include "plugin/util/text/FileNames.h"

#include "plugin/util/text/StringUtils.h"

#include <array>
#include <string_view>

namespace
{
bool IsSeparator(char c)
{
  return c == '/' || c == '\\';
}

bool EndsWithAny(const std::string& path, const char* const* suffixes, size_t count)
{
  for (size_t i = 0; i < count; ++i)
  {
    if (EndsWith(path.c_str(), suffixes[i]))
      return true;
  }
  return false;
}

template <size_t N>
bool EndsWithAny(const std::string& path, const std::array<const char*, N>& suffixes)
{
  return EndsWithAny(path, suffixes.data(), N);
}

// Suffixes here and in the two tables below must be lower case: when EndsWith ignores case, it
// folds the letters of the path but not those of the suffix.
constexpr std::array<const char*, 10> kImageSuffixes = {kTxSuffix, ".jpeg", ".jpg", ".tiff", ".tif",
                                                        ".png", ".exr",  ".hdr", ".bmp",  ".tga"};
constexpr std::array<const char*, 9> kSceneSuffixes = {kSceneSuffix, kCompressedSceneSuffix, ".usd", ".usda", ".usdc",
                                                       ".usdz",      ".abc",                 ".obj", ".ply"};
constexpr std::array<const char*, 3> kSharedLibrarySuffixes = {".dll", ".so", ".dylib"};

// Index of the first character after the last separator, 0 without one. For a path ending in a
// separator it equals path.size(), which substr accepts and turns into an empty name.
size_t FileNameStart(const std::string& path)
{
  const size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? 0 : sep + 1;
}
} // namespace

bool IsAbsolutePath(const std::string& path)
{
  if (path.empty())
    return false;
  if (IsSeparator(path[0]))
    return true;
  // Only the colon is tested, so "C:a" counts as absolute as well as "C:/a".
  if (path.size() > 1 && path[1] == ':')
    return true;
  if (HasDotSlashPrefix(path))
  {
    // What follows "./" decides: "./C:/a" and "./$x" are absolute, "./a" is not. A '$' or '['
    // counts only behind "./"; a bare "$x" falls through to false.
    const std::string rest = path.substr(2);
    if (!rest.empty() && (rest[0] == '$' || rest[0] == '['))
      return true;
    return IsAbsolutePath(rest);
  }
  return false;
}

bool HasDotSlashPrefix(const std::string& path)
{
  return path.size() >= 2 && path[0] == '.' && IsSeparator(path[1]);
}

std::string StripDotSlashPrefix(const std::string& path)
{
  return HasDotSlashPrefix(path) ? path.substr(2) : path;
}

std::string GetFolderPath(const std::string& path)
{
  const size_t i = path.find_last_of("/\\");
  if (path.empty() || i == std::string::npos)
    return {};
  // The only separator is the first character: "/a" gives "/", while "\a" gives an empty folder.
  if (i == 0)
    return path[0] == '/' ? "/" : "";
  // "C:/a" keeps its separator and gives "C:/", because "C:" alone would no longer name the
  // drive's root.
  if (i == 2 && path[1] == ':')
    return path.substr(0, 3);
  return path.substr(0, i);
}

std::string GetFileName(const std::string& path)
{
  return path.substr(FileNameStart(path));
}

std::string GetFileExtension(const std::string& path)
{
  if (path.empty())
    return {};
  // Searching the name alone keeps a dot in a folder from counting: "a.b/c" has no extension.
  const std::string name = GetFileName(path);
  // Must come before the search for the last dot, which would give just "gz" for "a.osc.gz".
  if (EndsWith(name.c_str(), kCompressedSceneSuffix))
    return kCompressedSceneExtension;
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string ReplaceFileExtension(const std::string& path, const char* newExtension)
{
  if (path.empty())
    return {};
  const std::string extension = GetFileExtension(path);
  // The extra 1 is the dot, which GetFileExtension leaves out. "a.osc.gz" has 8 characters and an
  // extension of 6, so 1 remains: "a".
  std::string stem = extension.empty() ? path : path.substr(0, path.size() - extension.size() - 1);
  // "a." has an empty extension and still carries its dot here; without this step, adding ".b"
  // would give "a..b".
  if (!stem.empty() && stem.back() == '.')
    stem.pop_back();
  if (newExtension == nullptr || newExtension[0] == '\0')
    return stem;
  if (newExtension[0] != '.')
    stem += '.';
  return stem + newExtension;
}

std::string GetFileBaseName(const std::string& path)
{
  return ReplaceFileExtension(GetFileName(path), nullptr);
}

std::string NormalizeSeparators(const std::string& path, char separator)
{
  std::string result;
  result.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i)
  {
    const char c = path[i];
    // Only a "//" right after a colon is kept. Each branch writes as many characters as it reads,
    // so the result is as long as the path, which StripPathTail relies on.
    if (c == ':' && i + 2 < path.size() && path[i + 1] == '/' && path[i + 2] == '/')
    {
      // The double slash of a URL scheme stays as it is.
      result.append(path, i, 3);
      i += 2;
    }
    else
    {
      result += IsSeparator(c) ? separator : c;
    }
  }
  return result;
}

std::string StripPathTail(const std::string& path, const std::string& tail)
{
  if (path.empty())
    return {};
  if (tail.empty())
    return path;
  if (tail.size() >= path.size())
    return {};
  const std::string normalizedPath = NormalizeSeparators(path, '/');
  const std::string normalizedTail = NormalizeSeparators(tail, '/');
  // Both sides use '/' by now, so "a\b" matches "a/b"; letter case must agree.
  if (!EndsWith(normalizedPath.c_str(), normalizedTail.c_str(), true))
    return {};
  // Lengths survive normalisation, so p is also where the tail starts in the original path, whose
  // own separators are returned. "/a/b/c" without "b/c" has p = 3 and gives "/a".
  const size_t p = path.size() - tail.size();
  if (p == 1)
    return path[0] == '/' ? "/" : "";
  if (p == 3 && path[1] == ':' && IsSeparator(path[2]))
    return path.substr(0, 3);
  return path.substr(0, p - 1);
}

std::string AddPrefixToFileName(const std::string& path, const std::string& prefix)
{
  const size_t start = FileNameStart(path);
  if (prefix.empty() || start == path.size())
    return path;
  return path.substr(0, start) + prefix + "_" + path.substr(start);
}

bool HasDollarSign(const std::string& path)
{
  return path.find('$') != std::string::npos;
}

bool IsWebAddress(const std::string& address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme;
  for (char c : address.substr(0, colon)) scheme += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return (scheme == "http" || scheme == "https") && address.compare(colon, 3, "://") == 0;
}

bool IsImageFile(const std::string& path)
{
  return EndsWithAny(path, kImageSuffixes);
}

bool IsTxFile(const std::string& path)
{
  return EndsWith(path.c_str(), kTxSuffix);
}

bool IsSceneOrGeometryFile(const std::string& path)
{
  return EndsWithAny(path, kSceneSuffixes);
}

bool IsVdbFile(const std::string& path)
{
  return EndsWith(path.c_str(), ".vdb");
}

bool IsSharedLibraryFile(const std::string& path)
{
  return EndsWithAny(path, kSharedLibrarySuffixes);
}

int GetFileKind(const std::string& path)
{
  if (IsImageFile(path))
    return FILE_KIND_IMAGE;
  if (IsSceneOrGeometryFile(path))
    return FILE_KIND_SCENE;
  if (IsVdbFile(path))
    return FILE_KIND_VOLUME;
  if (IsSharedLibraryFile(path))
    return FILE_KIND_SHARED_LIBRARY;
  return FILE_KIND_OTHER;
}

std::string MakeFileNameSafe(const std::string& name) {
  std::string safe = name;
  bool onlyDots = !safe.empty();
  for (char& c : safe) {
    // The cast keeps UTF-8 bytes from 0x80 up from being negative where char is signed; they would
    // otherwise pass as control characters.
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
    if (c != '.') onlyDots = false;
  }
  // Runs on the replaced text: ".." becomes "__", but "./" is already "._" and stays. An empty
  // name stays empty.
  if (onlyDots) safe.assign(safe.size(), '_');
  return safe;
}
