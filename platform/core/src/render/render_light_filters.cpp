/*
 * Walks the filter list of one light node and appends what it can convert to that light's blockers
 * and gobos, in list order. Blockers are read here field by field, while gobos go through
 * ReadGobo, which also needs the light's power. Nothing stops the walk: a filter that cannot be
 * used is passed over, and the warning keys decide how often it is reported.
 */
#include "render_light_filters.h"

#include <string>
#include <utility>

#include "ox/array.h"
#include "ox/node.h"
#include "ox/node_entry.h"
#include "ox/params.h"
#include "render_gobos.h"

namespace ox::render {
namespace {

using raycast::LightBlocker;

// Any other name, or a blocker with no geometry_type, becomes a box.
LightBlocker::Shape ShapeOf(const std::string& name) {
  if (name == "sphere") return LightBlocker::Shape::Sphere;
  if (name == "plane") return LightBlocker::Shape::Plane;
  if (name == "cylinder") return LightBlocker::Shape::Cylinder;
  return LightBlocker::Shape::Box;
}

int AxisOf(const std::string& name) { return name == "y" ? 1 : name == "z" ? 2 : 0; }

std::string StrParam(const OtNode* node, const char* name) {
  return HasParam(node, name) ? OxNodeGetStr(node, name).str() : std::string();
}

LightBlocker ReadBlocker(const OtNode* node, RenderWarnings& warnings) {
  LightBlocker blocker;
  blocker.shape = ShapeOf(StrParam(node, "geometry_type"));
  // The inverse goes straight into to_shape. Without a geometry_matrix the inversion is skipped
  // and to_shape keeps its default.
  if (HasParam(node, "geometry_matrix") &&
      !raycast::Invert(ToMat4(OxNodeGetMatrix(node, "geometry_matrix")), blocker.to_shape)) {
    warnings.Once("blocker-matrix:" + OxNodeGetName(node).str(),
                  "[render] light_blocker " + OxNodeGetName(node).str() + ": its geometry_matrix is singular; it blocks nothing");
    // The caller still appends this blocker, so zero density is what makes it harmless; the
    // remaining fields keep their defaults.
    blocker.density = 0.0f;
    return blocker;
  }
  blocker.density = FltParam(node, "density", 0.0f);
  if (HasParam(node, "shader")) blocker.color = ToVec3(OxNodeGetRGB(node, "shader"));
  blocker.width_edge = FltParam(node, "width_edge", 0.0f);
  blocker.height_edge = FltParam(node, "height_edge", 0.0f);
  blocker.ramp = FltParam(node, "ramp", 0.0f);
  blocker.axis = AxisOf(StrParam(node, "axis"));
  return blocker;
}

}  // namespace

// Appends to `out` without clearing it. On a spot light, a disabled blocker, a gobo that ReadGobo
// accepts and an enabled blocker add one gobo and one blocker.
void ReadLightFilters(const OtNode* light, float power, raycast::Light& out, RenderWarnings& warnings,
                      ShadingContext& shading) {
  const OtArray* filters = HasParam(light, "filters") ? OxNodeGetArray(light, "filters") : nullptr;
  const uint32_t count = filters ? OxArrayGetNumElements(filters) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const auto* filter = static_cast<const OtNode*>(OxArrayGetPtr(filters, i));
    if (!filter || OxNodeIsDisabled(filter)) continue;
    if (OxNodeIs(filter, "light_blocker")) {
      out.blockers.push_back(ReadBlocker(filter, warnings));
      continue;
    }
    if (OxNodeIs(filter, "gobo")) {
      // A slide is projected along a spot light's cone; other lights have no cone to map it on.
      if (!OxNodeIs(light, "spot_light")) {
        // Keyed by light name, so several gobos on one light give one message.
        warnings.Once("gobo:" + OxNodeGetName(light).str(),
                      "[render] " + OxNodeGetName(light).str() + ": gobo filters apply to spot lights only; this light's are not applied");
        continue;
      }
      raycast::Gobo gobo;
      if (ReadGobo(filter, power, shading, gobo)) out.gobos.push_back(std::move(gobo));
      continue;
    }
    const std::string entry = OxNodeEntryGetName(OxNodeGetNodeEntry(filter)).str();
    // Keyed by entry name, so two filters of the same type share one message, even across lights.
    warnings.Once("filter:" + entry, "[render] " + entry + " light filters are not applied by this renderer");
  }
}

}  // namespace ox::render
