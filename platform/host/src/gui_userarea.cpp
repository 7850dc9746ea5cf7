// User areas of the headless host: an in-memory RGB canvas per area that the drawing
// calls paint into, plus a record of the calls for tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_bitmap.h"
#include "c4d_gui.h"
#include "host_testing_gui.h"

// Paints a user area's drawing calls into an RGB buffer in memory and logs them so that tests can
// check both. LayoutUserArea has to size the canvas first, as a new one has no pixels.
// RedrawUserArea then empties the log and calls DrawMsg, whose default leads through Draw to the
// pen and rectangle calls. Shapes are logged as requested, before clipping to the canvas. Pixels
// persist from one redraw to the next until a resize clears them.
struct GeUserArea::Canvas {
  Int32 width = 0;
  Int32 height = 0;
  std::vector<std::uint8_t> pixels;  // RGB, row after row
  Int32 penId = COLOR_BG;
  std::uint8_t pen[3] = {0, 0, 0};
  std::vector<hosttest::UserAreaDrawCall> calls;
  Int32 redrawRequests = 0;

  // Negative sizes become 0, and the old picture is dropped rather than scaled: 4 by 2 gives 24
  // zero bytes.
  void Resize(Int32 w, Int32 h) {
    width = std::max<Int32>(w, 0);
    height = std::max<Int32>(h, 0);
    pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
  }
  // Clips single pixels, which lets DrawLine and DrawBitmap pass coordinates outside the canvas.
  // In a canvas 10 wide, pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
  void Put(Int32 x, Int32 y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
};

GeUserArea::Canvas& UserAreaCanvas(const GeUserArea& area) { return *area.canvas_; }

namespace {

void PenRgb(Int32 colorId, std::uint8_t rgb[3]) {
  // The host's colour table as far as plug-ins use it.
  const std::uint8_t value = colorId == COLOR_BG ? 51 : 128;
  rgb[0] = rgb[1] = rgb[2] = value;
}

std::uint8_t ToByte(Float32 value) {
  // Clamping first keeps the rounded result within a byte; 0.5 becomes 127.5 and rounds to 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// A draw call as tests read it back: its kind, the pen and the target area.
hosttest::UserAreaDrawCall MakeDrawCall(hosttest::UserAreaDrawCall::Kind kind, Int32 pen, Int32 x, Int32 y, Int32 w,
                                        Int32 h) {
  hosttest::UserAreaDrawCall call;
  call.kind = kind;
  call.pen = pen;
  call.x = x;
  call.y = y;
  call.w = w;
  call.h = h;
  return call;
}

}  // namespace

// Gives the pen the colour that belongs to its initial id, COLOR_BG, instead of the zeros it is
// declared with.
GeUserArea::GeUserArea() : canvas_(std::make_unique<Canvas>()) { PenRgb(COLOR_BG, canvas_->pen); }
GeUserArea::~GeUserArea() = default;

Bool GeUserArea::Init() { return true; }
Bool GeUserArea::InitValues() { return true; }
Bool GeUserArea::GetMinSize(Int32&, Int32&) { return false; }
void GeUserArea::Sized(Int32, Int32) {}

void GeUserArea::Draw(Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
  DrawSetPen(COLOR_BG);
  DrawRectangle(x1, y1, x2, y2);
}

void GeUserArea::DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, const BaseContainer&) { Draw(x1, y1, x2, y2); }
Bool GeUserArea::InputEvent(const BaseContainer&) { return false; }
Bool GeUserArea::CoreMessage(Int32, const BaseContainer&) { return true; }
void GeUserArea::Timer(const BaseContainer&) {}
Int32 GeUserArea::Message(const BaseContainer&, BaseContainer&) { return 0; }

Int32 GeUserArea::GetWidth() const { return canvas_->width; }
Int32 GeUserArea::GetHeight() const { return canvas_->height; }
// Only counts the request. Nothing is painted until RedrawUserArea is called.
void GeUserArea::Redraw(Bool) { ++canvas_->redrawRequests; }

Bool GeUserArea::OffScreenOn() { return OffScreenOn(0, 0, canvas_->width, canvas_->height); }

// Opens no second buffer: the request is logged, and later drawing still goes straight to the
// canvas.
Bool GeUserArea::OffScreenOn(Int32 x, Int32 y, Int32 width, Int32 height) {
  canvas_->calls.push_back(
      MakeDrawCall(hosttest::UserAreaDrawCall::Kind::OffScreen, canvas_->penId, x, y, width, height));
  return true;
}

void GeUserArea::DrawSetPen(Int32 colorId) {
  canvas_->penId = colorId;
  PenRgb(colorId, canvas_->pen);
}

void GeUserArea::DrawSetPen(Float32 red, Float32 green, Float32 blue) {
  // A pen given as RGB has no colour id. The log shows -1 for it and the colour itself is visible
  // only in the pixels.
  canvas_->penId = -1;
  canvas_->pen[0] = ToByte(red);
  canvas_->pen[1] = ToByte(green);
  canvas_->pen[2] = ToByte(blue);
}

// Both corners are inclusive, so (0, 0) to (3, 1) paints 4 by 2 pixels. The log entry carries the
// second corner in w and h, not a size. If the second corner lies left of or above the first, the
// call is logged but paints nothing.
void GeUserArea::DrawRectangle(Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
  canvas_->calls.push_back(MakeDrawCall(hosttest::UserAreaDrawCall::Kind::Rectangle, canvas_->penId, x1, y1, x2, y2));
  for (Int32 y = std::max<Int32>(y1, 0); y <= std::min(y2, canvas_->height - 1); ++y)
    for (Int32 x = std::max<Int32>(x1, 0); x <= std::min(x2, canvas_->width - 1); ++x)
      canvas_->Put(x, y, canvas_->pen[0], canvas_->pen[1], canvas_->pen[2]);
}

void GeUserArea::DrawLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
  canvas_->calls.push_back(MakeDrawCall(hosttest::UserAreaDrawCall::Kind::Line, canvas_->penId, x1, y1, x2, y2));
  // One step per pixel along the longer axis leaves no gaps. From (0, 0) to (4, 2) there are 4
  // steps, and y runs 0, 1, 1, 2, 2. Equal end points give 0 steps, which the loop treats apart to
  // avoid dividing by zero.
  const Int32 steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
  for (Int32 i = 0; i <= steps; ++i) {
    const Int32 x = steps ? x1 + static_cast<Int32>(std::lround(double(x2 - x1) * i / steps)) : x1;
    const Int32 y = steps ? y1 + static_cast<Int32>(std::lround(double(y2 - y1) * i / steps)) : y1;
    canvas_->Put(x, y, canvas_->pen[0], canvas_->pen[1], canvas_->pen[2]);
  }
}

void GeUserArea::DrawBitmap(BaseBitmap* bitmap, Int32 wx, Int32 wy, Int32 ww, Int32 wh, Int32 x, Int32 y, Int32 w,
                            Int32 h, Int32 mode) {
  // Logged before the checks, so a call with a null bitmap or an empty area still appears in the
  // log.
  hosttest::UserAreaDrawCall call =
      MakeDrawCall(hosttest::UserAreaDrawCall::Kind::Bitmap, canvas_->penId, wx, wy, ww, wh);
  call.sourceX = x;
  call.sourceY = y;
  call.sourceW = w;
  call.sourceH = h;
  call.mode = mode;
  call.bitmap = bitmap;
  canvas_->calls.push_back(call);
  if (!bitmap || ww <= 0 || wh <= 0 || w <= 0 || h <= 0 || bitmap->GetBw() <= 0 || bitmap->GetBh() <= 0) return;

  const bool scaled = (mode & BMP_NORMALSCALED) != 0;
  // Without scaling, the smaller of target and source size is copied pixel for pixel.
  const Int32 outW = scaled ? ww : std::min(ww, w);
  const Int32 outH = scaled ? wh : std::min(wh, h);
  for (Int32 dy = 0; dy < outH; ++dy) {
    const Int32 sy = scaled ? y + static_cast<Int32>((static_cast<Int64>(dy) * h) / wh) : y + dy;
    for (Int32 dx = 0; dx < outW; ++dx) {
      // Scaling picks the nearest lower source column: 2 columns stretched over 4 are read as 0,
      // 0, 1, 1. The product is taken in 64 bits so that large sizes do not overflow.
      const Int32 sx = scaled ? x + static_cast<Int32>((static_cast<Int64>(dx) * w) / ww) : x + dx;
      std::uint16_t r = 0, g = 0, b = 0;
      // A source area reaching past the bitmap repeats its edge pixels.
      bitmap->GetPixel(std::clamp<Int32>(sx, 0, bitmap->GetBw() - 1), std::clamp<Int32>(sy, 0, bitmap->GetBh() - 1),
                       &r, &g, &b);
      canvas_->Put(wx + dx, wy + dy, static_cast<std::uint8_t>(std::min<int>(r, 255)),
                   static_cast<std::uint8_t>(std::min<int>(g, 255)), static_cast<std::uint8_t>(std::min<int>(b, 255)));
    }
  }
}

namespace hosttest {

void LayoutUserArea(GeUserArea& area, Int32 width, Int32 height) {
  // Resized before Sized is called, so that an override asking for GetWidth gets the new size.
  UserAreaCanvas(area).Resize(width, height);
  area.Sized(width, height);
}

void RedrawUserArea(GeUserArea& area, Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
  // The log then covers this redraw alone.
  UserAreaCanvas(area).calls.clear();
  const BaseContainer message;
  area.DrawMsg(x1, y1, x2, y2, message);
}

// The second corner lies one past the last pixel; the default Draw clips it away.
void RedrawUserArea(GeUserArea& area) { RedrawUserArea(area, 0, 0, area.GetWidth(), area.GetHeight()); }

// Returns a copy, which stays valid when the next redraw clears the log.
std::vector<UserAreaDrawCall> UserAreaDrawCalls(const GeUserArea& area) { return UserAreaCanvas(area).calls; }

void UserAreaPixel(const GeUserArea& area, Int32 x, Int32 y, Int32& red, Int32& green, Int32& blue) {
  const GeUserArea::Canvas& canvas = UserAreaCanvas(area);
  // Outside the canvas the result is black, the same as for a pixel not yet painted.
  red = green = blue = 0;
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
  const std::uint8_t* p = &canvas.pixels[(static_cast<std::size_t>(y) * canvas.width + x) * 3];
  red = p[0];
  green = p[1];
  blue = p[2];
}

Int32 UserAreaRedrawRequests(const GeUserArea& area) { return UserAreaCanvas(area).redrawRequests; }

void PenColor(Int32 colorId, Int32& red, Int32& green, Int32& blue) {
  std::uint8_t rgb[3];
  PenRgb(colorId, rgb);
  red = rgb[0];
  green = rgb[1];
  blue = rgb[2];
}

}  // namespace hosttest
