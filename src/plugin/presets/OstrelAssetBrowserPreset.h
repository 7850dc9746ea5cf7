// The preset of one asset of the host's asset repositories (file asset, laid out as the preset
// manager writes it: name, category, subtype and preview metadata, an element document).
#pragma once

#include "maxon/assets.h"
#include "plugin/presets/OstrelPreset.h"

class OstrelAssetBrowserPreset : public OstrelPreset {
public:
  explicit OstrelAssetBrowserPreset(const maxon::AssetDescription& asset);

  String GetName() const override;
  String GetIdentifier() const override;
  maxon::Id GetAssetId() const override;
  Bool IsMaterialAsset() const override;
  BaseMaterial* CreateMaterial(Bool convertColorSpaces) const override;
  BaseObject* LoadObject() const override;
  BaseBitmap* GetPreview() const override;
  virtual maxon::AssetDescription GetAssetDescription() const { return _asset; }

private:
  maxon::AssetDescription _asset;
};
