// The host's own custom data types and their handlers.
#include <algorithm>
#include <cmath>
#include "c4d_bitmap.h"
#include "c4d_customdata.h"
#include "c4d_hyperfile.h"
#include "registry_internal.h"

// ---- in/exclude list

BaseList2D* InExcludeData::ObjectFromIndex(const BaseDocument* doc, Int32 index) const {
  // A null result has two causes: the index lies outside 0 to GetObjectCount() - 1, or the link of
  // a valid entry does not resolve in doc. A caller walking the list should skip a null rather
  // than take it as the end.
  if (index < 0 || index >= GetObjectCount()) return nullptr;
  return _entries[static_cast<size_t>(index)].link.GetLink(doc);
}

Int32 InExcludeData::GetFlags(Int32 index) const {
  // An index out of range gives 0, the same as an entry whose flags are 0, so the result does not
  // tell whether the entry exists.
  return index >= 0 && index < GetObjectCount() ? _entries[static_cast<size_t>(index)].flags : 0;
}

void InExcludeData::SetFlags(Int32 index, Int32 flags) {
  if (index >= 0 && index < GetObjectCount()) _entries[static_cast<size_t>(index)].flags = flags;
}

Bool InExcludeData::InsertObject(BaseList2D* element, Int32 flags) {
  // Each element is held at most once: the search returns -1 for one not yet listed, and anything
  // from 0 up refuses the insert and leaves the flags already stored as they were.
  if (!element || GetObjectIndex(nullptr, element) >= 0) return false;
  Entry e;
  e.link.SetLink(element);
  e.flags = flags;
  _entries.push_back(e);
  return true;
}

Bool InExcludeData::DeleteObject(Int32 index) {
  if (index < 0 || index >= GetObjectCount()) return false;
  // Entries behind the erased one move down by one, so a loop that deletes by index should run
  // from the end.
  _entries.erase(_entries.begin() + index);
  return true;
}

// An element that is null or not in the list gives index -1, which the index overload turns into
// false.
Bool InExcludeData::DeleteObject(const BaseList2D* element) { return DeleteObject(GetObjectIndex(nullptr, element)); }

Int32 InExcludeData::GetObjectIndex(const BaseDocument* doc, const BaseList2D* element) const {
  // Null is refused before the search, since an entry whose link resolves to null would otherwise
  // count as a match.
  if (!element) return -1;
  for (size_t i = 0; i < _entries.size(); ++i)
    if (_entries[i].link.GetLink(doc) == element) return static_cast<Int32>(i);
  return -1;
}

// Order counts: two lists with the same objects and flags in a different sequence are unequal.
Bool operator==(const InExcludeData& a, const InExcludeData& b) {
  if (a._entries.size() != b._entries.size()) return false;
  for (size_t i = 0; i < a._entries.size(); ++i)
    if (!(a._entries[i].link == b._entries[i].link) || a._entries[i].flags != b._entries[i].flags) return false;
  return true;
}

// ---- spline curve

CustomSplineKnot* SplineData::GetKnot(Int32 index) {
  // The pointer leads into the vector, so inserting or deleting a knot can leave it dangling;
  // fetch it again after such a change.
  return index >= 0 && index < GetKnotCount() ? &_knots[static_cast<size_t>(index)] : nullptr;
}
const CustomSplineKnot* SplineData::GetKnot(Int32 index) const {
  return index >= 0 && index < GetKnotCount() ? &_knots[static_cast<size_t>(index)] : nullptr;
}

Int32 SplineData::InsertKnot(Float x, Float y, Int32 flags) {
  CustomSplineKnot knot;
  knot.position = Vector(x, y, 0);
  knot.flags = flags;
  // Knots are kept in ascending x, which GetPoint relies on. upper_bound places a new knot behind
  // those of equal x: with knots at 0, 0.5 and 1, inserting 0.5 gives index 2.
  const auto it = std::upper_bound(_knots.begin(), _knots.end(), x, [](Float v, const CustomSplineKnot& k) { return v < k.position.x; });
  // The index is taken before the insert, which invalidates the iterator.
  const auto at = it - _knots.begin();
  _knots.insert(it, knot);
  return static_cast<Int32>(at);
}

Bool SplineData::SetKnot(Int32 index, const CustomSplineKnot& knot) {
  CustomSplineKnot* k = GetKnot(index);
  if (!k) return false;
  *k = knot;
  return true;
}

Bool SplineData::DeleteKnot(Int32 index) {
  if (!GetKnot(index)) return false;
  _knots.erase(_knots.begin() + index);
  return true;
}

void SplineData::MakeLinearSplineLinear(Int32 count) {
  _knots.clear();
  // Two knots are the least that span 0 to 1, and they keep the divisor count - 1 below from being
  // zero. A count of 5 gives knots at 0, 0.25, 0.5, 0.75 and 1, each with y equal to x.
  if (count < 2) count = 2;
  for (Int32 i = 0; i < count; ++i) {
    const Float t = Float(i) / (count - 1);
    CustomSplineKnot k;
    k.position = Vector(t, t, 0);
    k.interpolation = CustomSplineKnotInterpolationLinear;
    _knots.push_back(k);
  }
}

// Evaluates the curve at x and returns x itself with the height found. Outside the knots the
// height of the nearest end knot holds; an empty curve is 0 everywhere.
Vector SplineData::GetPoint(Float x) const {
  if (_knots.empty()) return Vector(x, 0, 0);
  if (x <= _knots.front().position.x) return Vector(x, _knots.front().position.y, 0);
  if (x >= _knots.back().position.x) return Vector(x, _knots.back().position.y, 0);
  // x now lies strictly between the first and last knot, so there are at least two. The walk stops
  // at the segment with a.x < x <= b.x, which keeps i + 1 in range.
  size_t i = 0;
  while (i + 1 < _knots.size() && _knots[i + 1].position.x < x) ++i;
  const CustomSplineKnot& a = _knots[i];
  const CustomSplineKnot& b = _knots[i + 1];
  const Float span = b.position.x - a.position.x;
  if (span <= 0) return Vector(x, b.position.y, 0);
  // The fraction of the segment covered: between knots at 0.5 and 1, x = 0.75 gives u = 0.5.
  const Float u = (x - a.position.x) / span;
  // The left knot decides how the whole segment runs; the right knot's interpolation applies to
  // the segment after it.
  switch (a.interpolation) {
    case CustomSplineKnotInterpolationLinear:
      return Vector(x, a.position.y + (b.position.y - a.position.y) * u, 0);
    case CustomSplineKnotInterpolationCubic: {
      // Eases in and out with zero slope at both knots and ignores the tangents: u = 0.25 gives s
      // = 0.0625 * 2.5 = 0.15625.
      const Float s = u * u * (3 - 2 * u);
      return Vector(x, a.position.y + (b.position.y - a.position.y) * s, 0);
    }
    // Every other interpolation value lands here, including unknown ones read from a file.
    // Tangents are offsets from their knot, hence the additions.
    default: {
      // Bezier segment through the knots' tangents; find the parameter whose x is x.
      const Vector p0 = a.position, p1 = a.position + a.tangentRight, p2 = b.position + b.tangentLeft, p3 = b.position;
      auto at = [&](Float t) {
        const Float m = 1 - t;
        return p0 * (m * m * m) + p1 * (3 * m * m * t) + p2 * (3 * m * t * t) + p3 * (t * t * t);
      };
      // Bisection on t: the curve's x is below the target at t = 0 and at or above it at t = 1, so
      // the halves always bracket a solution. Sixty halvings narrow t to about 2^-60. If the
      // tangents make x run backwards, several t can fit and one of them is returned.
      Float lo = 0, hi = 1;
      for (int it = 0; it < 60; ++it) {
        const Float mid = (lo + hi) / 2;
        if (at(mid).x < x) lo = mid; else hi = mid;
      }
      return Vector(x, at((lo + hi) / 2).y, 0);
    }
  }
}

Bool SplineData::CopyTo(SplineData* dest) const {
  if (!dest) return false;
  dest->_knots = _knots;
  return true;
}

// ---- gradient

GradientKnot Gradient::GetKnot(Int32 index) const {
  return index >= 0 && index < GetKnotCount() ? _knots[static_cast<size_t>(index)] : GradientKnot();
}

Int32 Gradient::InsertKnot(const GradientKnot& knot) {
  // Knots stay in order of insertion, not of position, so the new index is always the last;
  // GradientRenderData sorts its own copy.
  _knots.push_back(knot);
  return GetKnotCount() - 1;
}

Bool Gradient::SetKnot(Int32 index, const GradientKnot& knot) {
  if (index < 0 || index >= GetKnotCount()) return false;
  _knots[static_cast<size_t>(index)] = knot;
  return true;
}

Bool Gradient::RemoveKnot(Int32 index) {
  if (index < 0 || index >= GetKnotCount()) return false;
  _knots.erase(_knots.begin() + index);
  return true;
}

Bool Gradient::CopyTo(Gradient* dest) const {
  if (!dest) return false;
  dest->_knots = _knots;
  return true;
}

// Works on a copy of the knots, so later edits to the gradient do not reach it. The stable sort
// keeps knots of equal position in insertion order, which decides the colours on either side of a
// hard step.
GradientRenderData::GradientRenderData(const Gradient& gradient) {
  for (Int32 i = 0; i < gradient.GetKnotCount(); ++i) _sorted.push_back(gradient.GetKnot(i));
  std::stable_sort(_sorted.begin(), _sorted.end(), [](const GradientKnot& a, const GradientKnot& b) { return a.pos < b.pos; });
}

GradientRenderData* Gradient::PrepareRenderData(const InitRenderStruct&) const { return PrepareRenderData(); }

Vector GradientRenderData::CalcGradientPixel(Float position) const {
  if (_sorted.empty()) return Vector();
  // Brightness is multiplied in before blending, so two knots of one colour with brightness 1 and
  // 0.5 meet at 0.75 halfway.
  auto colour = [](const GradientKnot& k) { return k.col * k.brightness; };
  if (position <= _sorted.front().pos) return colour(_sorted.front());
  if (position >= _sorted.back().pos) return colour(_sorted.back());
  // With several inner knots at one position, that exact position takes the first one's colour,
  // while anything just beyond blends from the last one.
  size_t i = 0;
  while (i + 1 < _sorted.size() && _sorted[i + 1].pos < position) ++i;
  const GradientKnot& a = _sorted[i];
  const GradientKnot& b = _sorted[i + 1];
  const Float span = b.pos - a.pos;
  const Float u = span > 0 ? (position - a.pos) / span : 1.0;
  return colour(a) + (colour(b) - colour(a)) * u;
}

// ---- colour profile

const ColorProfile* ColorProfileData::GetProfile() const { return _profile ? _profile : ColorProfile::GetDefaultSRGB(); }

// ---- handlers

class InExcludeHandler : public SimpleCustomDataTypeHandler<InExcludeData> {
public:
  // Repoints links to the copies made along with the list. An element for which trans finds no
  // copy keeps its link to the original; flags and order stay as they are.
  void TranslateLinks(CustomDataType* data, AliasTrans* trans) const override {
    for (auto& e : static_cast<InExcludeData*>(data)->_entries)
      if (BaseList2D* copy = trans->Find(e.link.ForceGetLink())) e.link.SetLink(copy);
  }
};

namespace {

class SplineHandler : public SimpleCustomDataTypeHandler<SplineData> {
public:
  // The count comes first, then five fields for each knot; Read takes them in the same order, so a
  // change here needs the same change there.
  Bool Write(const CustomDataType* d, HyperFile* hf) const override {
    const auto* s = static_cast<const SplineData*>(d);
    hf->WriteInt32(s->GetKnotCount());
    for (Int32 i = 0; i < s->GetKnotCount(); ++i) {
      const CustomSplineKnot* k = s->GetKnot(i);
      hf->WriteVector(k->position);
      hf->WriteInt32(k->flags);
      hf->WriteVector(k->tangentLeft);
      hf->WriteVector(k->tangentRight);
      hf->WriteInt32(k->interpolation);
    }
    return true;
  }
  Bool Read(CustomDataType* d, HyperFile* hf, Int32) const override {
    auto* s = static_cast<SplineData*>(d);
    Int32 count = 0;
    if (!hf->ReadInt32(&count) || count < 0) return false;
    // The old knots go only once the count has proved valid. A failure further on returns false
    // with the knots read so far left in the data.
    s->DeleteAllPoints();
    for (Int32 i = 0; i < count; ++i) {
      CustomSplineKnot k;
      if (!hf->ReadVector(&k.position) || !hf->ReadInt32(&k.flags) || !hf->ReadVector(&k.tangentLeft) ||
          !hf->ReadVector(&k.tangentRight) || !hf->ReadInt32(&k.interpolation))
        return false;
      // InsertKnot finds the place by x, then SetKnot fills in flags, tangents and interpolation
      // at the returned index. Equal x values go behind one another, so the stored order survives.
      s->SetKnot(s->InsertKnot(k.position.x, k.position.y), k);
    }
    return true;
  }
};

class GradientHandler : public SimpleCustomDataTypeHandler<Gradient> {
public:
  Bool Write(const CustomDataType* d, HyperFile* hf) const override {
    const auto* g = static_cast<const Gradient*>(d);
    hf->WriteInt32(g->GetKnotCount());
    for (Int32 i = 0; i < g->GetKnotCount(); ++i) {
      const GradientKnot k = g->GetKnot(i);
      hf->WriteVector(k.col);
      hf->WriteFloat(k.brightness);
      hf->WriteFloat(k.pos);
      hf->WriteFloat(k.bias);
      hf->WriteInt32(k.index);
      hf->WriteInt32(k.interpolation);
    }
    return true;
  }
  Bool Read(CustomDataType* d, HyperFile* hf, Int32) const override {
    auto* g = static_cast<Gradient*>(d);
    Int32 count = 0;
    if (!hf->ReadInt32(&count) || count < 0) return false;
    g->FlushKnots();
    for (Int32 i = 0; i < count; ++i) {
      GradientKnot k;
      if (!hf->ReadVector(&k.col) || !hf->ReadFloat(&k.brightness) || !hf->ReadFloat(&k.pos) || !hf->ReadFloat(&k.bias) ||
          !hf->ReadInt32(&k.index) || !hf->ReadInt32(&k.interpolation))
        return false;
      // Appending keeps the stored order, so knot indices are the same after a round trip.
      g->InsertKnot(k);
    }
    return true;
  }
};

class UnitScaleHandler : public SimpleCustomDataTypeHandler<UnitScaleData> {
public:
  Bool Write(const CustomDataType* d, HyperFile* hf) const override {
    Float scale;
    DOCUMENT_UNIT unit;
    static_cast<const UnitScaleData*>(d)->GetUnitScale(scale, unit);
    return hf->WriteFloat(scale) && hf->WriteInt32(unit);
  }
  Bool Read(CustomDataType* d, HyperFile* hf, Int32) const override {
    Float scale = 1;
    Int32 unit = DOCUMENT_UNIT_M;
    // Both values are read before the data is touched, so a failed read leaves the old scale and
    // unit in place. The unit travels as an Int32 and is cast back below.
    if (!hf->ReadFloat(&scale) || !hf->ReadInt32(&unit)) return false;
    static_cast<UnitScaleData*>(d)->SetUnitScale(scale, DOCUMENT_UNIT(unit));
    return true;
  }
};

class LayerSetHandler : public SimpleCustomDataTypeHandler<LayerSet> {
public:
  Bool Write(const CustomDataType* d, HyperFile* hf) const override {
    const auto* set = static_cast<const LayerSet*>(d);
    // Mode and count precede the names, because Read needs the count to know how many strings
    // follow.
    if (!hf->WriteInt32(set->GetMode()) || !hf->WriteInt32(static_cast<Int32>(set->GetNames().size()))) return false;
    for (const String& name : set->GetNames())
      if (!hf->WriteString(name)) return false;
    return true;
  }
  Bool Read(CustomDataType* d, HyperFile* hf, Int32) const override {
    auto* set = static_cast<LayerSet*>(d);
    Int32 mode = LAYERSETMODE_LAYERS, count = 0;
    if (!hf->ReadInt32(&mode) || !hf->ReadInt32(&count) || count < 0) return false;
    set->SetMode(mode);
    // The names in the file replace those held before; without this they would be added to the old
    // ones.
    set->RemoveAll();
    for (Int32 i = 0; i < count; ++i) {
      String name;
      if (!hf->ReadString(&name)) return false;
      set->AddName(name);
    }
    return true;
  }
};

// Stored as the profile's kind: 0 sRGB, 1 linear RGB (the only profiles the host keeps).
class ColorProfileHandler : public SimpleCustomDataTypeHandler<ColorProfileData> {
public:
  Bool Write(const CustomDataType* d, HyperFile* hf) const override {
    // GetProfile falls back to sRGB when none is set, so unset data is stored as 0 and comes back
    // with sRGB set explicitly.
    return hf->WriteInt32(static_cast<const ColorProfileData*>(d)->GetProfile()->IsLinear() ? 1 : 0);
  }
  Bool Read(CustomDataType* d, HyperFile* hf, Int32) const override {
    Int32 kind = -1;
    // Any kind other than 0 or 1 fails the read and leaves the current profile unchanged.
    if (!hf->ReadInt32(&kind) || (kind != 0 && kind != 1)) return false;
    static_cast<ColorProfileData*>(d)->SetProfile(kind == 1 ? ColorProfile::GetDefaultLinearRGB() : ColorProfile::GetDefaultSRGB());
    return true;
  }
};

}  // namespace

namespace host_registry {

// The handler table keeps the first handler registered for a type, so a repeated call changes
// nothing for these six. A data type plug-in that later registers one of these ids finds the
// handler present and leaves it in use.
void RegisterHostCustomDataTypes() {
  RegisterCustomDataTypeHandler(CUSTOMDATATYPE_INEXCLUDE_LIST, std::make_shared<InExcludeHandler>());
  RegisterCustomDataTypeHandler(CUSTOMDATATYPE_SPLINE, std::make_shared<SplineHandler>());
  RegisterCustomDataTypeHandler(CUSTOMDATATYPE_GRADIENT, std::make_shared<GradientHandler>());
  RegisterCustomDataTypeHandler(CUSTOMDATATYPE_UNITSCALE, std::make_shared<UnitScaleHandler>());
  RegisterCustomDataTypeHandler(CUSTOMDATATYPE_LAYERSET, std::make_shared<LayerSetHandler>());
  RegisterCustomDataTypeHandler(CUSTOMDATATYPE_COLORPROFILE, std::make_shared<ColorProfileHandler>());
  RegisterMaterialPreviewDataType();
}
}  // namespace host_registry
