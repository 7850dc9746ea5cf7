// Defaults of the renderer object tag (tag/OstrelTag.h) that the translators also fall back on
// where an object has no tag.
#pragma once
#include "c4d_types.h"

// The background's distance ("background.distance"), in scene units.
inline constexpr Float kBackgroundDefaultDistance = 10000.0;
