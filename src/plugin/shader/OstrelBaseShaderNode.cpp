/*
 * Gives typed access to the parameters of one host element by way of its data container. The typed
 * getters and setters ask GetDataInstance for that container on each call, so a subclass that
 * overrides it redirects them together. Without a container the getters answer a neutral value and
 * the setters do nothing. SetParameter, the name, the type id and TriggerUpdate go to the element
 * itself instead. Link lists, curves and gradients are custom data entries, which are unpacked on
 * reading and replaced whole on writing.
 */
#include "plugin/shader/OstrelBaseShaderNode.h"

#include <algorithm>
#include <cstdio>

#include "c4d_customdata.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/maths/MathUtils.h"

namespace {

// A copy of the stored curve holding only its knots, sorted by position: an intermediate
// curve gets the knots in order, the answer is a fresh copy of it ((null, owned) when the
// host cannot allocate).
template <class Curve, class Knot, class Less, class Insert>
OwnedCurve<Curve> SortedCopy(std::vector<Knot> knots, Less less, Insert insert) {
  // The knots came in by value, so sorting leaves the stored curve alone. The sort is not stable:
  // knots that compare equal may change their order.
  std::sort(knots.begin(), knots.end(), less);
  Curve* sorted = Curve::Alloc();
  if (!sorted) return OwnedCurve<Curve>(nullptr, true);
  for (const Knot& knot : knots) insert(*sorted, knot);
  // A failed second allocation leaves the copy null, and the intermediate curve is still freed
  // below. The caller gets ownership of the copy.
  Curve* copy = Curve::Alloc();
  if (copy) sorted->CopyTo(copy);
  Curve::Free(sorted);
  return OwnedCurve<Curve>(copy, true);
}

}  // namespace

// The kind is compared first because the cast holds only for a node of the same kind. Parameter
// values play no part: two wrappers of the same element are equal, and so are two without element.
bool OstrelBaseShaderNode::IsEqual(const OstrelShaderNode& other) const {
  if (other.GetKind() != kind) return false;
  return static_cast<const OstrelBaseShaderNode&>(other).object == object;
}

// Hashes the printed address on the first call and keeps the result. Zero stands for "not computed
// yet", so a node without element answers 0 and caches nothing.
uint32_t OstrelBaseShaderNode::GetHash() {
  if (cachedHash != 0) return cachedHash;
  if (!IsValid()) return 0;
  char text[64];
  std::snprintf(text, sizeof text, "%p", static_cast<const void*>(object));
  cachedHash = HashName(text);
  return cachedHash;
}

BaseDocument* OstrelBaseShaderNode::GetDocument() const { return object ? object->GetDocument() : nullptr; }

// The container setters below do not call this, so a caller that needs the element marked as
// changed has to do so after writing.
void OstrelBaseShaderNode::TriggerUpdate() {
  if (object) object->SetDirty(DIRTYFLAGS_DATA);
}

// The Xbase test lets through elements of any shader type; GetType then gives the concrete plug-in
// id.
Int32 OstrelBaseShaderNode::GetTypeId() const {
  return object && object->IsInstanceOf(Xbase) ? object->GetType() : 0;
}

String OstrelBaseShaderNode::GetName() const { return object ? object->GetName() : String(); }

void OstrelBaseShaderNode::SetName(const String& name) {
  if (object) object->SetName(name);
}

BaseContainer* OstrelBaseShaderNode::GetDataInstance() const { return object ? object->GetDataInstance() : nullptr; }

GeData OstrelBaseShaderNode::GetParameter(const Param& param) const {
  const BaseContainer* data = GetDataInstance();
  return data ? data->GetData(param.id) : GeData();
}

// Goes through the element's description rather than the container, so the element's own parameter
// handling takes part in the write. GetParameter skips that handling and reads the stored entry.
void OstrelBaseShaderNode::SetParameter(const Param& param, const GeData& value) {
  if (object) object->SetParameter(DescID(DescLevel(param.id, 0, 0)), value, DESCFLAGS_SET_NONE);
}

// Defines a getter and setter for types that are passed by reference. Neutral serves twice: as the
// default for a missing entry and as the answer without container, so a caller cannot tell the two
// apart. The scalar types take their value by copy and are written out below.
#define OSTREL_CONTAINER_PAIR(Type, Getter, Setter, Neutral)                  \
  Type OstrelBaseShaderNode::Getter(const Param& param) const {              \
    const BaseContainer* data = GetDataInstance();                           \
    return data ? data->Getter(param.id, Neutral) : Neutral;                 \
  }                                                                          \
  void OstrelBaseShaderNode::Setter(const Param& param, const Type& value) { \
    if (BaseContainer* data = GetDataInstance()) data->Setter(param.id, value); \
  }

bool OstrelBaseShaderNode::GetBool(const Param& param) const {
  const BaseContainer* data = GetDataInstance();
  return data && data->GetBool(param.id, false);
}
void OstrelBaseShaderNode::SetBool(const Param& param, bool value) {
  if (BaseContainer* data = GetDataInstance()) data->SetBool(param.id, value);
}
Int32 OstrelBaseShaderNode::GetInt32(const Param& param) const {
  const BaseContainer* data = GetDataInstance();
  return data ? data->GetInt32(param.id, 0) : 0;
}
void OstrelBaseShaderNode::SetInt32(const Param& param, Int32 value) {
  if (BaseContainer* data = GetDataInstance()) data->SetInt32(param.id, value);
}
Int64 OstrelBaseShaderNode::GetInt64(const Param& param) const {
  const BaseContainer* data = GetDataInstance();
  return data ? data->GetInt64(param.id, 0) : 0;
}
void OstrelBaseShaderNode::SetInt64(const Param& param, Int64 value) {
  if (BaseContainer* data = GetDataInstance()) data->SetInt64(param.id, value);
}
Float OstrelBaseShaderNode::GetFloat(const Param& param) const {
  const BaseContainer* data = GetDataInstance();
  return data ? data->GetFloat(param.id, 0.0) : 0.0;
}
void OstrelBaseShaderNode::SetFloat(const Param& param, Float value) {
  if (BaseContainer* data = GetDataInstance()) data->SetFloat(param.id, value);
}

OSTREL_CONTAINER_PAIR(Vector, GetVector, SetVector, Vector())
OSTREL_CONTAINER_PAIR(Matrix, GetMatrix, SetMatrix, Matrix())
OSTREL_CONTAINER_PAIR(String, GetString, SetString, String())
OSTREL_CONTAINER_PAIR(Filename, GetFilename, SetFilename, Filename())
#undef OSTREL_CONTAINER_PAIR

Vector OstrelBaseShaderNode::GetColor(const Param& param) const { return OstrelBaseShaderNode::GetVector(param); }
// The qualified call is bound to this class, so a subclass that overrides only SetVector does not
// change how colours are stored. The two-component accessors below do the same, while GetUrl and
// SetUrl call virtually and follow an override of the file name pair.
void OstrelBaseShaderNode::SetColor(const Param& param, const Vector& value) { OstrelBaseShaderNode::SetVector(param, value); }

Vector2d OstrelBaseShaderNode::GetVector2(const Param& param) const {
  const Vector v = OstrelBaseShaderNode::GetVector(param);
  return Vector2d{v.x, v.y};
}
// Storing (2, 3) writes the vector (2, 3, 0), so a z held by the entry before is lost.
void OstrelBaseShaderNode::SetVector2(const Param& param, const Vector2d& value) {
  OstrelBaseShaderNode::SetVector(param, Vector(value.x, value.y, 0.0));
}

maxon::Url OstrelBaseShaderNode::GetUrl(const Param& param) const { return maxon::Url(GetFilename(param).GetString()); }
void OstrelBaseShaderNode::SetUrl(const Param& param, const maxon::Url& value) {
  SetFilename(param, Filename::FromString(value.GetUrl()));
}

// The neutral time is the fraction 0/1, that is zero seconds.
BaseTime OstrelBaseShaderNode::GetTime(const Param& param) const {
  const BaseContainer* data = GetDataInstance();
  return data ? data->GetTime(param.id, BaseTime(0.0, 1.0)) : BaseTime(0.0, 1.0);
}
void OstrelBaseShaderNode::SetTime(const Param& param, const BaseTime& value) {
  if (BaseContainer* data = GetDataInstance()) data->SetTime(param.id, value);
}

// Resolves the link without naming a document, whereas GetLinkList passes the element's own.
BaseList2D* OstrelBaseShaderNode::GetLink(const Param& param) const {
  const BaseContainer* data = GetDataInstance();
  return data ? data->GetLink(param.id, nullptr) : nullptr;
}
void OstrelBaseShaderNode::SetLink(const Param& param, BaseList2D* value) {
  if (BaseContainer* data = GetDataInstance()) data->SetLink(param.id, value);
}

// Positions in the answer need not match those in the stored list: entries A, a deleted element
// and B give {A, B}.
std::vector<BaseList2D*> OstrelBaseShaderNode::GetLinkList(const Param& param) const {
  std::vector<BaseList2D*> list;
  const BaseContainer* data = GetDataInstance();
  if (!data) return list;
  const auto* entries =
      static_cast<const InExcludeData*>(GetContainerCustomData(*data, param.id, CUSTOMDATATYPE_INEXCLUDE_LIST));
  if (!entries) return list;
  const BaseDocument* doc = GetDocument();
  for (Int32 i = 0; i < entries->GetObjectCount(); ++i)
    if (BaseList2D* element = entries->ObjectFromIndex(doc, i)) list.push_back(element);
  return list;
}

// Builds a new list and replaces the entry, so nothing of the old list is merged, and each element
// is inserted with flags 0. An empty vector stores an empty list.
void OstrelBaseShaderNode::SetLinkList(const Param& param, const std::vector<BaseList2D*>& value) {
  BaseContainer* data = GetDataInstance();
  if (!data) return;
  GeData list(CUSTOMDATATYPE_INEXCLUDE_LIST, DEFAULTVALUE);
  auto* entries = list.GetCustomDataType<InExcludeData>(CUSTOMDATATYPE_INEXCLUDE_LIST);
  if (!entries) return;
  for (BaseList2D* element : value) entries->InsertObject(element, 0);
  data->SetData(param.id, list);
}

// Answers an empty OwnedSpline when there is no container or no stored curve; otherwise the knots
// are collected first and rebuilt in order by SortedCopy.
OwnedSpline OstrelBaseShaderNode::GetSpline(const Param& param) const {
  const BaseContainer* data = GetDataInstance();
  const auto* stored =
      data ? static_cast<const SplineData*>(GetContainerCustomData(*data, param.id, CUSTOMDATATYPE_SPLINE)) : nullptr;
  if (!stored) return OwnedSpline();
  std::vector<CustomSplineKnot> knots;
  for (Int32 i = 0; i < stored->GetKnotCount(); ++i) knots.push_back(*stored->GetKnot(i));
  return SortedCopy<SplineData>(std::move(knots), CompareSplineKnotX, [](SplineData& spline, const CustomSplineKnot& knot) {
    // Inserting takes only the position, so the whole knot is then written over the new one at the
    // returned index; without that step its remaining settings would be lost.
    const Int32 index = spline.InsertKnot(knot.position.x, knot.position.y);
    spline.SetKnot(index, knot);
  });
}

// Works like GetSpline, but a gradient knot can be inserted whole and needs no second step.
OwnedGradient OstrelBaseShaderNode::GetGradient(const Param& param) const {
  const BaseContainer* data = GetDataInstance();
  const auto* stored =
      data ? static_cast<const Gradient*>(GetContainerCustomData(*data, param.id, CUSTOMDATATYPE_GRADIENT)) : nullptr;
  if (!stored) return OwnedGradient();
  std::vector<GradientKnot> knots;
  for (Int32 i = 0; i < stored->GetKnotCount(); ++i) knots.push_back(stored->GetKnot(i));
  return SortedCopy<Gradient>(std::move(knots), CompareGradientKnotPosition,
                                            [](Gradient& gradient, const GradientKnot& knot) { gradient.InsertKnot(knot); });
}

// A null curve overwrites the entry with an empty value instead of removing it. A given curve is
// copied into the entry and stays the caller's.
void OstrelBaseShaderNode::SetSpline(const Param& param, const SplineData* value) {
  BaseContainer* data = GetDataInstance();
  if (!data) return;
  data->SetData(param.id, value ? GeData(CUSTOMDATATYPE_SPLINE, *value) : GeData());
}

void OstrelBaseShaderNode::SetGradient(const Param& param, const Gradient* value) {
  BaseContainer* data = GetDataInstance();
  if (!data) return;
  data->SetData(param.id, value ? GeData(CUSTOMDATATYPE_GRADIENT, *value) : GeData());
}
