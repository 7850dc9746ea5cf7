// The texture manager's list: loading it from the collection (with the "Loading assets..."
// row first and the .tx check only when something changed), the colour-space labels and
// totals, and the actions on its rows: selection filters, job shortcuts, find and replace,
// relinking and switching between .tx files and sources.
#include <cstdio>

#include "c4d_hosttypes.h"
#include "plugin/colour/ColorSpaceKeywords.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/shader/C4DShaderColorSpace.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/textures/OstrelTxManager.h"
#include "plugin/textures/TxListViewFunctions.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// A null root gives an empty vector. The pointers are good only until the rows are freed, so they
// must not be held across a reload.
std::vector<TxTreeItem*> Rows(TxTreeItem* root) {
  std::vector<TxTreeItem*> rows;
  for (TreeItem* item = root ? root->child : nullptr; item; item = item->next) rows.push_back(static_cast<TxTreeItem*>(item));
  return rows;
}

// Null covers both a row without an asset and an asset that is not a texture, so callers need a
// single test before reading texture fields.
const OstrelTextureAsset* TextureOf(const TxTreeItem* row) {
  return row->asset && row->asset->IsTexture() ? static_cast<const OstrelTextureAsset*>(row->asset) : nullptr;
}

bool HasStatus(const TxTreeItem* row, TxStatus status) {
  const OstrelTextureAsset* texture = TextureOf(row);
  return texture && texture->status == status;
}

std::string PathOf(const Filename& file) { return StringToStdString(file.GetString()); }

}  // namespace

void OstrelTxManager::SetRoot() {
  if (list) list->SetRoot(root, &TxListViewFunctions::Get(), this);
}

void OstrelTxManager::RefreshList() {
  if (list) list->Refresh();
}

void OstrelTxManager::CollectAssets() {
  AssetCollectionSettings settings;
  GetInt32(kTxmMode, settings.mode);
  String frames, folder;
  GetString(kTxmFrames, frames);
  GetString(kTxmFolder, folder);
  settings.frameList = StringToStdString(frames);
  settings.folder = Filename(folder);
  Bool subfolders = false;
  GetBool(kTxmSubfolders, subfolders);
  settings.includeSubfolders = subfolders;
  settings.folderColorSpaces = &folderColorSpaces;
  ::CollectAssets(GetActiveDocument(), settings, assets);
}

// First half of a reload: saves the selection, swaps the rows for a placeholder and posts a
// message. The loading itself is left to ReloadAssets, which takes the same two choices, so the
// placeholder can be drawn before the slow part begins.
void OstrelTxManager::RequestReload(bool keepSelection, bool forceTxCheck) {
  if (!keepSelection) keptSelection.clear();
  // Must run before the rows are freed, since the selection lives in them. The clones are added to
  // those of an earlier request, so a second request that finds only the placeholder does not lose
  // the selection.
  if (keepSelection) KeepSelectedAssets(keptSelection);
  TreeItem::FreeChildren(root);
  auto* placeholder = TreeItem::Alloc<TxTreeItem>();
  if (placeholder) {
    placeholder->placeholder = true;
    placeholder->name = String("Loading assets...");
    TreeItem::AppendChild(root, placeholder);
  }
  SetRoot();
  RefreshList();
  // The flags travel in the message's value: a heap record posted to a window that closes
  // before the message arrives would never be freed (a leak per reload).
  const UInt64 flags = kTxmReloadFlagsGiven | (keepSelection ? kTxmReloadKeepSelection : 0) |
                       (forceTxCheck ? kTxmReloadForceTxCheck : 0);
  SpecialEventAdd(kTxManagerId, kTxmReloadMessage, flags);
}

// Compares the assets just collected with the snapshot stored by the last ReloadAssets, so it has
// to be called after CollectAssets and before the snapshot is rebuilt.
bool OstrelTxManager::HasDocumentChanged(BaseDocument* document) const {
  TxDocumentSnapshot now;
  now.Build(document, assets);
  return !now.Equals(snapshot);
}

// CollectAssets makes new asset objects, which lose the marks set by the last check. This puts
// them back by path without repeating the check; a path not in the snapshot keeps the status it
// was collected with.
void OstrelTxManager::RestoreOutOfDateMarks() {
  for (const auto& asset : assets) {
    if (!asset->IsTexture()) continue;
    const std::string path = PathOf(asset->file);
    if (!path.empty() && snapshot.outOfDatePaths.count(path))
      static_cast<OstrelTextureAsset&>(*asset).status = TxStatus::OutOfDate;
  }
}

std::string OstrelTxManager::RowColorSpaceLabel(const OstrelTextureAsset& texture,
                                                OstrelColorManager* colorManager) const {
  const std::string& space = texture.colorSpace;
  if (texture.colorSpaceKind == kShaderColorSpaceProfile) {
    // Without a node the profile is -1, which matches none of the names below. A linear profile
    // with the colour space "raw" reads "Linear (raw)", and just "Linear" when no colour space is
    // known.
    const Int32 profile = texture.node ? texture.node->GetInt32(texture.colorSpaceParam) : -1;
    std::string label = profile == BITMAPSHADER_COLORPROFILE_EMBEDDED ? "Embedded"
                        : profile == BITMAPSHADER_COLORPROFILE_LINEAR ? "Linear"
                        : profile == BITMAPSHADER_COLORPROFILE_SRGB   ? "sRGB"
                                                                      : "";
    if (!space.empty()) label += " (" + space + ")";
    return label;
  }
  if (texture.colorSpaceKind == kShaderColorSpaceOcio && space == kColorSpaceAuto) return "Automatic (default)";
  if (space.empty() || !colorManager) return "";
  return StringToStdString(ColorSpaceLabel(*colorManager, space, true));
}

// The order matters here. Rows point at the assets, so they are freed before CollectAssets clears
// that list. The out-of-date marks are settled before the snapshot is rebuilt at the end, because
// the next reload takes both its comparison and its remembered paths from that snapshot.
void OstrelTxManager::ReloadAssets(bool keepSelection, bool forceTxCheck) {
  BaseDocument* document = GetActiveDocument();
  // Takes over the selection saved by RequestReload and leaves the member empty for the next
  // request. Rows selected at this moment are added below, so a direct call keeps the selection
  // too.
  std::vector<std::unique_ptr<OstrelAsset>> kept = std::move(keptSelection);
  keptSelection.clear();
  if (!keepSelection) kept.clear();
  if (keepSelection) KeepSelectedAssets(kept);
  TreeItem::FreeChildren(root);
  CollectAssets();
  if (forceTxCheck || HasDocumentChanged(document))
    CheckTxUpToDate(document);
  else
    RestoreOutOfDateMarks();

  OstrelColorManager* colorManager = GetDocumentColorManager(document);
  missingCount = 0;
  TreeItem* previous = nullptr;
  for (const auto& asset : assets) {
    auto* row = TreeItem::Alloc<TxTreeItem>();
    if (!row) break;
    row->asset = asset.get();
    if (previous)
      TreeItem::SetNext(previous, row);
    else
      TreeItem::AppendChild(root, row);
    previous = row;
    if (asset->missing) ++missingCount;
    if (asset->IsTexture())
      row->colourSpaceLabel = StdStringToString(RowColorSpaceLabel(static_cast<OstrelTextureAsset&>(*asset), colorManager));
    // The assets are new objects, so the old selection is matched through IsEqual and not by
    // address. A clone that matches nothing simply drops out.
    for (const auto& clone : kept) row->selected = row->selected || clone->IsEqual(*asset);
  }
  SetRoot();
  RefreshList();
  char text[32];
  // Missing files are counted apart: 10 assets of which 3 are missing give "Total Files: 7" and
  // "Missing Files: 3".
  std::snprintf(text, sizeof text, "Total Files: %d", static_cast<int>(assets.size()) - missingCount);
  SetString(kTxmTotal, String(text));
  std::snprintf(text, sizeof text, "Missing Files: %d", missingCount);
  SetString(kTxmMissing, String(text));
  // Pending paths depend on which rows are selected, so this has to follow the loop that restores
  // the selection.
  UpdateNewPaths();
  snapshot.Build(document, assets);
}

// ---- selection ------------------------------------------------------------------------

template <class Rule>
void OstrelTxManager::SelectRows(Rule rule, bool clearFirst) {
  // The rule can only switch a row on; switching off is done by clearFirst alone. Without
  // clearFirst the matches are added to the present selection. With it, the rule sees the row
  // already deselected and cannot test its earlier state.
  for (TxTreeItem* row : Rows(root)) {
    if (clearFirst) row->selected = false;
    if (rule(row)) row->selected = true;
  }
  RefreshList();
}

void OstrelTxManager::SelectAllRows(bool select) {
  SelectRows([select](const TxTreeItem*) { return select; });
}

void OstrelTxManager::SelectUntiled() {
  SelectRows([](const TxTreeItem* row) { return HasStatus(row, TxStatus::Untiled); });
}

void OstrelTxManager::SelectOutOfDate() {
  SelectRows([](const TxTreeItem* row) { return HasStatus(row, TxStatus::OutOfDate); });
}

void OstrelTxManager::SelectUntiledAndOutOfDate() {
  SelectRows([](const TxTreeItem* row) { return HasStatus(row, TxStatus::Untiled) || HasStatus(row, TxStatus::OutOfDate); });
}

void OstrelTxManager::SelectMissing() {
  SelectRows([](const TxTreeItem* row) { return row->asset && row->asset->missing; });
}

void OstrelTxManager::SelectSameColorSpace(const std::string& colorSpace) {
  SelectRows([&colorSpace](const TxTreeItem* row) {
    const OstrelTextureAsset* texture = TextureOf(row);
    // An empty colour space matches no row, so textures whose colour space is unknown are not
    // selected as a group.
    return !colorSpace.empty() && texture && texture->colorSpace == colorSpace;
  });
}

void OstrelTxManager::CollectSelectedAssets(std::vector<OstrelAsset*>& selected) const {
  for (TxTreeItem* row : Rows(root))
    if (row->selected && row->asset) selected.push_back(row->asset);
}

void OstrelTxManager::KeepSelectedAssets(std::vector<std::unique_ptr<OstrelAsset>>& kept) const {
  std::vector<OstrelAsset*> selected;
  CollectSelectedAssets(selected);
  for (const OstrelAsset* asset : selected) kept.emplace_back(asset->Clone());
}

// ---- job shortcuts ----------------------------------------------------------------------

void OstrelTxManager::CreateTxForAllTextures() {
  // The jobs take their textures from the selected rows, so this shortcut works by replacing the
  // user's selection, and the new one stays after the job has started.
  SelectRows([](const TxTreeItem* row) { return TextureOf(row) != nullptr; });
  StartCreateJob();
}

void OstrelTxManager::CreateTxForUntiled() {
  SelectUntiled();
  StartCreateJob();
}

void OstrelTxManager::CreateTxForOutOfDate() {
  SelectOutOfDate();
  StartCreateJob();
}

void OstrelTxManager::DeleteTxForAllTextures() {
  SelectRows([](const TxTreeItem* row) { return TextureOf(row) != nullptr; });
  StartDeleteJob();
}

// ---- preview and paths ----------------------------------------------------------------

void OstrelTxManager::UpdatePreview() {
  // With nothing selected the focus row is ignored and the preview gets null, so it does not go on
  // showing a row the user has deselected.
  bool anySelected = false;
  for (TxTreeItem* row : Rows(root)) anySelected = anySelected || row->selected;
  void* focus = anySelected && list ? list->GetFocusItem() : nullptr;
  const OstrelAsset* shown = focus ? static_cast<TxTreeItem*>(focus)->asset : nullptr;
  preview.SetAsset(shown);
}

// Works out the proposed paths only; the elements are not touched until ApplyNewPaths. For
// "tex/old/wood.png", finding "old" and replacing it with "new" proposes "tex/new/wood.png" in
// full path and directory scope, while file name scope searches "wood.png" alone.
void OstrelTxManager::UpdateNewPaths() {
  String findText, replaceText;
  GetString(kTxmFind, findText);
  GetString(kTxmReplace, replaceText);
  Int32 scope = kTxmScopeFullPath;
  GetInt32(kTxmScope, scope);
  const std::string find = StringToStdString(findText), replace = StringToStdString(replaceText);
  for (TxTreeItem* row : Rows(root)) {
    if (!row->asset) continue;
    OstrelAsset& asset = *row->asset;
    if (!row->selected) {
      // ApplyNewPaths goes by pendingFile and does not look at the selection, so a path left on a
      // deselected row would still be applied.
      asset.pendingFile = Filename();
      continue;
    }
    const std::string path = PathOf(asset.file);
    const std::string folder = PathOf(asset.file.GetDirectory());
    const std::string name = PathOf(asset.file.GetFile());
    const std::string source = scope == kTxmScopeFullPath    ? path
                               : scope == kTxmScopeDirectory ? folder
                               : scope == kTxmScopeFileName  ? name
                                                             : std::string();
    const std::string replaced = find.empty() || source.empty() ? source : ReplaceAll(source, find, replace);
    std::string newPath;
    if (scope == kTxmScopeFullPath) newPath = replaced;
    if (scope == kTxmScopeDirectory) newPath = replaced.empty() ? name : replaced + "/" + name;
    if (scope == kTxmScopeFileName) newPath = folder.empty() ? replaced : folder + "/" + replaced;
    // An empty pendingFile means no change. A scope value not handled above leaves newPath empty
    // and ends the same way.
    asset.pendingFile = newPath == path ? Filename() : StdStringToFilename(newPath);
  }
  RefreshList();
}

void OstrelTxManager::ApplyNewPaths() {
  for (const auto& asset : assets)
    if (!asset->pendingFile.GetString().IsEmpty()) asset->ApplyPendingFile();
  SetString(kTxmFind, String());
  SetString(kTxmReplace, String());
  RefreshList();
}

void OstrelTxManager::RelinkTextures() {
  std::vector<OstrelAsset*> selected;
  CollectSelectedAssets(selected);
  if (selected.empty()) return;
  Filename folder;
  if (!FileSelect(folder, FILESELECTTYPE_ANYTHING, FILESELECT_DIRECTORY, String("Relink textures"))) return;
  BaseDocument* document = GetActiveDocument();
  const auto resolver = ActivePathResolver::Get(document);
  const Int32 frame = document ? document->GetTime().GetFrame(document->GetFps()) : 0;
  Filename found;
  auto search = [&](const std::string& name) { return GeSearchFile(folder, StdStringToFilename(name), &found); };
  for (OstrelAsset* asset : selected) {
    const std::string name = PathOf(asset->file.GetFile());
    std::vector<std::string> candidates;
    // Files on disk carry numbers where the stored name has a token or hash run, so sample names
    // are built for the search. Only the first kind that matches supplies them; for a frame
    // pattern they are the current frame, then 0, then 1.
    if (HasUdimToken(name)) {
      candidates.push_back(ReplaceUdimToken(name, kDefaultUdimValue));
    } else if (HasTileToken(name)) {
      candidates.push_back(ReplaceTileToken(name, kDefaultTileValue));
    } else if (HasFramePattern(name)) {
      for (Int32 candidateFrame : {frame, 0, 1}) candidates.push_back(ReplaceHashesWithFrame(name, candidateFrame));
    }
    // The stored name is tried as it stands before the samples. The search stops at the first hit,
    // whose path is then in found.
    bool hit = search(name);
    for (std::size_t i = 0; !hit && i < candidates.size(); ++i) hit = search(candidates[i]);
    if (!hit) continue;
    // The found file's folder with the stored file part, so tokens and hash runs stay.
    const Filename relative = resolver->MakeProjectRelativeFilename(found);
    // If the file turns up as "tex/sea.0012.exr" for a stored "sea.####.exr", the new path is
    // "tex/sea.####.exr".
    asset->pendingFile = relative.GetDirectory() + asset->file.GetFile();
    if (PathOf(relative.GetDirectory()).empty()) asset->pendingFile = asset->file.GetFile();
    asset->ApplyPendingFile();
  }
  RefreshList();
}

void OstrelTxManager::SwitchSelectedToTx(bool toTx) {
  std::vector<OstrelAsset*> selected;
  CollectSelectedAssets(selected);
  if (selected.empty()) return;
  BaseDocument* document = GetActiveDocument();
  OstrelColorManager* colorManager = GetDocumentColorManager(document);
  // One pair around the loop makes the whole switch a single undo step. The early return for an
  // empty selection comes before it, so no undo block is left open.
  if (document) document->StartUndo();
  for (OstrelAsset* asset : selected) {
    if (!asset->IsTexture()) continue;
    auto* texture = static_cast<OstrelTextureAsset*>(asset);
    if (toTx)
      texture->SwitchToTx(colorManager);
    else
      texture->SwitchToSource();
  }
  if (document) document->EndUndo();
  // Forcing the check works the out-of-date marks out anew. Restoring them by path would not do,
  // as switching may have changed the paths.
  RequestReload(true, true);
}
