// The image layers of a render, in the one order every consumer uses (host buffers, Team
// Render layers, the IPR's AOV menu): the AOVs of the document's display driver with their
// light groups, or the beauty layer alone when there is no display driver.
#pragma once
#include "plugin/registry/ImageLayer.h"

// Appends the layers of doc (the active document when null; nothing without one). With
// renderableOnly, a display driver or AOV that does not take part in rendering is skipped
// (a display driver that is off gives no layer at all).
void BuildImageLayerList(ImageLayerList& list, BaseDocument* doc, bool renderableOnly);
