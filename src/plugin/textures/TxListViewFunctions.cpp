/*
 * Answers the tree view's callbacks for the asset list and carries out the two edits started from
 * it. Drawing reads everything from the row and its asset at paint time: DrawCell takes the text
 * from CellText and the colour from CellColor. Double clicks and the context menu both end in
 * ReplaceTexturePath or ReplaceTextureColorSpace, which gather their rows through Targets and
 * differ only in whether the selection or the single row is meant. Selection changes, list
 * refreshes and reloads are posted to the dialog as core messages rather than called directly, so
 * the dialog handles them outside the tree view's callback.
 */
#include "plugin/textures/TxListViewFunctions.h"

#include <vector>

#include "c4d_filerequest.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/dialog/OstrelColorSpaceDialog.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/textures/OstrelTxManager.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"

namespace {

// Indexed by the kTxColumn values, so the order here must follow that enum; GetColumnWidth and
// GetHeaderColumnWidth share the table, which keeps header and cells aligned.
constexpr Int32 kColumnWidths[kTxColumnCount] = {20, 275, 140, 120, 270};
constexpr Int32 kColorSpaceDialogId = 1055042;
// The vectors are literal RGB colours and the integers below are theme colour ids; DrawCell picks
// the matching drawing call from the GeData type, so a constant must keep its type.
const Vector kMissingColor(0.95, 0.2, 0.1);
const Vector kUntiledColor(1.0, 1.0, 0.4);
const Vector kPlaceholderColor(0.8, 0.8, 0.05);
constexpr Int32 kDimmedText = 1160;
constexpr Int32 kSelectedRowBackground = 1348;

TxTreeItem* Row(void* obj) { return static_cast<TxTreeItem*>(obj); }
OstrelTxManager* Dialog(void* userdata) { return static_cast<OstrelTxManager*>(userdata); }

// Walks the root's direct children only, without the root itself; a null root gives an empty list.
std::vector<TxTreeItem*> Rows(TxTreeItem* root) {
  std::vector<TxTreeItem*> rows;
  for (TreeItem* item = root ? root->child : nullptr; item; item = item->next) rows.push_back(static_cast<TxTreeItem*>(item));
  return rows;
}

// The rows an edit applies to: the selected ones, or the clicked one.
std::vector<TxTreeItem*> Targets(OstrelTxManager& dialog, TxTreeItem* item, bool forSelection) {
  // Rows without an asset are left out in both modes, so callers may dereference row->asset
  // unchecked. With forSelection the clicked row counts only if it is itself selected.
  std::vector<TxTreeItem*> targets;
  if (!forSelection) {
    if (item && item->asset) targets.push_back(item);
    return targets;
  }
  for (TxTreeItem* row : Rows(dialog.GetRoot()))
    if (row->selected && row->asset) targets.push_back(row);
  return targets;
}

}  // namespace

TxListViewFunctions& TxListViewFunctions::Get() {
  static TxListViewFunctions functions;
  return functions;
}

TreeViewCustomGui* TxListViewFunctions::GetTreeView(void* userdata) {
  return userdata ? Dialog(userdata)->GetList() : nullptr;
}

Int32 TxListViewFunctions::GetColumnWidth(void*, void*, void*, Int32 column, GeUserArea*) {
  // An unknown column gets width 0 instead of reading past the table.
  return column >= 0 && column < kTxColumnCount ? kColumnWidths[column] : 0;
}

Int32 TxListViewFunctions::GetHeaderColumnWidth(void*, void*, Int32 column, GeUserArea*) {
  return column >= 0 && column < kTxColumnCount ? kColumnWidths[column] : 0;
}

String TxListViewFunctions::CellText(const OstrelTxManager&, const TxTreeItem& item, Int32 column) {
  // The placeholder row has no asset, so its name goes in the file column and its other cells stay
  // empty.
  if (!item.asset) return column == kTxColumnFile ? item.name : String();
  switch (column) {
    case kTxColumnState: return item.asset->GetStatusText();
    case kTxColumnFile: return item.asset->file.GetString();
    case kTxColumnNode: return item.asset->GetOwnerText();
    case kTxColumnColorSpace: return item.colourSpaceLabel;
    // The pending path is shown for selected rows only, so this column changes with the selection
    // even when no asset does.
    case kTxColumnNewPath: return item.selected ? item.asset->GetPendingFile().GetString() : String();
    default: return String();
  }
}

// The first matching test wins: a disabled list dims every cell, then a missing file outranks the
// asset's type and status. A missing texture that is also Untiled is therefore drawn in the
// missing colour, not the yellow one.
GeData TxListViewFunctions::CellColor(const OstrelTxManager& dialog, const TxTreeItem& item, Int32 column) {
  if (!dialog.IsEnabled(kTxmList)) return GeData(COLOR_TEXT_DISABLED);
  if (!item.asset) return column == kTxColumnFile && item.placeholder ? GeData(kPlaceholderColor) : GeData(COLOR_TEXT);
  if (item.asset->missing) return GeData(kMissingColor);
  if (!item.asset->IsTexture()) return GeData(kDimmedText);
  // The cast relies on the IsTexture test above; only texture assets carry a status.
  const TxStatus status = static_cast<const OstrelTextureAsset&>(*item.asset).status;
  if (status == TxStatus::Untiled || status == TxStatus::OutOfDate) return GeData(kUntiledColor);
  return GeData(COLOR_TEXT);
}

void TxListViewFunctions::DrawCell(void*, void* userdata, void* obj, Int32 column, DrawInfo* info,
                                   const GeData& background) {
  if (!obj || !userdata || !info || !info->frame) return;
  const OstrelTxManager& dialog = *Dialog(userdata);
  const TxTreeItem& item = *Row(obj);
  // Clips two pixels short of the cell's right edge, so long text stops before the next column: a
  // cell 140 wide shows 138 pixels of it.
  info->frame->SetClippingRegion(info->xpos, info->ypos, info->width - 2, info->height);
  // Only an integer background is usable as a colour id here; for another type the text is drawn
  // on a transparent background.
  const Int32 backgroundId = background.GetType() == DA_LONG ? background.GetInt32() : COLOR_TRANS;
  const GeData color = CellColor(dialog, item, column);
  if (color.GetType() == DA_VECTOR) {
    const Vector rgb = color.GetVector();
    info->frame->DrawSetTextCol(static_cast<Float32>(rgb.x), static_cast<Float32>(rgb.y), static_cast<Float32>(rgb.z),
                                backgroundId);
  } else {
    info->frame->DrawSetTextCol(color.GetInt32(), backgroundId);
  }
  info->frame->DrawText(CellText(dialog, item, column), info->xpos, info->ypos);
}

void TxListViewFunctions::GetBackgroundColor(void*, void*, void* obj, Int32, GeData* col) {
  if (col) *col = GeData(obj && Row(obj)->selected ? kSelectedRowBackground : COLOR_BG);
}

// Only posts the message; the dialog reacts when it receives it, not during this call.
void TxListViewFunctions::SelectionChanged(void*, void*) { SpecialEventAdd(kTxManagerId, kTxmSelectionMessage, 0); }

String TxListViewFunctions::GetName(void*, void*, void* obj) {
  return obj && Row(obj)->asset ? Row(obj)->asset->GetStatusText() : String();
}

Bool TxListViewFunctions::KeyboardInput(void* root, void* userdata, void* obj, const BaseContainer& msg) {
  const Int32 channel = msg.GetInt32(BFM_INPUT_CHANNEL);
  // Plain arrow keys move a single selection, starting from the first selected row even when
  // several are selected. With nothing selected there is no target and the selection stays as it
  // is.
  if (msg.GetInt32(BFM_INPUT_QUALIFIER) == 0 && (channel == KEY_UP || channel == KEY_DOWN) && userdata) {
    TreeItem* first = TreeItem::FindFirstSelected(static_cast<TreeItem*>(root));
    TreeItem* target = nullptr;
    if (first) target = channel == KEY_UP ? TreeItem::GetPrevVisible(first) : TreeItem::GetNextVisible(first);
    // Stepping up from the top row can arrive at the invisible root, which must not become
    // selected.
    if (target && target != root) {
      Select(root, userdata, target, SELECTION_NEW);
      if (TreeViewCustomGui* tree = GetTreeView(userdata)) tree->SetFocusItem(target);
    }
  }
  // The base class gets the key in every case, including after an arrow key has moved the
  // selection.
  return TreeViewFunctions::KeyboardInput(root, userdata, obj, msg);
}

void TxListViewFunctions::ItemDoubleClicked(void*, void* userdata, void* obj, Int32 col, MouseInfo*) {
  if (!obj || !userdata || !Row(obj)->asset) return;
  OstrelTxManager& dialog = *Dialog(userdata);
  // Passing false limits a double click's edit to this row, even when other rows are selected; the
  // context menu passes true instead.
  if (col == kTxColumnFile) ReplaceTexturePath(dialog, Row(obj), false);
  if (col == kTxColumnNode) Row(obj)->asset->SelectOwner(GetActiveDocument());
  if (col == kTxColumnColorSpace) ReplaceTextureColorSpace(dialog, Row(obj), false);
}

void TxListViewFunctions::CreateContextMenu(void* root, void*, void* obj, Int32, BaseContainer* menu) {
  if (!menu) return;
  menu->FlushAll();
  menu->SetString(1, String());
  const TxTreeItem* item = obj ? Row(obj) : nullptr;
  if (!item || !item->asset) return;
  const OstrelAsset& asset = *item->asset;
  // A disabled entry stays visible: the mark appended to its label greys it out.
  auto entry = [menu](Int32 id, const char* label, bool enabled) {
    menu->InsData(id, GeData(String(label) + String(enabled ? "" : POPUP_MARK_DISABLED)));
  };
  // InsData appends without looking for an existing id, so several separators can share id 0;
  // SetData would keep just one.
  auto separator = [menu] { menu->InsData(0, GeData(String())); };
  // The colour-space edit works on the selection, so its entry depends on whether any selected row
  // is a texture, not on the clicked row.
  bool selectedTexture = false;
  for (TxTreeItem* row : Rows(static_cast<TxTreeItem*>(root)))
    selectedTexture = selectedTexture || (row->selected && row->asset && row->asset->IsTexture());
  entry(kTxMenuReplacePath, "Replace Path...", asset.node != nullptr);
  separator();
  entry(kTxMenuSelectNode, "Select Node", asset.node != nullptr);
  separator();
  entry(kTxMenuReplaceColorSpace, "Replace Color Space...", selectedTexture);
  entry(kTxMenuSelectSameColorSpace, "Select Textures With Same Color Space", asset.IsTexture());
  separator();
  entry(kTxMenuOpen, "Open", true);
  if (asset.IsTexture()) entry(kTxMenuOpenInViewer, "Open in Picture Viewer", true);
  entry(kTxMenuShowInBrowser, "Show in Explorer", true);
}

Bool TxListViewFunctions::ContextMenuCall(void*, void* userdata, void* obj, Int32, Int32 command) {
  if (!userdata || !obj) return true;
  OstrelTxManager& dialog = *Dialog(userdata);
  TxTreeItem* item = Row(obj);
  OstrelAsset* asset = item->asset;
  switch (command) {
    // No asset check is needed here, since both replace functions return at once for a row without
    // one.
    case kTxMenuReplacePath: ReplaceTexturePath(dialog, item, true); break;
    case kTxMenuSelectNode:
      if (asset) asset->SelectOwner(GetActiveDocument());
      break;
    case kTxMenuReplaceColorSpace: ReplaceTextureColorSpace(dialog, item, true); break;
    case kTxMenuSelectSameColorSpace:
      if (asset && asset->IsTexture()) dialog.SelectSameColorSpace(static_cast<OstrelTextureAsset*>(asset)->colorSpace);
      break;
    case kTxMenuOpen:
      // The flag chooses between opening the file (true) and showing it in the file browser
      // (false).
      if (asset) ShowInFinder(asset->resolvedFile, true);
      break;
    case kTxMenuOpenInViewer: OpenAssetInPictureViewer(asset); break;
    case kTxMenuShowInBrowser:
      if (asset) ShowInFinder(asset->resolvedFile, false);
      break;
    default: break;
  }
  return true;
}

void ReplaceTexturePath(OstrelTxManager& dialog, TxTreeItem* item, bool forSelection) {
  if (!item || !item->asset) return;
  Filename chosen;
  // Cancelling the file dialog leaves the assets untouched and posts no refresh.
  if (!FileSelect(chosen, FILESELECTTYPE_ANYTHING, FILESELECT_LOAD, String("Select asset"))) return;
  BaseDocument* document = GetActiveDocument();
  // Converted once before the loop, so every target receives the same path.
  chosen = ActivePathResolver::Get(document)->MakeProjectRelativeFilename(chosen);
  for (TxTreeItem* row : Targets(dialog, item, forSelection)) {
    // The pending file has to be set first, because ApplyPendingFile takes no argument.
    row->asset->pendingFile = chosen;
    row->asset->ApplyPendingFile();
  }
  SpecialEventAdd(kTxManagerId, kTxmRefreshListMessage, 0);
}

void ReplaceTextureColorSpace(OstrelTxManager& dialog, TxTreeItem* item, bool forSelection) {
  if (!item || !item->asset) return;
  // Textures are grouped by colorSpaceKind: 0 is set by name through the colour manager, 1 by a
  // profile choice and 2 by a host colour-space choice. Each group has its own section in the
  // chooser, and shown holds the texture whose current value that section starts with.
  std::vector<OstrelTextureAsset*> groups[3];
  OstrelTextureAsset* shown[3] = {nullptr, nullptr, nullptr};
  for (TxTreeItem* row : Targets(dialog, item, forSelection)) {
    if (!row->asset->IsTexture()) continue;
    auto* texture = static_cast<OstrelTextureAsset*>(row->asset);
    // The kind indexes the arrays of three, so a value outside 0 to 2 must be skipped.
    if (texture->colorSpaceKind < 0 || texture->colorSpaceKind > 2) continue;
    groups[texture->colorSpaceKind].push_back(texture);
    // The first texture of a kind is shown unless the clicked row has that kind. With A, B and C
    // of kind 0 and B clicked, A is taken first, B replaces it, and C changes nothing.
    if (row == item || !shown[texture->colorSpaceKind]) shown[texture->colorSpaceKind] = texture;
  }
  if (groups[0].empty() && groups[1].empty() && groups[2].empty()) return;
  BaseDocument* document = GetActiveDocument();
  OstrelColorManager* colorManager = GetDocumentColorManager(document);
  // Reads the current choice from the node's own parameter; a texture without a node starts at the
  // fallback.
  auto valueOf = [](const OstrelTextureAsset* texture, Int32 fallback) {
    return texture && texture->node ? texture->node->GetInt32(texture->colorSpaceParam) : fallback;
  };
  OstrelColorSpaceDialog chooser(String("Select color space"));
  if (groups[0].empty()) {
    chooser.DisableColorSpace();
  } else {
    const std::string space = shown[0] ? shown[0]->colorSpace : std::string(kColorSpaceAuto);
    // The label becomes more specific when the host section is also enabled, so the two can be
    // told apart. Without a colour manager the selection starts at 0.
    chooser.EnableColorSpace(String(groups[2].empty() ? "Color space" : "Ostrel color space"),
                             colorManager ? colorManager->ColorSpaceIdFromName(space) : 0);
  }
  if (groups[1].empty())
    chooser.DisableProfile();
  else
    chooser.EnableProfile(String("C4D Bitmap Color space"), valueOf(shown[1], 0));
  if (groups[2].empty())
    chooser.DisableHostColorSpace();
  else
    chooser.EnableHostColorSpace(String("C4D Bitmap Color space"), valueOf(shown[2], 10000));
  // The dialog is modal, so the call returns only after it closes and the raw texture pointers
  // gathered above are used right after it.
  chooser.Open(DLG_TYPE::MODAL_RESIZEABLE, kColorSpaceDialogId, -1, -1, 500, 100, 0);
  if (!chooser.GetResult()) return;
  bool reload = false;
  // Ids from the chooser turn into names only through the colour manager; without one, this group
  // is left as it is.
  if (!groups[0].empty() && colorManager) {
    const std::string name = colorManager->ColorSpaceNameFromId(chooser.GetColorSpace());
    for (OstrelTextureAsset* texture : groups[0]) {
      texture->SetColorSpace(StdStringToString(name));
      // A valid node carries the choice itself. Otherwise the name is remembered in the dialog
      // under the texture's file string, and the reload posted below is requested.
      if (texture->node && texture->node->IsValid()) continue;
      dialog.GetFolderColorSpaces()[StringToStdString(texture->file.GetString())] = name;
      texture->colorSpace = name;
      reload = true;
    }
  }
  for (OstrelTextureAsset* texture : groups[1]) texture->SetColorProfileChoice(chooser.GetProfile());
  for (OstrelTextureAsset* texture : groups[2]) texture->SetOcioColorSpaceChoice(chooser.GetHostColorSpace());
  // One event after all groups are written refreshes the host once, instead of once per texture.
  EventAdd();
  if (reload) SpecialEventAdd(kTxManagerId, kTxmReloadMessage, 0);
}
