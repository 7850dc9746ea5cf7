// The description finalizers of the two ramp nodes: the host runs them on the root of a node
// built from the ramp's description and keeps the values they write as the knots' defaults.
// The float ramp's curve runs from (0, 0) to (1, 1), the colour ramp's gradient from opaque
// black at 0 to opaque white at 1. A knot the node lacks is skipped; a missing bundle port
// ("spline", "points", "gradient") or knot member fails with the host's error, unlogged.
#pragma once
#include <vector>

#include "maxon/graph.h"
#include "maxon/registration.h"

maxon::Result<void> RampFloatDescriptionFinalizer(const maxon::GraphNode& root);
maxon::Result<void> RampRgbDescriptionFinalizer(const maxon::GraphNode& root);

// Registers both under their ramp node ids; the handles unregister them.
maxon::Result<void> RegisterRampDescriptionFinalizers(std::vector<maxon::RegistrationHandle>& handles);
