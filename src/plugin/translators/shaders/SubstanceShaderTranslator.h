// The host's Substance shader (or a node material's "c4d_substance_shader" node) -> renderer
// "image" node reading a TIFF of the asset's output channel that the host renders into the
// cache folder ("tex/substance_cache" under the saved document's folder, else under the
// plug-in's user folder). The file is written again only when the asset changed or the file
// is gone (SubstanceTextureCache); an asset change makes the translator dirty (data bit).
// No motion keys: the node is written at every export from the current state.
#pragma once
#include "plugin/translators/shaders/AbstractC4DShaderTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class SubstanceShaderTranslator : public AbstractC4DShaderTranslator {
public:
  SubstanceShaderTranslator(BaseList2D* element, RenderContext* context);
  SubstanceShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  const char* GetNodeEntryName() override { return EntryNames::kImage; }
  // A shader node with a linked asset; otherwise no node.
  bool IsEnabled() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;

  // The cache file of the current asset and channel, written first when needed; empty when
  // there is nothing to read. In a scene export only the file's name, its folder going to
  // the render's texture search folders.
  virtual Filename GetTextureFilename();
  // <folder>/tex/substance_cache/<asset name, node-safe>_<channel>.tif; empty without
  // document or asset.
  Filename GetCachePath(BaseDocument* doc, BaseList2D* asset, Int32 channel);
  // Has the host render the asset's channel into the file; false when no bitmap came or it
  // could not be saved (logged).
  bool SaveTexture(BaseList2D* asset, const Filename& path);

private:
  BaseList2D* GetAsset() const;
  UInt32 _assetDirty = 0;
};
