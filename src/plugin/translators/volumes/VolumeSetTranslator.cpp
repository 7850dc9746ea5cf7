/*
 * Exports a volume set as one volume node. At step 0 the volume objects in the set's cache are
 * collected, the velocity settings are written and the grids are then saved together as one VDB
 * file. The base export runs before that and at the other motion steps too.
 */
#include "plugin/translators/volumes/VolumeSetTranslator.h"

#include <vector>

#include "c4d_general.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/volumes/VolumeGridExport.h"
#include "plugin/translators/volumes/VolumeObjectTranslator.h"
#include "plugin/translators/volumes/VolumeTagTranslatorUtils.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/TagDescriptionIds.h"

namespace {
}  // namespace

VolumeSetTranslator::VolumeSetTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("VolumeSetTranslator", element, context) {}

Int32 VolumeSetTranslator::GetTagNodeEntryId() { return kVolumeObjectTagDescriptionId; }

bool VolumeSetTranslator::IsMotionBlurred() {
  if (!AbstractGeometryTranslator::IsMotionBlurred()) return false;
  const BaseContainer* settings = GetHostObjectData();
  // Without settings the set is blurred; with settings that lack the switch it is not.
  return !settings || settings->GetBool(kVolumeTagVelocityMotionId, false);
}

Matrix VolumeSetTranslator::GetGlobalMatrix() {
  RenderContext* context = GetRenderContext();
  return InMemoryVolumeMatrix(context ? context->GetUnitScale() : 1.0, GetC4DVersion() <= kLastMirroredHostVersion);
}

TagTranslatorUtil* VolumeSetTranslator::GetTagTranslatorUtil() { return GetVolumeSetTagTranslatorUtil(); }

void VolumeSetTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  BaseObject* set = GetGeometryObject();
  const uint64_t started = OxProfileCounter();
  if (node && set) {
    AbstractGeometryTranslator::Export(step);
    if (step == 0) {
      std::vector<BaseObject*> volumes;
      // A set without a cache leaves the list empty, and the export still runs with it.
      CollectCacheVolumes(set, volumes);
      RenderContext* context = GetRenderContext();
      // The set's own answer is not enough: the job must have motion steps too, or no velocity
      // grids are named.
      const bool motion = context && context->HasMotionSteps() && IsMotionBlurred();
      // Called with motion off as well, so that a node exported with blur earlier loses its
      // velocity grid list.
      ExportVelocityGrids(node, context, motion);
      const maxon::Error error = ExportInMemoryGrids(volumes, node, context);
      if (error) RendererLogHostError(error, "Failed to export volume set: %s", StringToStdString(set->GetName()).c_str());
    }
  }
  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void VolumeSetTranslator::Export(int)", node);
}
