// A minimal renderable scene for the renderer's self-checks.
#pragma once
#include "ox/ox.h"

// A camera, a sphere and a point light on a 640 × 480 options node.
void BuildTestScene(OtUniverse* universe, OtArray* outputs);
