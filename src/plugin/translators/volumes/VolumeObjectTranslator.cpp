/*
 * Exports one volume object by handing its grid to the node as in-memory VDB data. The base export
 * runs at each step and the grid follows at step 0, after it. The matrix depends on the unit scale
 * and the host version alone and is built by a function that the volume set uses too.
 */
#include "plugin/translators/volumes/VolumeObjectTranslator.h"

#include <vector>

#include "c4d_general.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/volumes/VolumeGridExport.h"
#include "plugin/translators/volumes/VolumeTagTranslatorUtils.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/TagDescriptionIds.h"

namespace {
}  // namespace

Matrix InMemoryVolumeMatrix(Float unitScale, bool mirrorZ) {
  // The position is zero. A unit scale of 0.5 with the mirror gives the diagonal 0.5, 0.5, -0.5.
  return Matrix(Vector(), Vector(unitScale, 0, 0), Vector(0, unitScale, 0),
                Vector(0, 0, mirrorZ ? -unitScale : unitScale));
}

VolumeObjectTranslator::VolumeObjectTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("VolumeObjectTranslator", element, context) {}

Int32 VolumeObjectTranslator::GetTagNodeEntryId() { return kVolumeObjectTagDescriptionId; }

bool VolumeObjectTranslator::IsMotionBlurred() { return AbstractGeometryTranslator::IsMotionBlurred(); }

// The object's own matrix is not read here. Without a context the scale is 1.
Matrix VolumeObjectTranslator::GetGlobalMatrix() {
  RenderContext* context = GetRenderContext();
  return InMemoryVolumeMatrix(context ? context->GetUnitScale() : 1.0, GetC4DVersion() <= kLastMirroredHostVersion);
}

TagTranslatorUtil* VolumeObjectTranslator::GetTagTranslatorUtil() { return GetVolumeObjectTagTranslatorUtil(); }

void VolumeObjectTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  BaseObject* object = GetGeometryObject();
  const uint64_t started = OxProfileCounter();
  if (node && object) {
    AbstractGeometryTranslator::Export(step);
    if (step == 0) {
      const maxon::Error error = ExportInMemoryGrids({object}, node, GetRenderContext());
      // A failed export is logged and goes no further, so the rest of the node stays exported.
      if (error) RendererLogHostError(error, "Failed to export volume object: %s", StringToStdString(object->GetName()).c_str());
    }
  }
  // Nothing is recorded when the counter has not moved since the start.
  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void VolumeObjectTranslator::Export(int)", node);
}
