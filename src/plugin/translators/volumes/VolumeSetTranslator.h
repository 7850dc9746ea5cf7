// Host volume set (1039867) → a renderer "volume" node holding every volume object of the
// set's cache as one in-memory VDB file, with velocity grids when the set is motion blurred.
// Dirty state: the geometry base's. Motion keys: "matrix"; grids are written at step 0 only.
#pragma once
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class VolumeSetTranslator : public AbstractGeometryTranslator {
public:
  VolumeSetTranslator(BaseList2D* element, RenderContext* context);

  bool IsVolume() const override { return true; }
  Int32 GetTagNodeEntryId() override;
  // The job's motion blur, and the object tag's velocity-motion switch when there is a tag.
  bool IsMotionBlurred() override;
  Matrix GetGlobalMatrix() override;
  TagTranslatorUtil* GetTagTranslatorUtil() override;
  const char* GetNodeEntryName() override { return EntryNames::kVolume; }
  void Export(Int32 step) override;
};
