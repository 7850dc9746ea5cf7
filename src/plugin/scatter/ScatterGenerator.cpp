/*
 * Turns surface samplers into points with a position, orientation, shape and colour. Setup copies
 * the scatter object's settings into members and comes first; PrepareSamplers then readies
 * samplers and shader clones and, for surface mode, the weighted tables. GenerateBatch fills one
 * set of points, and FinishGeneration gives back what the preparation took. The sampling generator
 * is seeded in Setup and runs on from batch to batch, whereas the variation generators start
 * afresh in each batch. ApplyDensityShader stands apart: it thins an already filled set and
 * touches none of this state.
 */
#include "plugin/scatter/ScatterGenerator.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "c4d_mograph.h"
#include "c4d_hosttypes.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/scatter/ScatterPointBox.h"
#include "plugin/scatter/ScatterPointData.h"
#include "plugin/scatter/ScatterSurfaceState.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"

namespace {

enum : Int32 { kUpFixed = 0, kUpNormal = 1, kUpTarget = 2 };
enum : Int32 { kFaceFixed = 0, kFaceSurface = 1, kFaceCamera = 2, kFaceTarget = 3 };

// Axis code 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z of a matrix.
Vector AxisOf(const Matrix& m, Int32 code) {
  const Vector axes[3] = {m.v1, m.v2, m.v3};
  // An unknown code gives the zero vector. As a facing direction that makes OrientPoint use its
  // fallback axes.
  if (code < 0 || code > 5) return Vector();
  // Code 5 picks axes[2] and, being odd, negates it: -Z.
  const Vector axis = axes[code / 2];
  return code % 2 ? -axis : axis;
}

// A zero vector stays zero instead of causing a division by zero; OrientPoint counts on this when
// it has no facing direction.
Vector Normalized(const Vector& v) {
  const Float length = v.GetLength();
  return length > 0.0 ? v * (1.0 / length) : Vector();
}

// The type check makes the cast valid, so a link to a tag or material reads as no object.
BaseObject* ObjectLink(const BaseContainer* data, Int32 id, const BaseDocument* doc) {
  BaseList2D* linked = data->GetLink(id, doc);
  return linked && linked->IsInstanceOf(Obase) ? static_cast<BaseObject*>(linked) : nullptr;
}

constexpr Int32 kVertexMapShaderLink = 1001;
constexpr Int32 kVertexMapShaderInvert = 1002;

// The vertex map or vertex colour tag a vertex-map shader names, or null.
const BaseList2D* VertexMapShaderTag(const BaseShader* shader, const BaseDocument* doc) {
  if (!shader || shader->GetType() != Xvertexmap) return nullptr;
  const BaseList2D* tag = shader->GetDataInstance()->GetLink(kVertexMapShaderLink, doc);
  return tag && (tag->GetType() == Tvertexmap || tag->GetType() == Tvertexcolor) ? tag : nullptr;
}

// The mean of the three channels serves as the grey value: (1, 0.5, 0) gives 0.5.
Float ShaderValue(BaseShader* shader, ChannelData& cd) {
  const Vector c = shader->Sample(&cd);
  return (c.x + c.y + c.z) / 3.0;
}

Float SecondsOf(const BaseTime& time) {
  return time.GetDenominator() != 0.0 ? time.GetNumerator() / time.GetDenominator() : 0.0;
}

}  // namespace

const char* DensityShaderFailure(Int32 result) {
  switch (result) {
    case -100: return "out of memory error";
    case -101: return "asset missing";
    case -103: return "user interrupt";
    default: return "unknown error";
  }
}

// The samplers are kept as bare pointers and are not freed here, so they must stay alive until
// FinishGeneration has released them. Entry i of counts belongs to entry i of samplers.
void ScatterGenerator::Setup(const std::vector<ScatterGeo*>& samplers, const std::vector<Int32>& counts,
                             BaseObject* scatter, BaseDocument* doc, const Vector& defaultColor) {
  _samplers = samplers;
  _counts = counts;
  _starts.assign(counts.size(), 0);
  // Each start is the sum of the counts before it: counts 5, 3, 4 give starts 0, 5, 8.
  for (size_t i = 1; i < counts.size(); ++i) _starts[i] = _starts[i - 1] + counts[i - 1];
  const BaseContainer* data = scatter->GetDataInstance();
  _settings.mode = static_cast<ScatterMode>(data->GetInt32(SCATTER_MODE, kScatterSurface));
  if (_settings.mode == kScatterEdges) {
    _settings.pointsPerEdge = data->GetInt32(SCATTER_EDGE_COUNT, 10);
    _settings.centred = data->GetBool(SCATTER_EDGE_CENTRED);
    // Centred edge points, vertices and polygon centres leave the generator unseeded; the seed
    // matters for the other cases alone.
    if (!_settings.centred) _settings.random.Init(data->GetInt32(SCATTER_SEED, 1));
  } else if (_settings.mode == kScatterSurface) {
    _settings.random.Init(data->GetInt32(SCATTER_SEED, 1));
  }
  ReadVariationSettings(scatter, doc);
  _picker.mode = data->GetInt32(POINT_SHAPE_PICK_MODE);
  _picker.generator.Init(data->GetInt32(POINT_SHAPE_SEED, 1));
  // The shapes must be collected before their number is passed to the picker below.
  CollectCustomShapes(scatter, doc, data->GetInt32(POINT_SHAPE, -1), data, false, _shapes);
  _picker.shapeCount = static_cast<Int32>(_shapes.size());
  _picker.ReadWeights(data);
  _defaultColor = defaultColor;
  _pivot = data->GetInt32(SCATTER_PIVOT);
  _scatter = scatter;
  _effectors.clear();
  if (const auto* list = static_cast<const InExcludeData*>(
          data->GetCustomDataType(SCATTER_EFFECTORS, CUSTOMDATATYPE_INEXCLUDE_LIST)))
    for (Int32 i = 0; i < list->GetObjectCount(); ++i) {
      BaseList2D* effector = list->ObjectFromIndex(doc, i);
      // Strengths are stored by position in the whole list, skipped entries included: if entry 0
      // is disabled, entry 1 still reads SCATTER_EFFECTOR_STRENGTH + 1.
      if (effector && effector->IsInstanceOf(Obaseeffector) && (list->GetFlags(i) & 1))
        _effectors.push_back({static_cast<BaseObject*>(effector), data->GetFloat(SCATTER_EFFECTOR_STRENGTH + i)});
    }
  // In this mode ApplyEffectors adds a clone array, through which effectors can replace the picked
  // shapes.
  _cloneMode = _picker.mode == SHAPE_PICK_CLONE_INDEX;
}

void ScatterGenerator::ReadVariationSettings(BaseObject* scatter, BaseDocument* doc) {
  const BaseContainer* data = scatter->GetDataInstance();
  _upMode = data->GetInt32(SCATTER_UP_MODE, kUpNormal);
  _upAxis = data->GetInt32(SCATTER_UP_AXIS, 2);
  // The two targets are resolved without a document, just as ScatterDependencyState does it, so
  // that the points and the change test look at the same objects.
  _upTarget = ObjectLink(data, SCATTER_UP_TARGET, nullptr);
  _upInvert = data->GetBool(SCATTER_UP_INVERT);
  _faceMode = data->GetInt32(SCATTER_FACE_MODE, kFaceFixed);
  _faceAxis = data->GetInt32(SCATTER_FACE_AXIS, 5);
  _faceTarget = ObjectLink(data, SCATTER_FACE_TARGET, nullptr);
  _faceInvert = data->GetBool(SCATTER_FACE_INVERT);
  _camera = GetRenderViewCamera(doc);
  _surface = ObjectLink(data, SCATTER_SURFACE, doc);
  _variationSeed = data->GetInt32(SCATTER_VARIATION_SEED, 1);
  // This has to come before the ReadChannel calls: they overwrite each channel as a whole, and the
  // pointer to a clone from an earlier Setup would be lost.
  FreeShaders();
  ReadChannel(_offset, data, SCATTER_OFFSET, Vector(), SCATTER_OFFSET_SHADER, SCATTER_OFFSET_RANDOM, doc);
  ReadChannel(_scale, data, SCATTER_SCALE, Vector(1.0, 1.0, 1.0), SCATTER_SCALE_SHADER, SCATTER_SCALE_RANDOM, doc);
  ReadChannel(_rotation, data, SCATTER_ROTATION, Vector(), SCATTER_ROTATION_SHADER, SCATTER_ROTATION_RANDOM, doc);
  // The render time and channel data are needed only if at least one channel samples a shader.
  if (_offset.shader || _scale.shader || _rotation.shader) {
    _renderInit.doc = doc;
    _renderInit.time = doc ? doc->GetTime() : BaseTime();
    _channelData.t = BaseTime(SecondsOf(_renderInit.time));
    _channelData.texflag = 1;
  }
}

void ScatterGenerator::ReadChannel(ScatterVariationChannel& channel, const BaseContainer* data, Int32 vectorId,
                                   const Vector& fallback, Int32 shaderId, Int32 randomId, BaseDocument* doc) {
  channel = ScatterVariationChannel();
  channel.vector = data->GetVector(vectorId, fallback);
  channel.randomAmount = data->GetFloat(randomId);
  BaseList2D* linked = data->GetLink(shaderId, doc);
  if (!linked || !linked->IsInstanceOf(Xbase)) return;
  // The channel owns this clone until FreeShaders. Preparing and sampling happen on the clone, so
  // the shader in the scene is not put into render state.
  channel.shader = static_cast<BaseShader*>(linked->GetClone(COPYFLAGS_NONE));
  // For a vertex-map shader the key is the tag itself, under which the points hold their
  // interpolated weights. Other shaders leave it null and are sampled by UV.
  channel.key = VertexMapShaderTag(channel.shader, doc);
  // Weights read by key bypass the shader, so its invert option has to be remembered here and
  // applied in Vary.
  channel.invert = channel.key && channel.shader->GetDataInstance()->GetBool(kVertexMapShaderInvert);
}

// Clearing the pointer and the flag along with the clone means that a second call finds nothing
// left to free.
void ScatterGenerator::FreeShaders() {
  for (ScatterVariationChannel* channel : {&_offset, &_scale, &_rotation}) {
    // A clone still prepared for sampling gives back what its InitRender took before it goes (else that leaks).
    if (channel->shader && channel->prepared) channel->shader->FreeRender();
    if (channel->shader) BaseShader::Free(channel->shader);
    channel->shader = nullptr;
    channel->prepared = false;
    channel->key = nullptr;
  }
}

void ScatterGenerator::PrepareSamplers() {
  for (ScatterGeo* sampler : _samplers) sampler->Prepare(_settings.mode);
  PrepareShaders();
  if (_settings.mode != kScatterSurface) return;
  for (size_t i = 0; i < _samplers.size(); ++i) {
    // Samplers of the same object type share one group and thus one table. The stored index is the
    // position in _samplers, which leads from a drawn table entry back to its sampler.
    ScatterSurfaceGroup& group = _groups[_samplers[i]->GetType()];
    group.samplers.push_back(_samplers[i]);
    group.surfaceIndices.push_back(static_cast<Int32>(i));
  }
  // The tables are built only after all samplers have been sorted into their groups, since each
  // table spans its whole group.
  for (auto& [type, group] : _groups) group.table.Build(group.samplers, group.surfaceIndices);
}

// The flag records whether InitRender succeeded, so FreeRender is called only for what was really
// prepared. If it failed, Vary leaves the shader out and uses the channel's plain vector. Channels
// already prepared are skipped.
void ScatterGenerator::PrepareShaders() {
  for (ScatterVariationChannel* channel : {&_offset, &_scale, &_rotation})
    if (channel->shader && !channel->prepared)
      channel->prepared = channel->shader->InitRender(_renderInit) == INITRENDERRESULT_OK;
}

// The index i runs on across all samplers and never passes points.count, the room the caller
// offers. What is left unfilled is cut off at the end.
void ScatterGenerator::PlacePoints(ScatterPointData& points) {
  ScatterSample sample;
  UInt32 i = 0;
  const ScatterMode mode = _settings.mode;
  if (mode == kScatterVertices || mode == kScatterPolygons) {
    for (size_t b = 0; b < _samplers.size(); ++b) {
      ScatterGeo* sampler = _samplers[b];
      for (Int32 k = 0; k < _counts[b] && i < points.count; ++k) {
        sample.surfaceIndex = static_cast<Int32>(b);
        if (mode == kScatterVertices) {
          sample.elementIndex = sampler->GetVertexElement(k);
          sampler->SampleVertex(_settings, sample);
        } else {
          sample.elementIndex = sampler->GetElementIndex(k);
          sampler->SampleCentre(_settings, sample);
        }
        StorePoint(sample, points, i++);
      }
    }
  } else if (mode == kScatterEdges) {
    const Int32 perEdge = _settings.pointsPerEdge;
    // Each edge is split into equal steps with one point in each: 4 points give a step size of
    // 0.25 and starts at 0, 0.25, 0.5 and 0.75.
    _settings.stepSize = 1.0 / perEdge;
    for (size_t b = 0; b < _samplers.size(); ++b) {
      ScatterGeo* sampler = _samplers[b];
      for (Int32 e = 0; e < sampler->GetEdgeSampleCount(); ++e)
        for (Int32 k = 0; k < perEdge && i < points.count; ++k) {
          _settings.stepStart = k * _settings.stepSize;
          sample.surfaceIndex = static_cast<Int32>(b);
          sample.elementIndex = sampler->GetEdgeElement(e);
          sampler->SampleEdge(_settings, sample);
          StorePoint(sample, points, i++);
        }
    }
  } else if (mode == kScatterSurface) {
    // Groups whose total is 0 have no distribution to draw from: they take no part.
    std::vector<ScatterSurfaceGroup*> groups;
    for (auto& [type, group] : _groups)
      if (group.table.GetTotal() > 0.0) groups.push_back(&group);
    const size_t n = groups.size();
    bool placing = n > 0;
    for (; placing && i < points.count; ++i) {
      ScatterSurfaceGroup* group = groups[0];
      // One draw chooses the group: with 3 groups, 0.7 gives 2.1 and so group 2. The min keeps a
      // draw of exactly 1.0 from indexing past the end.
      if (n > 1) group = groups[std::min(n - 1, static_cast<size_t>(n * _settings.random.Get01()))];
      WeightedElementTable& table = group->table;
      bool placed = false;
      // An element that cannot take a point is removed and another is drawn, so the loop ends at
      // the latest when the table is empty. Removals last, so later points do not try the same
      // element again.
      while (!placed && !table.IsEmpty()) {
        const Int32 p = table.Search(_settings.random.Get01());
        if (p < 0) break;
        const WeightedElement& entry = table.GetEntry(p);
        sample.surfaceIndex = entry.surfaceIndex;
        sample.elementIndex = entry.elementIndex;
        placed = _samplers[static_cast<size_t>(entry.surfaceIndex)]->SampleSurface(_settings, sample);
        if (!placed) table.Remove(p);
      }
      // If the drawn group can no longer take a point, placing ends here and the points stored so
      // far are kept.
      if (!placed) break;
      StorePoint(sample, points, i);
    }
  }
  // Fewer points than asked for may have been stored; the later steps loop up to this count and
  // must not read entries that were never written.
  points.count = std::min(points.count, i);
}

void ScatterGenerator::StorePoint(ScatterSample& sample, ScatterPointData& points, UInt32 i) {
  ScatterGeo* sampler = _samplers[static_cast<size_t>(sample.surfaceIndex)];
  Matrix& m = points.matrices[i];
  // The position has to be set before OrientPoint, which measures the direction to a target from
  // it.
  m.off = sample.worldPosition;
  OrientPoint(sample, m);
  sampler->GetUV(sample, _settings.mode);
  points.u[i] = sample.u;
  points.v[i] = sample.v;
  if (points.attributeKeys.empty()) return;
  // The weights come back in the order of attributeKeys, so one index serves both lists. A key
  // without an array among the points is passed over.
  sampler->GetAttributeWeights(sample, points.attributeKeys, _settings.mode);
  for (size_t k = 0; k < points.attributeKeys.size() && k < sample.attributeValues.size(); ++k)
    if (Float32* values = points.Attribute(points.attributeKeys[k])) values[i] = sample.attributeValues[k];
}

// Builds the point's axes from two directions. The up direction becomes the Y axis exactly, while
// the facing direction merely settles the turn around it and need not be perpendicular.
void ScatterGenerator::OrientPoint(ScatterSample& sample, Matrix& point) {
  ScatterGeo* sampler = _samplers[static_cast<size_t>(sample.surfaceIndex)];
  const Matrix& surface = sampler->GetMatrix();
  Vector up(0.0, 1.0, 0.0);
  switch (_upMode) {
    case kUpFixed: up = AxisOf(surface, _upAxis); break;
    case kUpNormal: {
      sampler->GetNormal(sample, _settings.mode);
      const Vector& n = sample.normal;
      // The normal is in the surface's own space; combining the matrix axes turns it to world
      // space without adding the offset. Any scale in the axes changes its length, which
      // Normalized evens out below.
      up = surface.v1 * n.x + surface.v2 * n.y + surface.v3 * n.z;
      if (_upInvert) up = -up;
      break;
    }
    case kUpTarget:
      // Without a target, up stays at world +Y.
      if (_upTarget) {
        up = _upTarget->GetMg().off - point.off;
        if (_upInvert) up = -up;
      }
      break;
    default: break;
  }
  Vector face;
  BaseObject* target = nullptr;
  switch (_faceMode) {
    case kFaceFixed: face = AxisOf(surface, _faceAxis); break;
    case kFaceSurface: target = _surface; break;
    case kFaceCamera: target = _camera; break;
    case kFaceTarget: target = _faceTarget; break;
    default: break;
  }
  // The invert option affects only directions towards a target, not a fixed axis. With no target
  // the direction stays zero and the fallbacks below take over.
  if (target) {
    face = target->GetMg().off - point.off;
    if (_faceInvert) face = -face;
  }
  const Vector y = Normalized(up);
  const Vector s = Normalized(face);
  // On an unrotated surface, up +Y and facing -Z give x = +X and a third axis of +Z, the identity.
  // The point's -Z side is therefore the one that looks in the facing direction.
  Vector x = Cross(s, y);
  // The product is zero when the facing direction is missing or parallel to up. World Z then
  // stands in for it, and if up itself lies along Z, world X does.
  if (x == Vector()) x = Cross(y, Vector(0.0, 0.0, -1.0));
  if (x == Vector()) x = Cross(y, Vector(-1.0, 0.0, 0.0));
  x = Normalized(x);
  point.v1 = x;
  point.v2 = y;
  point.v3 = Normalized(Cross(x, y));
}

// Returns the channel's vector for point i, scaled by a weight or shader value and then shortened
// at random. Painted weights take precedence over sampling the shader; with neither, the vector is
// used unscaled.
Vector ScatterGenerator::Vary(ScatterVariationChannel& channel, const ScatterPointData& points, UInt32 i,
                              RandomGenerator& random) {
  Vector vector = channel.vector;
  const Float32* values = channel.key ? points.Attribute(channel.key) : nullptr;
  bool modulated = true;
  Float f = 1.0;
  if (values) {
    f = values[i];
  } else if (channel.shader && channel.prepared) {
    _channelData.p = Vector(points.u ? points.u[i] : 0.0, points.v ? points.v[i] : 0.0, 0.0);
    f = ShaderValue(channel.shader, _channelData);
  } else {
    modulated = false;
  }
  if (modulated) {
    if (channel.key && channel.invert) f = 1.0 - f;
    vector *= f;
  }
  // One draw shortens all three components alike: for a component of 10, an amount of 0.5 and a
  // draw of 0.6, 10 - 10 * 0.3 leaves 7. With amounts up to 1 the result lies between (1 - amount)
  // times the vector and the full vector.
  if (channel.randomAmount > 0.0) vector -= vector * (channel.randomAmount * random.Get01());
  return vector;
}

void ScatterGenerator::ApplyVariations(ScatterPointData& points) {
  // Shader and random amount only multiply the vector, so a zero offset or rotation stays zero
  // whatever they are. A scale of one can still be changed by them, hence the longer test below.
  const bool offset = _offset.vector != Vector();
  const bool scale =
      !(_scale.vector == Vector(1.0, 1.0, 1.0) && !_scale.shader && _scale.randomAmount == 0.0);
  const bool rotation = _rotation.vector != Vector();
  if (!offset && !scale && !rotation) return;
  // A generator for each channel keeps the channels independent: switching on a random offset does
  // not alter the random scales.
  RandomGenerator offsetRandom, scaleRandom, rotationRandom;
  offsetRandom.Init(_variationSeed);
  scaleRandom.Init(_variationSeed + 1);
  rotationRandom.Init(_variationSeed + 2);
  for (UInt32 i = 0; i < points.count; ++i) {
    Matrix& m = points.matrices[i];
    // The offset is added along the world axes, not the point's own, and neither scale nor
    // rotation below changes the position.
    if (offset) m.off += Vary(_offset, points, i, offsetRandom);
    if (scale) {
      const Vector k = Vary(_scale, points, i, scaleRandom);
      m.v1 *= k.x;
      m.v2 *= k.y;
      m.v3 *= k.z;
    }
    if (rotation) {
      const Vector angles = Vary(_rotation, points, i, rotationRandom);
      Matrix r;
      AnglesToRotationMatrix(Vector(angles.y, angles.x, angles.z), r);
      // The copy is needed because every new axis combines all three old ones, and v1 is
      // overwritten before v2 and v3 are worked out. The rotation thus acts in the point's own,
      // already scaled frame.
      const Matrix old = m;
      m.v1 = old.v1 * r.v1.x + old.v2 * r.v1.y + old.v3 * r.v1.z;
      m.v2 = old.v1 * r.v2.x + old.v2 * r.v2.y + old.v3 * r.v2.z;
      m.v3 = old.v1 * r.v3.x + old.v2 * r.v3.y + old.v3 * r.v3.z;
    }
  }
}

void ScatterGenerator::AssignShapes(ScatterPointData& points) {
  // The picker gets the number of points asked for, so its total does not change when fewer could
  // be placed.
  _picker.pointCount = static_cast<Int32>(points.requestedCount);
  points.shapeColors.clear();
  points.hasColors = false;
  // Builds one colour entry per shape, in the order of _shapes, so that a shape index also finds
  // its colour. A single shape with its own colour is enough to turn hasColors on.
  for (BaseObject* shape : _shapes) {
    ObjectColorProperties properties;
    shape->GetColorProperties(&properties);
    ScatterShapeColor entry{properties.color, properties.usecolor, properties.xray};
    if (properties.usecolor != ID_BASEOBJECT_USECOLOR_OFF)
      points.hasColors = true;
    else
      entry.color = _defaultColor;
    points.shapeColors.push_back(entry);
  }
  std::vector<Vector> centres, halves;
  // Bounds are gathered only when a pivot is set. The loop below reads them for pivots 1 to 3
  // alone, so it never indexes the empty lists.
  if (_pivot != 0)
    for (BaseObject* shape : _shapes) {
      centres.push_back(shape->GetMp());
      // A shape may declare its own size, as the overlap test takes it.
      Vector half = shape->GetRad();
      GetScatterBoundsOverride(shape, half);
      halves.push_back(half);
    }
  const Int32 shapeCount = static_cast<Int32>(_shapes.size());
  for (UInt32 i = 0; i < points.count; ++i) {
    const Int32 index = _picker.Pick(static_cast<Int32>(i));
    points.shapeIndices[i] = index;
    // An index outside the shape list is kept as it is, but the point gets the default colour and
    // no pivot shift.
    if (index < 0 || index >= shapeCount) {
      points.colors[i] = _defaultColor;
      continue;
    }
    points.colors[i] = points.shapeColors[static_cast<size_t>(index)].color;
    if (_pivot < 1 || _pivot > 3) continue;
    const Vector& c = centres[static_cast<size_t>(index)];
    const Vector& h = halves[static_cast<size_t>(index)];
    // Pivot 1 is the middle of the bottom, 3 the middle of the top and 2 the centre. For a shape
    // centred at 0 with a half height of 50, pivot 1 gives y = -50, so the point moves up by 50
    // and the shape stands on the surface.
    const Vector p = _pivot == 1 ? Vector(c.x, c.y - h.y, c.z) : _pivot == 3 ? Vector(c.x, c.y + h.y, c.z) : c;
    Matrix& m = points.matrices[i];
    // The shift runs along the point's own axes, so it follows their scale and rotation; that is
    // why the variations must already be applied.
    m.off -= m.v1 * p.x + m.v2 * p.y + m.v3 * p.z;
  }
}

// Copies the points into a MoData, lets the effectors change it and copies the result back.
// Without effectors it returns at once and the points are not compacted here.
void ScatterGenerator::ApplyEffectors(ScatterPointData& points) {
  if (_effectors.empty()) return;
  struct MoDataDeleter {
    void operator()(MoData* data) const { MoData::Free(data); }
  };
  std::unique_ptr<MoData, MoDataDeleter> mo(MoData::Alloc());
  const Int32 n = static_cast<Int32>(points.count);
  mo->SetCount(n);
  if (points.matrices && mo->AddArray(MODATA_MATRIX, DTYPE_MATRIX))
    std::copy_n(points.matrices, n, static_cast<Matrix*>(mo->GetArray(MODATA_MATRIX)));
  if (points.u && points.v && mo->AddArray(MODATA_UVW, DTYPE_VECTOR)) {
    auto* uvw = static_cast<Vector*>(mo->GetArray(MODATA_UVW));
    for (Int32 i = 0; i < n; ++i) uvw[i] = Vector(points.u[i], points.v[i], 0.0);
  }
  if (points.colors && mo->AddArray(MODATA_COLOR, DTYPE_COLOR)) {
    std::copy_n(points.colors, n, static_cast<Vector*>(mo->GetArray(MODATA_COLOR)));
    // Effectors may write colours, so the points count as coloured even if no shape has a colour
    // of its own.
    points.hasColors = true;
  }
  if (points.keepFlags && mo->AddArray(MODATA_FLAGS, DTYPE_LONG)) {
    auto* flags = static_cast<Int32*>(mo->GetArray(MODATA_FLAGS));
    // 5 and 4 differ only in bit 0, the bit that is read back as the keep flag afterwards.
    for (Int32 i = 0; i < n; ++i) flags[i] = points.keepFlags[i] ? 5 : 4;
  }
  if (_cloneMode) mo->AddArray(MODATA_CLONE, DTYPE_REAL);
  // All effectors work on the same MoData in list order, so each one starts from what the ones
  // before it left.
  for (const Effector& effector : _effectors) {
    EffectorMessage message{_scatter, mo.get(), effector.strength, 0};
    effector.object->Message(MSG_EXECUTE_EFFECTOR, &message);
  }
  if (const auto* matrices = static_cast<const Matrix*>(mo->GetArray(MODATA_MATRIX)))
    std::copy_n(matrices, n, points.matrices);
  if (const auto* colors = static_cast<const Vector*>(mo->GetArray(MODATA_COLOR))) std::copy_n(colors, n, points.colors);
  if (const auto* flags = static_cast<const Int32*>(mo->GetArray(MODATA_FLAGS)))
    for (Int32 i = 0; i < n; ++i) points.keepFlags[i] = flags[i] & 1;
  if (const auto* clones = static_cast<const Float*>(mo->GetArray(MODATA_CLONE))) {
    const Int32 shapes = static_cast<Int32>(_shapes.size());
    for (Int32 i = 0; i < n; ++i)
      points.shapeIndices[i] = std::min(shapes - 1, std::max(0, static_cast<Int32>(shapes * clones[i])));
  }
  // Compacting has to wait until everything is copied back, because the arrays above are matched
  // by the old indices and count.
  points.Compact();
}

// Shapes follow the variations because the pivot shift needs the final axes. Effectors come last
// so that they receive finished matrices and colours and can still override them.
void ScatterGenerator::GenerateBatch(ScatterPointData& points) {
  PlacePoints(points);
  ApplyVariations(points);
  AssignShapes(points);
  ApplyEffectors(points);
}

// Ends the render state only. The shader clones stay with their channels until FreeShaders, and
// clearing the flag lets PrepareShaders ready them again.
void ScatterGenerator::FinishGeneration() {
  for (ScatterGeo* sampler : _samplers) sampler->Release(_settings.mode);
  for (ScatterVariationChannel* channel : {&_offset, &_scale, &_rotation})
    if (channel->shader && channel->prepared) {
      channel->shader->FreeRender();
      channel->prepared = false;
    }
}

void ScatterGenerator::ApplyDensityShader(BaseObject* scatter, BaseDocument* doc, BaseShader* shader,
                                          ScatterPointData& points) {
  if (!shader || points.count == 0 || !points.keepFlags) return;
  const Float32* values = nullptr;
  Bool invert = false;
  bool prepared = false;
  if (shader->GetType() == Xvertexmap) {
    const BaseList2D* tag = VertexMapShaderTag(shader, doc);
    values = tag ? points.Attribute(tag) : nullptr;
    // The weights exist only if the tag was among the points' attribute keys; otherwise all points
    // stay.
    if (!values) return;
    invert = shader->GetDataInstance()->GetBool(kVertexMapShaderInvert);
  } else {
    if (!points.u || !points.v) return;
    InitRenderStruct init;
    init.doc = doc;
    init.time = doc ? doc->GetTime() : BaseTime();
    const Int32 result = shader->InitRender(init);
    // A shader that cannot be prepared is logged and the points are left as they are, not thinned
    // out.
    if (result != INITRENDERRESULT_OK) {
      LogError("%s: Failed to sample density shader in Ostrel Scatter object, %s",
               scatter->GetName().GetUtf8().c_str(), DensityShaderFailure(result));
      return;
    }
    prepared = true;
  }
  RandomGenerator random;
  // The fixed seed makes the same points survive each time for the same input, independent of the
  // object's own seeds.
  random.Init(42);
  ChannelData cd;
  cd.t = BaseTime(doc ? SecondsOf(doc->GetTime()) : 0.0);
  cd.texflag = 1;
  for (UInt32 i = 0; i < points.count; ++i) {
    Float value;
    if (values) {
      value = values[i];
    } else {
      cd.p = Vector(points.u[i], points.v[i], 0.0);
      value = ShaderValue(shader, cd);
    }
    if (invert) value = 1.0 - value;
    // The value acts as the chance of staying: at 0.3 a draw of 0.25 keeps the point and 0.31
    // drops it. One number is drawn per point whatever the value, so a local change in density
    // leaves the draws of the other points alone.
    points.keepFlags[i] = random.Get01() <= value ? 1 : 0;
  }
  if (prepared) shader->FreeRender();
  points.Compact();
}
