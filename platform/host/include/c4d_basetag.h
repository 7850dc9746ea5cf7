// Tags on objects: BaseTag, variable tags (per point/polygon data), selections, texture tags.
#pragma once
#pragma GCC visibility push(default)
#include <set>
#include <vector>
#include "c4d_baselist.h"
#include "c4d_math.h"

class BaseMaterial;
class BaseObject;
class BaseDraw;
class PointObject;

// Tag info flags (registered with the tag type).
enum : Int32 {
  TAG_VISIBLE = 1,
  TAG_MULTIPLE = 2,
  TAG_EXPRESSION = 4,
  TAG_TEMPORARY = 8,
};

class BaseTag : public BaseList2D {
public:
  // The plug-in object is freed while the element is whole (its Free sees this type).
  ~BaseTag() override { ReleaseNodeData(); }
  static BaseTag* Alloc(Int32 type);
  static void Free(BaseTag*& tag);

  BaseTag* GetNext() const { return static_cast<BaseTag*>(_next); }
  BaseTag* GetPred() const { return static_cast<BaseTag*>(_prev); }
  // The object carrying the tag, or null.
  BaseObject* GetObject() const;
  Int32 GetInfo() const;

protected:
  BaseTag(Int32 type) : BaseList2D(type, Tbase) {}
  void OnDirty(Int32 flags) override;
  friend class ElementFactory;

private:
  // The object the tag was last inserted into (identity only): a tag moved to another
  // object is told so with MSG_UPDATE.
  const BaseObject* _lastObject = nullptr;
  friend class BaseObject;
};

// A tag holding a fixed-size record per point or polygon (points 5600, polygons 5604, UVW
// 5671, normals 5711, vertex maps 5682, Phong data 5612 has none).
class VariableTag : public BaseTag {
public:
  static VariableTag* Alloc(Int32 type, Int32 count);
  Int32 GetDataCount() const { return _count; }
  Int32 GetDataSize() const { return _elementSize; }
  const void* GetLowlevelDataAddressR() const { return _bytes.data(); }
  void* GetLowlevelDataAddressW() { return _bytes.data(); }
  Bool Resize(Int32 count);

protected:
  VariableTag(Int32 type, Int32 elementSize) : BaseTag(type), _elementSize(elementSize) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  Int32 _elementSize;
  Int32 _count = 0;
  std::vector<unsigned char> _bytes;
  friend class ElementFactory;
};

// The vertex-colour tag (431000045): RGBA colours either one per point or four per polygon
// (one per corner a, b, c, d), as the per-point switch says.
class VertexColorTag : public VariableTag {
public:
  // A tag of count colours per point, or of count polygons' corner colours.
  static VertexColorTag* Alloc(Int32 count, Bool perPoint = true);
  Bool IsPerPointColor() const { return _perPoint; }
  // Switches the storage and sizes it (colours are cleared).
  void SetPerPointMode(Bool perPoint, Int32 count);
  ColorA32 GetPointColor(Int32 point) const;
  void SetPointColor(Int32 point, const ColorA32& color);
  // Corner 0..3 (a, b, c, d) of a polygon.
  ColorA32 GetPolygonColor(Int32 polygon, Int32 corner) const;
  void SetPolygonColor(Int32 polygon, Int32 corner, const ColorA32& color);

protected:
  VertexColorTag(Int32 type) : VariableTag(type, static_cast<Int32>(sizeof(ColorA32))) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  ColorA32 ColorAt(Int32 slot) const;
  void SetColorAt(Int32 slot, const ColorA32& color);
  Bool _perPoint = true;
  friend class ElementFactory;
};

// What a subdivision weight tag (1007579) answers to MSG_GETSUBDIVISIONWEIGHTS: its point
// and polygon counts, a crease weight per point and four per polygon (edges a-b, b-c, c-d,
// d-a). The arrays belong to the tag and stay valid until it changes.
enum : Int32 { MSG_GETSUBDIVISIONWEIGHTS = 23 };
struct SubdivisionWeights {
  Int32 pointCount = 0;
  Int32 polygonCount = 0;
  const Float32* pointWeights = nullptr;
  const Float32* edgeWeights = nullptr;
};

class SubdivisionWeightTag : public BaseTag {
public:
  static SubdivisionWeightTag* Alloc();
  void SetWeights(std::vector<Float32> pointWeights, std::vector<Float32> edgeWeights);
  Bool Message(Int32 type, void* data = nullptr) override;

protected:
  SubdivisionWeightTag(Int32 type) : BaseTag(type) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  std::vector<Float32> _pointWeights;
  std::vector<Float32> _edgeWeights;  // four per polygon
  friend class ElementFactory;
};

// The four UVW coordinates of a polygon's corners.
struct UVWStruct {
  Vector a, b, c, d;
};

class UVWTag : public VariableTag {
public:
  static UVWTag* Alloc(Int32 polygonCount);
  UVWStruct GetSlow(Int32 polygon) const;
  void SetSlow(Int32 polygon, const UVWStruct& uvw);

protected:
  UVWTag(Int32 type);
  friend class ElementFactory;
};

// A set of element indices (points, polygons or edges).
class BaseSelect {
public:
  Int32 GetCount() const { return static_cast<Int32>(_selected.size()); }
  Bool IsSelected(Int32 index) const { return _selected.count(index) != 0; }
  Bool Select(Int32 index) { return _selected.insert(index).second; }
  Bool Deselect(Int32 index) { return _selected.erase(index) != 0; }
  void DeselectAll() { _selected.clear(); }
  Bool SelectAll(Int32 min, Int32 max);
  // Number of runs of consecutive indices.
  Int32 GetSegments() const;
  // The inclusive range of run `segment` among indices below maxElements.
  Bool GetRange(Int32 segment, Int32 maxElements, Int32* first, Int32* last) const;
  Bool CopyTo(BaseSelect* dest) const { dest->_selected = _selected; return true; }

private:
  std::set<Int32> _selected;
};

// Selection tags: polygons 5673, points 5674, edges 5701.
class SelectionTag : public BaseTag {
public:
  static SelectionTag* Alloc(Int32 type);
  BaseSelect* GetBaseSelect() { return &_select; }
  const BaseSelect* GetBaseSelect() const { return &_select; }

protected:
  SelectionTag(Int32 type) : BaseTag(type) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  BaseSelect _select;
  friend class ElementFactory;
};

// The texture tag (5616): a material link plus projection settings and the texture matrix
// (the projection's placement in the object's space).
class TextureTag : public BaseTag {
public:
  static TextureTag* Alloc();
  BaseMaterial* GetMaterial(Bool ignoreDocument = false) const;
  void SetMaterial(BaseMaterial* material);
  const Matrix& GetMl() const { return _textureMatrix; }
  void SetMl(const Matrix& m);

protected:
  TextureTag(Int32 type) : BaseTag(type) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  Matrix _textureMatrix;
  friend class ElementFactory;
};

// The Stick Texture tag (5690): the object's points recorded at a rest state (object space),
// so that projected textures stay on a deforming object. Bool 1000 switches it on.
class StickTextureTag : public BaseTag {
public:
  static StickTextureTag* Alloc();
  Int32 GetRecordedPointCount() const { return static_cast<Int32>(_points.size()); }
  // Null when nothing is recorded.
  const Vector* GetRecordedPoints() const { return _points.empty() ? nullptr : _points.data(); }
  // Records the object's current points; false without object.
  Bool Record(const PointObject* object);
  void SetRecordedPoints(std::vector<Vector> points);

protected:
  StickTextureTag(Int32 type) : BaseTag(type) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  std::vector<Vector> _points;
  friend class ElementFactory;
};

// UVW coordinates of a polygon object's corners from a texture tag's projection, as a new
// tag that the caller frees (BaseTag::Free). objectMatrix places the object's points in the
// world, textureMatrix places the projection (then the tag's own texture matrix, GetMl).
// Flat projection maps the projection's x and y from -1..1 to u and v (v running down),
// then applies the tag's offsets and lengths; UVW projection copies the object's first UVW
// tag. Other projections, an object without polygons or a null argument give null.
UVWTag* GenerateUVW(const BaseObject* object, const Matrix& objectMatrix, const TextureTag* tag,
                    const Matrix& textureMatrix, BaseDraw* view);
#pragma GCC visibility pop
