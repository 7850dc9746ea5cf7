// The pixel information page's texts and the camera focus picked from the "Z" AOV.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_hosttypes.h"
#include "c4d_math.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/util/logging/Logging.h"

namespace {

// A value times 255 as an integer, lowered to 255 when larger (no lower bound).
int To255(float v) { return std::min(static_cast<int>(v * 255.0f), 255); }

}  // namespace

// Formats the sampled values held by the window into texts, stores them in pixelTexts and then
// writes them to the gadgets. It does no sampling itself, so the members must be up to date before
// the call.
void OstrelIprWindow::UpdatePixelInfo() {
  char coordinates[64];
  std::snprintf(coordinates, sizeof coordinates, "%d, %d%s", pixelX, pixelY, average5x5 ? " [5x5]" : "");
  pixelTexts[kPixelCoordinates] = String(coordinates);
  pixelTexts[kPixelObjectName] = objectName;
  // Display colours are 0 to 255 and the swatch takes 0 to 1, so 51 becomes 0.2.
  swatch = Vector(displayColour[0] / 255.0, displayColour[1] / 255.0, displayColour[2] / 255.0);

  // These are render values and may exceed 1. To255 caps the bracketed integers: 0.5 prints as 127
  // and 2.0 as 255, while the decimals keep the full value.
  const float* v = renderValue;
  char render[128];
  if (hasAlpha)
    std::snprintf(render, sizeof render, "%.5f %.5f %.5f %.5f (%d %d %d %d)", v[0], v[1], v[2], v[3], To255(v[0]),
                  To255(v[1]), To255(v[2]), To255(v[3]));
  else
    std::snprintf(render, sizeof render, "%.5f %.5f %.5f (%d %d %d)", v[0], v[1], v[2], To255(v[0]), To255(v[1]),
                  To255(v[2]));
  char display[128];
  std::snprintf(display, sizeof display, "%.5f %.5f %.5f (%d %d %d)", displayColour[0] / 255.0,
                displayColour[1] / 255.0, displayColour[2] / 255.0, displayColour[0], displayColour[1],
                displayColour[2]);
  // Luminance with the Rec. 709 weights, taken from the render values and not from the display
  // colours.
  const float lum = 0.2126f * v[0] + 0.7152f * v[1] + 0.0722f * v[2];
  // Stops relative to 18 percent grey; dividing by ln 2 turns the natural logarithm into base 2. A
  // luminance of 0.18 gives 0, 0.36 gives 1 and 0.09 gives -1. Zero is caught because its
  // logarithm is not finite.
  const float ev = lum != 0.0f ? std::log(lum / 0.18f) / 0.6931472f : 0.0f;
  char lumText[64];
  std::snprintf(lumText, sizeof lumText, "%.5f", lum);
  char evText[64];
  std::snprintf(evText, sizeof evText, "%.5f", ev);
  const Vector hsv = RGBToHSV(Vector(v[0], v[1], v[2]));
  char hsvText[128];
  std::snprintf(hsvText, sizeof hsvText, "%.5f  %.5f  %.5f", hsv.x, hsv.y, hsv.z);
  std::string block;
  block += std::string("Render: ") + render + "\n";
  block += std::string("Lum: ") + lumText + "\n";
  block += std::string("EV: ") + evText + "\n";
  block += std::string("HSV: ") + hsvText + "\n";
  block += std::string("Display: ") + display + "\n";
  pixelTexts[kPixelValues] = String(block);
  // The page shows them (gadgets that are not laid out take nothing).
  SetString(kPixelCoordinates, pixelTexts[kPixelCoordinates]);
  SetString(kPixelObjectName, pixelTexts[kPixelObjectName]);
  SetColorField(kPixelSwatch, swatch, 1.0, 1.0, 0);
  SetString(kPixelValues, pixelTexts[kPixelValues]);
}

void OstrelIprWindow::PickFocus(Int32 x, Int32 y) {
  if (!imageArea_) return;
  const float z = imageArea_->SampleDepth(x, y);
  // A negative depth is treated as a failed reading and reported in the status line.
  if (z < 0.0f) {
    SetStatusText("%s", "Z depth could not be read");
    return;
  }
  if (z > 1e9f) return;  // the background
  BaseObject* camera = GetSelectedCamera();
  // The focus distance is a parameter of camera objects, so another kind of object is left alone.
  if (!camera || !camera->IsInstanceOf(Ocamera)) return;
  BaseDocument* doc = GetActiveDocument();
  BaseDraw* view = doc ? doc->GetActiveBaseDraw() : nullptr;
  // The view's editor camera is not a scene object, so no focus is written to it.
  if (view && camera == view->GetEditorCamera()) return;
  // Depth is divided by the image's unit scale to get document units: a depth of 5 at a scale of
  // 0.01 becomes 500. A scale of 0 counts as 1, which avoids the division by zero.
  const double scale = imageArea_->unitScale != 0.0 ? imageArea_->unitScale : 1.0;
  camera->SetParameter(DescID(CAMERAOBJECT_TARGETDISTANCE), GeData(static_cast<double>(z) / scale), DESCFLAGS_SET_NONE);
}

