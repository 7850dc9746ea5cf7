// User areas of the headless host: an in-memory RGB canvas per area that the drawing
// calls paint into, plus a record of the calls for tests.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_bitmap.h"
#include "c4d_gui.h"
#include "c4d_gui_text.h"
#include "c4d_string.h"
#include "host_testing_gui.h"
#include "hostapp/screen.h"
#include "user_input_internal.h"

// The state behind one user area, owned by its canvas_ pointer and reached by free functions
// through UserAreaCanvas. The pixels vector holds width * height * 3 bytes, an invariant that Put
// and UserAreaPixel index by, so change the size only through Resize.
struct GeUserArea::Canvas {
  Int32 width = 0;
  Int32 height = 0;
  std::vector<std::uint8_t> pixels;  // RGB, row after row
  Int32 penId = COLOR_BG;
  std::uint8_t pen[3] = {0, 0, 0};
  std::vector<hosttest::UserAreaDrawCall> calls;
  std::atomic<Int32> redrawRequests{0};
  // Read once when the area is constructed. A later SetScreenPixelRatio does not reach existing
  // areas, but SetUserAreaPixelRatio does.
  Float pixelRatio = hostapp::ScreenPixelRatio();
  Int32 originX = 0;  // the area's top-left corner in the dialog
  Int32 originY = 0;
  Float opacity = 1.0;
  Int32 textPen = -1;
  Int32 textBackground = COLOR_TRANS;
  bool clipping = false;
  Int32 clip[4] = {0, 0, 0, 0};  // x, y, width, height
  std::vector<BaseContainer> parentMessages;
  GeDialog* dialog = nullptr;  // the dialog that shows the area
  bool relayoutPending = false;  // LayoutChanged before the area was attached
  Int32 layoutChanges = 0;
  // The scripted mouse drag: pointer deltas step by step, then its end.
  std::deque<std::pair<Float, Float>> dragSteps;
  bool dragEscapes = false;
  Int32 dragResult = 0;
  std::vector<Int32> dragStarts;  // button, x, y of every start

  // Negative sizes become 0, and assign blacks out the whole canvas, so earlier painting is lost
  // even when the size stays the same. The cast widens the product before it is multiplied, which
  // keeps it out of Int32 range limits.
  void Resize(Int32 w, Int32 h) {
    width = std::max<Int32>(w, 0);
    height = std::max<Int32>(h, 0);
    pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
  }
  // The drawing calls paint through here, so bounds, clipping and opacity are applied in one
  // place. The clip's far edges are exclusive: x 10 with width 5 lets columns 10 to 14 through.
  // With a canvas 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 3 = 69.
  void Put(Int32 x, Int32 y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    if (clipping && (x < clip[0] || y < clip[1] || x >= clip[0] + clip[2] || y >= clip[1] + clip[3])) return;
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
    // Mixes the new colour with what is already there: at opacity 0.25, a stored 100 and a new 200
    // give 75 + 50 = 125. At 1.0 or above the old value is simply replaced.
    if (opacity < 1.0) {
      const double a = std::clamp(opacity, 0.0, 1.0);
      r = static_cast<std::uint8_t>(std::lround(p[0] * (1.0 - a) + r * a));
      g = static_cast<std::uint8_t>(std::lround(p[1] * (1.0 - a) + g * a));
      b = static_cast<std::uint8_t>(std::lround(p[2] * (1.0 - a) + b * a));
    }
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
};

// The area is const but its canvas is not, because a const unique_ptr still gives write access to
// what it points to. The test functions and the layout code rely on this.
GeUserArea::Canvas& UserAreaCanvas(const GeUserArea& area) { return *area.canvas_; }

namespace {

// Every colour here is a grey, so one value fills all three channels. An id that is not listed
// gets 128, which makes unlisted ids indistinguishable in the pixels, though not in the recorded
// pen.
void PenRgb(Int32 colorId, std::uint8_t rgb[3]) {
  // The host's colour table as far as plug-ins use it.
  const std::uint8_t value = colorId == COLOR_BG ? 51 : colorId == COLOR_BG_VIEWPORT ? 40 : colorId == COLOR_TEXTFOCUS_BG ? 30 : 128;
  rgb[0] = rgb[1] = rgb[2] = value;
}

std::uint8_t ToByte(Float32 value) {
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

// One script shared by the whole process, with the mutex guarding all of its fields. Answers are
// kept per pair of device and channel, and a queued answer wins over the last one played, which
// wins over the held input.
struct InputScript {
  std::mutex mutex;
  std::map<std::pair<Int32, Int32>, std::deque<hosttest::InputStateAnswer>> answers;
  std::map<std::pair<Int32, Int32>, hosttest::InputStateAnswer> last;
  host_gui::HeldInput held;  // what every channel not scripted reports
  std::deque<std::pair<Float, Float>> pointerDrag;  // held over no user area (HoldPointerDrag)
};

InputScript& TheInputScript() {
  static InputScript script;
  return script;
}

}  // namespace

// Each call for a scripted channel uses up one queued answer, so a plug-in's polling loop moves on
// and ends. With two answers of value 1 queued, two calls report 1 and the third reports 0 at the
// second answer's position. Other devices get false and an untouched result.
Bool GetInputState(Int32 device, Int32 channel, BaseContainer& result) {
  if (device != BFM_INPUT_MOUSE && device != BFM_INPUT_KEYBOARD) return false;
  InputScript& script = TheInputScript();
  const std::lock_guard lock(script.mutex);
  const auto key = std::make_pair(device, channel);
  const auto last = script.last.find(key);
  hosttest::InputStateAnswer answer =
      last != script.last.end() ? last->second : hosttest::InputStateAnswer{0, script.held.qualifier, script.held.x, script.held.y};
  // A key held down through the step is down whenever it is asked for.
  if (device == BFM_INPUT_KEYBOARD && script.held.key != 0 && channel == script.held.key && last == script.last.end()) answer.value = 1;
  // Indexing creates an empty queue for a channel that was never scripted, which then behaves just
  // like a script that is used up.
  auto& queue = script.answers[key];
  if (!queue.empty()) {
    answer = queue.front();
    queue.pop_front();
    // Once the script is used up the button is up, the pointer where it was.
    script.last[key] = answer;
    script.last[key].value = 0;
  }
  result.SetInt32(BFM_INPUT_DEVICE, device);
  result.SetInt32(BFM_INPUT_CHANNEL, channel);
  result.SetInt32(BFM_INPUT_VALUE, answer.value);
  result.SetInt32(BFM_INPUT_QUALIFIER, answer.qualifier);
  result.SetInt32(BFM_INPUT_X, answer.x);
  result.SetInt32(BFM_INPUT_Y, answer.y);
  return true;
}

// The canvas starts with the background pen id but black pen bytes, so the colour has to be looked
// up here to make the two agree.
GeUserArea::GeUserArea() : canvas_(std::make_unique<Canvas>()) { PenRgb(COLOR_BG, canvas_->pen); }
// Defaulted here rather than in the class because unique_ptr needs the complete Canvas type to
// delete it.
GeUserArea::~GeUserArea() = default;

Bool GeUserArea::Init() { return true; }
Bool GeUserArea::InitValues() { return true; }
Bool GeUserArea::GetMinSize(Int32&, Int32&) { return false; }
void GeUserArea::Sized(Int32, Int32) {}

// With a dialog set, the new layout is applied before this returns, so GetMinSize and Sized run
// inside the call. Without one the request waits for ApplyPendingLayout, and several requests
// collapse into one layout while the counter still counts each.
void GeUserArea::LayoutChanged() {
  ++canvas_->layoutChanges;
  canvas_->relayoutPending = true;
  if (canvas_->dialog) host_gui::ApplyPendingLayout(*this);
}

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
// Nothing is painted here; a test reads the count and calls RedrawUserArea itself. The counter is
// atomic, so requests from several threads are all counted.
void GeUserArea::Redraw(Bool) { ++canvas_->redrawRequests; }

Bool GeUserArea::OffScreenOn() { return OffScreenOn(0, 0, canvas_->width, canvas_->height); }

// There is no second buffer: later drawing goes to the same pixels, and only the requested region
// is recorded.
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
  // A pen given as a direct colour has no id, so the records show -1 and the colour can be read
  // only from the pixels.
  canvas_->penId = -1;
  canvas_->pen[0] = ToByte(red);
  canvas_->pen[1] = ToByte(green);
  canvas_->pen[2] = ToByte(blue);
}

// Both corners are inclusive, so x1 = 0 and x2 = 9 paint ten columns. The record keeps the
// unclipped corners, with x2 and y2 in its w and h fields. Corners given in reverse order paint
// nothing but are still recorded.
void GeUserArea::DrawRectangle(Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
  canvas_->calls.push_back(MakeDrawCall(hosttest::UserAreaDrawCall::Kind::Rectangle, canvas_->penId, x1, y1, x2, y2));
  for (Int32 y = std::max<Int32>(y1, 0); y <= std::min(y2, canvas_->height - 1); ++y)
    for (Int32 x = std::max<Int32>(x1, 0); x <= std::min(x2, canvas_->width - 1); ++x)
      canvas_->Put(x, y, canvas_->pen[0], canvas_->pen[1], canvas_->pen[2]);
}

void GeUserArea::DrawLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
  canvas_->calls.push_back(MakeDrawCall(hosttest::UserAreaDrawCall::Kind::Line, canvas_->penId, x1, y1, x2, y2));
  // Stepping along the longer axis leaves no gaps. From (0, 0) to (4, 2) there are 4 steps and y
  // runs 0, 1, 1, 2, 2.
  const Int32 steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
  for (Int32 i = 0; i <= steps; ++i) {
    // A line whose ends coincide has 0 steps. The test avoids dividing by zero and still paints
    // its one pixel.
    const Int32 x = steps ? x1 + static_cast<Int32>(std::lround(double(x2 - x1) * i / steps)) : x1;
    const Int32 y = steps ? y1 + static_cast<Int32>(std::lround(double(y2 - y1) * i / steps)) : y1;
    canvas_->Put(x, y, canvas_->pen[0], canvas_->pen[1], canvas_->pen[2]);
  }
}

// The call is recorded before the arguments are checked, so tests also see draws with a null
// bitmap or an empty size. The bitmap is kept as a plain pointer, not a copy.
void GeUserArea::DrawBitmap(BaseBitmap* bitmap, Int32 wx, Int32 wy, Int32 ww, Int32 wh, Int32 x, Int32 y, Int32 w,
                            Int32 h, Int32 mode) {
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
  // Unscaled drawing copies pixel for pixel and stops at the smaller of source and target size.
  const Int32 outW = scaled ? ww : std::min(ww, w);
  const Int32 outH = scaled ? wh : std::min(wh, h);
  for (Int32 dy = 0; dy < outH; ++dy) {
    // Maps the target row back to its nearest lower source row: 4 rows stretched to 8 put target
    // row 5 at 5 * 4 / 8 = 2. Int64 keeps the product from overflowing.
    const Int32 sy = scaled ? y + static_cast<Int32>((static_cast<Int64>(dy) * h) / wh) : y + dy;
    for (Int32 dx = 0; dx < outW; ++dx) {
      const Int32 sx = scaled ? x + static_cast<Int32>((static_cast<Int64>(dx) * w) / ww) : x + dx;
      std::uint16_t r = 0, g = 0, b = 0;
      // A source position outside the bitmap is moved to its nearest edge, so the border pixels
      // repeat instead of being read out of range.
      bitmap->GetPixel(std::clamp<Int32>(sx, 0, bitmap->GetBw() - 1), std::clamp<Int32>(sy, 0, bitmap->GetBh() - 1),
                       &r, &g, &b);
      canvas_->Put(wx + dx, wy + dy, static_cast<std::uint8_t>(std::min<int>(r, 255)),
                   static_cast<std::uint8_t>(std::min<int>(g, 255)), static_cast<std::uint8_t>(std::min<int>(b, 255)));
    }
  }
}

void GeUserArea::DrawFrame(Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
  canvas_->calls.push_back(MakeDrawCall(hosttest::UserAreaDrawCall::Kind::Frame, canvas_->penId, x1, y1, x2, y2));
  // DrawLine records itself, so the list is set aside and put back afterwards. Otherwise one frame
  // would show up as a frame and four lines.
  const std::vector<hosttest::UserAreaDrawCall> saved = std::move(canvas_->calls);
  DrawLine(x1, y1, x2, y1);
  DrawLine(x1, y2, x2, y2);
  DrawLine(x1, y1, x1, y2);
  DrawLine(x2, y1, x2, y2);
  canvas_->calls = saved;
}

// Text is only recorded and leaves no pixels. The record carries the text pen instead of the
// drawing pen, and its mode field holds the background id.
void GeUserArea::DrawText(const String& text, Int32 x, Int32 y) {
  hosttest::UserAreaDrawCall call = MakeDrawCall(hosttest::UserAreaDrawCall::Kind::Text, canvas_->textPen, x, y, 0, 0);
  call.text = text.GetUtf8();
  call.mode = canvas_->textBackground;
  canvas_->calls.push_back(call);
}

void GeUserArea::DrawSetTextCol(Int32 foregroundId, Int32 backgroundId) {
  canvas_->textPen = foregroundId;
  canvas_->textBackground = backgroundId;
}

void GeUserArea::DrawSetTextCol(Float32, Float32, Float32, Int32 backgroundId) {
  canvas_->textPen = -1;
  canvas_->textBackground = backgroundId;
}

// Applies to all later painting until it is set again. The record holds the value as given; Put
// does the clamping.
void GeUserArea::DrawSetOpacity(Float opacity) {
  canvas_->opacity = opacity;
  hosttest::UserAreaDrawCall call = MakeDrawCall(hosttest::UserAreaDrawCall::Kind::Opacity, canvas_->penId, 0, 0, 0, 0);
  call.opacity = opacity;
  canvas_->calls.push_back(call);
}

// Affects painting only, as the calls are recorded whether or not their pixels fall inside. A
// width or height of 0 blocks all painting.
void GeUserArea::SetClippingRegion(Int32 x, Int32 y, Int32 width, Int32 height) {
  canvas_->clipping = true;
  canvas_->clip[0] = x;
  canvas_->clip[1] = y;
  canvas_->clip[2] = width;
  canvas_->clip[3] = height;
}

void GeUserArea::ClearClippingRegion() { canvas_->clipping = false; }

// The record holds the centre in x and y, the radii in w and h and the line width in mode. The
// source fields carry the clip region while one is set. The painted outline is made of single
// pixels whatever the line width.
void GeUserArea::DrawEllipse(Int32 cx, Int32 cy, Int32 radiusX, Int32 radiusY, Int32 lineWidth) {
  hosttest::UserAreaDrawCall call =
      MakeDrawCall(hosttest::UserAreaDrawCall::Kind::Ellipse, canvas_->penId, cx, cy, radiusX, radiusY);
  call.mode = lineWidth;
  if (canvas_->clipping) {
    call.sourceX = canvas_->clip[0];
    call.sourceY = canvas_->clip[1];
    call.sourceW = canvas_->clip[2];
    call.sourceH = canvas_->clip[3];
  }
  canvas_->calls.push_back(call);
  // The number of points grows with the radii to keep the outline dense: radii of 10 and 10 give
  // 80 points for an outline of about 63 pixels. The minimum of 8 covers tiny radii.
  const Int32 steps = std::max<Int32>(8, 4 * (std::abs(radiusX) + std::abs(radiusY)));
  for (Int32 i = 0; i < steps; ++i) {
    const double angle = 6.283185307179586 * i / steps;
    canvas_->Put(cx + static_cast<Int32>(std::lround(radiusX * std::cos(angle))),
                 cy + static_cast<Int32>(std::lround(radiusY * std::sin(angle))), canvas_->pen[0], canvas_->pen[1],
                 canvas_->pen[2]);
  }
}

Float GeUserArea::GetPixelRatio() const { return canvas_->pixelRatio; }

// With the origin at x = 100, a global 130 becomes a local 30. Either pointer may be null when
// only one coordinate is wanted.
Bool GeUserArea::Global2Local(Int32* x, Int32* y) const {
  if (x) *x -= canvas_->originX;
  if (y) *y -= canvas_->originY;
  return true;
}

Bool GeUserArea::Local2Global(Int32* x, Int32* y) const {
  if (x) *x += canvas_->originX;
  if (y) *y += canvas_->originY;
  return true;
}

// The message is recorded before it is delivered, so it is kept even when no dialog is set. The
// dialog's answer is dropped and the caller gets true either way.
Bool GeUserArea::SendParentMessage(const BaseContainer& message) {
  canvas_->parentMessages.push_back(message);
  if (!canvas_->dialog) return true;
  BaseContainer result;
  canvas_->dialog->Message(message, result);
  return true;
}

// Starts a drag and forgets how the last one ended. Steps scripted for this area come first; only
// without them does it take over the shared pointer drag, which the swap empties so that no second
// area can follow it. Each start adds three numbers, with the position cut to whole pixels.
void GeUserArea::MouseDragStart(Int32 button, Float x, Float y, Int32) {
  canvas_->dragResult = MOUSEDRAGRESULT_CONTINUE;
  if (canvas_->dragSteps.empty()) {
    // A drag started while the button is held elsewhere follows the pointer there.
    InputScript& script = TheInputScript();
    const std::lock_guard lock(script.mutex);
    canvas_->dragSteps.swap(script.pointerDrag);
    script.pointerDrag.clear();
  }
  canvas_->dragStarts.push_back(button);
  canvas_->dragStarts.push_back(static_cast<Int32>(x));
  canvas_->dragStarts.push_back(static_cast<Int32>(y));
}

// Hands out one scripted step per call, then the end. After MouseDragStart with two steps, the
// calls return continue, continue, then finished or escape, and that result repeats. The deltas
// are zeroed first so that a caller does not read old values at the end.
Int32 GeUserArea::MouseDrag(Float* dx, Float* dy, BaseContainer*) {
  if (dx) *dx = 0.0;
  if (dy) *dy = 0.0;
  if (canvas_->dragResult != MOUSEDRAGRESULT_CONTINUE) return canvas_->dragResult;
  if (canvas_->dragSteps.empty()) {
    canvas_->dragResult = canvas_->dragEscapes ? MOUSEDRAGRESULT_ESCAPE : MOUSEDRAGRESULT_FINISHED;
    return canvas_->dragResult;
  }
  const auto [stepX, stepY] = canvas_->dragSteps.front();
  canvas_->dragSteps.pop_front();
  if (dx) *dx = stepX;
  if (dy) *dy = stepY;
  return MOUSEDRAGRESULT_CONTINUE;
}

// A loop left early counts as finished, since only an escape already reported by MouseDrag is
// returned as one. Clearing the unused steps and the escape flag keeps them out of the next drag.
Int32 GeUserArea::MouseDragEnd() {
  const Int32 result = canvas_->dragResult == MOUSEDRAGRESULT_ESCAPE ? MOUSEDRAGRESULT_ESCAPE : MOUSEDRAGRESULT_FINISHED;
  canvas_->dragResult = 0;
  canvas_->dragSteps.clear();
  canvas_->dragEscapes = false;
  return result;
}

namespace {

std::atomic<Float> g_screenPixelRatio{1.0};

}  // namespace

namespace hostapp {

bool SetScreenPixelRatio(Float ratio) {
  // Written as a negated comparison so that NaN is refused too; a test for ratio < 1.0 would let
  // it through.
  if (!(ratio >= 1.0)) return false;
  g_screenPixelRatio = ratio;
  return true;
}

Float ScreenPixelRatio() { return g_screenPixelRatio; }

}  // namespace hostapp

namespace hosttest {

void SetUserAreaPixelRatio(GeUserArea& area, Float ratio) { UserAreaCanvas(area).pixelRatio = ratio; }

void SetUserAreaOrigin(GeUserArea& area, Int32 x, Int32 y) {
  UserAreaCanvas(area).originX = x;
  UserAreaCanvas(area).originY = y;
}

std::vector<BaseContainer> UserAreaParentMessages(const GeUserArea& area) { return UserAreaCanvas(area).parentMessages; }

// Must run before MouseDragStart. With no deltas the area counts as unscripted and follows the
// shared pointer drag, if there is one.
void ScriptMouseDrag(GeUserArea& area, std::vector<std::pair<Float, Float>> deltas, bool escape) {
  GeUserArea::Canvas& canvas = UserAreaCanvas(area);
  canvas.dragSteps.assign(deltas.begin(), deltas.end());
  canvas.dragEscapes = escape;
}

std::vector<Int32> UserAreaDragStarts(const GeUserArea& area) { return UserAreaCanvas(area).dragStarts; }

// Replaces answers still waiting on this channel. The last played answer is kept, so an empty list
// leaves the channel reporting that one.
void ScriptInputStates(Int32 device, Int32 channel, std::vector<InputStateAnswer> answers) {
  InputScript& script = TheInputScript();
  const std::lock_guard lock(script.mutex);
  auto& queue = script.answers[std::make_pair(device, channel)];
  queue.assign(answers.begin(), answers.end());
}

void ResetInputStates() {
  InputScript& script = TheInputScript();
  const std::lock_guard lock(script.mutex);
  script.answers.clear();
  script.last.clear();
  script.held = host_gui::HeldInput();
  script.pointerDrag.clear();
}

void LayoutUserArea(GeUserArea& area, Int32 width, Int32 height) {
  // The canvas is resized first so that GetWidth and GetHeight already give the new size inside
  // Sized.
  UserAreaCanvas(area).Resize(width, height);
  area.Sized(width, height);
}

void RedrawUserArea(GeUserArea& area, Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
  // Only the record is cleared, so UserAreaDrawCalls returns the calls of the latest redraw.
  // Pixels, pen, opacity and clipping carry over from the one before.
  UserAreaCanvas(area).calls.clear();
  const BaseContainer message;
  area.DrawMsg(x1, y1, x2, y2, message);
}

void RedrawUserArea(GeUserArea& area) { RedrawUserArea(area, 0, 0, area.GetWidth(), area.GetHeight()); }

std::vector<UserAreaDrawCall> UserAreaDrawCalls(const GeUserArea& area) { return UserAreaCanvas(area).calls; }

void UserAreaPixel(const GeUserArea& area, Int32 x, Int32 y, Int32& red, Int32& green, Int32& blue) {
  const GeUserArea::Canvas& canvas = UserAreaCanvas(area);
  red = green = blue = 0;
  // A point outside the canvas reads as black.
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
  const std::uint8_t* p = &canvas.pixels[(static_cast<std::size_t>(y) * canvas.width + x) * 3];
  red = p[0];
  green = p[1];
  blue = p[2];
}

Int32 UserAreaRedrawRequests(const GeUserArea& area) { return UserAreaCanvas(area).redrawRequests; }

Int32 UserAreaLayoutChanges(const GeUserArea& area) { return UserAreaCanvas(area).layoutChanges; }

void PenColor(Int32 colorId, Int32& red, Int32& green, Int32& blue) {
  std::uint8_t rgb[3];
  PenRgb(colorId, rgb);
  red = rgb[0];
  green = rgb[1];
  blue = rgb[2];
}

}  // namespace hosttest

namespace host_gui {

// Queued and last answers would win over the held input, so both are dropped first. The pointer
// drag stays, as HoldPointerDrag sets it separately.
void HoldInput(const HeldInput& held) {
  InputScript& script = TheInputScript();
  const std::lock_guard lock(script.mutex);
  script.answers.clear();
  script.last.clear();
  script.held = held;
}

void HoldPointerDrag(std::vector<std::pair<Float, Float>> deltas) {
  InputScript& script = TheInputScript();
  const std::lock_guard lock(script.mutex);
  script.pointerDrag.assign(deltas.begin(), deltas.end());
}

void SetUserAreaDialog(GeUserArea& area, GeDialog* dialog) { UserAreaCanvas(area).dialog = dialog; }

void ApplyPendingLayout(GeUserArea& area) {
  GeUserArea::Canvas& canvas = UserAreaCanvas(area);
  if (!canvas.relayoutPending) return;
  // Cleared before GetMinSize and Sized run, so that a LayoutChanged made inside them counts as a
  // new request. It also means a request is used up when the area gives no usable size.
  canvas.relayoutPending = false;
  // An area that answers no smallest size keeps the size it has.
  Int32 width = 0, height = 0;
  if (!area.GetMinSize(width, height) || width <= 0 || height <= 0) return;
  canvas.Resize(width, height);
  area.Sized(width, height);
}

HeldInput CurrentHeldInput() {
  InputScript& script = TheInputScript();
  const std::lock_guard lock(script.mutex);
  return script.held;
}

}  // namespace host_gui

// Every character has the same advance, so the width is the character count times a constant.
// Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped: a two-byte letter counts
// once.
Int32 DrawGetTextWidth(const GeUserArea&, const String& text) {
  Int32 characters = 0;
  for (const unsigned char c : text.GetUtf8())
    if ((c & 0xC0) != 0x80) ++characters;  // count lead bytes only
  return characters * kHostFontAdvance;
}

Int32 DrawGetFontHeight(const GeUserArea&) { return kHostFontHeight; }
