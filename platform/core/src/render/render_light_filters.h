#pragma once
// The light filters a light node lists in its "filters": light blockers become the ray
// caster's blockers and, on spot lights, gobos its slides; any other filter (and a gobo on
// another light) is said once per render and left out.
#include "ox/types.h"
#include "raycast/raycast.h"
#include "shading/render_node_values.h"
#include "shading/render_shading_compiler.h"

namespace ox::render {

// `power` is the light's intensity x 2^exposure.
void ReadLightFilters(const OtNode* light, float power, raycast::Light& out, RenderWarnings& warnings,
                      ShadingContext& shading);

}  // namespace ox::render
