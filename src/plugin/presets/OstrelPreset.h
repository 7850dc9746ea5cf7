// A stored renderer set-up the user picks from a menu or the preset dialog: a material, one
// shader node (kept as a material holding it), an AOV set-up (a driver object with its AOVs) or
// a debug-shading material. Every preset is one asset of the host's repositories; this handle
// reads it back. Materials, objects and bitmaps it returns are new and the caller's.
#pragma once

#include "c4d.h"
#include "maxon/id.h"

// The compact identity of a preset: djb2 over the asset id's bytes as signed chars, 32-bit
// wrap-around, absolute value (the most negative value stays negative); 0 for no text.
Int32 PresetKeyOf(const char* text);

class OstrelPreset {
public:
  OstrelPreset() = default;
  virtual ~OstrelPreset() = default;
  OstrelPreset(const OstrelPreset&) = delete;
  OstrelPreset& operator=(const OstrelPreset&) = delete;

  Int32 GetKey() const { return key; }
  virtual String GetName() const = 0;
  // The asset's URL as text: what menus store and LoadPreset / DeletePreset find again.
  virtual String GetIdentifier() const = 0;
  virtual maxon::Id GetAssetId() const { return maxon::Id(); }
  // The preset is a material whose surface shader has this renderer shader type.
  virtual Bool IsForShader(Int32 shaderType) const;
  virtual Bool IsMaterialAsset() const = 0;
  virtual Bool IsValid() const { return IsMaterialAsset(); }
  virtual BaseMaterial* CreateMaterial(Bool convertColorSpaces) const = 0;
  virtual BaseObject* LoadObject() const = 0;
  // The preview image; null when there is none or it cannot be decoded.
  virtual BaseBitmap* GetPreview() const = 0;

  bool IsBuiltIn() const { return builtIn; }
  void SetBuiltIn(bool value) { builtIn = value; }

protected:
  Int32 key = 0;
  bool builtIn = false;
};
