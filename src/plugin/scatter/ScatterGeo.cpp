/*
 * Keeps the state that concrete samplers share: the object and its matrix, the selection tag and
 * the lists of selected vertices and edges. Init resets that state and takes the object;
 * ApplySelection then sets the one flag that decides whether counts and indices go through the
 * lists or straight to the object's elements. A free function blends map and colour values over up
 * to three points.
 */
#include "plugin/scatter/ScatterGeo.h"

#include "c4d_basetag.h"
#include "c4d_hosttypes.h"

namespace {

constexpr Int32 kPolygonSelection = 5673;
constexpr Int32 kPointSelection = 5674;
constexpr Int32 kEdgeSelection = 5701;

// A vertex colour counts as the mean of its four components: (1, 0.5, 0, 1) gives 0.625. An index
// out of range yields 0 from a vertex map but 0.25 from a per-point colour tag, so only a weight
// of 0 keeps such a point out of a blend.
Float32 ValueAt(const BaseList2D* key, Int32 point) {
  if (key->GetType() == Tvertexmap) {
    const auto* tag = static_cast<const VariableTag*>(key);
    if (point < 0 || point >= tag->GetDataCount()) return 0.0f;
    return static_cast<const Float32*>(tag->GetLowlevelDataAddressR())[point];
  }
  const auto* tag = static_cast<const VertexColorTag*>(key);
  if (!tag->IsPerPointColor()) return 0.0f;
  if (point < 0 || point >= tag->GetDataCount()) return 0.25f;
  const ColorA32 c = tag->GetPointColor(point);
  return 0.25f * (c.x + c.y + c.z + c.w);
}

}  // namespace

// Virtual dispatch in a destructor no longer reaches a derived Clear, so a derived sampler has to
// release its own resources itself.
ScatterGeo::~ScatterGeo() { ScatterGeo::Clear(); }

void ScatterGeo::FindSelectionTag(const String& name) {
  _selectionTag = nullptr;
  if (!_object || name.IsEmpty()) return;
  // The last matching tag on the object wins.
  for (BaseTag* tag = _object->GetFirstTag(); tag; tag = tag->GetNext()) {
    const Int32 type = tag->GetType();
    if ((type == kPolygonSelection || type == kPointSelection || type == kEdgeSelection) &&
        tag->GetName().Compare(name) == 0)
      _selectionTag = tag;
  }
}

// The lists are not filled here. Once a tag is found the counts follow whatever the lists hold, so
// they read 0 until a sampler has filled them.
void ScatterGeo::ApplySelection(const String& name, ScatterMode) {
  FindSelectionTag(name);
  _useSelection = _selectionTag != nullptr;
  if (!_selectionTag) {
    _selectedVertices.clear();
    _selectedEdges.clear();
  }
}

void ScatterGeo::Init(BaseObject* object, Bool owns, ScatterMode, const String&) {
  // Has to come first, because Clear also resets the object pointer.
  Clear();
  _object = object;
  _ownsObject = owns;
  if (object) _matrix = object->GetMg();
}

void ScatterGeo::Clear() {
  _object = nullptr;
  _points = nullptr;
  _selectionTag = nullptr;
  _pointCount = 0;
  _total = 0.0;
  _useSelection = false;
  _edges.clear();
  _selectedVertices.clear();
  _selectedEdges.clear();
}

Int32 ScatterGeo::GetElementCount() const { return GetVertexCount(); }
Int32 ScatterGeo::GetElementIndex(Int32 i) const { return GetVertexElement(i); }

Int32 ScatterGeo::GetVertexCount() const {
  return _useSelection ? static_cast<Int32>(_selectedVertices.size()) : _pointCount;
}

Int32 ScatterGeo::GetEdgeSampleCount() const {
  return _useSelection ? static_cast<Int32>(_selectedEdges.size()) : GetEdgeCount();
}

Int32 ScatterGeo::GetVertexElement(Int32 i) const { return _useSelection ? _selectedVertices[i] : i; }
Int32 ScatterGeo::GetEdgeElement(Int32 i) const { return _useSelection ? _selectedEdges[i] : i; }

// Expects elementIndex to be the object's own point index, as GetVertexElement returns it, not a
// position in the selection list.
void ScatterGeo::SampleVertex(ScatterSampleSettings&, ScatterSample& sample) {
  sample.localPosition = _points ? _points[sample.elementIndex] : Vector();
  sample.weights[0] = 1.0;
  sample.weights[1] = sample.weights[2] = 0.0;
  Place(sample);
}

void InterpolateVertexWeights(const std::vector<const BaseList2D*>& keys, std::vector<Float32>& out, Int32 a,
                              Int32 b, Int32 c, Float64 w0, Float64 w1, Float64 w2) {
  out.resize(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    const BaseList2D* key = keys[k];
    if (!key) continue;
    if (key->GetType() != Tvertexmap && key->GetType() != Tvertexcolor) {
      out[k] = 0.0f;
      continue;
    }
    // Weights 0.5, 0.3, 0.2 over map values 1, 0.5, 0 give 0.65.
    out[k] = static_cast<Float32>(w0 * ValueAt(key, a) + w1 * ValueAt(key, b) + w2 * ValueAt(key, c));
  }
}
