// Writes host materials to one OSC file of shader nodes only: the graphs their translators
// build, whose root nodes carry the material's name (the export flag makes the material
// translators mark them), so that the material import can rebuild the materials. One frame
// of the active document, rendered by the host without a clone.
#pragma once
#include <vector>

#include "plugin/export/SceneExporter.h"

class OstrelMaterialOscExporter : public SceneExporter {
public:
  OstrelMaterialOscExporter(const Filename& file, const std::vector<BaseMaterial*>& materials);

  bool IsMotionBlurEnabled() override { return false; }
  // Translators for the listed elements that are not objects, in ascending name order.
  void CreateTranslators() override;
  void BeginSession() override;
  // A material file carries no metadata.
  void Start(OtMetadataStore*) override {}

private:
  std::vector<BaseMaterial*> _materials;  // the document's
};
