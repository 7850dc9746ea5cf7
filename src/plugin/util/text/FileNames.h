// Text operations on file paths: absolute test, folder / name / extension parts,
// extension changes, separator normalisation and classification by extension.
// Paths are UTF-8 byte strings; '/' and '\' both count as separators. Nothing here
// touches the file system.
#pragma once

#include <string>

// Kinds of file told apart by extension; the values are shared with PathKind.
enum FileKind : int
{
  FILE_KIND_OTHER = 0,
  FILE_KIND_IMAGE = 1,
  FILE_KIND_SHARED_LIBRARY = 2,
  FILE_KIND_VOLUME = 3,
  FILE_KIND_SCENE = 4,
};

// "/x", "\x", "C:..." and "./" followed by an absolute path, '$' or '['.
bool IsAbsolutePath(const std::string& path);
bool HasDotSlashPrefix(const std::string& path);
std::string StripDotSlashPrefix(const std::string& path);

// A name that stays one file name inside its folder: separators, drive colons and control
// characters become '_', and a name of dots alone ("..") becomes underscores.
std::string MakeFileNameSafe(const std::string& name);

// Text before the last separator ("/" and drive roots such as "C:/" are kept).
std::string GetFolderPath(const std::string& path);
// Text after the last separator; empty when the path ends with one.
std::string GetFileName(const std::string& path);
// The renderer's scene files: the suffix and the two-part suffix of a compressed scene, and
// their extensions (without the dot).
inline constexpr char kSceneSuffix[] = ".osc";
inline constexpr char kCompressedSceneSuffix[] = ".osc.gz";
inline constexpr const char* kSceneExtension = kSceneSuffix + 1;
inline constexpr const char* kCompressedSceneExtension = kCompressedSceneSuffix + 1;
// The suffix of the renderer's own textures (made by its texture tool) and its extension.
inline constexpr char kTxSuffix[] = ".tx";
inline constexpr const char* kTxExtension = kTxSuffix + 1;

// Extension without its dot; kCompressedSceneExtension for the double extension of compressed
// scenes.
std::string GetFileExtension(const std::string& path);
// Replaces the extension; a null or empty newExtension removes it.
std::string ReplaceFileExtension(const std::string& path, const char* newExtension);
// File name without its extension.
std::string GetFileBaseName(const std::string& path);

// Every '/' and '\' becomes separator, except the "//" of a "scheme://".
std::string NormalizeSeparators(const std::string& path, char separator);
// Removes a relative tail (and the separator before it) from the end of the path;
// empty when the path does not end with the tail.
std::string StripPathTail(const std::string& path, const std::string& tail);
// "/r/img.exr" with "left" gives "/r/left_img.exr".
std::string AddPrefixToFileName(const std::string& path, const std::string& prefix);
bool HasDollarSign(const std::string& path);

bool IsImageFile(const std::string& path);
// An http or https address (scheme in any letter case, then "://"): the only addresses the
// plug-in hands to the system browser, since they come from metadata and scene files.
bool IsWebAddress(const std::string& address);
bool IsTxFile(const std::string& path);
bool IsSceneOrGeometryFile(const std::string& path);
bool IsVdbFile(const std::string& path);
bool IsSharedLibraryFile(const std::string& path);
// One of FileKind: image, scene, volume, shared library tested in that order.
int GetFileKind(const std::string& path);
