/*
 * Draws the trails of an emitter's particles as one line object, with a trail tag recording how
 * wide and what colour the line is at its points. The host asks the generator for its cache; it
 * reads the current particles, or hands back the existing cache while nothing it depends on has
 * changed. Points, tag records and segments are filled in one pass over the particles, so they
 * share one order and must stay in step.
 */
#include "trails.h"

#include <algorithm>
#include <cmath>

#include "emitter.h"
#include "xparticles_ids.h"

namespace xparticles {

namespace {

// Clamping comes first, so colours outside 0 to 1 saturate instead of wrapping: 0.5 gives 127.5,
// rounded to 128, and 1.7 gives 255.
std::uint8_t Byte(Float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

}  // namespace

Bool TrailTagData::CopyTo(NodeData* dest, const GeListNode*, GeListNode*, Int32, AliasTrans*) const {
  // The records are a plain member outside the tag's container, so a copied tag has them only
  // through this assignment.
  static_cast<TrailTagData*>(dest)->points = points;
  return true;
}

const TrailTagData* TrailTagOf(const BaseTag* tag) {
  if (!tag || tag->GetType() != kTrailTagId) return nullptr;
  return tag->GetNodeData<TrailTagData>();
}

Bool TrailData::Init(GeListNode* node, Bool) {
  BaseContainer* data = static_cast<BaseList2D*>(node)->GetDataInstance();
  data->SetFloat(kTrailLength, 0.5);
  data->SetInt32(kTrailPoints, 8);
  data->SetFloat(kTrailWidth, 4.0);
  data->SetInt32(kTrailIntermediate, 0);
  return true;
}

BaseObject* TrailData::GetVirtualObjects(BaseObject* op, const HierarchyHelp*) {
  const BaseContainer* data = op->GetDataInstance();
  auto* emitter = static_cast<BaseObject*>(data->GetLink(kTrailEmitter, op->GetDocument(), kEmitterId));
  EmitterData* particles = EmitterOf(emitter);
  if (!particles) return nullptr;
  const BaseDocument* doc = op->GetDocument();
  const BuiltFrom now{emitter, doc ? doc->GetTime().Get() : 0.0, emitter->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX),
                      op->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX)};
  // The cache is tested too because _built is set before the build can fail: a build that gave
  // nothing is tried again on the next call.
  if (op->GetCache() && now == _built) return op->GetCache();
  _built = now;
  const std::vector<XPParticle>& list = particles->Particles(emitter);
  // At least two points, since the step along the trail divides by perTrail - 1.
  const Int32 perTrail = std::clamp(data->GetInt32(kTrailPoints), 2, 1000);
  const Float length = std::max(data->GetFloat(kTrailLength), 0.0);
  const Float width = std::max(data->GetFloat(kTrailWidth), 0.0);
  if (list.empty()) return nullptr;
  auto* line = static_cast<SplineObject*>(BaseObject::Alloc(Oline));
  if (!line) return nullptr;
  line->SetName(op->GetName());
  const Int32 count = static_cast<Int32>(list.size()) * perTrail;
  line->ResizePoints(count);
  BaseTag* tag = line->MakeTag(kTrailTagId);
  auto* records = tag ? tag->GetNodeData<TrailTagData>() : nullptr;
  if (!records) {
    BaseObject* dropped = line;
    BaseObject::Free(dropped);
    return nullptr;
  }
  // The line is in the generator's space: the particles fly in the world's.
  const Matrix toLocal = ~op->GetMg();
  Vector* points = line->GetPointW();
  std::vector<Segment> segments;
  Int32 at = 0;
  for (const XPParticle& p : list) {
    // A trail never reaches back past the particle's birth: at age 0.2 with length 0.5 it covers
    // 0.2 seconds.
    const Float reach = std::min(length, p.age);
    for (Int32 i = 0; i < perTrail; ++i, ++at) {
      const Float along = static_cast<Float>(i) / static_cast<Float>(perTrail - 1);
      // The path is a straight line back along the current velocity, not a recorded one.
      points[at] = toLocal * (p.position - p.velocity * (reach * along));
      TrailPoint record;
      // Full width at the particle, half at the far end: 4 narrows to 2.
      record.width = static_cast<float>(width * (1.0 - 0.5 * along));
      record.red = Byte(p.color.x);
      record.green = Byte(p.color.y);
      record.blue = Byte(p.color.z);
      records->points.push_back(record);
    }
    segments.push_back({perTrail, false});
  }
  line->SetSegments(segments);
  return line;
}

}  // namespace xparticles
