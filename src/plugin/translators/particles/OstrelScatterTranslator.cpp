/*
 * Exports the points that a scatter object hands over on request. The answer is fetched when first
 * needed, kept for the methods that share it, and freed after each exported key so that the next
 * key samples its own time. The point count is held apart from that data: it is set by Init and
 * Relink, stays fixed across the keys, and a change of it asks for the shapes to be rebuilt.
 */
#include "plugin/translators/particles/OstrelScatterTranslator.h"

#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "plugin/scatter/ScatterPointData.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/translators/geometry/OstrelInstancer.h"
#include "plugin/translators/geometry/ParticleChannel.h"
#include "plugin/util/logging/Logging.h"

namespace {

constexpr Int32 kScatterCameraMode = 214;
constexpr Int32 kCameraModeRenderView = 2;
// Raised when the point count changes between links, or when what the scatter depends on differs
// from the last snapshot.
constexpr Int32 kRebuildShapes = 0x4000;

}  // namespace

OstrelScatterTranslator::OstrelScatterTranslator(BaseList2D* element, RenderContext* context)
    : AbstractParticleTranslator("OstrelScatterTranslator", element, context) {
  // Scattered points are placed anew every step: there is no particle to follow.
  SetLifetimeTracking(false);
}

// Releases an answer that was fetched but not yet consumed by an export.
OstrelScatterTranslator::~OstrelScatterTranslator() { FreePointData(); }

void OstrelScatterTranslator::FreePointData() {
  delete _pointData;
  // Cleared so that the next GetPointData sends a new request instead of returning freed memory.
  _pointData = nullptr;
}

// Sends the request on first use and takes ownership of the answer. A null answer is not
// remembered, so the next call asks again.
ScatterPointData* OstrelScatterTranslator::GetPointData() {
  if (_pointData) return _pointData;
  BaseObject* object = GetGeometryObject();
  if (!object) return nullptr;
  OstrelRequest request(OSTREL_REQUEST_SCATTER_POINTS);
  request.Send(object);
  _pointData = static_cast<ScatterPointData*>(request.Data().GetVoid(OSTREL_REQUEST_ANSWER1));
  return _pointData;
}

bool OstrelScatterTranslator::ShouldExportChild(BaseList2D*) {
  BaseObject* object = GetGeometryObject();
  // As long as the generator is on, which is also the reading of a missing switch, the children
  // appear only through the scattered points.
  return !object || !object->GetDataInstance()->GetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
}

// The particle settings are the scatter object's own.
BaseTag* OstrelScatterTranslator::GetHostObject(bool) { return nullptr; }

bool OstrelScatterTranslator::NeedsPolling() {
  BaseObject* object = GetGeometryObject();
  // A missing camera mode reads as 0 and needs no polling.
  return object && object->GetDataInstance()->GetInt32(kScatterCameraMode, 0) == kCameraModeRenderView;
}

void OstrelScatterTranslator::Init() {
  ScatterPointData* points = GetPointData();
  // Set before the base's Init, so that GetParticleCount already answers correctly if it is asked
  // there.
  _pointCount = points ? static_cast<Int32>(points->count) : 0;
  AbstractParticleTranslator::Init();
}

void OstrelScatterTranslator::Relink() {
  ScatterPointData* points = GetPointData();
  const Int32 count = points ? static_cast<Int32>(points->count) : 0;
  // Compared before the member is overwritten; afterwards the change could no longer be seen.
  if (count != _pointCount) AddUpdateFlags(kRebuildShapes);
  _pointCount = count;
  AbstractTranslator::Relink();
}

void OstrelScatterTranslator::PrepareMotionKeys(Int32 keyCount) {
  if (!GetElement()) return;
  AbstractParticleTranslator::PrepareMotionKeys(keyCount);
  _countWarningGiven = false;
  _severalKeys = keyCount > 1;
  // Every step samples the object at its own time.
  if (_severalKeys) FreePointData();
}

void OstrelScatterTranslator::ComputeDirtyFlags() {
  AbstractParticleTranslator::ComputeDirtyFlags();
  BaseObject* object = GetGeometryObject();
  if (!GetElement() || !object) return;
  ScatterDependencyState now;
  RenderContext* context = GetRenderContext();
  now.Capture(object, context ? context->GetDocument() : object->GetDocument());
  // Added to the flags the base has just computed, so none of those is lost.
  if (now.Differs(_dependencies)) SetDirtyFlags(GetDirtyFlags() | kRebuildShapes);
}

void OstrelScatterTranslator::StoreDirtySnapshot() {
  AbstractParticleTranslator::StoreDirtySnapshot();
  BaseObject* object = GetGeometryObject();
  RenderContext* context = GetRenderContext();
  // The document is chosen as in ComputeDirtyFlags; a different choice would make the two captures
  // incomparable.
  _dependencies.Capture(object, context ? context->GetDocument() : object ? object->GetDocument() : nullptr);
}

void OstrelScatterTranslator::Export(Int32 key) {
  ProfileScope scope("virtual void OstrelScatterTranslator::Export(int)", GetInstancer()->GetNode());
  BaseObject* object = GetGeometryObject();
  ScatterPointData* points = object ? GetPointData() : nullptr;
  if (!points) return;
  const Int32 count = static_cast<Int32>(points->count);
  // The warning is given once per export run, as PrepareMotionKeys resets it. With 100 points at
  // the start and 90 at this key it fires, and 90 become the export count.
  if (_severalKeys && count != _pointCount && !_countWarningGiven) {
    RendererLogWarning("%s: number of samples varies between motion keys, which can result in incorrect motion blur",
                       object->GetName().GetUtf8().c_str());
    _countWarningGiven = true;
  }
  _exportCount = std::min(_pointCount, count);
  AbstractParticleTranslator::Export(key);
  // The next step asks for points at its own time.
  FreePointData();
}

// The count from the last Init or Relink, not that of the current key's data, so it does not
// change from key to key.
UInt32 OstrelScatterTranslator::GetParticleCount() { return static_cast<UInt32>(std::max(_pointCount, 0)); }

// Gives one entry per stored particle, null where there is no usable shape. With two shapes,
// indices 0, 1, 5 and -1 yield the first, the second, null and null.
void OstrelScatterTranslator::PickShapes(const std::vector<BaseObject*>& shapes, std::vector<BaseObject*>& out) {
  const UInt32 count = GetStoredParticleCount();
  out.assign(count, nullptr);
  ScatterPointData* points = GetPointData();
  if (!points || !points->shapeIndices) return;
  for (UInt32 i = 0; i < count && i < points->count; ++i) {
    const Int32 index = points->shapeIndices[i];
    if (index >= 0 && static_cast<size_t>(index) < shapes.size()) out[i] = shapes[static_cast<size_t>(index)];
  }
}

void OstrelScatterTranslator::CreateChannels() {
  AbstractParticleTranslator::CreateChannels();
  ScatterPointData* points = GetPointData();
  // Decided from the points held now; the channel exists only if they announce colours.
  if (points && points->hasColors)
    GetChannels().push_back(std::make_unique<ParticleChannel>(ParticleChannel::kColor, "display_color", OX_TYPE_RGB, false));
}

void OstrelScatterTranslator::ReadParticles(ChannelList& channels, Int32) {
  ScatterPointData* points = GetPointData();
  if (!points) return;
  for (auto& channel : channels) {
    if (!channel->HasData()) continue;
    // The channel and the current points may differ in length at a varying key, so copies stop at
    // the shorter.
    const UInt32 n = std::min(channel->count, points->count);
    switch (channel->id) {
      case ParticleChannel::kMatrix:
        if (points->matrices) std::copy_n(points->matrices, n, channel->As<Matrix>());
        break;
      case ParticleChannel::kColor:
        if (!points->colors) break;
        for (UInt32 i = 0; i < n; ++i) {
          // Three floats per particle: the colour of particle 2 starts at float 6.
          float* rgb = channel->As<float>() + 3 * i;
          rgb[0] = static_cast<float>(points->colors[i].x);
          rgb[1] = static_cast<float>(points->colors[i].y);
          rgb[2] = static_cast<float>(points->colors[i].z);
        }
        break;
      case ParticleChannel::kRadius:
        // Needs no point data, so the whole channel is filled and not just the first n values.
        std::fill_n(channel->As<float>(), channel->count, 1.0f);
        break;
      default: break;
    }
  }
}
