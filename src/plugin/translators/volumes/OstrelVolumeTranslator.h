// Renderer volume object (1033693) → a volume shape: "box", "sphere", "volume_implicit" for
// an implicit volume, or the volume-shape entry its kind (2000) names ("volume" for a file).
// Matrix, ids, visibility groups, shading and light links come from the geometry base; this
// class writes the shape's own parameters and the resolved volume file. Dirty state read:
// the geometry base's, plus the resolved file name (a new frame of a sequence re-exports).
// Motion keys: "matrix".
#pragma once
#include <string>

#include "plugin/translators/geometry/AbstractGeometryTranslator.h"

class OstrelVolumeTranslator : public AbstractGeometryTranslator {
public:
  OstrelVolumeTranslator(BaseList2D* element, RenderContext* context);

  bool IsVolume() const override;
  // A volume object takes no per-object renderer tag.
  BaseTag* GetHostObject(bool useOverride) override;
  TranslatorUtil* GetTranslatorUtil() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  // File volumes are in the file's own length unit.
  Float GetUnitScale() override;

  const std::string& GetExportedFilename() const { return _filename; }

private:
  Int32 Kind() const;
  // The volume file the object names, resolved on the render context's paths (empty without them).
  std::string ResolvedVolumeFile() const;

  std::string _filename;  // the resolved file of the last step-0 export
  std::string _entryName;
};
