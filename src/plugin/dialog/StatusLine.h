// The coloured status line of the export and bake windows: a static text whose text colour
// (host colour slot 1003) is set before its text. Plain text takes the host's own text
// colour, read once by the window; the windows read the host's other interface colours
// (the progress bar's) alike.
#pragma once

#include "c4d.h"

namespace status_colors {
inline const Vector kFailure(0.95, 0.2, 0.1);
inline const Vector kSuccess(0.45, 0.85, 0.2);
inline const Vector kWarning(1.0, 1.0, 0.4);
inline const Vector kInterrupting(0.8, 0.8, 0.05);
}  // namespace status_colors

// A host interface colour (COLOR_TEXT, COLOR_PROGRESSBAR, ...), each 0 to 255 channel
// divided by 255.
Vector HostInterfaceColor(GeDialog& dialog, Int32 colorId);
// The host's text colour (1003).
Vector HostTextColor(GeDialog& dialog);
// Colours the gadget's text, then sets it; a failure's text is logged as an error, a
// warning's as a warning.
void SetStatusLine(GeDialog& dialog, Int32 gadgetId, const String& text, const Vector& color);
