// Texture search, render-path tokens, asset URLs and the network-render service.
#include "c4d_pathservices.h"
#include "hostapp/element_document.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "c4d_basedocument.h"
#include "c4d_renderdata.h"
#include "c4d_takes.h"
#include "host_testing_paths.h"
#include "netrender_internal.h"

namespace {

// Resolves names to files for the renderer: it expands tokens in render paths, searches folders
// for textures and maps asset URLs to paths. The texture folders, the current network-render
// service and the registered assets sit in one state behind one non-recursive mutex. Readers get
// copies of the texture folders, while the service goes out as a raw pointer that
// SetNetRenderJobFolder keeps valid.
struct PathServicesState {
  std::mutex mutex;
  std::vector<TexturePathEntry> texturePaths;
  std::shared_ptr<NetRenderService> service;
  std::map<std::string, std::string> assets;
};

PathServicesState& State() {
  static PathServicesState state;
  return state;
}

// Anything that exists and is not a directory counts; stat follows symbolic links, so a link to a
// file passes too.
bool IsFile(const std::string& path) {
  struct stat status = {};
  return !path.empty() && stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// An empty folder gives the bare name, without a leading slash that would make it absolute.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string ReplaceAllOf(std::string text, const std::string& token, const std::string& value) {
  // The search resumes behind the inserted value, so a value that itself contains the token is not
  // expanded again and the loop ends.
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
  return text;
}

// The URL's text with its scheme in lower case, the key of the asset table.
std::string AssetKey(const std::string& text) {
  std::string key = text;
  const size_t sep = key.find("://");
  for (size_t i = 0; sep != std::string::npos && i < sep; ++i)
    if (key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] - 'A' + 'a');
  return key;
}

}  // namespace

// ---- Render-path tokens ----------------------------------------------------------------

Filename ConvertRenderPathTokens(const Filename& name, const RenderPathContext& context) {
  // Tokens are replaced one kind after another over the whole text, so a token inside an inserted
  // name is expanded if its kind comes later. A token whose context is missing stays in the path.
  std::string text = name.GetString().GetUtf8();
  if (text.find('$') == std::string::npos) return name;
  if (context.document) {
    Filename docName = context.document->GetDocumentName();
    docName.ClearSuffix();
    if (docName.IsPopulated()) text = ReplaceAllOf(text, "$prj", docName.GetString().GetUtf8());
  }
  if (context.renderData) text = ReplaceAllOf(text, "$rs", context.renderData->GetName().GetUtf8());
  if (context.take) text = ReplaceAllOf(text, "$take", context.take->GetName().GetUtf8());
  // A negative frame leaves "$frame" in place. Frame 7 becomes "0007", while 12345 keeps all its
  // digits.
  if (context.frame >= 0) {
    char frame[32];
    std::snprintf(frame, sizeof frame, "%04d", static_cast<int>(context.frame));
    text = ReplaceAllOf(text, "$frame", frame);
  }
  if (context.passName.IsPopulated()) text = ReplaceAllOf(text, "$pass", context.passName.GetUtf8());
  return Filename(String(text));
}

// ---- Network rendering -------------------------------------------------------------------

NetRenderService* GetNetRenderService() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().service.get();
}

Filename GetNetRenderJobFolder(const NetRenderService* service) {
  return service ? Filename(String(service->jobFolder)) : Filename();
}

// ---- Textures --------------------------------------------------------------------------

std::vector<TexturePathEntry> GetGlobalTexturePaths() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().texturePaths;
}

void SetGlobalTexturePaths(const std::vector<TexturePathEntry>& paths) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().texturePaths = paths;
}

// For "maps/wood.png" and document folder "/p" the order is /p/maps/wood.png, /p/wood.png, then
// the same two under /p/tex, then the suggested folder, the enabled global folders and the
// service's job folder. An absolute name is tried as it stands first, then by its file part in
// each folder. On failure the result is an empty name.
Bool GenerateTexturePath(const Filename& documentFolder, const Filename& name, const Filename& suggestedFolder,
                         Filename* result, NetRenderService* service) {
  if (!result) return false;
  *result = Filename();
  const std::string text = name.GetString().GetUtf8();
  if (text.empty()) return false;

  const size_t sep = text.find_last_of('/');
  const std::string filePart = sep == std::string::npos ? text : text.substr(sep + 1);
  std::vector<std::string> candidates;
  if (IsAbsolute(text)) candidates.push_back(text);
  auto place = [&](const std::string& folder) {
    if (folder.empty()) return;
    if (!IsAbsolute(text)) candidates.push_back(Join(folder, text));
    if (!filePart.empty() && (IsAbsolute(text) || filePart != text)) candidates.push_back(Join(folder, filePart));
  };
  const std::string docFolder = documentFolder.GetString().GetUtf8();
  // Without this test an unsaved document's empty folder would turn into the relative folder
  // "tex".
  if (!docFolder.empty()) {
    place(docFolder);
    place(Join(docFolder, "tex"));
  }
  place(suggestedFolder.GetString().GetUtf8());
  // Works on a copy, so the mutex is not held during the file tests below.
  for (const TexturePathEntry& entry : GetGlobalTexturePaths())
    if (entry.enabled) place(entry.path.GetString().GetUtf8());
  if (service) place(service->jobFolder);

  for (const std::string& candidate : candidates) {
    if (IsFile(candidate)) {
      *result = Filename(String(candidate));
      return true;
    }
  }
  return false;
}

// ---- Asset URLs --------------------------------------------------------------------------

maxon::Result<maxon::String> ResolveUrl(const maxon::Url& url, Int32 flags) {
  if (url.IsEmpty()) return maxon::Error(maxon::String("empty url"));
  // A file system URL returns its path whatever the flags, with no check that the file exists.
  if (url.GetScheme() == maxon::URLSCHEME_FILESYSTEM) return url.GetPath();
  if ((flags & URLRESOLVE_LOCAL) == 0 && flags != URLRESOLVE_LOCALFILE) return maxon::Error(maxon::String("no resolution asked for"));
  const std::string key = AssetKey(url.GetUrl().GetUtf8());
  // Held to the end, also across ResolveAssetDocument, which therefore must not call back into
  // functions here that take this mutex.
  std::lock_guard<std::mutex> lock(State().mutex);
  const auto found = State().assets.find(key);
  // Registered URLs win over the asset databases, which are asked with the URL's original
  // spelling, not the folded key.
  if (found == State().assets.end()) {
    // Assets of the asset databases stand for their document file.
    const std::string document = hostapp::ResolveAssetDocument(url.GetUrl().GetUtf8());
    if (!document.empty()) return maxon::String(document);
    return maxon::Error(maxon::String("unknown asset url ") + url.GetUrl());
  }
  return maxon::String(found->second);
}

// ---- Test controls -----------------------------------------------------------------------

namespace hosttest {

void SetNetRenderJobFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(State().mutex);
  // A service handed out earlier stays valid: it is never destroyed before process exit.
  static std::vector<std::shared_ptr<NetRenderService>> retired;
  // Each call retires the current service, even for an unchanged folder; an empty folder leaves no
  // service.
  if (State().service) retired.push_back(State().service);
  State().service = folder.empty() ? nullptr : std::make_shared<NetRenderService>(folder);
}

void RegisterAssetUrl(const std::string& url, const std::string& path) {
  std::lock_guard<std::mutex> lock(State().mutex);
  // Stored under the same folded key that ResolveUrl looks up; registering a URL again replaces
  // its path.
  State().assets[AssetKey(url)] = path;
}

void ClearAssetUrls() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().assets.clear();
}

}  // namespace hosttest
