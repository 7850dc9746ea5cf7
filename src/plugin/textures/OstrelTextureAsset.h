// A texture the scene references (a host bitmap shader's file, a host object wrapped as a
// shader node, or an image file of a folder), resolved to its files on disk: the source
// files (every frame of a sequence, every UDIM or TILE tile), the parallel .tx files, and
// the .tx state. It also reads and writes the texture's colour space and points the file
// parameter at the .tx file or back at the source.
//
// Colour space kinds (GetShaderColorSpaceMode's): a name in a string parameter (colorSpaceParam; for
// a host bitmap shader's own name also the switch C4D_SHADER_NODE_COLOR_SPACE_ON in
// colorSpaceSwitchParam), the bitmap shader's BITMAPSHADER_COLORPROFILE choice, or its
// BITMAPSHADER_OCIO_COLORSPACE choice.
#pragma once
#include <string>
#include <vector>

#include "plugin/textures/OstrelAsset.h"

class OstrelColorManager;

enum class TxStatus : Int32 { Missing = 0, TxOnly = 1, Untiled = 2, Tiled = 3, OutOfDate = 4 };

class OstrelTextureAsset : public OstrelAsset {
public:
  bool IsTexture() const override { return true; }
  void CopyTo(OstrelAsset& target) const override;
  OstrelAsset* Clone() const override;
  // The node test of the base (two assets without node pass it), then the files compared
  // without their suffixes: wood.png and wood.tx of one parameter are one texture.
  bool IsEqual(const OstrelAsset& other) const override;
  // Expands the file (resolved for the document, frame range of the node) into source and
  // .tx files and computes status and missing.
  void Resolve(const Filename& file, AssetScanState* state) override;
  // "~~", " tx ", "", "(tx)" or "(!tx)" by status.
  String GetStatusText() const override;

  // The colour space is set and is not "raw".
  virtual bool HasColorConversion() const;
  virtual void ReadBitmapShaderColorSpace();
  virtual void SetColorSpaceParam(const OstrelShaderParam& colorSpaceParameter);
  // Kind 0 only; writes the name into the scene, not into colorSpace.
  virtual void SetColorSpace(const String& name);
  virtual void SetColorProfileChoice(Int32 value);
  virtual void SetOcioColorSpaceChoice(Int32 value);
  // Back to "auto" (kind 0; "raw" stays), profile 0 (kind 1) or OCIO 10000 (kind 2).
  virtual void ResetColorSpace();
  // Points the file parameter at the .tx file of the stored name (plain or the core's).
  virtual void SwitchToTx(OstrelColorManager* colorManager);
  // Points a .tx file parameter back at its source; only the file-name part changes.
  virtual void SwitchToSource();

  // The set-up of every texture asset: node, colour-space parameter (or the bitmap shader's
  // own colour space), file parameter, resolve mode 1, then Resolve. The node is not null.
  void Setup(const Filename& name, const OstrelShaderNode* shaderNode, const OstrelShaderParam& fileParam,
             const OstrelShaderParam& colorSpaceParameter, AssetScanState* state);
  // Clone as a texture; the caller owns it.
  OstrelTextureAsset* CloneTexture() const { return static_cast<OstrelTextureAsset*>(Clone()); }
  // Both lists are filled and the first .tx file is the first source with the suffix "tx".
  bool HasPlainTxName() const;

  TxStatus status = TxStatus::Missing;
  std::vector<std::string> sourceFiles;  // an entry is empty when a .tx file's source was not found
  std::vector<std::string> txFiles;      // one per source, same order
  Int32 colorSpaceKind = 0;
  std::string colorSpace;  // "auto", "raw", "sRGB", "linear sRGB" or a configuration's space
  OstrelShaderParam colorSpaceParam;
  OstrelShaderParam colorSpaceSwitchParam;

protected:
  // Copies the texture fields only.
  void CopyTextureFields(OstrelTextureAsset& target) const;
  void SetColorSpaceNow(const String& name);
};

// The .tx file the core would write for a source in the texture's colour space (resolved by
// the colour manager; none: no spaces), or an empty name.
Filename GetCoreTxFilename(const OstrelTextureAsset& texture, const Filename& source, OstrelColorManager* colorManager);

// True when a .tx file name (file-name parts, no folders) belongs to an image source name:
// the two agree without their suffixes ("wood.png", "wood.tx"), or the .tx name starts with
// the source's stem and ends with "." + the source's suffix + ".tx" ("wood_sRGB.png.tx").
bool MatchesTxSourceName(const std::string& sourceName, const std::string& txName);
