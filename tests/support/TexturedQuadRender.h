// A minimal core scene for texture tests: a camera looking at a unit quad under a sky of
// radiance 1.
#pragma once

#include <string>

#include "c4d_math.h"
#include "ox/ox.h"

// Renders the quad with the given node as the surface's base colour into a 16x16 EXR file
// and answers the colour at the image's centre (rounded to hundredths; -1 when the render
// wrote no file). The scene is built in the universe on first use and reused after.
Vector RenderTexturedQuadCentre(OtUniverse* universe, OtNode* texture, const std::string& imageFile);
