#pragma once
// The conversion of a texture's values from the colour space its node names into the
// rendering space of a colour manager.
#include <memory>
#include <string>

#include "ox/types.h"
#include "raycast/raycast.h"

namespace ox::colour {

// The space a texture file is read in for a node's "color_space" setting: empty (raw data)
// stays empty; "auto" is the manager's linear space for float files and its narrow space
// (sRGB) for any other or an unreadable file; any other text is a space of the manager.
std::string TextureColourSpace(const OtNode* colorManager, const std::string& setting, const std::string& path);

// Null when nothing is to be done: no space, the rendering space itself, or a conversion the
// configuration cannot build (logged once by the colour manager).
std::shared_ptr<const raycast::ColourConversion> ToRenderingSpace(const OtNode* colorManager, const std::string& space);

}  // namespace ox::colour
