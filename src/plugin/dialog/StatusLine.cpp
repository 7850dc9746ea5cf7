#include "plugin/dialog/StatusLine.h"

#include "plugin/util/logging/Logging.h"

Vector HostInterfaceColor(GeDialog& dialog, Int32 colorId) {
  Int32 r = 0, g = 0, b = 0;
  dialog.GetColorRGB(colorId, r, g, b);
  return Vector(r / 255.0, g / 255.0, b / 255.0);
}

Vector HostTextColor(GeDialog& dialog) { return HostInterfaceColor(dialog, COLOR_TEXT); }

void SetStatusLine(GeDialog& dialog, Int32 gadgetId, const String& text, const Vector& color) {
  dialog.SetDefaultColor(gadgetId, COLOR_TEXT, color);
  dialog.SetString(gadgetId, text);
  // A failure or a warning the window shows reaches the console too: a user who did not
  // watch the window (or a run without one in view) learns of it there.
  if (color == status_colors::kFailure) LogError("%s", text.GetUtf8().c_str());
  else if (color == status_colors::kWarning) LogWarning("%s", text.GetUtf8().c_str());
}
