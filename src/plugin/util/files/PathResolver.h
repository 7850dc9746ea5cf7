// Path resolution: turns a file name as a user wrote it (host render-path tokens,
// environment variables, "./", '#' frame patterns, "<udim>"/"<tile>" tokens, stereo
// tokens, asset URLs, paths relative to the document or to search folders) into a path
// the renderer core can open, and names the files the system writes.
#pragma once

#include "c4d.h"
#include "plugin/util/files/SearchPaths.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Kind of file a resolution looks for. Values 0 to 4 are those of GetFileKind, so
// static_cast<PathKind>(GetFileKind(path)) picks the kind of a path.
enum class PathKind : std::int32_t
{
  Other = 0,
  Image = 1,         // also searched in the texture search folders
  SharedLibrary = 2, // the extension becomes ".so"
  Volume = 3,        // the host search also tries the document folder and its "vol" folder
  Scene = 4,         // also searched in the procedural search folders
  Folder = 5,        // a folder in the document folder or its "tex" folder
};

// Switches for each step of PathResolver::Resolve. Copy a preset and change fields.
struct PathResolveOptions
{
  PathKind mode = PathKind::Other;
  bool substituteFrame = false;    // fill the first '#' run of the file name with the frame
  bool insertFramePattern = false; // with substituteFrame: add ".####" to a name without '#'
  bool useExplicitFrame = false;   // use frame below instead of the resolver's
  std::int32_t frame = 0;
  bool search = false;             // look relative paths up in the document and search folders
  std::string extension;           // when not empty, replaces the extension
  bool expandHostTokens = false;   // the host's render-path tokens
  bool expandDollarVariables = false;
  bool expandBracketVariables = false;
  bool resolveWithCore = false;    // the core's own file-path resolution last
  bool warnPresetUrl = false;
  bool resolveAssetUrl = false;
  bool substituteTiles = false;    // fill a "<udim>" or "<tile>" token
  std::string udim;                // value for "<udim>"; empty: "1001" with a warning
  std::string tile;                // value for "<tile>"; empty: "_u1_v1" with a warning
  std::string aov;                 // value for "$AOV" in output paths; empty: "beauty"

  // The shared presets, built on first use.
  static const PathResolveOptions& ExportFile();
  static const PathResolveOptions& SceneFile();
  static const PathResolveOptions& TexturePreview();
  static const PathResolveOptions& Texture();
  static const PathResolveOptions& OutputFile();
};

class PathResolver
{
public:
  PathResolver() = default;
  PathResolver(const PathResolver&) = default;
  PathResolver& operator=(const PathResolver&) = default;
  virtual void SetDocument(BaseDocument* document);
  virtual ~PathResolver() = default;

  // Initialisation; each call replaces document, flag, frame, token context and folders.
  void Init(BaseDocument* document, bool isRenderClient);
  void InitForFrame(BaseDocument* document, bool isRenderClient, std::int32_t frame);
  void InitWithFolders(BaseDocument* document, bool isRenderClient, std::int32_t frame,
                       const std::vector<std::string>& textureFolders,
                       const std::vector<std::string>& proceduralFolders);
  // Moves to another frame; the search folders stay.
  void SetFrame(std::int32_t frame);
  void UpdateFrame();
  void UpdateDocumentContext();
  void UpdateSearchFolders();
  std::int32_t GetFrame() const { return frame_; }

  BaseDocument* GetDocument() const { return document_; }
  bool IsRenderClient() const { return isRenderClient_; }
  const std::vector<std::string>& GetTextureSearchFolders() const { return textureSearchFolders_; }
  const std::vector<std::string>& GetProceduralSearchFolders() const { return proceduralSearchFolders_; }

  // Resolution; these only read the resolver.
  std::string Resolve(const std::string& path, const PathResolveOptions& options) const;
  Filename ResolveFilename(const Filename& file, const PathResolveOptions& options) const;
  // A path that exists when possible: the byte-wise first member of a file set, else the
  // resolved path. The second argument is the kind, the frame is the resolver's.
  std::string ResolveForFrame(const std::string& path, PathKind kind) const;
  // Every file of a resolved file set, or the resolved path itself.
  void ResolveToFileList(const std::string& path, PathKind kind, std::vector<std::string>& files) const;
  std::string ResolvePresetUrl(const std::string& path) const;
  // ".dll", ".so" and ".dylib" endings become ".so".
  static std::string ReplaceLibraryExtension(const std::string& path);

  // Search lookup: the path of the file found, else the path unchanged.
  std::string FindInSearchPaths(const std::string& path, PathKind kind) const;
  // The folder in which a member of the set exists, "/" and the pattern's file name.
  std::string FindFileSetInSearchPaths(const std::string& pattern, PathKind kind) const;
  // The file an asset URL stands for; the URL unchanged (after an error line) on failure.
  std::string ResolveAssetUrl(const std::string& url) const;

  // Paths the system writes.
  std::string ResolveOutputPath(const std::string& path, const PathResolveOptions& options) const;
  std::string ResolveOutputPathForFormat(const std::string& path, std::int32_t imageFormat,
                                         std::uint32_t nameFormat, const PathResolveOptions& options) const;
  std::string MakeAbsolutePath(const std::string& path) const;
  // Relative to the document's "tex" folder or to the document folder when the file lies
  // in a subfolder of one of them; otherwise unchanged.
  std::string MakeProjectRelativePath(const std::string& path) const;
  Filename MakeProjectRelativeFilename(const Filename& file) const;

  // The frame of a document's current time at its frame rate (0 without a document).
  static std::int32_t DocumentFrame(const BaseDocument* document);

private:
  // The lookup of one file (no file-set handling).
  std::string FindSingleFile(const std::string& path, PathKind kind) const;

  BaseDocument* document_ = nullptr;
  std::int32_t frame_ = 0;
  bool isRenderClient_ = false;
  std::vector<std::string> textureSearchFolders_;
  std::vector<std::string> proceduralSearchFolders_;
  RenderPathContext tokenContext_;
};

// Environment variables in paths: '$NAME' and '${NAME}' ("$$" and unset names stay).
std::string ExpandDollarVariables(const std::string& text);
// '[NAME]' (any bytes but ']' in the name; unset names stay).
std::string ExpandBracketVariables(const std::string& text);
// Brackets first, then dollars.
std::string ExpandEnvironmentVariables(const std::string& text);
// Every "$name" (or name when it begins with '$') replaced by value.
std::string ReplaceDollarToken(const std::string& text, const std::string& name, const std::string& value);
// ReplaceDollarToken for each entry in ascending key order.
std::string ReplaceDollarTokens(const std::string& text, const std::map<std::string, std::string>& tokens);
// The path for one eye of a stereo pair ("$STREAM", "$STEREO", or a "_left"/"_right"
// suffix before the frame pattern).
std::string ReplaceStereoTokens(const std::string& path, bool isLeft);
