// Splines and gradients of graph shader nodes. A spline parameter's input port has a child
// "points" with one child port per knot ("positionx", "positiony", "tangentleft",
// "tangentright", "interpolation"); a gradient parameter's port has one child per knot
// ("position", "color", "bias", "interpolation"). Reads answer fresh classic curves sorted
// by position; writes replace every knot.
#include <algorithm>
#include <string>

#include "c4d_customdata.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"

namespace attr = maxon::graph_attributes;
namespace ids = NodeSpaceIds;

namespace {

// The first error met along a chain of graph calls.
class GraphSteps {
public:
  // Gives the result's value, or records its error and gives the fallback. Once an error is held,
  // later results are dropped unread, so a chain of calls can be written straight through and
  // tested with Failed() at its end, and the log names the first cause rather than a follow-up.
  template <class T>
  T Take(maxon::Result<T> result, const T& fallback = T()) {
    if (_error.IsError()) return fallback;
    if (!result) {
      _error = result.GetError();
      return fallback;
    }
    return std::move(result).GetValue();
  }
  void Check(const maxon::Result<void>& result) {
    if (!_error.IsError() && !result) _error = result.GetError();
  }
  void Fail(const char* text) {
    if (!_error.IsError()) _error = maxon::Error(maxon::String(text));
  }
  bool Failed() const { return _error.IsError(); }
  const maxon::Error& Error() const { return _error; }

  // The child port of that id; an error when it is missing.
  maxon::GraphNode Child(const maxon::GraphNode& node, const maxon::Id& id) {
    maxon::GraphNode child = Take(node.FindChild(id, maxon::NODE_KIND::ALL_MASK));
    // The lookup can succeed and still answer an invalid node, so that case is turned into an
    // error here, naming the id that was not there.
    if (!Failed() && !child.IsValid()) Fail((std::string("Port not found: ") + id.ToString().GetUtf8()).c_str());
    return child;
  }
  // The child port's effective value as T; a missing value reads as T's zero.
  template <class T>
  T Value(const maxon::GraphNode& node, const maxon::Id& id) {
    const maxon::GraphNode port = Child(node, id);
    // After a failed lookup the port is the invalid fallback node. An empty Data stands in for its
    // value, so GetValue is not called on it and Take keeps the lookup's error.
    const maxon::Data data = Take(port.IsValid() ? port.GetValue(attr::EFFECTIVE_VALUE) : maxon::Result<maxon::Data>(maxon::Data()));
    // A port without a value is no error: an unset bias reads as 0.0. A value that cannot be had
    // as T is one, through the Take below.
    if (Failed() || data.IsEmpty()) return T();
    return Take(data.template Get<T>());
  }
  // A knot's colour: three components, or the first three of a colour with alpha (the colour
  // ramp's first knots are written with alpha).
  maxon::Color Color(const maxon::GraphNode& node, const maxon::Id& id) {
    const maxon::GraphNode port = Child(node, id);
    const maxon::Data data = Take(port.IsValid() ? port.GetValue(attr::EFFECTIVE_VALUE) : maxon::Result<maxon::Data>(maxon::Data()));
    if (Failed() || data.IsEmpty()) return maxon::Color{};
    // The alpha is dropped: (0.2, 0.4, 0.6, 1.0) reads as (0.2, 0.4, 0.6).
    if (const auto* withAlpha = data.GetTypedPtr<maxon::ColorA>()) return maxon::Color{withAlpha->r, withAlpha->g, withAlpha->b};
    return Take(data.Get<maxon::Color>());
  }
  void SetValue(const maxon::GraphNode& node, const maxon::Id& id, const maxon::Data& value) {
    const maxon::GraphNode port = Child(node, id);
    // Writes go to the port's default value, whereas the readers above ask for the effective
    // value.
    if (!Failed()) Check(port.SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, value));
  }
  std::vector<maxon::GraphNode> Children(const maxon::GraphNode& node) {
    std::vector<maxon::GraphNode> children;
    // With an error held the node is not touched and the list is empty, so callers can loop over
    // the result without a test of their own.
    if (!Failed()) Check(node.GetChildren(children, maxon::NODE_KIND::ALL_MASK));
    return children;
  }

private:
  maxon::Error _error;
};

// Removes the old knots; a failed removal stops (those removed before stay removed).
void RemoveAll(GraphSteps& steps, const std::vector<maxon::GraphNode>& knots) {
  for (const maxon::GraphNode& old : knots) {
    if (steps.Failed()) return;
    steps.Check(old.Remove());
  }
}

// Finds a parameter's port in two steps, the node's input list and then the child of that name. On
// failure the node returned is invalid and the error sits in steps, so callers go by Failed().
maxon::GraphNode InputPort(GraphSteps& steps, const maxon::GraphNode& node, const maxon::Id& name) {
  const maxon::GraphNode inputs = steps.Take(node.FindChild(ids::INPUTS, maxon::NODE_KIND::INPUTS));
  if (steps.Failed()) return {};
  if (!inputs.IsValid()) {
    steps.Fail((std::string("Port list not found: ") + ids::INPUTS.ToString().GetUtf8()).c_str());
    return {};
  }
  return steps.Child(inputs, name);
}

// Bezier is the answer for every id other than linear and cubic, including the empty id of a knot
// whose interpolation has no value.
Int32 SplineInterpolation(const maxon::Id& id) {
  if (id == ids::LINEAR) return CustomSplineKnotInterpolationLinear;
  if (id == ids::CUBIC) return CustomSplineKnotInterpolationCubic;
  return CustomSplineKnotInterpolationBezier;
}

// Null for a code with no id here; SetSpline then leaves that knot's interpolation port unwritten.
const maxon::Id* SplineInterpolationId(Int32 code) {
  switch (code) {
    case CustomSplineKnotInterpolationBezier: return &ids::BEZIER;
    case CustomSplineKnotInterpolationLinear: return &ids::LINEAR;
    case CustomSplineKnotInterpolationCubic: return &ids::CUBIC;
    default: return nullptr;
  }
}

// A fresh spline or gradient holding the knots in order, owned by the handle.
OwnedSpline MakeSpline(std::vector<CustomSplineKnot> knots) {
  std::sort(knots.begin(), knots.end(), CompareSplineKnotX);
  SplineData* built = SplineData::Alloc();
  if (!built) return OwnedSpline(nullptr, true);
  // InsertKnot takes just the position, so SetKnot follows with the whole knot, at the index
  // InsertKnot returned, to bring in tangents and interpolation.
  for (const CustomSplineKnot& knot : knots) built->SetKnot(built->InsertKnot(knot.position.x, knot.position.y, 0), knot);
  SplineData* copy = SplineData::Alloc();
  if (copy) built->CopyTo(copy);
  // The built curve is freed whether or not the copy could be allocated; if it could not, the
  // handle holds null.
  SplineData::Free(built);
  return OwnedSpline(copy, true);
}

// Works as MakeSpline does, except that InsertKnot takes the whole gradient knot and no second
// call is needed.
OwnedGradient MakeGradient(std::vector<GradientKnot> knots) {
  std::sort(knots.begin(), knots.end(), CompareGradientKnotPosition);
  Gradient* built = Gradient::Alloc();
  if (!built) return OwnedGradient(nullptr, true);
  for (const GradientKnot& knot : knots) built->InsertKnot(knot);
  Gradient* copy = Gradient::Alloc();
  if (copy) built->CopyTo(copy);
  Gradient::Free(built);
  return OwnedGradient(copy, true);
}

Vector Flat(const Vector2d& v) { return Vector(v.x, v.y, 0.0); }

}  // namespace

OwnedSpline OstrelGraphShaderNode::GetSpline(const Param& param) const {
  GraphSteps steps;
  const maxon::GraphNode points = [&] {
    const maxon::GraphNode port = InputPort(steps, _graphNode, param.name);
    return steps.Failed() ? maxon::GraphNode() : steps.Child(port, ids::POINTS);
  }();
  std::vector<CustomSplineKnot> knots;
  for (const maxon::GraphNode& point : steps.Children(points)) {
    CustomSplineKnot knot;
    knot.position = Vector(steps.Value<Float64>(point, ids::POSITIONX), steps.Value<Float64>(point, ids::POSITIONY), 0.0);
    knot.tangentLeft = Flat(steps.Value<Vector2d>(point, ids::TANGENTLEFT));
    knot.tangentRight = Flat(steps.Value<Vector2d>(point, ids::TANGENTRIGHT));
    knot.interpolation = SplineInterpolation(steps.Value<maxon::Id>(point, ids::INTERPOLATION));
    // After a failed read the knot holds zeros in place of real values, so the loop ends before it
    // is added.
    if (steps.Failed()) break;
    knots.push_back(knot);
  }
  if (steps.Failed()) {
    LogErrorResult(steps.Error(), "Failed to read spline parameter '%s.%s'", ToStdString(_graphNode.GetPath()).c_str(),
                   ParamText(param).c_str());
    // An empty handle means that the read failed. A parameter without knots is no failure and goes
    // on to MakeSpline, which builds a curve with no knots.
    return OwnedSpline();
  }
  return MakeSpline(std::move(knots));
}

OwnedGradient OstrelGraphShaderNode::GetGradient(const Param& param) const {
  GraphSteps steps;
  const maxon::GraphNode port = InputPort(steps, _graphNode, param.name);
  std::vector<GradientKnot> knots;
  for (const maxon::GraphNode& entry : steps.Children(port)) {
    GradientKnot knot;
    knot.pos = steps.Value<Float64>(entry, ids::POSITION);
    const maxon::Color color = steps.Color(entry, ids::COLOR);
    knot.col = Vector(color.r, color.g, color.b);
    knot.bias = steps.Value<Float64>(entry, ids::BIAS);
    knot.interpolation = KnotTypeFromId(steps.Value<maxon::Id>(entry, ids::INTERPOLATION));
    // Brightness and index are not read from a child port, so each knot gets the same fixed
    // values.
    knot.brightness = 1.0;
    knot.index = 0;
    if (steps.Failed()) break;
    knots.push_back(knot);
  }
  if (steps.Failed()) {
    LogErrorResult(steps.Error(), "Failed to read gradient parameter '%s.%s'", ToStdString(_graphNode.GetPath()).c_str(),
                   ParamText(param).c_str());
    return OwnedGradient();
  }
  return MakeGradient(std::move(knots));
}

void OstrelGraphShaderNode::SetSpline(const Param& param, const SplineData* value) {
  // Without a curve there is nothing to write: the stored knots stay as they are.
  if (!value) return;
  // The knots are copied and sorted before the graph is touched. The caller's curve keeps its own
  // order, and the ports are added in sorted order.
  std::vector<CustomSplineKnot> knots;
  for (Int32 i = 0; i < value->GetKnotCount(); ++i) knots.push_back(*value->GetKnot(i));
  std::sort(knots.begin(), knots.end(), CompareSplineKnotX);

  GraphSteps steps;
  const maxon::GraphNode port = InputPort(steps, _graphNode, param.name);
  const maxon::GraphNode points = steps.Failed() ? maxon::GraphNode() : steps.Child(port, ids::POINTS);
  // The old ports go before the first new one is added, so the new knots are the whole curve.
  // After a failure the remaining steps are skipped, and nothing here restores removed knots. No
  // transaction is opened in this method: the caller needs an open OstrelGraphTransaction around
  // it, or the edits fail.
  RemoveAll(steps, steps.Children(points));
  for (const CustomSplineKnot& knot : knots) {
    if (steps.Failed()) break;
    // The new port is given an empty id; the readers find knots by listing children, so no name
    // has to be kept. Its child ports are looked up, not created, and a missing one ends the write
    // with an error.
    const maxon::GraphNode point = steps.Take(points.AddPort(maxon::Id()));
    steps.SetValue(point, ids::POSITIONX, maxon::Data(knot.position.x));
    steps.SetValue(point, ids::POSITIONY, maxon::Data(knot.position.y));
    steps.SetValue(point, ids::TANGENTLEFT, maxon::Data(Vector2d{knot.tangentLeft.x, knot.tangentLeft.y}));
    steps.SetValue(point, ids::TANGENTRIGHT, maxon::Data(Vector2d{knot.tangentRight.x, knot.tangentRight.y}));
    if (const maxon::Id* interpolation = SplineInterpolationId(knot.interpolation))
      steps.SetValue(point, ids::INTERPOLATION, maxon::Data(*interpolation));
  }
  if (steps.Failed())
    LogErrorResult(steps.Error(), "Failed to set spline parameter '%s.%s'", ToStdString(_graphNode.GetPath()).c_str(),
                   ParamText(param).c_str());
}

// Follows SetSpline: null changes nothing, the knots are copied and sorted first, and the caller
// holds the transaction.
void OstrelGraphShaderNode::SetGradient(const Param& param, const Gradient* value) {
  if (!value) return;
  std::vector<GradientKnot> knots;
  for (Int32 i = 0; i < value->GetKnotCount(); ++i) knots.push_back(value->GetKnot(i));
  std::sort(knots.begin(), knots.end(), CompareGradientKnotPosition);

  GraphSteps steps;
  const maxon::GraphNode port = InputPort(steps, _graphNode, param.name);
  RemoveAll(steps, steps.Children(port));
  for (const GradientKnot& knot : knots) {
    if (steps.Failed()) break;
    const maxon::GraphNode entry = steps.Take(port.AddPort(maxon::Id()));
    steps.SetValue(entry, ids::POSITION, maxon::Data(knot.pos));
    // Three components are written, so Color() reads them back through its plain Get.
    steps.SetValue(entry, ids::COLOR, maxon::Data(maxon::Color{knot.col.x, knot.col.y, knot.col.z}));
    steps.SetValue(entry, ids::BIAS, maxon::Data(knot.bias));
    steps.SetValue(entry, ids::INTERPOLATION, maxon::Data(KnotIdFromType(knot.interpolation)));
  }
  if (steps.Failed())
    LogErrorResult(steps.Error(), "Failed to set gradient parameter '%s.%s'", ToStdString(_graphNode.GetPath()).c_str(),
                   ParamText(param).c_str());
}
