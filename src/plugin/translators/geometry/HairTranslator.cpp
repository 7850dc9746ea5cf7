/*
 * Turns the guides of a hair object into the count, point and radius arrays of a curves node.
 * PrepareMotionKeys loads the strands and sizes zero-filled arrays from them; Export then fills
 * one motion key per call, and step 0 also writes what has no keys: point counts, radii and the
 * optional ids and root UVs. The methods share hairGuides and hairRenderData, and ownsHairData
 * tells ReleaseHairData whether to free them. The order matters, because ExportStrands takes its
 * strides from the arrays and returns early when they are missing.
 */
#include "plugin/translators/geometry/HairTranslator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basetag.h"
#include "c4d_hair.h"
#include "c4d_thread.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/geometry/HairTagTranslatorUtil.h"
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/DescriptionNames.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

constexpr Int32 kLockFlags = 4;
constexpr Int32 kExecutionFlags = 4;
// With 10 ms per wait, 500 waits let LockHairObject block for about 5 seconds at most before its
// last try.
constexpr Int32 kMaxBusyWaits = 500;
constexpr Int32 kBusyWaitMs = 10;
// Default taper without hair material: radius at the root and its drop to the tip.
constexpr float kDefaultRootRadius = 0.005f;
// A full drop leaves 0.005 - 0.0045 = 0.0005 at the tip.
constexpr float kDefaultRadiusDrop = 0.0045f;

struct HairNames {
  OtString basis{ParamNames::kBasis}, numPoints{ParamNames::kNumPoints}, points{ParamNames::kPoints}, radius{ParamNames::kRadius};
  OtString curveId{ParamNames::kCurveId}, uvs{"uvs"};
};
// The static is built on the first call rather than at program load, and later calls share it.
const HairNames& Names() {
  static const HairNames names;
  return names;
}

}  // namespace

HairTranslator::HairTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("HairTranslator", element, context) {}

HairTranslator::~HairTranslator() { ReleaseHairData(); }

// The override object wins over the translated element; an element that is no object gives null,
// which callers have to check.
BaseObject* HairTranslator::HairObject() {
  if (GetOverrideObject()) return GetOverrideObject();
  BaseList2D* element = GetElement();
  return element && element->IsInstanceOf(Obase) ? static_cast<BaseObject*>(element) : nullptr;
}

// Without a generator child there is no polygon geometry to hand out, so the answer is null for
// any index.
BaseObject* HairTranslator::GetPolygonObject(Int32 index) {
  return generatorTranslator ? generatorTranslator->GetPolygonObject(index) : nullptr;
}

Int32 HairTranslator::GetTagNodeEntryId() { return static_cast<Int32>(HashName(DescriptionNames::kHairObjectTag)); }

TagTranslatorUtil* HairTranslator::GetTagTranslatorUtil() { return SharedHairTagTranslatorUtil(); }

void HairTranslator::Init() {
  AbstractGeometryTranslator::Init();
  BaseObject* object = GetGeometryObject();
  if (!object) return;
  // Reuses an existing child, so a repeated Init does not build a second one. Ownership passes to
  // the graph through AddLink, which is why the unique_ptr is released and the else branch drops
  // the pointer without deleting.
  if (object->GetDataInstance()->GetInt32(HAIRSTYLE_GENERATE) != 0) {
    if (!generatorTranslator) {
      auto generator = std::make_unique<ObjectGeneratorTranslator>(object, GetRenderContext());
      generator->SetRegistered(false);
      generator->Init();
      generatorTranslator = generator.release();
    }
    AddLink(generatorTranslator, true);
  } else {
    generatorTranslator = nullptr;
  }
}

// Unlinked, the generator is deleted with the graph's queued removals, even when this
// translator is taken back into the graph afterwards: the next Init makes a new one.
void HairTranslator::RemoveLinked(AbstractTranslator* translator) {
  AbstractGeometryTranslator::RemoveLinked(translator);
  if (translator == generatorTranslator) generatorTranslator = nullptr;
}

// The tag can only narrow the answer of the base: without a tag blur stays on, while a tag that
// lacks the setting turns it off.
bool HairTranslator::IsMotionBlurred() {
  if (!AbstractGeometryTranslator::IsMotionBlurred()) return false;
  BaseTag* tag = GetHostObject(false);
  return tag ? tag->GetDataInstance()->GetBool(ParamIds::kHairEnableMotionBlur, false) : true;
}

// The same mask gates the strand work in PrepareMotionKeys and Export, so a pass without a
// geometry rebuild keeps the node along with the arrays already written to it.
void HairTranslator::EnsureNode() {
  if (GetUpdateFlags() & kGeometryRebuildMask) RecreateNode();
}

// Looking the shader up by name first lets all hair translators of a universe share one default
// shader instead of adding one each.
OtNode* HairTranslator::AssignDefaultShader() {
  RenderContext* context = GetRenderContext();
  if (!context) return nullptr;
  OtNode* shader = OxNodeLookUpByName(context->GetUniverse(), "default_hair_shader");
  return shader ? shader : OxNode(context->GetUniverse(), EntryNames::kStandardHair, "default_hair_shader");
}

void HairTranslator::StoreDirtySnapshot() {
  ReleaseHairData();
  AbstractGeometryTranslator::StoreDirtySnapshot();
  BaseList2D* element = GetElement();
  // ComputeDirtyFlags compares against this stamp, so it has to cover the same dirty flags that
  // are asked for there.
  _snapshotHairDirty = element ? element->GetDirty(DIRTYFLAGS_ALL) : 0;
}

void HairTranslator::ComputeDirtyFlags() {
  AbstractGeometryTranslator::ComputeDirtyFlags();
  BaseList2D* element = GetElement();
  if (element && element->GetDirty(DIRTYFLAGS_ALL) != _snapshotHairDirty)
    SetDirtyFlags(GetDirtyFlags() | kDirtyData);
}

// ---- Strands ----

void HairTranslator::ReleaseHairData() {
  // Strands borrowed from the video post are not freed here; only those LoadHair generated itself
  // carry the ownership flag.
  if (!ownsHairData) return;
  HairLibrary* library = GetHairLibrary();
  if (library) {
    if (hairGuides) library->FreeGuides(hairGuides);
    if (hairRenderData) library->FreeMaterialData(HairObject(), hairRenderData);
  }
  hairGuides = nullptr;
  hairRenderData = nullptr;
  ownsHairData = false;
}

// Returns true with the lock held, and the caller then has to call Unlock. A null object or an
// absent hair library gives false.
bool HairTranslator::LockHairObject(BaseObject* object) {
  HairLibrary* library = GetHairLibrary();
  if (!library || !object) return false;
  RenderContext* context = GetRenderContext();
  // An object that sits in no document is locked against the document being rendered.
  BaseDocument* doc = object->GetDocument() ? object->GetDocument() : (context ? context->GetDocument() : nullptr);
  if (library->Lock(object, doc, nullptr, true, kLockFlags)) return true;
  // The first attempt failed, so wait while the library reports the object busy and try once more.
  // The loop ends early as soon as it is free; the second result is final.
  for (Int32 waits = 0; waits < kMaxBusyWaits && library->IsBusy(object); ++waits) GeSleep(kBusyWaitMs);
  return library->Lock(object, doc, nullptr, true, kLockFlags);
}

void HairTranslator::TakeVideoPostHair(BaseObject* object) {
  HairLibrary* library = GetHairLibrary();
  RenderContext* context = GetRenderContext();
  BaseVideoPost* videoPost = library && context ? FindVideoPost(VPhair, context->GetDocument()) : nullptr;
  if (!videoPost) return;
  const Int32 count = library->GetVideoPostEntryCount(videoPost);
  for (Int32 i = 0; i < count; ++i) {
    const HairVideoPostEntry entry = library->GetVideoPostEntry(videoPost, i);
    // The first entry for this very object is taken. LoadHair has released owned strands before
    // this call, so ownsHairData is false and the entry's data will not be freed.
    if (entry.hair != object) continue;
    hairGuides = entry.guides;
    hairRenderData = entry.material;
    return;
  }
}

void HairTranslator::LoadHair(BaseObject* object) {
  // Export may load again for each step, so the strands of the previous load go first; otherwise
  // they would leak.
  ReleaseHairData();
  if (!object || !object->GetDataInstance()->GetBool(HAIRSTYLE_RENDER, false)) return;
  BaseTag* tag = GetHostObject(false);
  RenderContext* context = GetRenderContext();
  // Interactive renders do not use the video post and generate their own strands. Once this branch
  // is chosen there is no falling back to generation, even if the video post holds no entry for
  // the object.
  if (tag && tag->GetDataInstance()->GetBool(ParamIds::kHairUseVideopost, false) && context &&
      !context->IsIpr()) {
    TakeVideoPostHair(object);
    return;
  }
  HairLibrary* library = GetHairLibrary();
  if (!library || !LockHairObject(object)) return;
  // The lock is needed only while the strands are generated; they are used after Unlock and belong
  // to this translator until ReleaseHairData.
  hairGuides = library->GenerateRender(object, 0, -1, -1, &hairRenderData);
  library->Unlock(object);
  ownsHairData = true;
}

void HairTranslator::PrepareMotionKeys(Int32 keyCount) {
  OtNode* node = GetNode();
  BaseObject* object = HairObject();
  if (!node || !object) return;
  AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
  // Without a rebuild the existing arrays stay in place, and Export skips the strands by the same
  // test.
  if (!(GetUpdateFlags() & kGeometryRebuildMask)) return;
  RenderContext* context = GetRenderContext();
  if (context && !context->IsIpr())
    ExecuteObject(object, context->GetDocument(), nullptr, 0, static_cast<EXECUTIONFLAGS>(kExecutionFlags));
  LoadHair(object);
  if (!hairGuides) return;
  // Negative counts become 0, since a cast to unsigned would turn them into huge array sizes.
  const Int32 guides = std::max<Int32>(hairGuides->GetCount(), 0);
  const Int32 segments = std::max<Int32>(hairGuides->GetSegmentCount(), 0);
  // With 4 segments a guide has 5 points; repeating both ends makes 7 curve points, and the radii
  // stay at 5. A guide without segments gets 2 points and no radius when ends are repeated, else
  // no point at all.
  const Int32 pointsPerCurve = RepeatsEndPoints() ? (segments > 0 ? segments + 3 : 2) : (segments > 0 ? segments + 1 : 0);
  const Int32 radiusPerCurve = segments > 0 ? segments + 1 : 0;
  // The key count has to fit in 8 bits: 0 becomes 1 and 300 becomes 255. ExportStrands ignores
  // steps beyond the keys made here.
  const uint8_t keys = static_cast<uint8_t>(std::clamp<Int32>(keyCount, 1, 255));
  // Ten guides of 4 segments with repeated ends give 10 counts, 70 points per key and 50 radii.
  // Zero filling matters, as ExportStrands leaves out guides with incomplete data.
  OxNodeSetArray(node, Names().numPoints, CreateZeroedOxArray(static_cast<uint32_t>(guides), 1, OX_TYPE_UINT));
  OxNodeSetArray(node, Names().points,
                 CreateZeroedOxArray(static_cast<uint32_t>(guides * pointsPerCurve), keys, OX_TYPE_VECTOR));
  OxNodeSetArray(node, Names().radius,
                 CreateZeroedOxArray(static_cast<uint32_t>(guides * radiusPerCurve), 1, OX_TYPE_FLOAT));
}

// Writes one motion key of all curves. The strides come from the array sizes and not from the
// guides, because the strands may have been loaded anew since the arrays were made and may differ
// in number.
void HairTranslator::ExportStrands(Int32 step) {
  OtNode* node = GetNode();
  HairLibrary* library = GetHairLibrary();
  OtArray* numPoints = OxNodeGetArray(node, Names().numPoints);
  OtArray* points = OxNodeGetArray(node, Names().points);
  OtArray* radius = OxNodeGetArray(node, Names().radius);
  if (!hairGuides || !library || !numPoints || !points || !radius) return;
  OxNodeSetInt(node, Names().basis, 2);
  const bool repeat = RepeatsEndPoints();
  const uint32_t curves = OxArrayGetNumElements(numPoints);
  // Leaving here also keeps the divisions below from dividing by zero.
  if (curves == 0) return;
  const uint32_t perKey = OxArrayGetNumElements(points);
  const uint32_t keys = OxArrayGetNumKeys(points);
  const uint32_t radii = OxArrayGetNumElements(radius);
  const uint32_t pointsPerCurve = perKey / curves;
  const uint32_t radiiPerCurve = radii / curves;
  if (static_cast<uint32_t>(step) >= keys) return;
  const Int32 segments = std::max<Int32>(hairGuides->GetSegmentCount(), 0);
  const Int32 w = segments > 0 ? segments + 1 : 0;
  const Int32 count = repeat ? (segments > 0 ? segments + 3 : 2) : (segments > 0 ? segments + 1 : 0);
  const Vector* source = hairGuides->GetPoints();
  // A missing point array counts as 0 points, which makes every guide below incomplete.
  const Int32 sourceCount = source ? hairGuides->GetPointCount() : 0;
  RenderContext* context = GetRenderContext();
  const Float scale = context ? context->GetUnitScale() : 1.0;
  const auto convert = [&](const Vector& p) {
    OtVector out;
    ConvertVectorToOx(p, out, true, scale);
    return out;
  };
  // Guides beyond the allocated curves are dropped; curves beyond the guides keep their zeros.
  const uint32_t guides = std::min<uint32_t>(static_cast<uint32_t>(std::max<Int32>(hairGuides->GetCount(), 0)), curves);
  std::vector<Float> along(static_cast<size_t>(std::max<Int32>(w, 1)), 0.0);
  for (uint32_t i = 0; i < guides; ++i) {
    // Guides lie one after another in the source, w points each: with w = 5, guide 2 starts at
    // point 10.
    const Int32 src = static_cast<Int32>(i) * w;
    // A guide whose points the host did not deliver in full has none to write.
    const bool complete = w > 0 && src + w <= sourceCount;
    // Keys are stored one after another, each holding all curves. With 70 points per key and 7 per
    // curve, guide 2 of step 1 starts at 70 + 14 = 84.
    uint32_t pos = static_cast<uint32_t>(step) * perKey + i * pointsPerCurve;
    const uint32_t curveEnd = pos + pointsPerCurve;
    uint32_t rpos = i * radiiPerCurve;
    const uint32_t radiusEnd = rpos + radiiPerCurve;
    if (step == 0) {
      OxArraySetUInt(numPoints, i, static_cast<uint32_t>(count));
      // Sums the segment lengths from the root, then divides by the total, so thickness follows
      // real length and not the point index. Segments of 1, 1 and 2 give 0, 0.25, 0.5 and 1. A
      // guide of zero length gets 0 throughout, the root value.
      Float total = 0.0;
      along[0] = 0.0;
      for (Int32 j = 0; complete && j + 1 < w; ++j) {
        total += (source[src + j + 1] - source[src + j]).GetLength();
        along[static_cast<size_t>(j + 1)] = total;
      }
      for (Int32 j = 0; j < w; ++j) along[static_cast<size_t>(j)] = total > 0.0 ? along[static_cast<size_t>(j)] / total : 0.0;
    }
    // Guides of no segment keep their two zero points: nothing of theirs lies in the points.
    if (!complete) continue;
    const Int32 n = std::min<Int32>(w, static_cast<Int32>(radiiPerCurve));
    Int32 written = 0;
    const auto put = [&](const Vector& p) {
      // The bound keeps a guide from writing into the next curve when its length no longer matches
      // the allocated stride.
      if (pos < curveEnd) OxArraySetVec(points, pos, convert(p));
      ++pos;
      ++written;
    };
    // The root goes in twice, here and as the first point of the loop; the radius is not doubled
    // with it.
    if (pointsPerCurve > 0 && repeat) put(source[src]);
    for (Int32 j = 0; j < n; ++j) {
      put(source[src + j]);
      if (step == 0 && rpos < radiusEnd) {
        const Float r = along[static_cast<size_t>(j)];
        // The library gives a thickness, and the node wants a radius, hence the half: 2.0 at unit
        // scale 3 becomes 3.0. The scale is the one applied to the points.
        const float value = hairRenderData ? static_cast<float>(library->GetThickness(hairRenderData, static_cast<Int32>(i), r, -1) * 0.5 * scale)
                                           : kDefaultRootRadius - kDefaultRadiusDrop * static_cast<float>(r);
        OxArraySetFlt(radius, rpos, value);
      }
      ++rpos;
    }
    // Points p0 to p4 thus end up as p0 p0 p1 p2 p3 p4 p4.
    if (repeat && written < static_cast<Int32>(pointsPerCurve) && n > 0) put(source[src + n - 1]);
  }
}

void HairTranslator::ExportCurveIds() {
  OtNode* node = GetNode();
  if (!node) return;
  OxNodeDeclare(node, Names().curveId, "uniform UINT");
  uint32_t count = hairGuides ? static_cast<uint32_t>(std::max<Int32>(hairGuides->GetCount(), 0)) : 0;
  const OtArray* numPoints = OxNodeGetArray(node, Names().numPoints);
  // The array has to hold one id per curve of the node, so its size follows the point counts; the
  // number of guides serves only when those are absent. Curves without a guide keep id 0.
  const uint32_t elements = numPoints ? OxArrayGetNumElements(numPoints) : count;
  count = std::min(count, elements);
  OtArray* ids = CreateZeroedOxArray(elements, 1, OX_TYPE_UINT);
  for (uint32_t i = 0; i < count; ++i) OxArraySetUInt(ids, i, i);
  OxNodeSetArray(node, Names().curveId, ids);
}

void HairTranslator::ExportRootUVs() {
  OtNode* node = GetNode();
  BaseList2D* element = GetElement();
  HairLibrary* library = GetHairLibrary();
  if (!node || !library || !element || !element->IsInstanceOf(Obase)) return;
  auto* object = static_cast<BaseObject*>(element);
  // The root UVs are read from the library under the object's lock; if it cannot be had, no UVs
  // are written.
  if (!LockHairObject(object)) return;
  uint32_t count = hairGuides ? static_cast<uint32_t>(std::max<Int32>(hairGuides->GetCount(), 0)) : 0;
  const OtArray* numPoints = OxNodeGetArray(node, Names().numPoints);
  const uint32_t elements = numPoints ? OxArrayGetNumElements(numPoints) : count;
  count = std::min(count, elements);
  OtArray* uvs = CreateZeroedOxArray(elements, 1, OX_TYPE_VECTOR2);
  for (uint32_t i = 0; i < count; ++i) {
    const Vector uv = library->GetRootUV(hairGuides, static_cast<Int32>(i));
    // V runs the other way in the node: a host value of 0.25 is written as 0.75.
    OxArraySetVec2(uvs, i, OtVector2{static_cast<float>(uv.x), static_cast<float>(1.0 - uv.y)});
  }
  OxNodeSetArray(node, Names().uvs, uvs);
  library->Unlock(object);
}

// Ids and UVs follow ExportStrands but need the strands still loaded, so ReleaseHairData comes
// last.
void HairTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  OtNode* node = GetNode();
  if (node && GetElement()) {
    AbstractGeometryTranslator::Export(step);
    if (GetUpdateFlags() & kGeometryRebuildMask) {
      BaseObject* object = HairObject();
      RenderContext* context = GetRenderContext();
      // The strands were released at the end of the previous step, and each step needs the shape
      // of its own time, so they are generated again.
      if (context && context->HasMotionSteps()) LoadHair(object);
      if (hairGuides) ExportStrands(step);
      BaseTag* tag = GetHostObject(false);
      if (step == 0 && tag) {
        const BaseContainer* settings = tag->GetDataInstance();
        if (settings->GetBool(ParamIds::kHairExportIds, false)) ExportCurveIds();
        if (settings->GetBool(ParamIds::kHairExportUvs, false)) ExportRootUVs();
      }
      ReleaseHairData();
    }
  }
  const uint64_t ended = OxProfileCounter();
  // A pass that took no measurable time is not reported.
  if (ended != started) OxProfileUpdate(started, ended, "virtual void HairTranslator::Export(int)", node);
}
