// The texture manager's preview (user area 1045): a picture of the focused texture at one of
// four sizes, why it could not be read as bubble help, and a popup menu with the sizes and
// with opening the texture's file. It holds a clone of the shown asset.
#pragma once
#include <memory>

#include "plugin/textures/OstrelAsset.h"
#include "plugin/util/host/ImageArea.h"

class OstrelTxManager;

// Preview sizes, smallest to largest: 2001, 2002, 2004, 2003.
enum : Int32 { kTxPreviewSmall = 2001, kTxPreviewMedium = 2002, kTxPreviewHuge = 2003, kTxPreviewLarge = 2004 };

// The picture's side in pixels for a size id (medium for an unknown id).
Int32 TxPreviewPixels(Int32 sizeId);

class TxPreviewImageArea : public ImageArea {
public:
  explicit TxPreviewImageArea(OstrelTxManager& manager);
  ~TxPreviewImageArea() override;

  Bool InputEvent(const BaseContainer& msg) override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  // Shows the asset (a clone is kept), or black without one.
  void SetAsset(const OstrelAsset* asset);
  // The size choice; the picture is made anew at its size.
  void SetSizeId(Int32 id);
  Int32 GetSizeId() const { return sizeId; }
  const OstrelAsset* GetAsset() const { return asset.get(); }
  const String& GetDescription() const { return description; }
  void ShowPopupMenu();

private:
  OstrelTxManager& manager;
  Int32 sizeId = kTxPreviewMedium;
  std::unique_ptr<OstrelAsset> asset;
  String description;
};

// Opens an asset's files in the picture viewer: a texture's sources (else its .tx files),
// several as one sequence named after the texture's file; another asset's resolved file.
void OpenAssetInPictureViewer(const OstrelAsset* asset);
