/*
 * Switches the file names stored in asset nodes between absolute and relative form, with one undo
 * step per run. Making a name absolute joins the folder where the asset was resolved with the
 * stored file part. Making it relative strips the folder and then checks whether the bare name is
 * still found; if not, the old folder is added to the renderer's search paths and the check is
 * repeated. Names that still fail are collected, and after a question their files are copied into
 * the project's "tex" folder.
 */
#include "plugin/textures/AssetPathRelocation.h"

#include <map>
#include <memory>
#include <string>

#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/textures/OstrelTextureAsset.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The "options" entry's search paths in the renderer video post's settings (";"-separated).
constexpr Int32 kCopyOverwrite = 1;
constexpr std::size_t kNamedInQuestion = 10;

std::string PathOf(const Filename& file) { return StringToStdString(file.GetString()); }

std::string ForwardSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

bool HasLiveNode(const OstrelAsset& asset) { return asset.node && asset.node->IsValid(); }

// Writes a file name into the asset's node, with an undo entry for the element behind it.
void WriteFileName(BaseDocument* document, OstrelAsset& asset, const Filename& name) {
  BaseList2D* element = asset.link ? asset.link->ForceGetLink() : nullptr;
  // The undo entry has to be added before the node changes, as the host saves the state it finds
  // at that moment.
  if (element && document) document->AddUndo(UNDOTYPE_CHANGE_SMALL, element);
  // Spans the write and closes when the function returns.
  const OstrelGraphTransaction transaction(asset.node.get());
  if (asset.writeAsData)
    asset.node->SetParameter(asset.param, GeData(name));
  else
    asset.node->SetFilename(asset.param, name);
}

// An asset of the same kind checking where a name would be found now.
std::unique_ptr<OstrelAsset> CheckAsset(const OstrelAsset& asset, const Filename& name, AssetScanState& state,
                                        bool ownResolveMode) {
  // Textures get a check of their own type, set up with the colour space parameter; ownResolveMode
  // matters only for other assets.
  if (asset.IsTexture()) {
    const auto& texture = static_cast<const OstrelTextureAsset&>(asset);
    auto check = std::make_unique<OstrelTextureAsset>();
    check->Setup(name, asset.node.get(), asset.param, texture.colorSpaceParam, &state);
    return check;
  }
  auto check = std::make_unique<OstrelAsset>();
  check->SetNode(asset.node.get());
  check->param = asset.param;
  check->resolveMode = ownResolveMode ? asset.resolveMode : 0;
  check->Resolve(name, &state);
  return check;
}

void AddSearchFolder(BaseDocument* document, const OstrelAsset& asset, const std::string& folder) {
  BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, document, true);
  if (!settings) return;
  BaseList2D* element = asset.link ? asset.link->ForceGetLink() : nullptr;
  // Procedural objects have their own search path option; everything else, including an asset
  // without an element, uses the texture path.
  const Int32 key =
      element && element->GetType() == kOstrelProceduralObjectId ? ParamIds::kOptionsProceduralSearchpath : ParamIds::kOptionsTextureSearchpath;
  std::string paths = StringToStdString(settings->GetString(key));
  // Appends, so existing folders keep their precedence: "a" becomes "a;b".
  if (!paths.empty()) paths += ";";
  paths += folder;
  settings->SetString(key, StdStringToString(paths));
  document->SetDirty(DIRTYFLAGS_ALL);
}

std::string MissingQuestion(const std::vector<OstrelAsset*>& notFound) {
  const std::size_t count = notFound.size();
  std::string text = std::to_string(count) + " asset" + (count == 1 ? " is" : "s are") +
                     " not in the project search path.\nDo you want to create a copy at the project location?\n";
  // At most ten files are named: with 12 the count says 12, ten are listed and "..." follows.
  for (std::size_t i = 0; i < count && i < kNamedInQuestion; ++i) text += "\n" + PathOf(notFound[i]->file);
  if (count > kNamedInQuestion) text += "\n...";
  return text;
}

// Copies the files of the assets into the folder under their own names. Two different files
// of one name would overwrite each other: the second is not copied, and that is said.
void CopyIntoFolder(const std::string& folder, const std::vector<OstrelAsset*>& assets) {
  std::map<std::string, std::string> copied;  // name -> source
  auto copy = [&](const std::string& source) {
    if (source.empty()) return;
    const std::string name = GetFileName(source);
    // The map also remembers the source, which separates a file shared by several assets, copied
    // once without a word, from a different file of the same name.
    const auto [at, added] = copied.emplace(name, source);
    if (!added) {
      if (at->second != source) LogWarning("Not copied, another file of the same name is in the project:\n  %s", source.c_str());
      return;
    }
    const std::string target = folder + "/" + name;
    if (!GeFCopyFile(StdStringToFilename(source), StdStringToFilename(target), kCopyOverwrite))
      LogError("Failed to copy a file into the project:\n  %s", source.c_str());
  };
  for (const OstrelAsset* asset : assets) {
    if (asset->IsTexture()) {
      // One texture asset may stand for several files, so its collected sources are copied instead
      // of the stored name.
      for (const std::string& source : static_cast<const OstrelTextureAsset*>(asset)->sourceFiles) copy(source);
    } else {
      copy(PathOf(asset->file));
    }
  }
}

}  // namespace

void MakeAssetPathsAbsolute(BaseDocument* document, const std::vector<OstrelAsset*>& assets) {
  if (assets.empty()) return;
  if (document) document->StartUndo();
  for (OstrelAsset* asset : assets) {
    // Assets whose node is gone are skipped, since WriteFileName uses the node without a check.
    if (!HasLiveNode(*asset)) continue;
    const std::string path = PathOf(asset->file);
    // An asset that was not found has no folder to take, so its relative name stays.
    if (path.empty() || IsAbsolutePath(path) || asset->missing || PathOf(asset->resolvedFile).empty()) continue;
    // The file part of the stored name keeps frame, UDIM and TILE tokens.
    const Filename name = asset->resolvedFile.GetDirectory() + asset->file.GetFile();
    WriteFileName(document, *asset, name);
  }
  if (document) document->EndUndo();
}

void MakeAssetPathsRelative(BaseDocument* document, const std::vector<OstrelAsset*>& assets) {
  if (assets.empty()) return;
  if (document) document->StartUndo();
  AssetScanState state;
  std::vector<OstrelAsset*> notFound;
  // Forward slashes on both sides let the prefix comparison below work for either separator.
  std::string projectFolder = document ? ForwardSlashes(PathOf(document->GetDocumentPath())) : std::string();
  for (OstrelAsset* asset : assets) {
    if (!HasLiveNode(*asset)) continue;
    const std::string path = PathOf(asset->file);
    if (path.empty() || !IsAbsolutePath(path)) continue;
    const Filename name = asset->file.GetFile();
    WriteFileName(document, *asset, name);
    // The name was already written, so this tests the bare name as the node now holds it. If it is
    // found, no search path is needed.
    if (!CheckAsset(*asset, name, state, true)->missing) continue;
    std::string folder = ForwardSlashes(GetFolderPath(path));
    if (!projectFolder.empty()) {
      const std::string prefix = projectFolder + "/";
      // A folder inside the project is stored relative to it: "C:/proj/maps/wood" under "C:/proj"
      // becomes "maps/wood". The slash in the prefix keeps "C:/proj2" from matching.
      if (StartsWith(folder.c_str(), prefix.c_str(), true)) folder = folder.substr(prefix.size());
    }
    if (!folder.empty() && document) AddSearchFolder(document, *asset, folder);
    // The second check uses resolve mode 0 for assets other than textures, in place of the asset's
    // own mode.
    if (CheckAsset(*asset, name, state, false)->missing) notFound.push_back(asset);
  }
  if (document) document->EndUndo();
  // Copying needs a saved project; without a document path there is no target folder, so no
  // question is asked. The undo step is closed before this point and does not cover the copied
  // files.
  if (notFound.empty() || projectFolder.empty()) return;
  if (!QuestionDialog(StdStringToString(MissingQuestion(notFound)))) return;
  const std::string target = projectFolder + "/tex";
  if (!GeFExist(StdStringToFilename(target), true)) GeFCreateDirRec(StdStringToFilename(target));
  CopyIntoFolder(target, notFound);
}
