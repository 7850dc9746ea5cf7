/*
 * Joins fixed folder names onto the paths the host reports, and answers small questions about the
 * host, its stereo settings and the dynamic loader. The simple path getters do not check that
 * their folder exists, whereas FindPluginFolder tests its candidates on disk. The two collecting
 * functions build on the getters above them: preview names come from the preview-scene folders,
 * texture folders from the document and the host's global list. No state is kept here, so each
 * call asks the host afresh.
 */
#include "plugin/util/files/PluginFolders.h"

#include <dlfcn.h>

#include <cstring>

#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"

Filename GetUserDataFolder() { return GeGetStartupWritePath() + Filename(kPluginFolderWord); }

// GetDirectory steps up one level, so the presets lie beside the startup-write folder and not
// below GetUserDataFolder.
Filename GetUserPresetsFolder() {
  return GeGetStartupWritePath().GetDirectory() + Filename(kPluginFolderWord) + Filename("presets");
}

Filename GetIconFolder() { return GeGetPluginPath() + Filename("res") + Filename("icons"); }

Filename GetIconFile(const char* name) {
  if (!IsNonEmptyCString(name)) return Filename();
  return GetIconFolder() + Filename(name);
}

Filename GetHostPath7() { return GeGetC4DPath(7); }

Filename FindPluginFolder(const String& name) {
  const Filename folderName(name);
  std::vector<Filename> candidates = {GeGetStartupPath() + Filename("plugins") + folderName,
                                      GeGetStartupWritePath() + Filename("plugins") + folderName};
  // An empty entry is left out, since joining it would leave just the bare folder name as a
  // candidate.
  for (const Filename& further : GeGetPluginFolders())
    if (further.IsPopulated()) candidates.push_back(further + folderName);
  // The second argument asks for a folder, so a plain file of that name does not match.
  for (const Filename& candidate : candidates)
    if (GeFExist(candidate, true)) return candidate;
  return Filename();
}

std::vector<Filename> GetPreviewSceneFolders() {
  std::vector<Filename> folders;
  for (const Filename& root : {GeGetStartupPath(), GeGetStartupWritePath()})
    folders.push_back(root + Filename("library") + Filename("materialpreview"));
  return folders;
}

void CollectPreviewSceneNames(std::set<std::string>& names, const std::function<bool(const std::string&)>& filter) {
  std::vector<std::string> files, folders;
  for (const Filename& folder : GetPreviewSceneFolders())
    ListDirectory(StringToStdString(folder.GetString()), files, folders, false);
  for (const std::string& file : files) {
    if (!EndsWith(file.c_str(), ".c4d", false)) continue;
    const std::string baseName = GetFileBaseName(file);
    // An empty filter accepts nothing, and testing it first avoids calling an empty std::function,
    // which would throw. A scene present in both folders ends up in the set once.
    if (!baseName.empty() && filter && filter(baseName)) names.insert(baseName);
  }
}

std::vector<std::string> GetEnabledTexturePathStrings(const Filename&) {
  std::vector<std::string> paths;
  for (const TexturePathEntry& entry : GetGlobalTexturePaths()) {
    if (!entry.enabled) continue;
    std::string path = StringToStdString(entry.path.GetString());
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

// Folders are appended in search order, with each root directly before its own subfolders, and
// what the caller already has stays in front. Duplicates are kept.
void CollectDocumentTextureFolders(BaseDocument* document, std::vector<std::string>& folders,
                                   bool includeSubfolders) {
  // If there is no active document either, just the host's texture paths are added.
  if (!document) document = GetActiveDocument();
  Filename documentFolder;
  if (document) {
    documentFolder = document->GetDocumentPath();
    const Filename texFolder = documentFolder + Filename("tex");
    // Added without a check: a document with no path yet contributes an empty string here and a
    // relative "tex" below, so callers must be ready for both.
    folders.push_back(StringToStdString(documentFolder.GetString()));
    const std::string tex = StringToStdString(texFolder.GetString());
    folders.push_back(tex);
    if (includeSubfolders)
      for (std::string& sub : ListFoldersRecursive(tex)) folders.push_back(std::move(sub));
  }
  for (const std::string& path : GetEnabledTexturePathStrings(documentFolder)) {
    folders.push_back(path);
    if (includeSubfolders)
      for (std::string& sub : ListFoldersRecursive(path)) folders.push_back(std::move(sub));
  }
}

bool IsNetRenderHostVersion() {
  const Int32 type = GeGetVersionType();
  return type == VERSIONTYPE_NET_CLIENT || type == VERSIONTYPE_NET_SERVER;
}

String GetOSName() {
  switch (GeGetCurrentOS()) {
    case OPERATINGSYSTEM_WIN: return String("Windows");
    case OPERATINGSYSTEM_OSX: return String("OSX");
    case OPERATINGSYSTEM_UNIX: return String("Unix");
    default: return String("unknown");
  }
}

bool IsStereoEnabled(BaseDocument* document) {
  if (!document) return false;
  RenderData* renderData = document->GetActiveRenderData();
  if (!renderData) return false;
  const BaseContainer* settings = renderData->GetDataInstance();
  // A missing container and a missing setting both count as stereo off.
  return settings && settings->GetBool(RDATA_STEREO, false);
}

bool IsStereoCamera(BaseDocument* document, BaseObject* object) {
  // The Ocamera test must come before the cast below, which does no check of its own.
  if (!document || !object || !IsStereoEnabled(document) || !object->IsInstanceOf(Ocamera)) return false;
  const auto* camera = static_cast<const CameraObject*>(object);
  // A count of 1 is an ordinary single view; a stereo pair gives at least 2.
  return camera->GetStereoCameraCount(document, document->GetRenderBaseDraw(), document->GetActiveRenderData()) > 1;
}

bool AlwaysTrue() { return true; }

bool ExecuteWithAdminRights(const char*) {
  LogError("ExecuteWithAdminRights is not implemented");
  return false;
}

bool CopyWithAdminRights(const Filename&, const Filename&) {
  LogError("CopyWithAdminRights is not implemented");
  return false;
}

bool MoveWithAdminRights(const Filename&, const Filename&) {
  LogError("MoveWithAdminRights is not implemented");
  return false;
}

bool RemoveWithAdminRights(const Filename&) {
  LogError("RemoveWithAdminRights is not implemented");
  return false;
}

int DynamicLibraryOpenFlags(const char* path) {
  int flags = RTLD_LAZY;
  if (path) {
    const std::size_t length = std::strlen(path);
    // The name must be longer than the suffix: "a.sog" has 5 characters and gets RTLD_GLOBAL, a
    // bare ".sog" has 4 and does not. The comparison is case-sensitive.
    if (length > 4 && std::strcmp(path + length - 4, ".sog") == 0) flags |= RTLD_GLOBAL;
  }
  return flags;
}

// dlopen would answer a null path with a handle to the main program, so null is turned away before
// the call.
void* OpenDynamicLibrary(const char* path) { return path ? dlopen(path, DynamicLibraryOpenFlags(path)) : nullptr; }
// Zero means success, as with dlclose itself.
int CloseDynamicLibrary(void* handle) { return dlclose(handle); }
void* GetDynamicLibrarySymbol(void* handle, const char* symbol) { return dlsym(handle, symbol); }
// dlerror clears its message when read, so a second call in a row returns null; keep the text if
// it is needed twice.
const char* GetDynamicLibraryError() { return dlerror(); }
