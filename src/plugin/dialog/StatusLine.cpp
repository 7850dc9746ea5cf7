#include "plugin/dialog/StatusLine.h"

Vector HostTextColor(GeDialog& dialog) {
  Int32 r = 0, g = 0, b = 0;
  dialog.GetColorRGB(COLOR_TEXT, r, g, b);
  return Vector(r / 255.0, g / 255.0, b / 255.0);
}

void SetStatusLine(GeDialog& dialog, Int32 gadgetId, const String& text, const Vector& color) {
  dialog.SetDefaultColor(gadgetId, COLOR_TEXT, color);
  dialog.SetString(gadgetId, text);
}
