/*
 * Manages the LUT file of the tone-map imager, which is stored both as a full path and as a folder
 * plus the id of a file in it. RebuildLutList scans the folder into a cache of menu choices and
 * relative paths, GetLutPath turns either form into a path, and StoreLutPath writes a path back to
 * both. The cache counts as current while its folder equals the one GetLutFolder returns. The
 * remaining functions apply preferences, report or localise the file, and find or create an imager
 * that uses a LUT.
 */
#include "plugin/imagers/TonemapLut.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "c4d_basedocument.h"
#include "c4d_filerequest.h"
#include "c4d_baseshader.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "ox/ox.h"
#include "plugin/imagers/OstrelImager.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/host/HostTexts.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// FindTonemapLutImager looks for this mode and CreateTonemapLutImager writes it, so a created
// imager is found again.
constexpr Int32 kLutTonemapMode = 2;
std::string Text(const Filename& file) { return StringToStdString(file.GetString()); }

// The extensions the renderer's tone-map entry accepts for its LUT file, read from the entry's
// metadata: the shared parameter records keep an extension for save paths only, and read from
// them the list offered every file of the folder as a LUT.
std::set<std::string> LutExtensions() {
  // Stays empty when the entry or its metadata is not found, and CollectFilesByExtension then
  // accepts every file.
  std::set<std::string> extensions;
  std::string text;
  BeginRendererSession(0, true, true, nullptr);
  if (const OtNodeEntry* entry = OxNodeEntryLookUp(OtString(EntryNames::kImagerTonemap))) {
    OtString value;
    const OtString param("lut_filename");
    if (OxMetaDataGetStr(entry, param, OtString("c4d_file_extension"), &value) ||
        OxMetaDataGetStr(entry, param, OtString("c4d.file_extension"), &value))
      text = value.str();
  }
  // Closes the session opened above. Keep the lookup free of early returns, or the two calls no
  // longer pair up.
  EndRendererSession();
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    // Lower case here matches the lower-cased file extensions in CollectFilesByExtension. The
    // unsigned char parameter matters because tolower is undefined for negative values.
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    extensions.insert(word);
  }
  return extensions;
}

// "/luts//" becomes "/luts", while the size test keeps a lone "/" as the root.
std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

}  // namespace

// The stored folder wins, then the folder of the imager's document; without either the result is
// empty.
Filename GetLutFolder(BaseList2D* imager) {
  const BaseContainer* bc = GetImagerSettings(imager);
  if (!bc) return Filename();
  const Filename folder = bc->GetFilename(ParamIds::kImagerTonemapLutFolder);
  if (!folder.GetString().IsEmpty()) return folder;
  BaseDocument* doc = imager->GetDocument();
  return doc ? doc->GetDocumentPath() : Filename();
}

// A new cache holds the list of no folder: an imager with nothing to list keeps its stored
// choice until there is a folder to list.
bool IsLutListCurrent(const LutCache& cache, BaseList2D* imager) { return cache.folder == GetLutFolder(imager); }

// Expects the extensions in lower case and without a dot; an empty set turns the filter off.
// Results are appended, so the recursion can share one vector.
void CollectFilesByExtension(const std::string& folder, std::vector<std::string>& out, bool recursive,
                             const std::set<std::string>& extensions) {
  std::vector<std::string> files, folders;
  // Links are listed as files and never entered, so a link back up cannot loop.
  ListDirectory(folder, files, folders, false);
  for (const std::string& file : files) {
    if (!extensions.empty()) {
      const std::string name = GetFileName(file);
      const size_t dot = name.rfind('.');
      if (dot == std::string::npos) continue;
      // "Film.CUBE" is compared as "cube".
      std::string extension = name.substr(dot + 1);
      std::transform(extension.begin(), extension.end(), extension.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      if (!extensions.count(extension)) continue;
    }
    out.push_back(file);
  }
  if (recursive)
    for (const std::string& sub : folders) CollectFilesByExtension(sub, out, true, extensions);
}

// Refills the cache and may also change the imager's stored choice, so callers must read that
// choice after this call.
void RebuildLutList(LutCache& cache, BaseList2D* imager) {
  cache.relativePaths.clear();
  cache.choices = BaseContainer(-1);
  BaseContainer* bc = GetImagerSettings(imager);
  const Filename folder = GetLutFolder(imager);
  if (!folder.GetString().IsEmpty()) {
    PathResolveOptions options = PathResolveOptions::SceneFile();
    options.mode = PathKind::Folder;
    BaseDocument* doc = imager->GetDocument();
    std::string resolved = Text(folder);
    if (doc)
      if (auto resolver = ActivePathResolver::Get(doc)) resolved = resolver->Resolve(resolved, options);
    // A trailing separator would cut the first character off every relative path.
    resolved = WithoutTrailingSeparators(resolved);
    std::vector<std::string> files;
    CollectFilesByExtension(resolved, files, true, LutExtensions());
    for (const std::string& file : files) {
      const std::string name = GetFileName(file);
      // StoreLutPath hashes the bare file name in the same way, so a stored path selects its entry
      // in this list.
      const Int32 id = ParamIdHash(name);
      cache.choices.SetString(id, String(name.c_str()));
      // With "/luts" resolved, "/luts/film/a.cube" is cut after 5 + 1 characters and leaves
      // "film/a.cube".
      cache.relativePaths[id] = file.size() > resolved.size() + 1 ? file.substr(resolved.size() + 1) : name;
    }
  }
  // Keeps the folder as set, not as resolved, because IsLutListCurrent compares it with the
  // unresolved one; storing the other form could force a rebuild on every use.
  cache.folder = folder;
  // A choice missing from the new list moves to the first entry, or to -1 when the list is empty.
  if (bc && cache.choices.GetType(bc->GetInt32(ParamIds::kImagerTonemapLutFile)) == DA_NIL)
    bc->SetInt32(ParamIds::kImagerTonemapLutFile, cache.choices.GetCount() > 0 ? cache.choices.GetIndexId(0) : -1);
}

// Mode 0 returns the stored path, mode 1 builds it from folder and choice, and other modes give an
// empty name.
Filename GetLutPath(LutCache& cache, BaseList2D* imager, Int32 mode) {
  const BaseContainer* bc = GetImagerSettings(imager);
  if (!bc) return Filename();
  if (mode == 0) return bc->GetFilename(ParamIds::kImagerTonemapLutFilename);
  if (mode != 1) return Filename();
  // Must come before the choice is read below, since a rebuild can replace it.
  if (!IsLutListCurrent(cache, imager)) RebuildLutList(cache, imager);
  const Filename folder = bc->GetFilename(ParamIds::kImagerTonemapLutFolder);
  const auto found = cache.relativePaths.find(bc->GetInt32(ParamIds::kImagerTonemapLutFile));
  // Without a listed file the folder alone is returned.
  if (found == cache.relativePaths.end()) return folder;
  // This reads the setting without the document fallback, so a file found through the document's
  // folder yields a relative path such as "film/a.cube".
  if (folder.GetString().IsEmpty()) return Filename(String(found->second.c_str()));
  return Filename(String((Text(folder) + "/" + found->second).c_str()));
}

// Writes path, folder and file id together so that both ways of naming the file agree.
void StoreLutPath(BaseList2D* imager, const Filename& path) {
  BaseContainer* bc = GetImagerSettings(imager);
  if (!bc) return;
  bc->SetFilename(ParamIds::kImagerTonemapLutFilename, path);
  const Filename folder = bc->GetFilename(ParamIds::kImagerTonemapLutFolder);
  // A folder that already contains the file is kept: "/luts" stays for "/luts/film/a.cube", but
  // "/other/b.cube" changes it to "/other".
  if (folder.GetString().IsEmpty() || !IsSameOrInsideFolder(folder, path))
    bc->SetFilename(ParamIds::kImagerTonemapLutFolder, path.GetDirectory());
  bc->SetInt32(ParamIds::kImagerTonemapLutFile, ParamIdHash(GetFileName(Text(path))));
}

// Reads the path in the form given by the mode and writes it back in both forms.
void NormaliseLutSettings(LutCache& cache, BaseList2D* imager, Int32 mode) {
  StoreLutPath(imager, GetLutPath(cache, imager, mode));
}

void CollectLutFile(BaseList2D* imager, FileListRequest* request) {
  BaseContainer* bc = GetImagerSettings(imager);
  // Requests that ask for textures only get no LUT file.
  if (!bc || !request || (request->flags & FILELIST_FLAG_TEXTURESONLY)) return;
  const std::string file = Text(bc->GetFilename(ParamIds::kImagerTonemapLutFilename));
  if (file.empty()) return;
  auto resolver = ActivePathResolver::Get(imager->GetDocument());
  // The path is resolved first, so the request is given the resolved file and not the text as
  // stored.
  const std::string resolved = resolver->Resolve(file, PathResolveOptions::Texture());
  SetFilenameParameter(bc, ParamIds::kImagerTonemapLutFilename, Filename(String(resolved.c_str())), request, true);
}

void MakeLutFileLocal(BaseList2D* imager) {
  BaseContainer* bc = GetImagerSettings(imager);
  if (!bc) return;
  const Filename file = bc->GetFilename(ParamIds::kImagerTonemapLutFilename);
  // A bare file name without a folder is left alone.
  if (file.GetString().IsEmpty() || file.GetDirectory().GetString().IsEmpty()) return;
  const Filename local = AssetPathToFilename(file.GetString());
  // An asset reference that resolves to no file stays as it is: an empty name lost it.
  if (!local.IsEmpty()) StoreLutPath(imager, local);
}

void ApplyLutPreferences(LutCache& cache, BaseList2D* imager) {
  BaseContainer* bc = GetImagerSettings(imager);
  const BaseContainer* preferences = GetOstrelPreferences();
  if (!bc || !preferences) return;
  // The folder goes in first because the mode 1 branch below builds its list from it.
  bc->SetFilename(ParamIds::kImagerTonemapLutFolder, preferences->GetFilename(POSTREL_TONEMAP_LUT_FOLDER));
  const Filename file = preferences->GetFilename(POSTREL_TONEMAP_LUT_FILE);
  const bool hasFile = !file.GetString().IsEmpty();
  if (hasFile) bc->SetFilename(ParamIds::kImagerTonemapLutFilename, file);
  // A preferred file sets the path directly and may move the folder to its own. Without one, the
  // choice is taken from the preferred folder's list.
  NormaliseLutSettings(cache, imager, hasFile ? 0 : 1);
}

// Returns the first match in the order given, or null.
BaseVideoPost* FindTonemapLutImager(const std::vector<BaseVideoPost*>& imagers) {
  for (BaseVideoPost* imager : imagers) {
    const BaseContainer* bc = GetImagerSettings(imager);
    if (bc && bc->GetInt32(IMAGER_TYPE) == EntryIds::kImagerTonemap &&
        bc->GetInt32(ParamIds::kImagerTonemapMode) == kLutTonemapMode)
      return imager;
  }
  return nullptr;
}

BaseVideoPost* CreateTonemapLutImager(BaseDocument* doc) {
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  if (!renderData) return nullptr;
  BaseVideoPost* imager = BaseVideoPost::Alloc(kOstrelImagerVideoPostId);
  BaseShader* shader = imager ? GetImagerShader(imager) : nullptr;
  // The shader is null as well when the video post could not be allocated, so one test covers both
  // failures.
  if (!shader) {
    BaseVideoPost::Free(imager);
    return nullptr;
  }
  // The kind goes through SetParameter so that the shader's own parameter handling sees the
  // change; the mode after it is written straight into the container.
  shader->SetParameter(DescID(IMAGER_TYPE), GeData(EntryIds::kImagerTonemap), DESCFLAGS_SET_NONE);
  shader->GetDataInstance()->SetInt32(ParamIds::kImagerTonemapMode, kLutTonemapMode);
  // From here the render data owns the imager, so the caller must not free it.
  renderData->InsertVideoPostLast(imager);
  return imager;
}

// Goes through the shader's parameter handling, unlike StoreLutPath, which writes to the container
// directly. An imager without a shader is ignored.
void SetImagerLutFilename(BaseList2D* imager, const Filename& file) {
  if (BaseShader* shader = GetImagerShader(imager))
    shader->SetParameter(DescID(ParamIds::kImagerTonemapLutFilename), GeData(file), DESCFLAGS_SET_NONE);
}

void SetImagerLutFileId(BaseList2D* imager, Int32 id) {
  if (BaseShader* shader = GetImagerShader(imager))
    shader->SetParameter(DescID(ParamIds::kImagerTonemapLutFile), GeData(id), DESCFLAGS_SET_NONE);
}

// Works for the video post too, since it passes this request on to its shader. Without an answer
// the caller's container stays as it was.
void RequestLutChoiceList(BaseList2D* imager, BaseContainer& choices) {
  if (!imager) return;
  OstrelRequest request(OSTREL_REQUEST_LUT_CHOICES);
  request.Send(imager);
  // The list is copied out because the answer belongs to the local request and ends with it.
  if (const BaseContainer* answer = request.Data().GetContainerInstance(OSTREL_REQUEST_ANSWER1)) choices = *answer;
}
