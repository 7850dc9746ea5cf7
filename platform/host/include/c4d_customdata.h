// The host's own custom data types: in/exclude lists, spline curves, gradients and unit
// scales. GeData stores them by type id.
#pragma once
#pragma GCC visibility push(default)
#include <vector>
#include "c4d_baselist.h"
#include "c4d_gedata.h"
#include "c4d_math.h"

enum : Int32 {
  CUSTOMDATATYPE_GRADIENT = 1000481,
  CUSTOMDATATYPE_SPLINE = 1009060,
  CUSTOMDATATYPE_INEXCLUDE_LIST = 1009290,
  CUSTOMDATATYPE_LAYERSET = 200000044,
  CUSTOMDATATYPE_COLORPROFILE = 200000266,
  CUSTOMDATATYPE_UNITSCALE = 200000275,
};

// A list of linked elements, each with flags (bit 0 light/illumination, bit 2 shadow, bit 3
// children included, …, as the list's interface defines them).
class InExcludeData : public CustomDataType {
public:
  Int32 GetObjectCount() const { return static_cast<Int32>(_entries.size()); }
  // The element at an index when alive (and, with doc, in that document).
  BaseList2D* ObjectFromIndex(const BaseDocument* doc, Int32 index) const;
  Int32 GetFlags(Int32 index) const;
  void SetFlags(Int32 index, Int32 flags);
  // Appends an element (false when it is null or already listed).
  Bool InsertObject(BaseList2D* element, Int32 flags);
  Bool DeleteObject(Int32 index);
  Bool DeleteObject(const BaseList2D* element);
  // Index of an element, or -1.
  Int32 GetObjectIndex(const BaseDocument* doc, const BaseList2D* element) const;
  void Flush() { _entries.clear(); }
  friend Bool operator==(const InExcludeData& a, const InExcludeData& b);

private:
  struct Entry {
    BaseLink link;
    Int32 flags = 0;
  };
  std::vector<Entry> _entries;
  friend class InExcludeHandler;
};
// Declared outside the class too: a friend declaration alone leaves it hidden in the library.
Bool operator==(const InExcludeData& a, const InExcludeData& b);

// Interpolation kinds of spline knots.
enum : Int32 { CustomSplineKnotInterpolationBezier = 0, CustomSplineKnotInterpolationLinear = 1, CustomSplineKnotInterpolationCubic = 2 };

struct CustomSplineKnot {
  Vector position;  // x, y (z unused)
  Int32 flags = 0;
  Vector tangentLeft;   // relative to the position
  Vector tangentRight;  // relative to the position
  Int32 interpolation = CustomSplineKnotInterpolationBezier;
  friend Bool operator==(const CustomSplineKnot& a, const CustomSplineKnot& b) {
    return a.position == b.position && a.flags == b.flags && a.tangentLeft == b.tangentLeft && a.tangentRight == b.tangentRight && a.interpolation == b.interpolation;
  }
};

// A curve y(x) through knots sorted by x.
class SplineData : public CustomDataType {
public:
  static SplineData* Alloc() { return new SplineData(); }
  static void Free(SplineData*& data) { delete data; data = nullptr; }

  Int32 GetKnotCount() const { return static_cast<Int32>(_knots.size()); }
  CustomSplineKnot* GetKnot(Int32 index);
  const CustomSplineKnot* GetKnot(Int32 index) const;
  // Inserts a knot at (x, y) in x order; answers its index.
  Int32 InsertKnot(Float x, Float y, Int32 flags = 0);
  Bool SetKnot(Int32 index, const CustomSplineKnot& knot);
  Bool DeleteKnot(Int32 index);
  void DeleteAllPoints() { _knots.clear(); }
  // The linear preset: count knots from (0, 0) to (1, 1), linear interpolation.
  void MakeLinearSplineLinear(Int32 count);
  // The curve's point at x (clamped to the first and last knot).
  Vector GetPoint(Float x) const;
  Bool CopyTo(SplineData* dest) const;
  friend Bool operator==(const SplineData& a, const SplineData& b) { return a._knots == b._knots; }

private:
  std::vector<CustomSplineKnot> _knots;
};

struct GradientKnot {
  Vector col;
  Float brightness = 1.0;
  Float pos = 0.0;
  Float bias = 0.5;
  Int32 index = 0;
  Int32 interpolation = 0;
  friend Bool operator==(const GradientKnot& a, const GradientKnot& b) {
    return a.col == b.col && a.brightness == b.brightness && a.pos == b.pos && a.bias == b.bias && a.index == b.index && a.interpolation == b.interpolation;
  }
};

class Gradient;
struct InitRenderStruct;

// A gradient prepared for lookups.
class GradientRenderData {
public:
  explicit GradientRenderData(const Gradient& gradient);
  // The colour at a position in [0, 1] (brightness applied; linear between knots).
  Vector CalcGradientPixel(Float position) const;

private:
  std::vector<GradientKnot> _sorted;
};

class Gradient : public CustomDataType {
public:
  static Gradient* Alloc() { return new Gradient(); }
  static void Free(Gradient*& data) { delete data; data = nullptr; }

  Int32 GetKnotCount() const { return static_cast<Int32>(_knots.size()); }
  GradientKnot GetKnot(Int32 index) const;
  // Appends a knot; answers its index.
  Int32 InsertKnot(const GradientKnot& knot);
  Bool SetKnot(Int32 index, const GradientKnot& knot);
  Bool RemoveKnot(Int32 index);
  void FlushKnots() { _knots.clear(); }
  Bool CopyTo(Gradient* dest) const;
  GradientRenderData* PrepareRenderData() const { return new GradientRenderData(*this); }
  // Prepared for the render the set-up describes (what a shader's InitRender hands on); the
  // knots' colours stay in the document's working space, as the render's parameter colours do.
  GradientRenderData* PrepareRenderData(const InitRenderStruct& irs) const;
  static void FreeRenderData(GradientRenderData*& data) { delete data; data = nullptr; }
  friend Bool operator==(const Gradient& a, const Gradient& b) { return a._knots == b._knots; }

private:
  std::vector<GradientKnot> _knots;
};

enum DOCUMENT_UNIT : Int32 {
  DOCUMENT_UNIT_UNDEFINED = 0,
  DOCUMENT_UNIT_KM = 1,
  DOCUMENT_UNIT_M = 2,
  DOCUMENT_UNIT_CM = 3,
  DOCUMENT_UNIT_MM = 4,
  DOCUMENT_UNIT_MICRO = 5,
  DOCUMENT_UNIT_NM = 6,
  DOCUMENT_UNIT_MILE = 7,
  DOCUMENT_UNIT_YARD = 8,
  DOCUMENT_UNIT_FOOT = 9,
  DOCUMENT_UNIT_INCH = 10,
};

// A length unit with a scale ("1.0 metres" by default).
class UnitScaleData : public CustomDataType {
public:
  static UnitScaleData* Alloc() { return new UnitScaleData(); }
  static void Free(UnitScaleData*& data) { delete data; data = nullptr; }
  void GetUnitScale(Float& scale, DOCUMENT_UNIT& unit) const { scale = _scale; unit = _unit; }
  void SetUnitScale(Float scale, DOCUMENT_UNIT unit) { _scale = scale; _unit = unit; }
  friend Bool operator==(const UnitScaleData& a, const UnitScaleData& b) { return a._scale == b._scale && a._unit == b._unit; }

private:
  Float _scale = 1.0;
  DOCUMENT_UNIT _unit = DOCUMENT_UNIT_M;
};

class ColorProfile;

// A colour profile kept in a container: the output profile of render settings, the display
// profile of the preferences. A new one holds the host's default sRGB profile.
class ColorProfileData : public CustomDataType {
public:
  const ColorProfile* GetProfile() const;
  // Null stands for the default sRGB profile.
  void SetProfile(const ColorProfile* profile) { _profile = profile; }
  friend Bool operator==(const ColorProfileData& a, const ColorProfileData& b) { return a.GetProfile() == b.GetProfile(); }

private:
  const ColorProfile* _profile = nullptr;
};

// Which layers of an image a bitmap shader reads: a mode (what kind of layers are chosen)
// and the names of the chosen ones.
enum : Int32 { LAYERSETMODE_LAYERS = 1, LAYERSETMODE_ALPHAS = 2, LAYERSETMODE_LAYERMASKS = 3 };

class LayerSet : public CustomDataType {
public:
  Int32 GetMode() const { return _mode; }
  void SetMode(Int32 mode) { _mode = mode; }
  const std::vector<String>& GetNames() const { return _names; }
  void AddName(const String& name) { _names.push_back(name); }
  void RemoveAll() { _names.clear(); }
  friend Bool operator==(const LayerSet& a, const LayerSet& b) { return a._mode == b._mode && a._names == b._names; }

private:
  Int32 _mode = LAYERSETMODE_LAYERS;
  std::vector<String> _names;
};
#pragma GCC visibility pop
