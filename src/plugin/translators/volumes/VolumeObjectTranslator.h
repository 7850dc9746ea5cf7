// Host volume object (1039858) → a renderer "volume" node whose grid is handed over in
// memory as VDB data ("filedata", "grids"). Dirty state: the geometry base's. Motion keys:
// "matrix"; the grid is written at step 0 only.
#pragma once
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/util/ids/RendererIds.h"

// The last host version that stores the grids of volumes held in memory mirrored in z.
inline constexpr Int32 kLastMirroredHostVersion = 2023099;

// The matrix of grids held in memory: the renderer's unit scale on each axis; hosts up to
// kLastMirroredHostVersion store their grids mirrored in z, so the third axis is negated there.
Matrix InMemoryVolumeMatrix(Float unitScale, bool mirrorZ);

class VolumeObjectTranslator : public AbstractGeometryTranslator {
public:
  VolumeObjectTranslator(BaseList2D* element, RenderContext* context);

  bool IsVolume() const override { return true; }
  Int32 GetTagNodeEntryId() override;
  bool IsMotionBlurred() override;
  Matrix GetGlobalMatrix() override;
  TagTranslatorUtil* GetTagTranslatorUtil() override;
  const char* GetNodeEntryName() override { return EntryNames::kVolume; }
  void Export(Int32 step) override;
};
