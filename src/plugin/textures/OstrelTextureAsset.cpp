#include "plugin/textures/OstrelTextureAsset.h"

#include <filesystem>

#include "ox/ox.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/util/DirectoryListing.h"
#include "plugin/util/FileNames.h"
#include "plugin/util/FileSets.h"
#include "plugin/util/StringUtils.h"
#include "plugin/util/HostConversions.h"

namespace {

bool IsFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

bool HasTxSuffix(const std::string& path) { return Filename(StdStringToString(path)).CheckSuffix(String("tx")); }

std::string PlainTxName(const std::string& path) {
  Filename name(StdStringToString(path));
  name.SetSuffix(String("tx"));
  return StringToStdString(name.GetString());
}

// The name without its last suffix, as the host's file names give it.
std::string WithoutSuffix(const std::string& name) {
  Filename file(StdStringToString(name));
  file.ClearSuffix();
  return StringToStdString(file.GetString());
}

std::string JoinFolder(const std::string& folder, const std::string& name) { return folder.empty() ? name : folder + "/" + name; }

// The source of a .tx file, searched in the .tx file's own folder: the name the core recorded
// in the file first, then the first listed file that the naming rules accept.
std::string FindTxSource(const std::string& tx, AssetScanState* state) {
  const std::string folder = GetFolderPath(tx);
  const std::string txName = GetFileName(tx);
  const OtString recorded = OxTextureGetTxSourceFileName(OtString(tx));
  if (!recorded.empty()) {
    const std::string name = GetFileName(recorded.str());
    const std::string path = JoinFolder(folder, name);
    if (MatchesTxSourceName(name, txName) && IsFile(path)) return path;
  }
  const std::string listedFolder = folder.empty() ? "." : folder;
  std::vector<std::string> listed;
  const std::vector<std::string>* files = &listed;
  if (state) {
    auto found = state->folderFiles.find(listedFolder);
    if (found == state->folderFiles.end()) found = state->folderFiles.emplace(listedFolder, ListFiles(listedFolder, false)).first;
    files = &found->second;
  } else {
    listed = ListFiles(listedFolder, false);
  }
  for (const std::string& path : *files) {
    const std::string name = GetFileName(path);
    if (!path.empty() && path != tx && name != txName && MatchesTxSourceName(name, txName)) return path;
  }
  return {};
}

}  // namespace

bool MatchesTxSourceName(const std::string& sourceName, const std::string& txName) {
  if (sourceName.empty() || txName.empty() || !IsImageFile(sourceName)) return false;
  const std::string sourceStem = WithoutSuffix(sourceName);
  if (Filename(StdStringToString(sourceStem)) == Filename(StdStringToString(WithoutSuffix(txName)))) return true;
  // A name the core gave for another colour space: "<stem>_<space>.<suffix>.tx".
  const std::string ending = "." + GetFileExtension(sourceName) + ".tx";
  return StartsWith(txName.c_str(), sourceStem.c_str(), true) && EndsWith(txName.c_str(), ending.c_str(), true);
}

Filename GetCoreTxFilename(const OstrelTextureAsset& texture, const Filename& source, OstrelColorManager* colorManager) {
  const std::string path = StringToStdString(source.GetString());
  if (path.empty()) return Filename();
  std::string space, renderSpace;
  if (colorManager) {
    space = colorManager->ResolveTextureColorSpace(texture.colorSpace, path);
    renderSpace = colorManager->GetLinearSpace();
  }
  const OtString name = OxTextureGetTxFileName(OtString(path), space.empty() ? OtString() : OtString(space),
                                               renderSpace.empty() ? OtString() : OtString(renderSpace), nullptr);
  return name.empty() ? Filename() : Filename(StdStringToString(name.str()));
}

bool OstrelTextureAsset::HasPlainTxName() const {
  return !sourceFiles.empty() && !txFiles.empty() &&
         Filename(StdStringToString(txFiles.front())) == Filename(StdStringToString(PlainTxName(sourceFiles.front())));
}

void OstrelTextureAsset::Resolve(const Filename& given, AssetScanState* state) {
  sourceFiles.clear();
  txFiles.clear();
  file = given;
  resolvedFile = Filename();
  const std::string path = StringToStdString(file.GetString());
  if (path.empty()) {
    missing = true;
    status = TxStatus::Missing;
    return;
  }
  OstrelColorManager* colorManager = state ? state->colorManager : nullptr;
  if (!colorManager) colorManager = GetDocumentColorManager(GetActiveDocument());

  std::vector<std::string> candidates;
  if (path.find('#') != std::string::npos)
    FindFileSequence(path, state ? state->frames : std::set<Int32>(), candidates);
  else if (path.find("<udim>") != std::string::npos || path.find("<UDIM>") != std::string::npos ||
           path.find("<tile>") != std::string::npos || path.find("<TILE>") != std::string::npos)
    ExpandFileSet(path, candidates);
  else
    candidates.push_back(path);

  for (const std::string& candidate : candidates) {
    if (HasTxSuffix(candidate)) {
      // A .tx file named in the scene stands for its source beside it.
      txFiles.push_back(candidate);
      sourceFiles.push_back(FindTxSource(candidate, state));
    } else {
      sourceFiles.push_back(candidate);
      const std::string coreName =
          StringToStdString(GetCoreTxFilename(*this, Filename(StdStringToString(candidate)), colorManager).GetString());
      txFiles.push_back(!coreName.empty() && IsFile(coreName) ? coreName : PlainTxName(candidate));
    }
  }
  if (!candidates.empty()) resolvedFile = Filename(StdStringToString(candidates.front()));

  bool allSources = !sourceFiles.empty();
  for (const std::string& source : sourceFiles) allSources = allSources && IsFile(source);
  bool someTx = false;
  for (const std::string& tx : txFiles) someTx = someTx || IsFile(tx);
  missing = !allSources && !someTx;
  status = allSources ? (someTx ? TxStatus::Tiled : TxStatus::Untiled) : (someTx ? TxStatus::TxOnly : TxStatus::Missing);
}
