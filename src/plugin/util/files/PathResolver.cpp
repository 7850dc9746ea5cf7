/*
 * Turns a path as written in a scene into one that can be opened, by passing its text through a
 * fixed chain of optional stages. One of the Init methods must first set the document, frame,
 * token context and search folders; the const resolving methods then read that state. A
 * PathResolveOptions preset selects the stages that run, and Resolve fixes their order.
 * ResolveForFrame and ResolveToFileList build on Resolve and then look for the files of a pattern
 * on disk. The free functions at the end replace variables and stereo tokens and use no resolver
 * state.
 */
#include "plugin/util/files/PathResolver.h"

#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FileSets.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/StereoEyeNames.h"
#include "plugin/util/files/SearchPaths.h"
#include "plugin/util/text/StringUtils.h"

#include <ox/ox.h>

#include <cmath>
#include <cstdlib>

namespace
{

bool IsNameChar(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The value of a set environment variable; null when it is unset or the name is empty.
const char* LookUpVariable(const std::string& name)
{
  return name.empty() ? nullptr : std::getenv(name.c_str());
}

// Turns on neither search nor tile replacement, so a relative path is not looked up and tile
// tokens stay in the text.
PathResolveOptions MakeExportFileOptions()
{
  PathResolveOptions o;
  o.substituteFrame = true;
  o.expandHostTokens = true;
  o.expandDollarVariables = true;
  o.warnPresetUrl = true;
  o.resolveAssetUrl = true;
  return o;
}

PathResolveOptions MakeSceneFileOptions()
{
  PathResolveOptions o;
  o.substituteFrame = true;
  o.search = true;
  o.expandHostTokens = true;
  o.expandDollarVariables = true;
  o.expandBracketVariables = true;
  o.resolveWithCore = true;
  o.warnPresetUrl = true;
  o.resolveAssetUrl = true;
  o.substituteTiles = true;
  // Giving the default values explicitly keeps Resolve from logging a warning for each path with a
  // tile token.
  o.udim = kDefaultUdimValue;
  o.tile = kDefaultTileValue;
  return o;
}

PathResolveOptions MakeTexturePreviewOptions()
{
  PathResolveOptions o = MakeSceneFileOptions();
  o.mode = PathKind::Image;
  return o;
}

// Leaves frame and tile replacement off on purpose: '#' and tile tokens have to survive Resolve so
// that the file set can be searched afterwards.
PathResolveOptions MakeTextureOptions()
{
  PathResolveOptions o;
  o.search = true;
  o.expandHostTokens = true;
  o.expandDollarVariables = true;
  o.expandBracketVariables = true;
  o.resolveWithCore = true;
  return o;
}

PathResolveOptions MakeOutputFileOptions()
{
  PathResolveOptions o = MakeTextureOptions();
  o.substituteFrame = true;
  o.substituteTiles = true;
  o.udim = kDefaultUdimValue;
  o.tile = kDefaultTileValue;
  return o;
}

// The core's own file-path resolution of a finished text.
std::string ResolveWithCore(const std::string& text)
{
  const OtString resolved = OxResolveFilePath(OtString(text.c_str()), 0);
  // A null answer keeps the text as it was, so this stage never loses the path.
  return resolved.IsNull() ? text : std::string(resolved.c_str());
}
} // namespace

// ---- Presets -------------------------------------------------------------------------

const PathResolveOptions& PathResolveOptions::ExportFile()
{
  // Built once, on the first call, and then shared by all callers. To vary a preset, copy it
  // first, as ResolveForFrame does.
  static const PathResolveOptions options = MakeExportFileOptions();
  return options;
}

const PathResolveOptions& PathResolveOptions::SceneFile()
{
  static const PathResolveOptions options = MakeSceneFileOptions();
  return options;
}

const PathResolveOptions& PathResolveOptions::TexturePreview()
{
  static const PathResolveOptions options = MakeTexturePreviewOptions();
  return options;
}

const PathResolveOptions& PathResolveOptions::Texture()
{
  static const PathResolveOptions options = MakeTextureOptions();
  return options;
}

const PathResolveOptions& PathResolveOptions::OutputFile()
{
  static const PathResolveOptions options = MakeOutputFileOptions();
  return options;
}

// ---- Life cycle ----------------------------------------------------------------------

void PathResolver::SetDocument(BaseDocument* document)
{
  // Stores the pointer only. The token context and search folders still describe the previous
  // document until they are updated, which the Init methods do.
  document_ = document;
}

void PathResolver::Init(BaseDocument* document, bool isRenderClient)
{
  SetDocument(document);
  isRenderClient_ = isRenderClient;
  // Must come before UpdateDocumentContext, which builds the token context from frame_.
  UpdateFrame();
  UpdateDocumentContext();
  UpdateSearchFolders();
}

void PathResolver::InitForFrame(BaseDocument* document, bool isRenderClient, std::int32_t frame)
{
  SetDocument(document);
  isRenderClient_ = isRenderClient;
  // The caller's frame replaces the document's current one, so UpdateFrame is not called here.
  frame_ = frame;
  UpdateDocumentContext();
  UpdateSearchFolders();
}

void PathResolver::InitWithFolders(BaseDocument* document, bool isRenderClient, std::int32_t frame,
                                   const std::vector<std::string>& textureFolders,
                                   const std::vector<std::string>& proceduralFolders)
{
  SetDocument(document);
  isRenderClient_ = isRenderClient;
  frame_ = frame;
  UpdateDocumentContext();
  // Given folders are copied as they are; the renderer settings in the document are not consulted
  // for them.
  textureSearchFolders_ = textureFolders;
  proceduralSearchFolders_ = proceduralFolders;
}

void PathResolver::SetFrame(std::int32_t frame)
{
  frame_ = frame;
  // The token context was made for the old frame, so it has to be rebuilt along with the number.
  UpdateDocumentContext();
}

std::int32_t PathResolver::DocumentFrame(const BaseDocument* document)
{
  if (document == nullptr)
    return 0;
  return FrameOfTime(document->GetTime(), document->GetFps());
}

void PathResolver::UpdateFrame()
{
  frame_ = DocumentFrame(document_);
}

void PathResolver::UpdateDocumentContext()
{
  if (document_ == nullptr)
  {
    // A context that still named a closed document must never reach the token expansion.
    tokenContext_ = RenderPathContext();
    return;
  }
  tokenContext_ = MakeRenderPathContext(document_, frame_);
}

void PathResolver::UpdateSearchFolders()
{
  // Cleared before the early returns, so a missing document or missing renderer settings leave
  // empty lists rather than the folders of an earlier document.
  textureSearchFolders_.clear();
  proceduralSearchFolders_.clear();
  if (document_ == nullptr)
    return;
  const BaseContainer* container = GetVideoPostContainer(kRendererVideoPostId, document_, false);
  if (container == nullptr)
    return;
  CollectTextureSearchFolders(document_, container, true, textureSearchFolders_);
  CollectProceduralSearchFolders(document_, container, true, proceduralSearchFolders_);
}

// ---- Resolution ----------------------------------------------------------------------

std::string PathResolver::Resolve(const std::string& path, const PathResolveOptions& options) const
{
  if (path.empty())
    return {};
  // Both kinds of url leave before the text stages, so nothing inside them is taken for a
  // variable, a '#' run or a separator.
  if (IsPresetUrl(path))
    return options.warnPresetUrl ? ResolvePresetUrl(path) : path;
  if (IsAssetUrl(path))
    return options.resolveAssetUrl ? ResolveAssetUrl(path) : path;

  std::string text = path;
  if (options.expandHostTokens)
    text = ExpandRenderPathTokens(text, tokenContext_);
  // Brackets come before dollars, so a '$' name inside a bracket variable's value is still
  // expanded. A bracket inside a dollar variable's value is not.
  if (options.expandBracketVariables)
    text = ExpandBracketVariables(text);
  if (options.expandDollarVariables)
    text = ExpandDollarVariables(text);
  text = StripDotSlashPrefix(text);
  // Runs after the expansions, so that an extension brought in by a variable is replaced too.
  if (!options.extension.empty())
    text = ReplaceFileExtension(text, options.extension.c_str());
  if (options.mode == PathKind::SharedLibrary)
    text = ReplaceLibraryExtension(text);
  if (options.substituteFrame)
  {
    // A path without '#' gets a run of its own: "img.exr" at frame 12 becomes "img.####.exr" and
    // then "img.0012.exr".
    if (options.insertFramePattern && !HasFramePattern(text))
      text = InsertFramePattern(text, ".", 4);
    text = ReplaceHashesWithFrame(text, options.useExplicitFrame ? options.frame : frame_);
  }
  text = NormalizeSeparators(text, '/');
  // The search sees the finished frame number but still the tile token, which is replaced below.
  // On a render client even absolute paths are searched for.
  if (options.search && (isRenderClient_ || !IsAbsolutePath(text)))
    text = FindInSearchPaths(text, options.mode);
  if (options.substituteTiles)
  {
    // Only one kind of token is handled: when a text holds both, the UDIM token is replaced and
    // the tile token stays.
    if (HasUdimToken(text))
    {
      if (options.udim.empty())
        LogWarning("No <UDIM> token specified, using default '1001': %s", text.c_str());
      text = ReplaceUdimToken(text, options.udim.empty() ? kDefaultUdimValue : options.udim.c_str());
    }
    else if (HasTileToken(text))
    {
      if (options.tile.empty())
        LogWarning("No <TILE> token specified, using default 'u1_v1': %s", text.c_str());
      text = ReplaceTileToken(text, options.tile.empty() ? kDefaultTileValue : options.tile.c_str());
    }
  }
  if (options.resolveWithCore)
    text = ResolveWithCore(text);
  return text;
}

Filename PathResolver::ResolveFilename(const Filename& file, const PathResolveOptions& options) const
{
  return StdStringToFilename(Resolve(StringToStdString(file.GetString()), options));
}

std::string PathResolver::ResolveForFrame(const std::string& path, PathKind kind) const
{
  // For a pattern the answer is the byte-wise first file found, and frame_ is not written into a
  // '#' run. When no file exists, the resolved pattern itself comes back.
  if (IsFileSetPattern(path))
  {
    PathResolveOptions options = PathResolveOptions::Texture();
    options.mode = kind;
    const std::string resolved = Resolve(path, options);
    const std::string first = GetFirstFileOfSet(resolved);
    return first.empty() ? resolved : first;
  }
  PathResolveOptions options = PathResolveOptions::SceneFile();
  options.mode = kind;
  return Resolve(path, options);
}

void PathResolver::ResolveToFileList(const std::string& path, PathKind kind, std::vector<std::string>& files) const
{
  PathResolveOptions options = PathResolveOptions::Texture();
  options.mode = kind;
  const std::string resolved = Resolve(path, options);
  // Tests the resolved text instead of the input, because a variable's value may itself hold a
  // pattern. A pattern without files adds nothing, while a plain path is added without checking
  // that it exists.
  if (IsFileSetPattern(resolved))
    ExpandFileSet(resolved, files);
  else
    files.push_back(resolved);
}

std::string PathResolver::ResolvePresetUrl(const std::string& path) const
{
  LogWarning("Preset urls are not supported in Cinema 4D R25: %s", path.c_str());
  return path;
}

std::string PathResolver::ReplaceLibraryExtension(const std::string& path)
{
  // Lets a scene that names another platform's library find the one built here: "noise.dll" and
  // "noise.dylib" both become "noise.so". Other endings are kept.
  for (const char* suffix : {".dll", ".so", ".dylib"})
  {
    if (EndsWith(path.c_str(), suffix))
      return path.substr(0, path.size() - std::char_traits<char>::length(suffix)) + ".so";
  }
  return path;
}

// ---- Free functions ------------------------------------------------------------------

std::string ExpandDollarVariables(const std::string& text)
{
  std::string result;
  // copied marks how much of text is already in result, and scan where the next search starts.
  // With HOME set to "/h" and X unset, "a$HOME/$X" appends "a" and "/h" and sets copied to 6; "$X"
  // only moves scan, so the final append adds "/$X" and gives "a/h/$X".
  size_t copied = 0;
  size_t scan = 0;
  while (true)
  {
    const size_t dollar = text.find('$', scan);
    if (dollar == std::string::npos)
      break;
    const char next = dollar + 1 < text.size() ? text[dollar + 1] : '\0';
    if (next == '$')
    {
      // "$$" is left as it stands.
      scan = dollar + 2;
      continue;
    }
    std::string name;
    size_t tokenEnd = 0;
    if (next == '{')
    {
      const size_t close = text.find('}', dollar + 2);
      // An unclosed brace ends the expansion, and the rest of the text is copied unchanged.
      if (close == std::string::npos)
        break;
      name = text.substr(dollar + 2, close - dollar - 2);
      tokenEnd = close + 1;
    }
    else
    {
      tokenEnd = dollar + 1;
      // Takes the longest possible name: "$SHOT_v2" looks up SHOT_v2, so braces are needed for
      // "${SHOT}_v2".
      while (tokenEnd < text.size() && IsNameChar(text[tokenEnd]))
        ++tokenEnd;
      name = text.substr(dollar + 1, tokenEnd - dollar - 1);
    }
    scan = tokenEnd;
    // A variable that is set but empty still counts and removes its token. Values go straight to
    // result and are not scanned again, so one that names itself cannot cause an endless loop.
    if (const char* value = LookUpVariable(name))
    {
      result.append(text, copied, dollar - copied);
      result += value;
      copied = tokenEnd;
    }
  }
  result.append(text, copied, std::string::npos);
  return result;
}

std::string ExpandBracketVariables(const std::string& text)
{
  std::string result;
  size_t copied = 0;
  size_t scan = 0;
  while (true)
  {
    const size_t open = text.find('[', scan);
    if (open == std::string::npos)
      break;
    const size_t close = text.find(']', open + 1);
    if (close == std::string::npos)
      break;
    const std::string name = text.substr(open + 1, close - open - 1);
    scan = close + 1;
    // An unknown name keeps its brackets, so a file called "img[1].exr" survives unless a variable
    // named "1" is set.
    if (const char* value = LookUpVariable(name))
    {
      result.append(text, copied, open - copied);
      result += value;
      copied = close + 1;
    }
  }
  result.append(text, copied, std::string::npos);
  return result;
}

std::string ExpandEnvironmentVariables(const std::string& text)
{
  // The same order as in Resolve: bracket values may bring in dollar names, not the other way
  // round.
  return ExpandDollarVariables(ExpandBracketVariables(text));
}

std::string ReplaceDollarToken(const std::string& text, const std::string& name, const std::string& value)
{
  if (text.empty() || name.empty())
    return text;
  // The name may be given with or without its '$'. Reading name[0] relies on the empty name having
  // been turned away above.
  const std::string token = name[0] == '$' ? name : "$" + name;
  return ReplaceAll(text, token, value);
}

std::string ReplaceDollarTokens(const std::string& text, const std::map<std::string, std::string>& tokens)
{
  std::string result = text;
  if (result.empty())
    return result;
  // The map yields names in byte order, and each replacement works on the previous result. A value
  // that contains a later name's token is therefore replaced in turn.
  for (const auto& [name, value] : tokens)
  {
    if (!name.empty())
      result = ReplaceDollarToken(result, name, value);
  }
  return result;
}

std::string ReplaceStereoTokens(const std::string& path, bool isLeft)
{
  if (path.empty())
    return {};
  const char* eye = isLeft ? kLeftEyePostfix : kRightEyePostfix;
  const bool hasStream = path.find("$STREAM") != std::string::npos;
  const bool hasStereo = path.find("$STEREO") != std::string::npos;
  // Without a token the eye has to go into the name itself, or both eyes would get the same path.
  if (!hasStream && !hasStereo)
    return AddSuffixBeforeFramePattern(path, eye);
  std::string text = path;
  if (hasStream)
  {
    // "$STREAM_img.exr" becomes "Stream Left_img.exr" for the left eye. That already tells the
    // eyes apart, so no suffix is added when "$STEREO" is absent.
    text = ReplaceDollarToken(text, "$STREAM", isLeft ? "Stream Left" : "Stream Right");
    if (text.find("$STEREO") == std::string::npos)
      return text;
  }
  return ReplaceDollarToken(text, "$STEREO", eye);
}
