/*
 * Turns the points of a polygon object into particle data: positions, radii, matrices and user
 * channels taken from vertex maps. Init resolves the polygon object and fills the list of chosen
 * point indices, and every reader then goes from particle i to point _chosen[i]. ReadParticles
 * fills the channels and hands radius and matrix channels to ReadRadius and ReadMatrices. The
 * dirty methods compare the object's matrix with a snapshot, and taking that snapshot empties the
 * chosen list until the next Init. Export runs the particle base first, then writes the settings
 * and, where needed, the shading.
 */
#include "plugin/translators/geometry/GeoPointsTranslator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "plugin/display/RenderContext.h"
#include "plugin/objects/RadiusVariation.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/documents/MeshParticlesTagIds.h"
#include "plugin/util/documents/ObjectGeometry.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

// One full turn in radians; it scales the 0 to 1 random draws and map weights into angles.
constexpr Float kTwoPi = 6.283185307179586;

BaseDocument* RenderDocument(RenderContext* context) { return context ? context->GetDocument() : nullptr; }

// The values of a vertex map tag (null and 0 without one).
const Float32* MapValues(BaseTag* tag, Int32& size) {
  // The size is reset before the early return, so a caller that tests an index against it reads
  // nothing when there is no tag.
  size = 0;
  if (!tag) return nullptr;
  auto* map = static_cast<VariableTag*>(tag);
  size = map->GetDataCount();
  return static_cast<const Float32*>(map->GetLowlevelDataAddressR());
}

// A zero vector comes back as zero, which avoids a division by zero for points without a normal.
Vector Normalized(const Vector& v) {
  const Float length = v.GetLength();
  return length > 0.0 ? v / length : Vector();
}

}  // namespace

// ---- Vertex-map channels. ----

VertexMapChannel::VertexMapChannel(BaseTag* mapTag) : tag(mapTag) {
  // The buffer starts zeroed and at most 127 bytes are copied, so a longer tag name is cut but
  // still terminated. A null tag gives an empty name.
  char name[128] = {};
  const std::string tagName = mapTag ? mapTag->GetName().GetUtf8() : std::string();
  std::strncpy(name, tagName.c_str(), sizeof(name) - 1);
  char safe[128] = {};
  SanitizeNodeName(name, safe, sizeof(safe));
  char formatted[256] = {};
  std::snprintf(formatted, sizeof(formatted), "vmap_%s", safe);
  ToLowerCString(formatted);
  const bool color = mapTag && mapTag->GetType() == Tvertexcolor;
  // The id is derived from the lower-cased, prefixed name, so a tag gets the same id each time a
  // channel is built for it, and tags that share a name share an id.
  Init(static_cast<Int32>(std::abs(static_cast<int32_t>(HashName(formatted)))), formatted,
       color ? OX_TYPE_RGBA : OX_TYPE_FLOAT, false);
  sourceKind = 1;
}

// The clone has to be a VertexMapChannel again, because ReadParticles finds these channels by
// dynamic_cast. Both channels point at the same tag and neither owns it.
std::unique_ptr<ParticleChannel> VertexMapChannel::Clone() const {
  auto copy = std::make_unique<VertexMapChannel>(tag);
  CopyInto(*copy);
  return copy;
}

// ---- Set-up. ----

GeoPointsTranslator::GeoPointsTranslator(BaseObject* geometry, BaseTag* tag, RenderContext* context)
    : AbstractParticleTranslator("GeoPointsTranslator", geometry, context), _tag(tag), _tagLink(BaseLink::Alloc()) {
  // _tag is a raw pointer that says nothing about whether the tag still exists; the link is what
  // CheckElementReplaced asks.
  if (_tagLink) _tagLink->SetLink(tag);
}

GeoPointsTranslator::~GeoPointsTranslator() {
  BaseLink::Free(_tagLink);
  _chosen.clear();
}

// With a tag, every setting read in this class comes from the tag's container and not from the
// object's.
BaseContainer* GeoPointsTranslator::GetSettingsContainer() {
  return _tag ? _tag->GetDataInstance() : AbstractParticleTranslator::GetSettingsContainer();
}

bool GeoPointsTranslator::ShouldExportChild(BaseList2D* child) {
  (void)child;
  // Without a geometry object no mode is consulted and the child is exported. Otherwise children
  // are held back only in the child-shapes mode.
  if (!GetGeometryObject()) return true;
  return GetPointsMode() != kPointsChildShapes;
}

void GeoPointsTranslator::Init() {
  // Resolved again on each Init, since the pointer is not owned and the other methods use it
  // without looking it up. When it is null the base's Init is skipped too.
  _polygon = ResolvePolygonObject();
  if (!_polygon) {
    RendererLogWarning("Failed to setup polygon object of node %s", GetElementName().GetUtf8().c_str());
    return;
  }
  // Runs before the base's Init so that GetParticleCount already returns the new count if it is
  // asked for there.
  SelectPoints();
  AbstractParticleTranslator::Init();
}

// Matches by name among point, polygon and edge selections; the first one in tag order wins when
// several share the name. An empty name means no restriction, and a name that matches nothing has
// the same effect, because SelectPoints then falls through to its other cases.
BaseTag* GeoPointsTranslator::FindSelectionTag() {
  BaseObject* object = GetGeometryObject();
  const BaseContainer* settings = GetSettingsContainer();
  if (!object || !settings) return nullptr;
  const String name = settings->GetString(MESH_PARTICLES_SELECTION);
  if (name.IsEmpty()) return nullptr;
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    const Int32 type = tag->GetType();
    if ((type == Tpointselection || type == Tpolygonselection || type == Tedgeselection) && tag->GetName() == name)
      return tag;
  }
  return nullptr;
}

void GeoPointsTranslator::SelectPoints() {
  _chosen.clear();
  _chosenCount = 0;
  if (!GetGeometryObject() || !_polygon) return;
  const Int32 pointCount = _polygon->GetPointCount();
  if (BaseTag* selection = FindSelectionTag()) {
    // The set makes the indices unique and ascending, so a point shared by several selected
    // polygons or edges becomes one particle.
    std::set<Int32> indices;
    SelectionToPointIndices(_polygon, static_cast<SelectionTag*>(selection), indices);
    _chosen.assign(indices.begin(), indices.end());
  } else if (_pointQuadruples) {
    // Only the first point of each group of four is kept: 12 points give 0, 4 and 8. ReadMatrices
    // reads the other three as offsets from it.
    for (Int32 i = 0; i < pointCount; i += 4) _chosen.push_back(i);
  } else {
    // A negative count is raised to 0 before the cast, which would otherwise ask for a huge list.
    _chosen.resize(static_cast<size_t>(std::max<Int32>(pointCount, 0)));
    for (Int32 i = 0; i < pointCount; ++i) _chosen[static_cast<size_t>(i)] = i;
  }
  _chosenCount = static_cast<UInt32>(_chosen.size());
}

void GeoPointsTranslator::CreateChannels() {
  // The base's channels come first and the user channels are appended to them. A source setting
  // other than the two handled below adds none.
  AbstractParticleTranslator::CreateChannels();
  BaseObject* object = GetGeometryObject();
  const BaseContainer* settings = GetSettingsContainer();
  if (!object || !settings) return;
  const Int32 source = settings->GetInt32(MESH_PARTICLES_USER_DATA_SOURCE);
  if (source == MESH_PARTICLES_USER_DATA_LISTED) {
    const auto* list =
        static_cast<const InExcludeData*>(settings->GetCustomDataType(MESH_PARTICLES_USER_DATA_LIST, CUSTOMDATATYPE_INEXCLUDE_LIST));
    BaseDocument* doc = RenderDocument(GetRenderContext());
    for (Int32 i = 0; list && i < list->GetObjectCount(); ++i) {
      BaseList2D* element = list->ObjectFromIndex(doc, i);
      // The user may drop any element into the list: one that is not a vertex tag would be read
      // as one, past the end of what it holds.
      if (element && (element->GetType() == Tvertexmap || element->GetType() == Tvertexcolor))
        GetChannels().push_back(std::make_unique<VertexMapChannel>(static_cast<BaseTag*>(element)));
    }
  } else if (source == MESH_PARTICLES_USER_DATA_ALL) {
    // Only tags on the geometry object itself are visited, and each vertex map or vertex colour
    // tag gets its own channel.
    for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
      if (tag->GetType() == Tvertexmap || tag->GetType() == Tvertexcolor)
        GetChannels().push_back(std::make_unique<VertexMapChannel>(tag));
  }
}

// ---- Reading. ----

void GeoPointsTranslator::ReadParticles(ChannelList& channels, Int32 key) {
  BaseObject* object = GetGeometryObject();
  if (!_polygon || !object || channels.empty()) return;
  // GetGlobalMatrix returns the identity for this translator, so the object's placement has to be
  // multiplied into the positions and matrices here.
  const Matrix m = object->GetMg();
  const Vector* points = _polygon->GetPointR();
  const Int32 pointCount = _polygon->GetPointCount();
  RenderContext* context = GetRenderContext();
  const Float unitScale = context ? context->GetUnitScale() : 1.0;
  // Both limits matter: the channels were sized for the stored count, while the chosen list can be
  // shorter, and is empty between StoreDirtySnapshot and the next Init.
  const UInt32 count = std::min<UInt32>(GetStoredParticleCount(), static_cast<UInt32>(_chosen.size()));
  ParticleChannel* position = nullptr;
  for (auto& channel : channels)
    if (channel->id == ParticleChannel::kPosition) position = channel.get();
  for (UInt32 i = 0; i < count; ++i) {
    const Int32 c = _chosen[i];
    // Marked for every particle, even when there is no position channel to fill.
    MarkParticleSeen(i, key);
    // The chosen indices date from Init, so each is checked against the present point count before
    // it is used.
    if (position && position->HasData() && i < position->count && c < pointCount)
      ConvertVectorToOx(m * points[c], position->As<OtVector>()[i], true, unitScale);
  }
  for (auto& channel : channels) {
    if (!channel->HasData()) continue;
    // ReadRadius and ReadMatrices receive a bare pointer and write one entry per particle, so a
    // channel with fewer entries than that must not reach them.
    if (channel->id == ParticleChannel::kRadius && channel->count >= count) ReadRadius(channel->As<float>());
    if (channel->id == ParticleChannel::kMatrix && channel->count >= count) ReadMatrices(channel->As<Matrix>());
    auto* map = dynamic_cast<VertexMapChannel*>(channel.get());
    if (!map) continue;
    // Zeroed first, so points beyond the end of the map's data, and channels skipped below, hold 0
    // and not stale values.
    map->Zero();
    if (!map->tag) continue;
    if (map->tag->GetType() == Tvertexmap) {
      Int32 size = 0;
      const Float32* values = MapValues(map->tag, size);
      for (UInt32 i = 0; values && i < count && i < map->count; ++i)
        if (_chosen[i] < size) map->As<float>()[i] = values[_chosen[i]];
    } else {
      auto* colors = static_cast<VertexColorTag*>(map->tag);
      // Colours not stored per point cannot be looked up by point index, so the channel stays at
      // zero.
      if (!colors->IsPerPointColor()) continue;
      const Int32 size = colors->GetDataCount();
      for (UInt32 i = 0; i < count && i < map->count; ++i) {
        if (_chosen[i] >= size) continue;
        const ColorA32 c = colors->GetPointColor(_chosen[i]);
        map->As<OtRGBA>()[i] = OtRGBA{c.x, c.y, c.z, c.w};
      }
    }
  }
}

// Computes a radius for each particle as a varied base of 1.0, scaled according to the mode. The
// caller guarantees room for every particle.
void GeoPointsTranslator::ReadRadius(float* radii) {
  const BaseContainer* settings = GetSettingsContainer();
  if (!settings || !_polygon || !radii) return;
  const Vector* points = _polygon->GetPointR();
  const Int32 pointCount = _polygon->GetPointCount();
  const CPolygon* polygons = _polygon->GetPolygonR();
  const Int32 polygonCount = _polygon->GetPolygonCount();
  RadiusVariation variation;
  variation.Read(settings);
  RandomGenerator random;
  // Seeded anew on each call, so particle i gets the same random draw at every motion key as long
  // as the chosen points stay the same.
  random.Init(settings->GetInt32(MESH_PARTICLES_RADIUS_SEED));
  RenderContext* context = GetRenderContext();
  Int32 mapSize = 0;
  const Float32* weights =
      MapValues(ResolveVertexMapTag(settings->GetLink(MESH_PARTICLES_RADIUS_MAP, RenderDocument(context)), _polygon), mapSize);
  const Int32 mode = settings->GetInt32(MESH_PARTICLES_RADIUS_MODE);
  // Adjacent polygon area: each point's mean area relative to the largest polygon.
  std::vector<Float> meanArea;
  Float largest = 0.0;
  if (mode == MESH_PARTICLES_RADIUS_POLYGON_AREA) {
    const Float unitScale = context ? context->GetUnitScale() : 1.0;
    // Two passes are needed: the areas are summed per corner here, and the division waits until
    // the number of uses and the largest area are known.
    std::vector<Float> sum(static_cast<size_t>(std::max<Int32>(pointCount, 0)), 0.0);
    std::vector<Int32> uses(sum.size(), 0);
    for (Int32 p = 0; p < polygonCount; ++p) {
      const CPolygon& poly = polygons[p];
      const Float area = PolygonArea(points, poly, unitScale);
      largest = std::max(largest, area);
      const Int32 corners[4] = {poly.a, poly.b, poly.c, poly.d};
      // The host stores a triangle with c equal to d; counting both would add the area twice to
      // that corner.
      const int cornerCount = poly.c == poly.d ? 3 : 4;
      for (int k = 0; k < cornerCount; ++k) {
        if (corners[k] < 0 || corners[k] >= pointCount) continue;
        sum[static_cast<size_t>(corners[k])] += area;
        ++uses[static_cast<size_t>(corners[k])];
      }
    }
    meanArea.assign(sum.size(), 0.0);
    // For example, a point shared by polygons of area 4 and 2 has a mean of 3; with 4 as the
    // largest area its radius is r * 0.75.
    for (size_t i = 0; i < sum.size(); ++i) meanArea[i] = uses[i] > 0 ? sum[i] / uses[i] : 0.0;
  }
  const UInt32 count = std::min<UInt32>(GetStoredParticleCount(), static_cast<UInt32>(_chosen.size()));
  for (UInt32 i = 0; i < count; ++i) {
    const Int32 c = _chosen[i];
    // Applied once per particle in every mode, before the mode's own factor.
    const Float r = variation.Apply(1.0);
    switch (mode) {
      case MESH_PARTICLES_RADIUS_UNCHANGED: radii[i] = static_cast<float>(r); break;
      case MESH_PARTICLES_RADIUS_RANDOM: radii[i] = static_cast<float>(r * random.Get01()); break;
      // Without a map, or for a point past its end, the varied radius is used unweighted.
      case MESH_PARTICLES_RADIUS_VERTEX_MAP: radii[i] = static_cast<float>(weights && c < mapSize ? r * weights[c] : r); break;
      case MESH_PARTICLES_RADIUS_POLYGON_AREA:
        // A point no polygon uses, or a mesh without area, has no size to give: radius 0.
        radii[i] = largest > 0.0 && c < static_cast<Int32>(meanArea.size())
                       ? static_cast<float>(r * meanArea[static_cast<size_t>(c)] / largest)
                       : 0.0f;
        break;
      default: break;
    }
  }
}

// Builds one matrix per particle: axes from the mode, offset from the point, then the object's
// global matrix in front. The caller guarantees room for every particle.
void GeoPointsTranslator::ReadMatrices(Matrix* matrices) {
  BaseObject* object = GetGeometryObject();
  const BaseContainer* settings = GetSettingsContainer();
  if (!object || !settings || !_polygon || !matrices) return;
  const Matrix m = object->GetMg();
  RandomGenerator random;
  random.Init(settings->GetInt32(MESH_PARTICLES_ORIENT_SEED));
  BaseDocument* doc = RenderDocument(GetRenderContext());
  Int32 sizes[3] = {};
  const Float32* maps[3] = {
      MapValues(ResolveVertexMapTag(settings->GetLink(MESH_PARTICLES_ORIENT_MAP_X, doc), _polygon), sizes[0]),
      MapValues(ResolveVertexMapTag(settings->GetLink(MESH_PARTICLES_ORIENT_MAP_Y, doc), _polygon), sizes[1]),
      MapValues(ResolveVertexMapTag(settings->GetLink(MESH_PARTICLES_ORIENT_MAP_Z, doc), _polygon), sizes[2]),
  };
  const Int32 mode = settings->GetInt32(MESH_PARTICLES_ORIENT_MODE);
  const Vector* points = _polygon->GetPointR();
  const Int32 pointCount = _polygon->GetPointCount();
  const CPolygon* polygons = _polygon->GetPolygonR();
  const Int32 polygonCount = _polygon->GetPolygonCount();

  // Stays null outside the normal mode, and also when the host cannot create normals; the loop
  // below tests for that.
  Vector32* normals = nullptr;
  if (mode == MESH_PARTICLES_ORIENT_NORMAL) {
    if (_polygon->GetTag(Tphong)) {
      normals = _polygon->CreatePhongNormals();
    } else {
      // Without a Phong tag the normals are those of a copy with a zero-angle Phong tag.
      auto* copy = static_cast<PolygonObject*>(_polygon->GetClone(COPYFLAGS_NONE, nullptr));
      if (copy) {
        if (BaseTag* phong = copy->MakeTag(Tphong)) {
          phong->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, true);
          phong->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE, 0.0);
        }
        normals = copy->CreatePhongNormals();
        BaseObject* owned = copy;
        // The normals are an array of their own, so the copy can go at once while they live on
        // until the end of this method.
        BaseObject::Free(owned);
      }
    }
  }

  const UInt32 count = std::min<UInt32>(GetStoredParticleCount(), static_cast<UInt32>(_chosen.size()));
  for (UInt32 i = 0; i < count; ++i) {
    const Int32 c = _chosen[i];
    Matrix local;
    if (_pointQuadruples) {
      // Gives the vector from the group's first point to its k-th follower: for c = 8 the three
      // axes are points 9, 10 and 11 minus point 8. If the follower lies past the end, the unit
      // axis stands in.
      const auto axis = [&](Int32 k, const Vector& unit) {
        return c + k < pointCount && c < pointCount ? points[c + k] - points[c] : unit;
      };
      local.v1 = axis(1, Vector(1, 0, 0));
      local.v2 = axis(2, Vector(0, 1, 0));
      local.v3 = axis(3, Vector(0, 0, 1));
    }
    if (mode == MESH_PARTICLES_ORIENT_NORMAL) {
      Vector n;
      Int32 used = 0;
      Vector d(0, 0, 1);
      // Every polygon is scanned for every chosen point, so the cost grows with the product of the
      // two counts.
      for (Int32 p = 0; p < polygonCount; ++p) {
        const CPolygon& poly = polygons[p];
        const Int32 corners[4] = {poly.a, poly.b, poly.c, poly.d};
        const int cornerCount = poly.c == poly.d ? 3 : 4;
        bool uses = false;
        for (int k = 0; k < cornerCount; ++k) {
          if (corners[k] != c) continue;
          uses = true;
          if (normals) {
            // The normals array has four entries per polygon, triangles included: corner 2 of
            // polygon 5 is entry 22.
            const Vector32& v = normals[static_cast<Int>(p) * 4 + k];
            n += Vector(v.x, v.y, v.z);
          }
          ++used;
        }
        // The edge from a to b of the last polygon that uses the point sets the direction around
        // the normal; d keeps its z default if none does.
        if (uses && poly.a < pointCount && poly.b < pointCount) d = points[poly.b] - points[poly.a];
      }
      if (used > 1) n = n / static_cast<Float>(used);
      const Vector z = Normalized(n);
      // The cross products make x and y perpendicular to the normal. With d = (1, 0, 0) and n =
      // (0, 1, 0), x is (0, 0, 1), y is (1, 0, 0) and z is the normal, so y follows the edge.
      const Vector x = Normalized(Cross(d, n));
      const Vector y = Normalized(Cross(n, x));
      local.v1 = x;
      local.v2 = y;
      local.v3 = z;
    } else {
      Vector angles;
      if (mode == MESH_PARTICLES_ORIENT_RANDOM) {
        angles.x = random.Get01() * kTwoPi;
        angles.y = random.Get01() * kTwoPi;
        angles.z = random.Get01() * kTwoPi;
      } else if (mode == MESH_PARTICLES_ORIENT_VERTEX_MAPS) {
        // A weight of 0.25 gives a quarter turn, about 1.57 radians. A missing map or a point past
        // its end gives no turn on that axis.
        angles.x = maps[0] && c < sizes[0] ? maps[0][c] * kTwoPi : 0.0;
        angles.y = maps[1] && c < sizes[1] ? maps[1][c] * kTwoPi : 0.0;
        angles.z = maps[2] && c < sizes[2] ? maps[2][c] * kTwoPi : 0.0;
      }
      AnglesToRotationMatrix(angles, local);
    }
    local.off = c < pointCount ? points[c] : Vector();
    matrices[i] = m * local;
  }
  // The caller of CreatePhongNormals owns the array, whichever object made it.
  DeleteMem(normals);
}

// ---- Dirty tracking and export. ----

void GeoPointsTranslator::CheckElementReplaced() {
  AbstractParticleTranslator::CheckElementReplaced();
  RenderContext* context = GetRenderContext();
  // A link that no longer resolves means the tag is gone from the document, so a rebuild is
  // requested.
  if (_tagLink && !_tagLink->GetLink(RenderDocument(context))) _rebuildState = 1;
}

void GeoPointsTranslator::ComputeDirtyFlags() {
  AbstractParticleTranslator::ComputeDirtyFlags();
  // A negative value has its high bits set and would make the tests and ORs below meaningless, so
  // it is raised to 0.
  Int32 dirty = std::max<Int32>(GetDirtyFlags(), 0);
  BaseObject* object = GetGeometryObject();
  if (dirty & kDirtyParent) dirty |= 0x4003;
  // The object's matrix is multiplied into the particle data, so a move means the data must be
  // read again, not just a new node matrix.
  if (!(dirty & kDirtyData) && object && object->GetMg() != _matrixSnapshot) dirty |= 0x4003;
  BaseObject* owner = _tag ? _tag->GetObject() : nullptr;
  RenderContext* context = GetRenderContext();
  // Relevant when the tag sits on another object than the one providing the points; when they are
  // the same, this extra lookup is skipped.
  if (owner && owner != object && context) {
    AbstractTranslator* ownerTranslator = context->FindTranslator(owner);
    if (ownerTranslator && (ownerTranslator->NeedsRebuild() || ownerTranslator->IsDirty())) dirty |= 0x4002;
  }
  SetDirtyFlags(dirty);
}

void GeoPointsTranslator::StoreDirtySnapshot() {
  AbstractParticleTranslator::StoreDirtySnapshot();
  // Only the list is emptied; _chosenCount keeps its value, so GetParticleCount still answers
  // until Init selects again.
  _chosen.clear();
  BaseObject* object = GetGeometryObject();
  _matrixSnapshot = object ? object->GetMg() : Matrix();
}

void GeoPointsTranslator::Export(Int32 key) {
  const uint64_t started = OxProfileCounter();
  // The base runs first; the settings written afterwards go to the same node.
  AbstractParticleTranslator::Export(key);
  if (OtNode* node = GetNode()) {
    ExportEntryParametersTo(SharedTranslatorUtil(), node, GetSettingsContainer(), key);
    // The tag's settings hold no shader: the "shader" they wrote (null) gives way to the one
    // the object's materials give, as for its mesh.
    if (key == 0 && GetRenderMode() == kRenderPoints) ExportShading();
  }
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void GeoPointsTranslator::Export(int)", GetNode());
}
