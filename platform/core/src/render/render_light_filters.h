#pragma once
// The light filters a light node lists in its "filters": light blockers become the ray
// caster's blockers; any other filter is said once per render and left out.
#include "ox/types.h"
#include "raycast/raycast.h"
#include "shading/render_node_values.h"

namespace ox::render {

void ReadLightFilters(const OtNode* light, raycast::Light& out, RenderWarnings& warnings);

}  // namespace ox::render
