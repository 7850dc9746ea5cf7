#include "plugin/textures/OstrelTextureAsset.h"

#include <filesystem>

#include "ox/ox.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/util/FileSets.h"
#include "plugin/util/HostConversions.h"

namespace {

bool IsFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

bool HasTxSuffix(const std::string& path) {
  const std::filesystem::path p(path);
  std::string suffix = p.extension().string();
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix == ".tx";
}

std::string PlainTxName(const std::string& path) { return std::filesystem::path(path).replace_extension(".tx").string(); }

// The .tx file the core makes for a source, in the texture's and the rendering colour space.
std::string CoreTxName(const std::string& source, const std::string& colorSpace, OstrelColorManager* colorManager) {
  std::string space, renderSpace;
  if (colorManager) {
    space = colorManager->ResolveTextureColorSpace(colorSpace, source);
    renderSpace = colorManager->GetLinearSpace();
  }
  const OtString name = OxTextureGetTxFileName(OtString(source), space.empty() ? OtString() : OtString(space),
                                               renderSpace.empty() ? OtString() : OtString(renderSpace), nullptr);
  return name.str();
}

}  // namespace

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
      // A .tx file named in the scene stands for the source beside it with another suffix.
      txFiles.push_back(candidate);
      std::string source;
      const std::filesystem::path tx(candidate);
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(tx.parent_path().empty() ? "." : tx.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || entry.path() == tx) continue;
        if (entry.path().stem() == tx.stem() && !HasTxSuffix(name)) {
          source = entry.path().string();
          break;
        }
      }
      sourceFiles.push_back(source);
    } else {
      sourceFiles.push_back(candidate);
      const std::string coreName = CoreTxName(candidate, colorSpace, colorManager);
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
