/*
 * Shows the focused asset's thumbnail, its description as bubble help, and a right-click menu for
 * the size and for opening the file. SetSizeId prepares the image area and SetAsset then fetches a
 * thumbnail at that width, so a size change must come before the preview update. The menu handler
 * keeps this order and lets the dialog trigger the update. Opening in the picture viewer is a free
 * function because the list's context menu uses it too.
 */
#include "plugin/textures/TxPreviewImageArea.h"

#include <memory>
#include <string>
#include <vector>

#include "plugin/customgui/ImgPreviewRegistry.h"
#include "plugin/textures/OstrelTextureAsset.h"
#include "plugin/textures/OstrelTxManager.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/host/HostConversions.h"

namespace {

struct SizeRow {
  Int32 menuId;
  const char* label;
  Int32 sizeId;
  Int32 pixels;
};
// One table serves the menu, the size ids and the pixel sizes, so a new size needs only a row here
// and its id. Menu entry 103, for example, gives kTxPreviewLarge and 256 pixels.
const SizeRow kSizes[] = {
    {101, "Small", kTxPreviewSmall, 64},
    {102, "Medium", kTxPreviewMedium, 128},
    {103, "Large", kTxPreviewLarge, 256},
    {104, "Huge", kTxPreviewHuge, 512},
};

enum : Int32 { kMenuOpen = 201, kMenuOpenInViewer = 202, kMenuShowInBrowser = 203 };
constexpr Int32 kBubbleHelp = 2;  // result entry of the cursor-information answer

struct BitmapFree {
  // Host bitmaps are released through BaseBitmap::Free, not delete, so unique_ptr needs this
  // deleter.
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

}  // namespace

Int32 TxPreviewPixels(Int32 sizeId) {
  for (const SizeRow& row : kSizes)
    if (row.sizeId == sizeId) return row.pixels;
  return 128;
}

// The 128 pixels match the default size id, kTxPreviewMedium.
TxPreviewImageArea::TxPreviewImageArea(OstrelTxManager& owner) : manager(owner) { InitImage(128, 128); }

TxPreviewImageArea::~TxPreviewImageArea() = default;

// Fetches no thumbnail itself; the caller has to update the preview afterwards.
void TxPreviewImageArea::SetSizeId(Int32 id) {
  sizeId = id;
  const Int32 pixels = TxPreviewPixels(id);
  InitImage(pixels, pixels);
}

void TxPreviewImageArea::SetAsset(const OstrelAsset* shown) {
  // The clone is made before reset frees the old one, so passing the area's own current asset
  // works.
  asset.reset(shown ? shown->Clone() : nullptr);
  description = String();
  bool drawn = false;
  if (asset) {
    // The thumbnail cache that the image-preview and shader-link gadgets share, at the
    // picture's size; a file not read yet is read now.
    const ImgPreviewEntryRef entry = GetImgPreviewRegistry().GetPreview(asset->resolvedFile, GetImageWidth(), false);
    if (entry) {
      // Taken even when the entry has no bitmap, so the bubble help can explain a black picture.
      description = entry->info;
      if (entry->bitmap) {
        SetImage(entry->bitmap.get());
        drawn = true;
      }
    }
  }
  if (!drawn) {
    std::unique_ptr<BaseBitmap, BitmapFree> black(BaseBitmap::Alloc());
    if (black && black->Init(128, 128, 24) == IMAGERESULT_OK) {
      black->Clear(0, 0, 0);
      SetImage(black.get());
    }
  }
  Redraw();
}

Bool TxPreviewImageArea::InputEvent(const BaseContainer& msg) {
  // Only a single right click opens the menu; other input goes to the base class.
  if (msg.GetInt32(BFM_INPUT_DEVICE) == BFM_INPUT_MOUSE && msg.GetInt32(BFM_INPUT_CHANNEL) == BFM_INPUT_MOUSERIGHT &&
      !msg.GetBool(BFM_INPUT_DOUBLECLICK)) {
    ShowPopupMenu();
    return true;
  }
  return ImageArea::InputEvent(msg);
}

Int32 TxPreviewImageArea::Message(const BaseContainer& msg, BaseContainer& result) {
  // Without a description the base class answers the request.
  if (msg.GetId() == BFM_GETCURSORINFO && !description.IsEmpty()) {
    result.SetId(BFM_GETCURSORINFO);
    result.SetString(kBubbleHelp, description);
    return true;
  }
  return ImageArea::Message(msg, result);
}

void TxPreviewImageArea::ShowPopupMenu() {
  BaseContainer menu;
  for (const SizeRow& row : kSizes)
    menu.SetString(row.menuId, String(row.label) + String(row.sizeId == sizeId ? POPUP_MARK_CHECKED : ""));
  menu.InsData(0, GeData(String()));
  menu.SetString(kMenuOpen, String("Open"));
  menu.SetString(kMenuOpenInViewer, String("Open in Picture Viewer"));
  menu.SetString(kMenuShowInBrowser, String("Show in Explorer"));
  // The leading :: is needed because the member of the same name hides the global function.
  const Int32 chosen = ::ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, POPUP_EXECUTECOMMANDS);
  for (const SizeRow& row : kSizes) {
    if (row.menuId != chosen) continue;
    SetSizeId(row.sizeId);
    // Runs after SetSizeId, so the gadgets show the new choice and the thumbnail is requested at
    // the new width.
    manager.UpdateGadgets();
    manager.UpdatePreview();
    return;
  }
  if (chosen == kMenuOpen && asset) ShowInFinder(asset->resolvedFile, true);
  if (chosen == kMenuOpenInViewer) OpenAssetInPictureViewer(asset.get());
  if (chosen == kMenuShowInBrowser && asset) ShowInFinder(asset->resolvedFile, false);
}

void OpenAssetInPictureViewer(const OstrelAsset* asset) {
  if (!asset) return;
  if (!asset->IsTexture()) {
    ShowImageFileInPictureViewer(asset->resolvedFile, 0, 0);
    return;
  }
  const auto& texture = static_cast<const OstrelTextureAsset&>(*asset);
  // The .tx files are used only when no source files are known.
  const std::vector<std::string>& files = texture.sourceFiles.empty() ? texture.txFiles : texture.sourceFiles;
  if (files.size() == 1) {
    ShowImageFileInPictureViewer(StdStringToFilename(files.front()), 0, 0);
    return;
  }
  std::vector<std::string> paths;
  // Empty paths are dropped; if none remain, nothing opens.
  for (const std::string& path : files)
    if (!path.empty()) paths.push_back(path);
  if (paths.empty()) return;
  ShowImagesInPictureViewer(paths, texture.file.GetFileString(), 0, 0);
}
