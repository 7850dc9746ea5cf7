// Tags: owner lookup, variable per-element data, selections, texture tags.
#include <cstring>
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "elements/element_internal.h"
#include "elements/registry_internal.h"

// Creates tags through the element factory, keeps their data and copies it with them. Typed Alloc
// functions narrow the new element with dynamic_cast, and variable tags then size a zeroed byte
// buffer of count times element size. UVW and colour entries move between that buffer and plain
// structs by memcpy after a range check; a write marks the tag dirty, which OnDirty also counts on
// the document. Each CopyInto runs its base class first, stops if that fails, and then adds its
// own fields. GenerateUVW returns a new UVW tag, cloned from an existing one or computed from a
// flat projection.
BaseTag* BaseTag::Alloc(Int32 type) {
  BaseList2D* element = ElementFactory::Create(type, false);
  if (auto* tag = dynamic_cast<BaseTag*>(element)) return tag;
  // The factory may have made an element that is no tag; it has no other owner, so it is deleted
  // here. Deleting null does nothing.
  delete element;
  return nullptr;
}

void BaseTag::Free(BaseTag*& tag) {
  // BaseList2D::Free gets a base-class pointer of its own, so the caller's pointer has to be
  // cleared separately.
  BaseList2D* e = tag;
  BaseList2D::Free(e);
  tag = nullptr;
}

BaseObject* BaseTag::GetObject() const {
  // Objects are the only elements of the object class.
  BaseList2D* main = GetMain();
  // Null for a tag without a main element or on something other than an object; the class check is
  // what permits the static_cast.
  return main && main->GetClassification() == Obase ? static_cast<BaseObject*>(main) : nullptr;
}

Int32 BaseTag::GetInfo() const {
  const PluginRegistration* reg = host_registry::FindElementType(_type);
  return reg ? reg->info : 0;
}

void BaseTag::OnDirty(Int32 flags) {
  // A tag outside a document has no counter to bump and gets just the base handling.
  if (BaseDocument* doc = GetDocument()) doc->BumpHDirty(HDIRTYFLAGS_TAG);
  BaseList2D::OnDirty(flags);
}

VariableTag* VariableTag::Alloc(Int32 type, Int32 count) {
  BaseTag* tag = BaseTag::Alloc(type);
  auto* variable = dynamic_cast<VariableTag*>(tag);
  if (!variable || !variable->Resize(count)) {
    // Freed through tag, since variable is null when the element is of another tag class.
    BaseTag::Free(tag);
    return nullptr;
  }
  return variable;
}

// Discards the old contents: every byte is zero afterwards, even if the count is unchanged. A
// negative count changes nothing. For example, 3 elements of 16 bytes give 48 zero bytes; the
// product is formed in size_t so it does not overflow Int32.
Bool VariableTag::Resize(Int32 count) {
  if (count < 0) return false;
  _count = count;
  _bytes.assign(static_cast<size_t>(count) * static_cast<size_t>(_elementSize), 0);
  SetDirty(DIRTYFLAGS_DATA);
  return true;
}

// The element size is not copied, so dest must be a variable tag with the same one, or its count
// and bytes would not match.
Bool VariableTag::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseTag::CopyInto(dest, flags, trans)) return false;
  auto* d = static_cast<VariableTag*>(dest);
  d->_count = _count;
  d->_bytes = _bytes;
  return true;
}

UVWTag::UVWTag(Int32 type) : VariableTag(type, static_cast<Int32>(sizeof(UVWStruct))) {}

UVWTag* UVWTag::Alloc(Int32 polygonCount) { return dynamic_cast<UVWTag*>(VariableTag::Alloc(Tuvw, polygonCount)); }

// An index out of range yields a default UVWStruct, not an error.
UVWStruct UVWTag::GetSlow(Int32 polygon) const {
  UVWStruct uvw;
  if (polygon >= 0 && polygon < _count) std::memcpy(&uvw, _bytes.data() + static_cast<size_t>(polygon) * sizeof(UVWStruct), sizeof uvw);
  return uvw;
}

void UVWTag::SetSlow(Int32 polygon, const UVWStruct& uvw) {
  if (polygon < 0 || polygon >= _count) return;
  std::memcpy(_bytes.data() + static_cast<size_t>(polygon) * sizeof(UVWStruct), &uvw, sizeof uvw);
  SetDirty(DIRTYFLAGS_DATA);
}

// Both ends are included, and indices already selected stay selected. With min above max nothing
// is added.
Bool BaseSelect::SelectAll(Int32 min, Int32 max) {
  for (Int32 i = min; i <= max; ++i) _selected.insert(i);
  return true;
}

// Counts runs of consecutive indices, relying on the selection being walked in ascending order: 1,
// 2, 5 gives 2 segments.
Int32 BaseSelect::GetSegments() const {
  Int32 segments = 0;
  Int32 previous = 0;
  bool first = true;
  for (Int32 i : _selected) {
    // Without the first flag, a selection starting at 1 would look like a continuation of the
    // initial previous value 0 and its run would be missed.
    if (first || i != previous + 1) ++segments;
    previous = i;
    first = false;
  }
  return segments;
}

// Rebuilds the runs in order and reports the one numbered segment, counted from 0. With 2, 3, 7
// selected, segment 0 is 2 to 3; if maxElements is 3 it is cut to 2 to 2, and segment 1 fails
// because 7 is beyond the limit. On failure the outputs are not written.
Bool BaseSelect::GetRange(Int32 segment, Int32 maxElements, Int32* first, Int32* last) const {
  Int32 current = -1, start = 0, previous = 0;
  bool begun = false;
  auto emit = [&](Int32 a, Int32 b) {
    if (current != segment) return false;
    if (a >= maxElements) return false;
    if (first) *first = a;
    if (last) *last = b < maxElements ? b : maxElements - 1;
    return true;
  };
  for (Int32 i : _selected) {
    if (!begun || i != previous + 1) {
      // A run's end is known only when the next run starts, so the previous run is offered here
      // before start is overwritten.
      if (begun && emit(start, previous)) return true;
      ++current;
      start = i;
      begun = true;
    }
    previous = i;
  }
  // The last run has no successor to trigger the check in the loop, so it is offered here; an
  // empty selection returns false.
  return begun && emit(start, previous);
}

SelectionTag* SelectionTag::Alloc(Int32 type) { 
  BaseTag* tag = BaseTag::Alloc(type);
  if (auto* s = dynamic_cast<SelectionTag*>(tag)) return s;
  BaseTag::Free(tag);
  return nullptr;
}

Bool SelectionTag::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseTag::CopyInto(dest, flags, trans)) return false;
  return _select.CopyTo(&static_cast<SelectionTag*>(dest)->_select);
}

TextureTag* TextureTag::Alloc() { return dynamic_cast<TextureTag*>(BaseTag::Alloc(Ttexture)); }

BaseMaterial* TextureTag::GetMaterial(Bool ignoreDocument) const {
  // The Mbase filter is what the static_cast below relies on.
  BaseList2D* m = _data.GetLink(TEXTURETAG_MATERIAL, ignoreDocument ? nullptr : GetDocument(), Mbase);
  return static_cast<BaseMaterial*>(m);
}

void TextureTag::SetMl(const Matrix& m) {
  _textureMatrix = m;
  SetDirty(DIRTYFLAGS_DATA);
}

Bool TextureTag::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseTag::CopyInto(dest, flags, trans)) return false;
  // The matrix is a member outside the tag's container, so the base copy does not bring it along.
  static_cast<TextureTag*>(dest)->_textureMatrix = _textureMatrix;
  return true;
}

void TextureTag::SetMaterial(BaseMaterial* material) {
  _data.SetLink(TEXTURETAG_MATERIAL, material);
  SetDirty(DIRTYFLAGS_DATA);
}

// ---- Vertex colours

VertexColorTag* VertexColorTag::Alloc(Int32 count, Bool perPoint) {
  auto* tag = dynamic_cast<VertexColorTag*>(BaseTag::Alloc(Tvertexcolor));
  if (tag) tag->SetPerPointMode(perPoint, count);
  return tag;
}

// The count means points in one mode and polygons in the other, with four corner slots per
// polygon: 5 polygons need 20 slots. Changing the mode resets all stored colours, because Resize
// zeroes the buffer.
void VertexColorTag::SetPerPointMode(Bool perPoint, Int32 count) {
  _perPoint = perPoint;
  Resize(perPoint ? count : count * 4);
}

ColorA32 VertexColorTag::ColorAt(Int32 slot) const {
  ColorA32 color;
  if (slot >= 0 && slot < _count)
    std::memcpy(&color, _bytes.data() + static_cast<size_t>(slot) * sizeof(ColorA32), sizeof color);
  return color;
}

void VertexColorTag::SetColorAt(Int32 slot, const ColorA32& color) {
  if (slot < 0 || slot >= _count) return;
  std::memcpy(_bytes.data() + static_cast<size_t>(slot) * sizeof(ColorA32), &color, sizeof color);
  SetDirty(DIRTYFLAGS_DATA);
}

// Asking in the wrong mode gives a default colour, since the slots are then laid out by polygon
// corner.
ColorA32 VertexColorTag::GetPointColor(Int32 point) const { return _perPoint ? ColorAt(point) : ColorA32(); }

void VertexColorTag::SetPointColor(Int32 point, const ColorA32& color) {
  if (_perPoint) SetColorAt(point, color);
}

ColorA32 VertexColorTag::GetPolygonColor(Int32 polygon, Int32 corner) const {
  if (_perPoint || corner < 0 || corner > 3) return ColorA32();
  // Polygon 2, corner 3 is slot 11. The corner check above matters because corner 4 would land on
  // polygon 3's first slot.
  return ColorAt(polygon * 4 + corner);
}

void VertexColorTag::SetPolygonColor(Int32 polygon, Int32 corner, const ColorA32& color) {
  if (!_perPoint && corner >= 0 && corner <= 3) SetColorAt(polygon * 4 + corner, color);
}

Bool VertexColorTag::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!VariableTag::CopyInto(dest, flags, trans)) return false;
  // The mode must travel with the bytes, or the copy would read its slots in the wrong layout.
  static_cast<VertexColorTag*>(dest)->_perPoint = _perPoint;
  return true;
}

// ---- Subdivision weights

SubdivisionWeightTag* SubdivisionWeightTag::Alloc() {
  return dynamic_cast<SubdivisionWeightTag*>(BaseTag::Alloc(Tsdsweight));
}

void SubdivisionWeightTag::SetWeights(std::vector<Float32> pointWeights, std::vector<Float32> edgeWeights) {
  _pointWeights = std::move(pointWeights);
  _edgeWeights = std::move(edgeWeights);
  // Edge weights come four to a polygon; an incomplete last group is cut off, so 10 values become
  // 8. Message depends on this for its polygon count.
  _edgeWeights.resize(_edgeWeights.size() / 4 * 4);
  SetDirty(DIRTYFLAGS_DATA);
}

Bool SubdivisionWeightTag::Message(Int32 type, void* data) {
  if (type == MSG_GETSUBDIVISIONWEIGHTS && data) {
    auto* weights = static_cast<SubdivisionWeights*>(data);
    weights->pointCount = static_cast<Int32>(_pointWeights.size());
    weights->polygonCount = static_cast<Int32>(_edgeWeights.size() / 4);
    // These pointers lead into the tag's own vectors and become invalid when the weights are
    // replaced or the tag is destroyed.
    weights->pointWeights = _pointWeights.data();
    weights->edgeWeights = _edgeWeights.data();
    return true;
  }
  return BaseTag::Message(type, data);
}

Bool SubdivisionWeightTag::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseTag::CopyInto(dest, flags, trans)) return false;
  auto* copy = static_cast<SubdivisionWeightTag*>(dest);
  copy->_pointWeights = _pointWeights;
  copy->_edgeWeights = _edgeWeights;
  return true;
}

// ---- Stick Texture

StickTextureTag* StickTextureTag::Alloc() { return dynamic_cast<StickTextureTag*>(BaseTag::Alloc(Tsticktexture)); }

Bool StickTextureTag::Record(const PointObject* object) {
  if (!object) return false;
  // Takes a snapshot, so later changes to the object's points do not alter the recording.
  SetRecordedPoints(std::vector<Vector>(object->GetPointR(), object->GetPointR() + object->GetPointCount()));
  return true;
}

void StickTextureTag::SetRecordedPoints(std::vector<Vector> points) {
  _points = std::move(points);
  SetDirty(DIRTYFLAGS_DATA);
}

Bool StickTextureTag::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseTag::CopyInto(dest, flags, trans)) return false;
  static_cast<StickTextureTag*>(dest)->_points = _points;
  return true;
}

// ---- UVW generation

UVWTag* GenerateUVW(const BaseObject* object, const Matrix& objectMatrix, const TextureTag* tag,
                    const Matrix& textureMatrix, BaseDraw* view) {
  (void)view;
  if (!object || !tag || !object->IsInstanceOf(Opolygon)) return nullptr;
  const auto* polygonObject = static_cast<const PolygonObject*>(object);
  const Int32 polygonCount = polygonObject->GetPolygonCount();
  if (polygonCount == 0) return nullptr;
  const BaseContainer* data = tag->GetDataInstance();
  const Int32 projection = data->GetInt32(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_UVW);
  if (projection == TEXTURETAG_PROJECTION_UVW) {
    for (BaseTag* t = object->GetFirstTag(); t; t = t->GetNext())
      if (t->GetType() == Tuvw) return dynamic_cast<UVWTag*>(t->GetClone(COPYFLAGS_NONE));
    return nullptr;
  }
  if (projection != TEXTURETAG_PROJECTION_FLAT) return nullptr;
  UVWTag* uvw = UVWTag::Alloc(polygonCount);
  if (!uvw) return nullptr;
  // Object space → world → the projection's own space.
  const Matrix toProjection = ~(textureMatrix * tag->GetMl()) * objectMatrix;
  const Float offsetX = data->GetFloat(TEXTURETAG_OFFSETX, 0.0), offsetY = data->GetFloat(TEXTURETAG_OFFSETY, 0.0);
  const Float lengthX = data->GetFloat(TEXTURETAG_LENGTHX, 1.0), lengthY = data->GetFloat(TEXTURETAG_LENGTHY, 1.0);
  const Vector* points = polygonObject->GetPointR();
  const Int32 pointCount = polygonObject->GetPointCount();
  // Maps x from -1..1 to u 0..1 and flips y, so y = 1 gives v = 0. With x = 0.5, offset 0.25 and
  // length 0.5, u is 0.75 and the result is 1.0. A zero length gives 0 instead of a division by
  // zero, and a bad point index gives a zero vector.
  auto project = [&](Int32 index) {
    if (index < 0 || index >= pointCount) return Vector();
    const Vector local = toProjection * points[index];
    const Float u = (local.x + 1.0) * 0.5, v = (1.0 - local.y) * 0.5;
    return Vector(lengthX != 0.0 ? (u - offsetX) / lengthX : 0.0, lengthY != 0.0 ? (v - offsetY) / lengthY : 0.0, 0.0);
  };
  for (Int32 i = 0; i < polygonCount; ++i) {
    const CPolygon& p = polygonObject->GetPolygonR()[i];
    uvw->SetSlow(i, {project(p.a), project(p.b), project(p.c), project(p.d)});
  }
  return uvw;
}
