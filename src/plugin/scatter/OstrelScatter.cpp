/*
 * Drives a scatter object from its parameter container: defaults, loading, parameter display and
 * the generation of its points. Requests reach Message; the one for points runs GeneratePoints,
 * which holds _generation from start to end, reuses or rebuilds the samplers, works out a point
 * count from the mode and passes the target through the stages of ScatterGenerator in a fixed
 * order. A run off the main thread parks its notice, and a later Message on the main thread writes
 * it into the container. Effector strengths are stored by list position, so SyncEffectorWeights
 * moves them whenever the list changes.
 */
#include "plugin/scatter/OstrelScatter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_customdata.h"
#include "c4d_description.h"
#include "c4d_thread.h"
#include "c4d_hosttypes.h"
#include "plugin/scatter/PolymeshScatterGeo.h"
#include "plugin/scatter/ScatterGenerator.h"
#include "plugin/scatter/ScatterOverlapGrid.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/scatter/SplineScatterGeo.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/ids/HostElementIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Where a vertex map shader keeps the link to its tag; GeneratePoints follows it to collect the
// attribute keys.
constexpr Int32 kVertexMapShaderLink = 1001;
// Files up to this level stored overlap removal as a plain on/off value, which Read turns into a
// mode.
constexpr Int32 kLastLevelWithOverlapBool = 1000163;

// A Description comes from its own Alloc and has to go back through Description::Free, so a
// unique_ptr cannot use plain delete.
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};

// Registers the object and, by recursion, everything below it. Siblings of the object passed in
// are not visited, so GetVirtualObjects loops over the direct children itself.
void AddDependenceTree(BaseObject* op, const HierarchyHelp* hh, BaseObject* object) {
  op->AddDependence(hh, object);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) AddDependenceTree(op, hh, child);
}

// Null when the container has no effector list; the data stays owned by the container.
const InExcludeData* EffectorList(const BaseContainer* data) {
  return static_cast<const InExcludeData*>(data->GetCustomDataType(SCATTER_EFFECTORS, CUSTOMDATATYPE_INEXCLUDE_LIST));
}

// Centimetres per unit of the density (scale and unit of the unit-scale value 240) and the
// scale itself; scale 1 in centimetres without a value.
void DensityUnit(const BaseContainer* data, Float& scale, Float& unitCm) {
  scale = 1.0;
  DOCUMENT_UNIT unit = DOCUMENT_UNIT_CM;
  if (const auto* value = static_cast<const UnitScaleData*>(data->GetCustomDataType(SCATTER_DENSITY_UNIT, CUSTOMDATATYPE_UNITSCALE)))
    value->GetUnitScale(scale, unit);
  unitCm = UnitLengthInCentimeters(unit);
}

// The tail has to start with the closing bracket: 25000 with ")  exceeds Max Points" reads
// "(25000)  exceeds Max Points".
String NoticeText(UInt64 n, const char* tail) {
  return String("[NOTE] Number of points generated (") + String::UIntToString(n) + String(tail);
}

// An id that the description does not contain is skipped, so callers need not check which entries
// were built.
void Hide(Description* description, Int32 id, bool hidden) {
  if (BaseContainer* item = description->GetParameterI(DescID(id))) item->SetBool(DESC_HIDE, hidden);
}

}  // namespace

NodeData* OstrelScatter::Alloc() { return NewObjClear<OstrelScatter>(); }

Bool OstrelScatter::Init(GeListNode* node, Bool isCloneInit) {
  auto* op = static_cast<BaseObject*>(node);
  BaseContainer* bc = op->GetDataInstance();
  bc->SetLink(SCATTER_SURFACE, nullptr);
  bc->SetString(SCATTER_SELECTION, String());
  bc->SetInt32(SCATTER_MODE, kScatterSurface);
  bc->SetInt32(SCATTER_SEED, 1);
  bc->SetInt32(SCATTER_EDGE_COUNT, 10);
  bc->SetBool(SCATTER_EDGE_CENTRED, false);
  bc->SetInt32(SCATTER_COUNT_MODE, kScatterCountFixed);
  bc->SetFloat(SCATTER_DENSITY, 1.0);
  UnitScaleData unit;
  unit.SetUnitScale(1.0, DOCUMENT_UNIT_CM);
  bc->SetData(SCATTER_DENSITY_UNIT, GeData(CUSTOMDATATYPE_UNITSCALE, unit));
  // Caps counts by density only. GeneratePoints takes 0 as no cap from this setting and a negative
  // value as no points.
  bc->SetInt32(SCATTER_MAX_POINTS, 10000);
  bc->SetBool(SCATTER_NOTICE_SHOWN, false);
  bc->SetString(SCATTER_NOTICE, String());
  bc->SetInt32(SCATTER_COUNT, 1000);
  bc->SetInt32(SCATTER_UP_MODE, kScatterUpNormal);
  bc->SetInt32(SCATTER_UP_AXIS, 2);
  bc->SetLink(SCATTER_UP_TARGET, nullptr);
  bc->SetBool(SCATTER_UP_INVERT, false);
  bc->SetInt32(SCATTER_FACE_MODE, kScatterFaceAxis);
  bc->SetInt32(SCATTER_FACE_AXIS, 5);
  bc->SetLink(SCATTER_FACE_TARGET, nullptr);
  bc->SetBool(SCATTER_FACE_INVERT, false);
  bc->SetInt32(SCATTER_VARIATION_SEED, 1);
  bc->SetVector(SCATTER_OFFSET, Vector());
  bc->SetLink(SCATTER_OFFSET_SHADER, nullptr);
  bc->SetFloat(SCATTER_OFFSET_RANDOM, 0.0);
  bc->SetVector(SCATTER_SCALE, Vector(1.0, 1.0, 1.0));
  bc->SetBool(SCATTER_SCALE_UNIFORM, true);
  bc->SetLink(SCATTER_SCALE_SHADER, nullptr);
  bc->SetFloat(SCATTER_SCALE_RANDOM, 0.0);
  bc->SetVector(SCATTER_ROTATION, Vector());
  bc->SetLink(SCATTER_ROTATION_SHADER, nullptr);
  bc->SetFloat(SCATTER_ROTATION_RANDOM, 0.0);
  bc->SetFloat(SCATTER_DISPLAY_FRACTION, 1.0);
  bc->SetInt32(SCATTER_DISPLAY_MODE, kScatterDisplayPoints);
  bc->SetFloat(SCATTER_DISPLAY_AXIS_SIZE, 10.0);
  bc->SetInt32(SCATTER_DISPLAY_COLOR_MODE, 2);
  bc->SetInt32(SCATTER_OVERLAP_MODE, kScatterOverlapOff);
  bc->SetFloat(SCATTER_OVERLAP_RADIUS, 10.0);
  bc->SetInt32(SCATTER_OVERLAP_SCALE_MODE, kScatterOverlapScaleVector);
  bc->SetVector(SCATTER_OVERLAP_SCALE, Vector(1.0, 1.0, 1.0));
  bc->SetFloat(SCATTER_OVERLAP_SCALE_FACTOR, 1.0);
  bc->SetInt32(SCATTER_PIVOT, 0);
  InitPointShapeDefaults(op);
  // Follows InitPointShapeDefaults so that children as shapes stay the default whatever that call
  // writes.
  bc->SetInt32(POINT_SHAPE, POINT_SHAPE_CUSTOM_CHILDREN);
  SharedTranslatorUtil()->SetObjectDefaults(op, EntryNames::kPoints);
  return ObjectData::Init(node, isCloneInit);
}

// Samplers and surface state go together: GeneratePoints rebuilds only when the state fails to
// match, so a state that outlived its samplers would leave it with an empty list. Takes no lock;
// Free and GeneratePoints already hold _generation when they call it.
void OstrelScatter::DeleteSamplers() {
  _samplers.clear();
  _surfaceState.ResetToEmpty();
}

// The lock makes this wait for a generation still running on another thread, which would otherwise
// lose its samplers midway.
void OstrelScatter::Free(GeListNode*) {
  std::lock_guard<std::mutex> lock(_generation);
  DeleteSamplers();
}

// Converts only when the old flag was on. A newer file keeps its stored mode even if the old flag
// is still in its container.
Bool OstrelScatter::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
  if (level <= kLastLevelWithOverlapBool && bc->GetBool(SCATTER_OBSOLETE_OVERLAP)) bc->SetInt32(SCATTER_OVERLAP_MODE, kScatterOverlapRadius);
  return ObjectData::Read(node, hf, level);
}

Bool OstrelScatter::Message(GeListNode* node, Int32 type, void* data) {
  auto* op = static_cast<BaseObject*>(node);
  HandlePointShapeMessage(op, type, data);
  // The container may be written on the main thread only, so whichever message arrives there first
  // delivers the waiting notice.
  if (GeIsMainThread()) ApplyPendingNotice(op);
  if (type == MSG_OSTREL_REQUEST && data) {
    auto* request = static_cast<BaseContainer*>(data);
    const Int32 code = request->GetInt32(OSTREL_REQUEST_CODE);
    if (code == OSTREL_REQUEST_SCATTER_POINTS) {
      // Handed over as a raw pointer in the answer and not freed here, so it belongs to the sender
      // of the request. The sender gets a set even if no points were made, at the full fraction of
      // 1.0.
      auto* points = new ScatterPointData();
      GeneratePoints(op, *points, Vector(), 1.0);
      request->SetVoid(OSTREL_REQUEST_ANSWER1, points);
    } else if (code == OSTREL_REQUEST_DISPLAY_DATA) {
      FillDisplayData(op, static_cast<ViewportDisplayList*>(request->GetVoid(OSTREL_REQUEST_ARG1)),
                      request->GetBool(OSTREL_REQUEST_ARG2));
    }
  } else if (type == MSG_DESCRIPTION_POSTSETPARAMETER && data) {
    const DescID* id = static_cast<DescriptionPostSetValue*>(data)->descid;
    // Only the first level of the id counts, so editing a single component of the scale also
    // arrives as SCATTER_SCALE. 0 stands for no usable id.
    const Int32 changed = id && id->GetDepth() > 0 ? (*id)[0].id : 0;
    SyncLockedVector(*op->GetDataInstance(), changed, SCATTER_SCALE, SCATTER_SCALE_UNIFORM);
    if (changed == SCATTER_EFFECTORS) SyncEffectorWeights(op);
  }
  return ObjectData::Message(node, type, data);
}

// Builds the entries first, then hides those the current modes do not use and adds the effector
// sliders. Hiding changes only what is shown; the values stay in the container, so GeneratePoints
// has to test the modes itself.
Bool OstrelScatter::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  auto* op = static_cast<BaseObject*>(const_cast<GeListNode*>(node));
  std::unique_ptr<Description, DescriptionDeleter> scratch(Description::Alloc());
  if (!description || !scratch->LoadDescription(op->GetType())) return false;
  SharedTranslatorUtil()->BuildEntryDescription(op, scratch.get(), description, EntryNames::kPoints);
  const BaseContainer* bc = op->GetDataInstance();
  const ScatterMode mode = static_cast<ScatterMode>(bc->GetInt32(SCATTER_MODE, kScatterSurface));
  const Int32 countMode = bc->GetInt32(SCATTER_COUNT_MODE, kScatterCountFixed);
  const Int32 overlap = bc->GetInt32(SCATTER_OVERLAP_MODE);
  const Int32 scaleMode = bc->GetInt32(SCATTER_OVERLAP_SCALE_MODE);
  const Int32 up = bc->GetInt32(SCATTER_UP_MODE, kScatterUpNormal);
  const Int32 face = bc->GetInt32(SCATTER_FACE_MODE);
  Hide(description, SCATTER_SEED, mode != kScatterEdges && mode != kScatterSurface);
  Hide(description, SCATTER_GROUP_EDGES, mode != kScatterEdges);
  Hide(description, SCATTER_GROUP_SURFACE, mode != kScatterSurface);
  if (mode == kScatterSurface) {
    for (Int32 id : {SCATTER_DENSITY, SCATTER_DENSITY_UNIT, SCATTER_MAX_POINTS})
      Hide(description, id, countMode != kScatterCountByDensity);
    // The shown flag can outlast a change of count mode, since only a later generation clears it,
    // so the count mode is tested as well.
    Hide(description, SCATTER_NOTICE, !bc->GetBool(SCATTER_NOTICE_SHOWN) || countMode != kScatterCountByDensity);
    Hide(description, SCATTER_COUNT, countMode != kScatterCountFixed);
  }
  Hide(description, SCATTER_OVERLAP_RADIUS, overlap != kScatterOverlapRadius);
  Hide(description, SCATTER_OVERLAP_SCALE_MODE, overlap != kScatterOverlapShapeBounds);
  Hide(description, SCATTER_OVERLAP_SCALE, overlap != kScatterOverlapShapeBounds || scaleMode != kScatterOverlapScaleVector);
  // The range test relies on the enum order: each scale mode from kScatterOverlapScaleUniform to
  // kScatterOverlapScaleUniformOuter shows the factor. Reordering or inserting values changes
  // which modes do.
  Hide(description, SCATTER_OVERLAP_SCALE_FACTOR, overlap != kScatterOverlapShapeBounds ||
                                                      scaleMode < kScatterOverlapScaleUniform ||
                                                      scaleMode > kScatterOverlapScaleUniformOuter);
  Hide(description, SCATTER_UP_AXIS, up != kScatterUpAxis);
  Hide(description, SCATTER_UP_TARGET, up != kScatterUpTarget);
  Hide(description, SCATTER_UP_INVERT, up != kScatterUpNormal && up != kScatterUpTarget);
  Hide(description, SCATTER_FACE_AXIS, face != kScatterFaceAxis);
  Hide(description, SCATTER_FACE_TARGET, face != kScatterFaceTarget);
  Hide(description, SCATTER_FACE_INVERT, face < kScatterFaceSurface || face > kScatterFaceTarget);
  Hide(description, SCATTER_DISPLAY_AXIS_SIZE, bc->GetInt32(SCATTER_DISPLAY_MODE, kScatterDisplayPoints) != kScatterDisplayAxes);
  if (const InExcludeData* list = EffectorList(bc))
    for (Int32 i = 0; i < list->GetObjectCount(); ++i) {
      // A link that no longer resolves gets no slider, but its index is still used up, so ids keep
      // matching list positions. With three entries and the second one gone, the sliders sit at
      // SCATTER_EFFECTOR_STRENGTH + 0 and + 2.
      BaseList2D* effector = list->ObjectFromIndex(op->GetDocument(), i);
      if (!effector) continue;
      BaseContainer slider = GetCustomDataTypeDefault(DTYPE_REAL);
      slider.SetString(DESC_NAME, effector->GetName());
      slider.SetInt32(DESC_CUSTOMGUI, kFloatSliderGuiId);
      slider.SetFloat(DESC_MIN, 0.0);
      slider.SetFloat(DESC_MAX, 1.0);
      slider.SetFloat(DESC_STEP, 0.01);
      slider.SetInt32(DESC_UNIT, DESC_UNIT_PERCENT);
      description->SetParameter(DescID(DescLevel(SCATTER_EFFECTOR_STRENGTH + i, DTYPE_REAL, 0)), slider,
                                DescID(SCATTER_GROUP_EFFECTORS));
    }
  // Tells the base class that the description is already loaded.
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return ObjectData::GetDDescription(node, description, flags);
}

Bool OstrelScatter::GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                                 const BaseContainer* itemdesc) const {
  bool handled = false;
  const Int32 param = id.GetDepth() > 0 ? id[0].id : 0;
  // The shared point shape code decides first; the switch below sees only the parameters it did
  // not handle.
  const bool enabled = GetPointShapeEnabling(static_cast<const BaseList2D*>(node), param, handled);
  if (handled) return enabled;
  const BaseContainer* bc = static_cast<const BaseList2D*>(node)->GetDataInstance();
  switch (param) {
    // Greyed out outside surface mode because GeneratePoints removes overlaps in that mode alone.
    case SCATTER_OVERLAP_RADIUS:
    case SCATTER_OVERLAP_MODE:
    case SCATTER_OVERLAP_SCALE:
    case SCATTER_OVERLAP_SCALE_MODE:
    case SCATTER_OVERLAP_SCALE_FACTOR: return bc->GetInt32(SCATTER_MODE, kScatterSurface) == kScatterSurface;
    case SCATTER_DISPLAY_COLOR_MODE: return bc->GetInt32(SCATTER_DISPLAY_MODE, kScatterDisplayPoints) != kScatterDisplayAxes;
    default: return ObjectData::GetDEnabling(node, id, data, flags, itemdesc);
  }
}

// Never builds geometry: it returns the existing cache while nothing changed and null otherwise.
// The child hierarchies are listed as dependencies so that a change in any of them counts. Both
// paths touch the list, which marks the children as this generator's input and keeps the host from
// showing them as objects of their own.
BaseObject* OstrelScatter::GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) {
  op->NewDependenceList();
  const bool dirty = op->CheckCache(hh) || op->IsDirty(DIRTYFLAGS_DATA);
  for (BaseObject* child = op->GetDown(); child; child = child->GetNext()) AddDependenceTree(op, hh, child);
  if (dirty) {
    op->TouchDependenceList();
    return nullptr;
  }
  const bool same = op->CompareDependenceList();
  op->TouchDependenceList();
  return same ? op->GetCache(hh) : nullptr;
}

void OstrelScatter::SyncEffectorWeights(BaseObject* op) {
  BaseContainer* bc = op->GetDataInstance();
  BaseDocument* doc = op->GetDocument();
  const BaseContainer old = bc->GetContainer(SCATTER_EFFECTOR_TABLE);
  const Int32 n = old.GetInt32(SCATTER_EFFECTOR_TABLE_COUNT);
  const InExcludeData* list = EffectorList(bc);
  const Int32 m = list ? list->GetObjectCount() : 0;
  // The same effectors in the same order need no write, which leaves the container untouched.
  if (n == m) {
    bool same = true;
    for (Int32 i = 0; same && i < n; ++i)
      same = old.GetLink(SCATTER_EFFECTOR_TABLE_LINK + i, doc) == list->ObjectFromIndex(doc, i);
    if (same) return;
  }
  // All old strengths are read before any is written, because old and new positions share the same
  // ids: after swapping A and B, writing position 0 first would destroy the strength of A. An
  // effector listed twice keeps the strength of its later position.
  std::map<const BaseList2D*, Float> strengths;
  for (Int32 i = 0; i < n; ++i)
    if (const BaseList2D* effector = old.GetLink(SCATTER_EFFECTOR_TABLE_LINK + i, doc))
      strengths[effector] = bc->GetFloat(SCATTER_EFFECTOR_STRENGTH + i, 1.0);
  BaseContainer table;
  table.SetInt32(SCATTER_EFFECTOR_TABLE_COUNT, m);
  for (Int32 i = 0; i < m; ++i) {
    BaseList2D* effector = list->ObjectFromIndex(doc, i);
    if (!effector) continue;
    const auto known = strengths.find(effector);
    // An effector that was not in the old table starts at full strength.
    bc->SetFloat(SCATTER_EFFECTOR_STRENGTH + i, known == strengths.end() ? 1.0 : known->second);
    table.SetLink(SCATTER_EFFECTOR_TABLE_LINK + i, effector);
  }
  bc->SetContainer(SCATTER_EFFECTOR_TABLE, table);
}

// Gives one sampler to each polygon or spline object collected from the surface, in collection
// order; other types are passed over. The collection may make temporary objects, and each of those
// ends up either owned by its sampler or freed before returning. A null surface gives an empty
// list.
std::vector<std::unique_ptr<ScatterGeo>> CreateScatterGeos(BaseObject* surface, ScatterMode mode, const String& selection) {
  std::vector<std::unique_ptr<ScatterGeo>> samplers;
  if (!surface) return samplers;
  ObjectArray geometry, created;
  CollectRenderGeometry(surface, geometry, created, true);
  for (BaseObject* object : geometry) {
    std::unique_ptr<ScatterGeo> sampler;
    if (object->IsInstanceOf(Opolygon))
      sampler = std::make_unique<PolymeshScatterGeo>();
    else if (object->IsInstanceOf(Ospline))
      sampler = std::make_unique<SplineScatterGeo>();
    else
      continue;
    // Being in created means the object is temporary. It is taken off that list as its sampler
    // becomes the owner; left there, the loop at the end would free it under the sampler.
    const auto temporary = std::find(created.begin(), created.end(), object);
    const bool owned = temporary != created.end();
    if (owned) created.erase(temporary);
    sampler->Init(object, owned, mode, selection);
    samplers.push_back(std::move(sampler));
  }
  // What remains are temporaries that no sampler took, such as those of an unsupported type.
  for (BaseObject* left : created) BaseObject::Free(left);
  return samplers;
}

// Skipping needless writes matters because a container write counts as a data change, which
// GetVirtualObjects checks for. While the notice is hidden, a differing text alone is not written.
void SetScatterNotice(BaseObject* op, Bool show, const String& text) {
  BaseContainer* bc = op->GetDataInstance();
  const Bool current = bc->GetBool(SCATTER_NOTICE_SHOWN);
  if (show && current && bc->GetString(SCATTER_NOTICE).Compare(text) == 0) return;
  if (!show && !current) return;
  bc->SetBool(SCATTER_NOTICE_SHOWN, show);
  bc->SetString(SCATTER_NOTICE, text);
}

void OstrelScatter::ApplyPendingNotice(BaseObject* op) {
  std::optional<Notice> notice;
  {
    std::lock_guard<std::mutex> lock(_noticeLock);
    // The swap empties the pending slot, so each notice is applied once, and the container is
    // written after the lock is released.
    notice.swap(_pendingNotice);
  }
  if (notice) SetScatterNotice(op, notice->show, notice->text);
}

void OstrelScatter::HandOverNotice(BaseObject* op, const Notice& notice) {
  if (GeIsMainThread()) {
    SetScatterNotice(op, notice.show, notice.text);
    return;
  }
  std::lock_guard<std::mutex> lock(_noticeLock);
  // Replaces a notice not yet applied, so only the outcome of the latest run shows up.
  _pendingNotice = notice;
}

// Expects the caller to hold _generation, as GeneratePoints does. The surface state is recorded
// last and describes what the new samplers were built from; the next generation compares against
// it.
void OstrelScatter::RebuildSamplers(BaseObject* op) {
  DeleteSamplers();
  const BaseContainer* bc = op->GetDataInstance();
  _samplers = CreateScatterGeos(GetScatterSurface(op), static_cast<ScatterMode>(bc->GetInt32(SCATTER_MODE, kScatterSurface)),
                                bc->GetString(SCATTER_SELECTION));
  _surfaceState.Update(op);
}

void OstrelScatter::GeneratePoints(BaseObject* op, ScatterPointData& target, const Vector& defaultColor, Float64 fraction) {
  if (!op) return;
  std::lock_guard<std::mutex> lock(_generation);
  BaseDocument* doc = op->GetDocument();
  const BaseContainer* bc = op->GetDataInstance();
  BaseObject* surface = GetScatterSurface(op);
  if (!surface) {
    DeleteSamplers();
    return;
  }
  // Building samplers walks the whole surface hierarchy, so they are kept between runs until the
  // surface state differs.
  if (!_surfaceState.Matches(op)) RebuildSamplers(op);
  target.Reset();
  if (_samplers.empty()) {
    LogWarning("%s: unsupported scatter surface '%s'", op->GetName().GetUtf8().c_str(), surface->GetName().GetUtf8().c_str());
    return;
  }

  // Counts in 64 bits: a product of settings must not wrap into a small or negative count.
  const ScatterMode mode = static_cast<ScatterMode>(bc->GetInt32(SCATTER_MODE, kScatterSurface));
  // One count per sampler, in the order of _samplers. It stays empty in surface mode, where only
  // the total n is set.
  std::vector<Int32> counts;
  Int64 n = 0;
  std::optional<Notice> notice;
  if (mode == kScatterSurface) {
    Float total = 0.0;
    for (const auto& sampler : _samplers) total += sampler->GetTotal();
    // Written as a negation so that a NaN total ends here too.
    if (!(total > 0.0)) return;  // no area: no points, the notice stays as it is
    const Int32 countMode = bc->GetInt32(SCATTER_COUNT_MODE, kScatterCountFixed);
    if (countMode == kScatterCountFixed) {
      n = std::max<Int64>(0, bc->GetInt32(SCATTER_COUNT, 1000));
    } else if (countMode == kScatterCountByDensity) {
      Float scale, unitCm;
      DensityUnit(bc, scale, unitCm);
      // Area grows with the square of length, hence the ratio is applied twice. With 1 cm for the
      // document, 100 cm for the density unit, scale 1, density 2 and an area of 50000, the ratio
      // is 0.01 and wanted is 0.0001 * 2 * 50000 + 0.5 = 10.5, which truncates to 10 points. The
      // added 0.5 makes the cast round to nearest.
      const Float ratio = DocumentCentimeters(doc) / unitCm;
      const Float wanted = scale * ratio * ratio * bc->GetFloat(SCATTER_DENSITY, 1.0) * total + 0.5;
      const Int32 maxPoints = bc->GetInt32(SCATTER_MAX_POINTS, 10000);
      // The negated test also catches NaN. Since 0.5 is already included, a computed 0.4 points
      // gives 0.9 and therefore none.
      if (!(wanted >= 1.0) || maxPoints < 0) {
        n = 0;
      } else {
        // Clamped before the cast, because converting a float beyond the Int64 range is undefined.
        n = wanted >= 9.0e18 ? static_cast<Int64>(9.0e18) : static_cast<Int64>(wanted);
        if (maxPoints != 0 && n > maxPoints) {
          // Built before n is cut, so the text reports the count the settings asked for: 25000
          // wanted with a maximum of 10000 shows 25000 and makes 10000.
          notice = Notice{true, NoticeText(static_cast<UInt64>(n), ")  exceeds Max Points")};
          n = maxPoints;
        }
      }
    }
  } else if (mode >= kScatterVertices && mode <= kScatterPolygons) {
    // A negative setting counts as 0. Being Int64, it also makes the product with the edge samples
    // below a 64-bit one.
    const Int64 perEdge = std::max<Int32>(0, bc->GetInt32(SCATTER_EDGE_COUNT, 10));
    for (const auto& sampler : _samplers) {
      Int64 count = mode == kScatterVertices ? sampler->GetVertexCount()
                    : mode == kScatterEdges  ? sampler->GetEdgeSampleCount() * perEdge
                                             : sampler->GetElementCount();
      // Keeps the cast to Int32 in range: 3000000 edge samples at 10 each give 30000000, which
      // becomes 10000000.
      count = std::min<Int64>(count, static_cast<Int64>(kScatterPointLimit));
      counts.push_back(static_cast<Int32>(count));
      n += count;
    }
  }
  // Applies in every mode, also when Max Points is 0 or higher than the limit. A Max Points notice
  // already made is kept: 25000000 wanted with a maximum of 20000000 reports Max Points, yet makes
  // 10000000.
  if (static_cast<UInt64>(n) > kScatterPointLimit) {
    if (!notice) notice = Notice{true, NoticeText(static_cast<UInt64>(n), ")  exceeds the limit of 10000000 points")};
    n = static_cast<Int64>(kScatterPointLimit);
  }
  // Handed over even when there is nothing to report, because the hidden notice is what clears one
  // from an earlier run.
  HandOverNotice(op, notice.value_or(Notice{false, String()}));

  target.Resize(static_cast<UInt32>(n));
  // Borrowed pointers: _samplers keeps ownership, and _generation, held until return, keeps them
  // alive for the generator.
  std::vector<ScatterGeo*> samplers;
  for (const auto& sampler : _samplers) samplers.push_back(sampler.get());
  ScatterGenerator generator;
  generator.Setup(samplers, counts, op, doc, defaultColor);

  // A set, so a tag linked by several shaders becomes one key. Only the object's own shader list
  // is walked, not shaders nested below those.
  std::set<const BaseList2D*> keys;
  for (BaseShader* shader = op->GetFirstShader(); shader; shader = shader->GetNext()) {
    if (shader->GetType() != Xvertexmap) continue;
    BaseList2D* tag = shader->GetDataInstance()->GetLink(kVertexMapShaderLink, doc);
    if (tag && (tag->GetType() == Tvertexmap || tag->GetType() == Tvertexcolor)) keys.insert(tag);
  }
  target.SetAttributeKeys(std::vector<const BaseList2D*>(keys.begin(), keys.end()));

  // Runs for an empty target as well, as does FinishGeneration, so the two stay paired.
  generator.PrepareSamplers();
  if (target.count > 0) {
    generator.PlacePoints(target);
    generator.ApplyVariations(target);
    generator.AssignShapes(target);
    generator.ApplyEffectors(target);
    // Comes after variations, shapes and effectors, so overlaps are judged on points that already
    // carry those changes. It gets the generator along with the grid and batch that are reused
    // between runs under _generation.
    if (mode == kScatterSurface && bc->GetInt32(SCATTER_OVERLAP_MODE) != kScatterOverlapOff)
      RemoveOverlappingPoints(op, target, generator, _overlapGrid, _refillBatch);
  }
  generator.FinishGeneration();
  BaseList2D* density = bc->GetLink(SCATTER_DENSITY_SHADER, doc);
  // The count is tested again because the overlap removal may have changed it.
  if (density && density->IsInstanceOf(Xbase) && target.count > 0) {
    // The shader is evaluated on a copy owned by this call, so the one in the document is not the
    // one being worked on. The copy is freed right after use.
    BaseShader* clone = static_cast<BaseShader*>(density->GetClone(COPYFLAGS_NONE));
    generator.ApplyDensityShader(op, doc, clone, target);
    if (clone) BaseShader::Free(clone);
  }
  // Last, so the fraction is taken of the points left after overlap removal and the density
  // shader.
  target.ApplyDisplayFraction(mode == kScatterSurface, fraction);
}
