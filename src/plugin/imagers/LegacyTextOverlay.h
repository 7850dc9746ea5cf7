// Older versions drew the text overlay with settings of the renderer's video post (4200 to
// 4219) and kept overlay presets as ".preset" text files in the presets folder's
// "text_overlay". Both become the overlay imager: the document's enabled overlay a new
// overlay imager after each render settings' video posts, each preset file a ".usda"
// imager preset in the overlay imager's preset folder (an existing one is kept). Old token
// names in the texts become today's.
#pragma once
#include <string>

#include "c4d.h"

struct OtNode;

String UpgradeLegacyOverlayTokens(const String& text);
// Sets the overlay node's parameters from the text of a legacy preset file; false (and
// nothing set) when the text does not begin with the preset header line.
bool ReadLegacyOverlayPreset(const std::string& text, OtNode* overlay);
// Run at plug-in start when the recorded plug-in version is at most 1000161.
void ConvertTextOverlayPresets();
// Run by the scene hook while it upgrades a document of such a version.
void ConvertLegacyOverlayVideoPost(BaseDocument* doc);
// The vertical (0 top, 2 bottom) and horizontal (0 left, 1 centre, 2 right) alignment of a
// legacy position code.
void LegacyOverlayPosition(Int32 code, Int32& valign, Int32& halign);
