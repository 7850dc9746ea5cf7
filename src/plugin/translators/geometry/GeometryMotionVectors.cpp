// Vector motion blur of a polygon mesh: instead of the object's own points at each motion
// step (whose number may change within the shutter), every key of "vlist" holds the points of
// one copy taken at the frame time, each moved along its motion vector by the step's time
// offset. The vectors come from three scalar vertex maps (x, y, z) or from the red, green and
// blue of one per-point vertex-colour map, chosen by the object tag by name or by link.
#include <algorithm>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/MappedOxArray.h"
#include "plugin/util/documents/ObjectGeometry.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

// Where the vectors come from ("polymesh.motion_vector_map_datatype").
enum MotionVectorData : Int32 { kThreeScalarMaps = 0, kOneColorMap = 1 };
// How the maps are named ("polymesh.motion_vector_map_type").
enum MotionVectorLookup : Int32 { kMapsByLink = 0, kMapsByName = 1 };
// The vectors' time unit ("polymesh.motion_vector_unit"): per frame or per second.
constexpr Int32 kVectorsPerFrame = 0;

// Values of a vertex map, count set to how many it holds.
const Float32* MapValues(const BaseTag* tag, Int32& count) {
  count = 0;
  if (!tag || tag->GetType() != Tvertexmap) return nullptr;
  const auto* map = static_cast<const VariableTag*>(tag);
  count = std::max<Int32>(map->GetDataCount(), 0);
  return static_cast<const Float32*>(map->GetLowlevelDataAddressR());
}

}  // namespace

void GeometryTranslator::ExportMotionVectorPoints(Int32 step) {
  static const OtString kVlist(ParamNames::kVlist);
  static const Int32 kDataTypeId = ParamIds::kPolymeshMotionVectorMapDatatype;
  static const Int32 kMapTypeId = ParamIds::kPolymeshMotionVectorMapType;
  static const Int32 kUnitId = ParamIds::kPolymeshMotionVectorUnit;
  static const Int32 kScaleId = ParamIds::kPolymeshMotionVectorScale;
  static const Int32 kAxisNameIds[3] = {ParamIds::kPolymeshMotionVectorxName,
                                        ParamIds::kPolymeshMotionVectoryName,
                                        ParamIds::kPolymeshMotionVectorzName};
  static const Int32 kAxisLinkIds[3] = {ParamIds::kPolymeshMotionVectorxMap,
                                        ParamIds::kPolymeshMotionVectoryMap,
                                        ParamIds::kPolymeshMotionVectorzMap};
  static const Int32 kColorMapNameId = ParamIds::kPolymeshMotionVectorMapName;
  static const Int32 kColorMapLinkId = ParamIds::kPolymeshMotionVectorMap;

  OtArray* vlist = OxNodeGetArray(GetNode(), kVlist);
  const PolygonObject* source = _motionVectorSource.get();
  const BaseContainer* settings = GetHostObjectData();
  if (!vlist || !source || !settings || step < 0 || step >= OxArrayGetNumKeys(vlist)) return;
  const uint32_t n = OxArrayGetNumElements(vlist);
  const size_t base = static_cast<size_t>(step) * n;

  const Int32 dataType = settings->GetInt32(kDataTypeId, kThreeScalarMaps);
  if (dataType != kThreeScalarMaps && dataType != kOneColorMap) return;
  const Int32 mapType = settings->GetInt32(kMapTypeId, kMapsByLink);
  const Int32 unit = settings->GetInt32(kUnitId, kVectorsPerFrame);
  const Float scale = settings->GetFloat(kScaleId, 1.0);

  // The step's distance in time from the frame, in the vectors' unit.
  RenderContext* context = GetRenderContext();
  BaseDocument* doc = context ? context->GetDocument() : source->GetDocument();
  Float offset = 0.0;
  if (context && doc) {
    offset = context->GetDocumentTime() - context->GetRenderTimeSeconds();
    if (unit == kVectorsPerFrame) offset *= doc->GetFps();
  }
  const Float factor = scale * offset;

  const Vector* points = source->GetPointR();
  const uint32_t count =
      std::min<uint32_t>(static_cast<uint32_t>(std::max<Int32>(std::min(_preparedPointCount, source->GetPointCount()), 0)), n);
  const Float unitScale = context ? context->GetUnitScale() : 1.0;
  MappedOxArray mapped(vlist);
  OtVector* data = mapped.As<OtVector>() + base;
  _pointsWritten = count;  // both ways below write every one of them

  if (dataType == kThreeScalarMaps) {
    const Float32* values[3] = {nullptr, nullptr, nullptr};
    Int32 sizes[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
      const BaseTag* map = nullptr;
      if (mapType == kMapsByName)
        map = FindVertexMapTagByName(StringToUtf8(settings->GetString(kAxisNameIds[axis])), source);
      else if (mapType == kMapsByLink)
        map = ResolveVertexMapTag(settings->GetLink(kAxisLinkIds[axis], doc), source);
      values[axis] = MapValues(map, sizes[axis]);
    }
    for (uint32_t i = 0; i < count; ++i) {
      Vector p = points[i];
      const auto index = static_cast<Int32>(i);
      if (values[0] && index < sizes[0]) p.x += values[0][i] * factor;
      if (values[1] && index < sizes[1]) p.y += values[1][i] * factor;
      if (values[2] && index < sizes[2]) p.z += values[2][i] * factor;
      ConvertVectorToOx(p, data[i], true, unitScale);
    }
    return;
  }

  const BaseTag* found = nullptr;
  if (mapType == kMapsByName)
    found = FindVertexColorTagByName(StringToUtf8(settings->GetString(kColorMapNameId)), source);
  else if (mapType == kMapsByLink)
    found = ResolveVertexColorTag(settings->GetLink(kColorMapLinkId, doc), source);
  const auto* colors = static_cast<const VertexColorTag*>(found);
  if (colors && !colors->IsPerPointColor()) {
    // Once per export, not once per motion step.
    if (!_motionVectorMapWarned)
      RendererLogWarning("Motion vector map must be a per point map: %s", StringToUtf8(colors->GetName()).c_str());
    _motionVectorMapWarned = true;
    colors = nullptr;
  }
  const Int32 colorCount = colors ? colors->GetDataCount() : 0;
  for (uint32_t i = 0; i < count; ++i) {
    Vector p = points[i];
    if (colors && static_cast<Int32>(i) < colorCount) {
      const ColorA32 c = colors->GetPointColor(static_cast<Int32>(i));
      p.x += c.x * factor;
      p.y += c.y * factor;
      p.z += c.z * factor;
    }
    ConvertVectorToOx(p, data[i], true, unitScale);
  }
}
