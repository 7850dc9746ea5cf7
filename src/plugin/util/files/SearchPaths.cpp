/*
 * Looks files up for PathResolver and gathers the folders it searches. FindInSearchPaths sends a
 * plain path to FindSingleFile and a pattern to FindFileSetInSearchPaths, which first tries single
 * members through FindSingleFile and then lists folders. Both return their input when nothing is
 * found, so a miss is not an empty string. The collecting functions read folder lists from a
 * settings container, expand tokens and variables, and append to the caller's list, whose order is
 * the search order.
 */
#include "plugin/util/files/SearchPaths.h"

#include "c4d_takes.h"

#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FileSets.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/files/PluginFolders.h"
#include "plugin/util/text/StringUtils.h"

namespace
{
// Empty for a null document as well as for one without a path, so callers need a single test.
std::string FolderText(const BaseDocument* document)
{
  return document != nullptr ? StringToStdString(document->GetDocumentPath().GetString()) : std::string();
}

bool FileExists(const Filename& file)
{
  return file.IsPopulated() && GeFExist(file, false);
}

bool FolderExists(const Filename& folder)
{
  return folder.IsPopulated() && GeFExist(folder, true);
}

// The answer of a file-set lookup: the folder in which member was found, "/", and the
// pattern's file name (with its '#' run or token).
std::string SetInFolderOf(const std::string& member, const std::string& name)
{
  // With member "/p/tex/a.0001.png" and name "a.####.png" this gives "/p/tex/a.####.png".
  return GetFolderPath(member) + "/" + name;
}

// The plug-in's own folder joined with a name.
std::string BuiltinFolder(const char* name)
{
  const Filename folder = GeGetPluginPath();
  // Without a plug-in path the join would give a relative folder, so the answer is empty and the
  // callers skip it.
  if (folder.IsEmpty())
    return {};
  return StringToStdString((folder + Filename(name)).GetString());
}
} // namespace

// ---- Search lookup -------------------------------------------------------------------

std::string PathResolver::FindInSearchPaths(const std::string& path, PathKind kind) const
{
  if (path.empty())
    return {};
  if (IsFileSetPattern(path))
    return FindFileSetInSearchPaths(path, kind);
  return FindSingleFile(path, kind);
}

// The first hit wins: the host's own search, the document folder, the active document, then the
// search folders for images and scenes. The Folder kind stops after the document folder and its
// "tex" folder.
std::string PathResolver::FindSingleFile(const std::string& path, PathKind kind) const
{
  const Filename source = StdStringToFilename(path);
  const Filename docFolder = document_ != nullptr ? document_->GetDocumentPath() : Filename();
  const std::string docFolderText = StringToStdString(docFolder.GetString());
  Filename result;

  if (kind == PathKind::Folder)
  {
    if (docFolder.IsPopulated())
      result = docFolder + source;
    // FolderExists is false for an empty name, so this second try also runs when there is no
    // document folder; "tex" is then relative.
    if (!FolderExists(result))
      result = (docFolder.IsPopulated() ? docFolder + Filename("tex") : Filename("tex")) + source;
    if (!FolderExists(result))
      result = Filename();
  }
  else
  {
    // Stays null outside a render client; the host search below receives it either way.
    NetRenderService* service = isRenderClient_ ? GetNetRenderService() : nullptr;
    GenerateTexturePath(docFolder, source, Filename(), &result, service);
    // Volumes get two more tries, each with a further folder to search: the document folder, then
    // "vol" in the net-render job folder on a client with a service, or in the document folder
    // otherwise.
    if (kind == PathKind::Volume && result.IsEmpty())
    {
      GenerateTexturePath(docFolder, source, docFolder, &result, service);
      if (result.IsEmpty())
      {
        const Filename volumeFolder = (isRenderClient_ && service != nullptr)
                                          ? GetNetRenderJobFolder(service) + Filename("vol")
                                          : docFolder + Filename("vol");
        GenerateTexturePath(docFolder, source, volumeFolder, &result, service);
      }
    }
    if (result.IsEmpty() && !docFolderText.empty())
    {
      const Filename inDocFolder = StdStringToFilename(docFolderText + "/" + path);
      if (FileExists(inDocFolder))
        result = inDocFolder;
    }
    BaseDocument* const active = GetActiveDocument();
    if (result.IsEmpty() && document_ != active)
    {
      // The active document's folder is the user's current project: look there too. The
      // copy's document is the active one, so its own lookup does not come back here.
      PathResolver forActive(*this);
      forActive.document_ = active;
      // A miss in the nested call returns path itself, which leaves result filled and skips the
      // search folders below. Nothing is lost, since the copy has the same folder lists and has
      // already gone through them.
      result = StdStringToFilename(forActive.FindSingleFile(path, kind));
    }
    if (result.IsEmpty() && (kind == PathKind::Image || kind == PathKind::Scene))
    {
      const std::vector<std::string>& folders =
          kind == PathKind::Image ? textureSearchFolders_ : proceduralSearchFolders_;
      // Only the file name is used here, so "sub/a.png" is looked for as "a.png" directly in each
      // folder.
      const Filename fileName = source.GetFile();
      for (const std::string& folder : folders)
      {
        const Filename candidate = StdStringToFilename(folder) + fileName;
        if (FileExists(candidate))
        {
          result = candidate;
          break;
        }
      }
    }
  }
  return result.IsPopulated() ? StringToStdString(result.GetString()) : path;
}

std::string PathResolver::FindFileSetInSearchPaths(const std::string& pattern, PathKind kind) const
{
  const std::string name = GetFileName(pattern);

  // One member looked up as a single file. A member text that still names a set (a second
  // token) is looked up as a set in its turn; one that did not change at all (its only '#'
  // lies in a folder name) is looked up as a plain file, so the lookup always ends.
  auto lookUpMember = [&](const std::string& member) -> std::string {
    const std::string found =
        (member != pattern && IsFileSetPattern(member)) ? FindFileSetInSearchPaths(member, kind)
                                                         : FindSingleFile(member, kind);
    // FindSingleFile hands back its input on a miss, so a relative answer counts as not found.
    return IsAbsolutePath(found) ? found : std::string();
  };

  std::string member;
  if (HasFramePattern(pattern))
  {
    // A sequence may not contain the current frame, so 0 and 1 are tried as well. At frame 25 the
    // order is 25, 0, 1; at frame 1 it is 1, 0, and the tests on frame_ avoid a repeated lookup.
    member = lookUpMember(ReplaceHashesWithFrame(pattern, frame_));
    if (member.empty() && frame_ != 0)
      member = lookUpMember(ReplaceHashesWithFrame(pattern, 0));
    if (member.empty() && frame_ != 1)
      member = lookUpMember(ReplaceHashesWithFrame(pattern, 1));
  }
  else if (HasUdimToken(pattern))
  {
    // One tile value is tried here. A set that lacks this tile can still be found by the folder
    // listings further down.
    member = lookUpMember(ReplaceUdimToken(pattern, kDefaultUdimValue));
  }
  else if (HasTileToken(pattern))
  {
    member = lookUpMember(ReplaceTileToken(pattern, kDefaultTileValue));
  }
  if (!member.empty())
    return SetInFolderOf(member, name);

  if (isRenderClient_)
  {
    if (NetRenderService* service = GetNetRenderService())
    {
      const std::string jobFolder = StringToStdString(GetNetRenderJobFolder(service).GetString());
      if (!jobFolder.empty())
      {
        // The job folder is searched by file name alone; any folders in the pattern are dropped.
        member = GetFirstFileOfSet(jobFolder + "/" + name);
        if (!member.empty())
          return SetInFolderOf(member, name);
      }
    }
  }

  // The document's texture folders and folder, then those of the active document.
  auto searchDocument = [&](BaseDocument* document) -> std::string {
    std::vector<std::string> folders;
    // A null document means the active one to this call, whereas FolderText below gives an empty
    // string for it, so the final try with the whole pattern is then skipped.
    CollectDocumentTextureFolders(document, folders, true);
    for (const std::string& folder : folders)
    {
      // Sets are listed in absolute folders only; an unsaved document contributes its empty
      // folder and a bare "tex", which would search the root and the working folder.
      if (!IsAbsolutePath(folder))
        continue;
      const std::string found = GetFirstFileOfSet(folder + "/" + name);
      if (!found.empty())
        return found;
    }
    const std::string docFolder = FolderText(document);
    // The loop above looked for the bare file name; this last try keeps the pattern's own folders,
    // as in "sub/a.####.png" below the document folder.
    return docFolder.empty() ? std::string() : GetFirstFileOfSet(docFolder + "/" + pattern);
  };
  member = searchDocument(document_);
  BaseDocument* const active = GetActiveDocument();
  if (member.empty() && document_ != active)
    member = searchDocument(active);
  if (!member.empty())
    return SetInFolderOf(member, name);

  if (kind == PathKind::Image || kind == PathKind::Scene)
  {
    const std::vector<std::string>& folders =
        kind == PathKind::Image ? textureSearchFolders_ : proceduralSearchFolders_;
    for (const std::string& folder : folders)
    {
      // The whole pattern is joined, so with folder "/lib" the pattern "sub/a.####.png" is looked
      // for in "/lib/sub". FindSingleFile uses the bare file name at this step.
      member = GetFirstFileOfSet(folder + "/" + pattern);
      if (!member.empty())
        return SetInFolderOf(member, name);
    }
  }
  return pattern;
}

std::string PathResolver::ResolveAssetUrl(const std::string& url) const
{
  if (url.empty())
    return {};
  // The braces matter: with parentheses this line would declare a function instead of a variable.
  const maxon::Url hostUrl{maxon::String(url)};
  const maxon::Result<maxon::String> resolved = ResolveUrl(hostUrl, URLRESOLVE_LOCAL);
  if (!resolved)
  {
    LogErrorResult(resolved.GetError(), "Failed to resolve Asset Browser URL: %s", url.c_str());
    return url;
  }
  return StringToUtf8(String(resolved.GetValue()));
}

// ---- Render-path tokens --------------------------------------------------------------

RenderPathContext MakeRenderPathContext(BaseDocument* document, std::int32_t frame)
{
  // Render data, settings and take are read once here. After the document switches its active
  // render settings or take, a new context is needed.
  RenderPathContext context;
  context.document = document;
  if (document != nullptr)
  {
    context.renderData = document->GetActiveRenderData();
    context.renderSettings = context.renderData != nullptr ? context.renderData->GetDataInstance() : nullptr;
    const TakeData* takes = document->GetTakeData();
    context.take = takes != nullptr ? takes->GetCurrentTake() : nullptr;
  }
  context.frame = frame;
  return context;
}

std::string ExpandRenderPathTokens(const std::string& text, const RenderPathContext& context)
{
  // Text without a dollar sign skips the conversion and also the round trip through Filename, so
  // it comes back byte for byte.
  if (text.empty() || !HasDollarSign(text))
    return text;
  return StringToStdString(ConvertRenderPathTokens(StdStringToFilename(text), context).GetString());
}

std::string ExpandRenderPathTokensForDocument(const std::string& text, BaseDocument* document)
{
  if (text.empty() || !HasDollarSign(text) || document == nullptr)
    return text;
  // The frame is that of the document's current time, not the one a PathResolver may have been set
  // to.
  return ExpandRenderPathTokens(text, MakeRenderPathContext(document, PathResolver::DocumentFrame(document)));
}

// ---- Search-folder collection --------------------------------------------------------

void CollectSearchFolders(BaseDocument* document, const BaseContainer* container, std::int32_t parameterId,
                          bool makeAbsolute, std::vector<std::string>& folders)
{
  if (document == nullptr || container == nullptr)
    return;
  std::string text = StringToStdString(container->GetString(parameterId));
  if (text.empty())
    return;
  // The host's tokens are expanded first, so they take precedence over environment variables of
  // the same name, and a variable's value is not searched for tokens. Both steps come before the
  // split, so one variable holding "/a;/b" yields two folders.
  text = ExpandEnvironmentVariables(ExpandRenderPathTokensForDocument(text, document));

  std::vector<std::string> entries;
  SplitByChar(text.c_str(), ';', entries);
  const std::string docFolder = FolderText(document);
  // This has to precede the subfolder listing, which treats absolute and relative entries
  // differently.
  if (makeAbsolute)
    MakePathsAbsolute(entries, docFolder);

  // With subfolders switched off the entries are appended as they are, without a check that they
  // exist.
  if (!container->GetBool(kSearchSubfoldersId))
  {
    folders.insert(folders.end(), entries.begin(), entries.end());
    return;
  }
  // Each entry is followed by its own subfolders, so the whole tree of an earlier entry is
  // searched before the next entry.
  for (const std::string& entry : entries)
  {
    folders.push_back(entry);
    // For a relative entry the document folder and its slash are cut off again: with "/p" as
    // document folder, "/p/maps/wood" becomes "maps/wood". Without a document folder the entry is
    // kept but its subfolders are not listed.
    if (IsAbsolutePath(entry))
    {
      const std::vector<std::string> below = ListFoldersRecursive(entry);
      folders.insert(folders.end(), below.begin(), below.end());
    }
    else if (!docFolder.empty())
    {
      // Subfolders of a relative entry stay relative to the document folder.
      for (const std::string& below : ListFoldersRecursive(docFolder + "/" + entry))
        folders.push_back(below.substr(docFolder.size() + 1));
    }
  }
}

// Unlike the two functions below, this one adds no folder of the plug-in.
void CollectTextureSearchFolders(BaseDocument* document, const BaseContainer* container, bool makeAbsolute,
                                 std::vector<std::string>& folders)
{
  if (container != nullptr)
    CollectSearchFolders(document, container, kTextureSearchPathId, makeAbsolute, folders);
}

// The plug-in's own folder is added even without a document or container. It goes in before the
// user's folders, so a file there wins over one of the same name in theirs when FindSingleFile
// walks the list.
void CollectProceduralSearchFolders(BaseDocument* document, const BaseContainer* container, bool makeAbsolute,
                                    std::vector<std::string>& folders)
{
  const std::string procedurals = BuiltinFolder("procedurals");
  if (!procedurals.empty())
    folders.push_back(procedurals);
  if (container != nullptr)
    CollectSearchFolders(document, container, kProceduralSearchPathId, makeAbsolute, folders);
}

// Same order as for procedurals, with "shaders" as the plug-in's own folder.
void CollectPluginSearchFolders(BaseDocument* document, const BaseContainer* container, bool makeAbsolute,
                                std::vector<std::string>& folders)
{
  const std::string shaders = BuiltinFolder("shaders");
  if (!shaders.empty())
    folders.push_back(shaders);
  if (container != nullptr)
    CollectSearchFolders(document, container, kPluginSearchPathId, makeAbsolute, folders);
}
