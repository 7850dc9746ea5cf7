/*
 * Turns a Pyro object's cache into renderer volume data by one of two routes. A volume loader in
 * the cache is handed to a linked translator acquired in Init, and EnsureNode then leaves this
 * translator without a node, so Export skips its work. Otherwise Export, at step 0, collects the
 * cache's volumes and writes velocity grids, velocity scale and the in-memory grids to the node.
 * LoaderCache tests the cache afresh on each call, so the route follows the cache as it is at that
 * moment.
 */
#include "plugin/translators/volumes/PyroTranslator.h"

#include <vector>

#include "c4d_general.h"
#include "c4d_volume.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/volumes/VolumeGridExport.h"
#include "plugin/translators/volumes/VolumeObjectTranslator.h"
#include "plugin/translators/volumes/VolumeTagTranslatorUtils.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/TagDescriptionIds.h"

namespace {
// Document setting: Pyro objects take the general volume fall-back shader.
constexpr Int32 kPluginSettingGeneralVolumeShader = 1003;
// Hosts up to this version give Pyro velocities in units 10000 times too small.
constexpr Int32 kLastSmallVelocityHostVersion = 2023199;
constexpr Float kSmallVelocityFactor = 10000.0;
}  // namespace

PyroTranslator::PyroTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("PyroTranslator", element, context) {}

// The whole cache stands for the object, so the index is ignored: each index gives the same cache,
// or null while the object has none.
BaseObject* PyroTranslator::GetPolygonObject(Int32 index) {
  (void)index;
  BaseObject* object = GetGeometryObject();
  return object ? object->GetCache() : nullptr;
}

BaseObject* PyroTranslator::LoaderCache() {
  BaseObject* object = GetGeometryObject();
  BaseObject* cache = object ? object->GetCache() : nullptr;
  return cache && cache->IsInstanceOf(Ovolumeloader) ? cache : nullptr;
}

void PyroTranslator::Init() {
  AbstractGeometryTranslator::Init();
  if (BaseObject* loader = LoaderCache()) AcquireLinkedTranslator(loader, true);
}

Int32 PyroTranslator::GetTagNodeEntryId() { return kVolumeObjectTagDescriptionId; }

// The base's answer comes first and can only be narrowed here. With no settings container motion
// stays on; with one that lacks the entry, the default of false turns it off.
bool PyroTranslator::IsMotionBlurred() {
  if (!AbstractGeometryTranslator::IsMotionBlurred()) return false;
  const BaseContainer* settings = GetHostObjectData();
  return !settings || settings->GetBool(kVolumeTagVelocityMotionId, false);
}

void PyroTranslator::EnsureNode() {
  if (LoaderCache())
    DisconnectNode();
  else
    AbstractGeometryTranslator::EnsureNode();
}

// The object's own matrix is not read here: the placement is derived from the unit scale, taken as
// 1.0 without a context.
Matrix PyroTranslator::GetGlobalMatrix() {
  RenderContext* context = GetRenderContext();
  return InMemoryVolumeMatrix(context ? context->GetUnitScale() : 1.0, false);
}

OtNode* PyroTranslator::AssignDefaultShader() {
  static const OtString kName("default_pyro_shader");
  static const OtString kEntry(EntryNames::kStandardVolume);
  RenderContext* context = GetRenderContext();
  const BaseContainer* settings = GetDocumentPluginSettings(context ? context->GetDocument() : nullptr, false);
  if (settings && settings->GetBool(kPluginSettingGeneralVolumeShader))
    return AbstractGeometryTranslator::AssignDefaultShader();
  OtUniverse* universe = context ? context->GetUniverse() : nullptr;
  OtNode* shader = OxNodeLookUpByName(universe, kName);
  if (!shader) shader = OxNode(universe, kEntry, kName);
  if (!shader) return nullptr;
  // The shader is shared by name and both values are written again on each call, so a reused one
  // follows the current unit scale: 0.01 gives 1 / 0.01 = 100.
  const float inverseScale = static_cast<float>(1.0 / (context ? context->GetUnitScale() : 1.0));
  OxNodeSetFlt(shader, ParamNames::kDensity, inverseScale);
  OxNodeSetFlt(shader, ParamNames::kEmission, inverseScale);
  return shader;
}

TagTranslatorUtil* PyroTranslator::GetTagTranslatorUtil() { return GetVolumeSetTagTranslatorUtil(); }

void PyroTranslator::ComputeDirtyFlags() {
  if (!GetGeometryObject()) return;
  AbstractGeometryTranslator::ComputeDirtyFlags();
  RenderContext* context = GetRenderContext();
  // Any difference counts, so stepping back in time marks the object dirty just as playing forward
  // does.
  if (context && context->GetLastExportedFrame() != context->GetDocumentFrame()) _dirtyFlags |= kDirtyMatrix;
}

void PyroTranslator::Export(Int32 step) {
  static const OtString kVelocityScale(ParamNames::kVelocityScale);
  OtNode* node = GetNode();
  BaseObject* pyro = GetGeometryObject();
  const uint64_t started = OxProfileCounter();
  if (node && pyro) {
    AbstractGeometryTranslator::Export(step);
    if (step == 0) {
      const BaseContainer* settings = GetHostObjectData();
      std::vector<BaseObject*> volumes;
      CollectCacheVolumes(pyro->GetCache(), volumes);
      RenderContext* context = GetRenderContext();
      const bool motion = context && context->HasMotionSteps() && IsMotionBlurred();
      ExportVelocityGrids(node, context, motion);
      // From the tag's value on every export, so that repeated exports never compound.
      if (motion && GetC4DVersion() <= kLastSmallVelocityHostVersion) {
        // A tag value of 0.5 is written as 5000; without settings 1.0 is used and 10000 is
        // written.
        const Float scale = settings ? settings->GetFloat(ParamIds::kVolumeVelocityScale, 1.0) : 1.0;
        OxNodeSetFlt(node, kVelocityScale, static_cast<float>(scale * kSmallVelocityFactor));
      }
      // A failure is logged and the export carries on, with the node left in place.
      const maxon::Error error = ExportInMemoryGrids(volumes, node, context);
      if (error)
        RendererLogHostError(error, "Failed to export Pyro volume object: %s", StringToStdString(pyro->GetName()).c_str());
    }
  }
  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void PyroTranslator::Export(int)", node);
}
