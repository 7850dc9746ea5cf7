// Host Pyro output (1059580) → a renderer "volume" node. When the object's cache is a volume
// loader, the loader's translator (linked, propagating) renders the cached files and this
// translator has no node; otherwise the volume objects inside the cache are handed over in
// memory as one VDB file. Dirty state: the geometry base's, plus 0x2 whenever the document
// frame moved since the last interactive export (the simulation changes every frame).
// Motion keys: "matrix"; grids and velocity are written at step 0 only.
#pragma once
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class PyroTranslator : public AbstractGeometryTranslator {
public:
  PyroTranslator(BaseList2D* element, RenderContext* context);

  BaseObject* GetPolygonObject(Int32 index) override;
  bool IsVolume() const override { return true; }
  void Init() override;
  Int32 GetTagNodeEntryId() override;
  bool IsMotionBlurred() override;
  void EnsureNode() override;
  Matrix GetGlobalMatrix() override;
  // The shared "default_pyro_shader" (density and emission 1 / unit scale), unless the
  // document's settings ask for the general volume fall-back.
  OtNode* AssignDefaultShader() override;
  TagTranslatorUtil* GetTagTranslatorUtil() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return EntryNames::kVolume; }
  void Export(Int32 step) override;

private:
  // The cache when it is a volume loader.
  BaseObject* LoaderCache();
};
