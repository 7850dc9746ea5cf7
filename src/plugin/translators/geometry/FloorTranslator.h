// Floor object (Ofloor) → renderer "plane", infinite. Everything a shape carries ("matrix"
// keys, "id", colour, visibility, shading) comes from the geometry base; the plane's own
// parameters keep the renderer's defaults. Dirty state: the geometry base's (a moved floor
// sets 0x1 through the turned matrix). Motion keys: "matrix" only.
#pragma once
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class FloorTranslator : public AbstractGeometryTranslator {
public:
  FloorTranslator(BaseList2D* element, RenderContext* context);
  ~FloorTranslator() override = default;

  // The floor's global matrix with its axes turned: X, Z, −Y.
  Matrix GetGlobalMatrix() override;
  const char* GetNodeEntryName() override { return EntryNames::kPlane; }
  void Export(Int32 step) override;
};
