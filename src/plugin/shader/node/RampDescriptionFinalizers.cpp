/*
 * Gives the two ramp nodes their default knots and hooks the functions that do so into the host.
 * Both finalizers start at the root's input port list and walk down by child id to a knot, where
 * SetMemberDefault stores one value per member. Errors are handed straight back through the chain,
 * so the first one stops the remaining writes.
 */
#include "plugin/shader/node/RampDescriptionFinalizers.h"

#include "maxon/nodeslib.h"
#include "plugin/shader/graph/NodeSpaceIds.h"

namespace {

namespace ids = NodeSpaceIds;

// ALL_MASK lets the same lookup serve ports, bundles and knots. The result can be an error, or a
// success holding an invalid node, which the knot functions test for separately.
maxon::Result<maxon::GraphNode> Child(const maxon::GraphNode& parent, const maxon::Id& id) {
  return parent.FindChild(id, maxon::NODE_KIND::ALL_MASK);
}

maxon::Result<void> SetMemberDefault(const maxon::GraphNode& knot, const maxon::Id& member, const maxon::Data& value) {
  maxon::Result<maxon::GraphNode> port = Child(knot, member);
  if (!port) return port.GetError();
  return port.GetValue().SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, value);
}

// The curve's knot "_<index>" at (x, y); nothing when the curve has no such knot.
maxon::Result<void> SetSplineKnot(const maxon::GraphNode& points, const char* knotId, Float64 x, Float64 y) {
  maxon::Result<maxon::GraphNode> knot = Child(points, maxon::Id(knotId));
  if (!knot) return knot.GetError();
  if (!knot.GetValue().IsValid()) return maxon::OK;
  if (auto done = SetMemberDefault(knot.GetValue(), ids::POSITIONX, maxon::Data(x)); !done) return done;
  return SetMemberDefault(knot.GetValue(), ids::POSITIONY, maxon::Data(y));
}

// The gradient's knot "_<index>" looked up from the root, as the colour ramp does for each.
maxon::Result<void> SetGradientKnot(const maxon::GraphNode& root, const char* knotId, Float64 level, Float64 position) {
  maxon::Result<maxon::GraphNode> gradient = Child(root.GetPortList(maxon::PORT_DIR::INPUT), ids::GRADIENT);
  if (!gradient) return gradient.GetError();
  maxon::Result<maxon::GraphNode> knot = Child(gradient.GetValue(), maxon::Id(knotId));
  if (!knot) return knot.GetError();
  if (!knot.GetValue().IsValid()) return maxon::OK;
  // The colour default is a four-component value, so the host must know that type before one is
  // wrapped in maxon::Data. Without it the function stops before writing anything to this knot.
  if (!maxon::GetDataType<maxon::ColorA>().IsValid())
    return maxon::Error(maxon::String("Illegal argument: no four-component colour type. "));
  // The level is a grey value: 0.0 gives (0, 0, 0, 1) and 1.0 gives (1, 1, 1, 1), with alpha fixed
  // at 1.
  const maxon::ColorA color{level, level, level, 1.0};
  if (auto done = SetMemberDefault(knot.GetValue(), ids::COLOR, maxon::Data(color)); !done) return done;
  return SetMemberDefault(knot.GetValue(), ids::POSITION, maxon::Data(position));
}

}  // namespace

maxon::Result<void> RampFloatDescriptionFinalizer(const maxon::GraphNode& root) {
  maxon::Result<maxon::GraphNode> spline = Child(root.GetPortList(maxon::PORT_DIR::INPUT), ids::SPLINE);
  if (!spline) return spline.GetError();
  maxon::Result<maxon::GraphNode> points = Child(spline.GetValue(), ids::POINTS);
  if (!points) return points.GetError();
  // An absent "_0" counts as success, so "_1" is still tried; an error on "_0" leaves "_1"
  // untouched.
  if (auto done = SetSplineKnot(points.GetValue(), "_0", 0.0, 0.0); !done) return done;
  return SetSplineKnot(points.GetValue(), "_1", 1.0, 1.0);
}

maxon::Result<void> RampRgbDescriptionFinalizer(const maxon::GraphNode& root) {
  if (auto done = SetGradientKnot(root, "_0", 0.0, 0.0); !done) return done;
  return SetGradientKnot(root, "_1", 1.0, 1.0);
}

maxon::Result<void> RegisterRampDescriptionFinalizers(std::vector<maxon::RegistrationHandle>& handles) {
  struct Row {
    const maxon::Id& nodeId;
    maxon::Result<void> (*finalizer)(const maxon::GraphNode&);
  };
  const Row rows[] = {{ids::SHADER_RAMP_RGB, RampRgbDescriptionFinalizer},
                      {ids::SHADER_RAMP_FLOAT, RampFloatDescriptionFinalizer}};
  for (const Row& row : rows) {
    maxon::Result<maxon::RegistrationHandle> registered = maxon::DescriptionFinalizers::Register(row.nodeId, row.finalizer);
    if (!registered) return registered.GetError();
    // A handle gained before a failure stays in the vector, so the caller can still unregister the
    // first finalizer when the second is refused.
    handles.push_back(std::move(registered).GetValue());
  }
  return maxon::OK;
}
