// User areas: plug-in drawn gadgets. The headless host keeps an in-memory canvas per
// area; drawing calls paint into it and are recorded, so tests can read both.
#pragma once
#pragma GCC visibility push(default)
#include <memory>

#include "c4d_gedialog.h"
#include "c4d_types.h"

class BaseBitmap;
class BaseContainer;
class String;

// Pen colours of the host's colour table.
constexpr Int32 COLOR_TEXTFOCUS_BG = 999;  // background of highlighted texts
constexpr Int32 COLOR_BG = 1000;
constexpr Int32 COLOR_BG_VIEWPORT = 1100;  // the area behind a view that shows a render
constexpr Int32 COLOR_TRANS = 0;           // no text background

// Input messages (InputEvent, GetInputState): the message, device, channel, qualifier and
// value entries and the devices are those of the dialogs (c4d_gedialog.h); the pointer:
constexpr Int32 BFM_INPUT_X = HostFourCC("ipvx");  // in the coordinates of the dialog
constexpr Int32 BFM_INPUT_Y = HostFourCC("ipvy");
// Mouse channels; keyboard channels are the key's character code.
constexpr Int32 BFM_INPUT_MOUSELEFT = 1;
constexpr Int32 BFM_INPUT_MOUSERIGHT = 2;
constexpr Int32 BFM_INPUT_MOUSEMIDDLE = 3;
constexpr Int32 BFM_INPUT_MOUSEWHEEL = 100;
// Qualifier bits.
constexpr Int32 QSHIFT = 1;
constexpr Int32 QCTRL = 2;
constexpr Int32 QALT = 4;
// Messages of GeUserArea::Message.
constexpr Int32 BFM_GETCURSORINFO = HostFourCC("cinf");
constexpr Int32 BFM_SIZE_CHANGED = HostFourCC("bISI");
// Results of the mouse-drag loop.
constexpr Int32 MOUSEDRAGRESULT_ESCAPE = 1;
constexpr Int32 MOUSEDRAGRESULT_FINISHED = 2;
constexpr Int32 MOUSEDRAGRESULT_CONTINUE = 3;

// The state of an input device's channel now (BFM_INPUT_VALUE, BFM_INPUT_QUALIFIER,
// BFM_INPUT_X and BFM_INPUT_Y); false when the device is not known.
Bool GetInputState(Int32 device, Int32 channel, BaseContainer& result);

// Modes of GeUserArea::DrawBitmap.
constexpr Int32 BMP_NORMAL = 0;
constexpr Int32 BMP_NORMALSCALED = 256;

class GeUserArea {
 public:
  GeUserArea();
  GeUserArea(const GeUserArea&) = delete;
  GeUserArea& operator=(const GeUserArea&) = delete;
  virtual ~GeUserArea();

  virtual Bool Init();
  virtual Bool InitValues();
  // The smallest size the area wants; false leaves the layout's choice.
  virtual Bool GetMinSize(Int32& width, Int32& height);
  virtual void Sized(Int32 width, Int32 height);
  // Draws a rectangle of the area; the default fills it with COLOR_BG.
  virtual void Draw(Int32 x1, Int32 y1, Int32 x2, Int32 y2);
  // The host's redraw request for a rectangle; the default calls Draw.
  virtual void DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, const BaseContainer& msg);
  virtual Bool InputEvent(const BaseContainer& msg);
  virtual Bool CoreMessage(Int32 id, const BaseContainer& msg);
  virtual void Timer(const BaseContainer& msg);
  virtual Int32 Message(const BaseContainer& msg, BaseContainer& result);

  // Current size of the area in pixels.
  Int32 GetWidth() const;
  Int32 GetHeight() const;
  // Asks the host to redraw the area.
  void Redraw(Bool threaded = false);
  // Tells the host that the area's smallest size (GetMinSize) changed: the dialog lays the
  // area out again at that size, at once when it shows the area, else when it is attached.
  void LayoutChanged();

  // Draws the following calls off-screen for the given rectangle (double buffering).
  Bool OffScreenOn();
  Bool OffScreenOn(Int32 x, Int32 y, Int32 width, Int32 height);
  // Selects a pen: a colour of the host's table or an RGB colour (components 0..1).
  void DrawSetPen(Int32 colorId);
  void DrawSetPen(Float32 red, Float32 green, Float32 blue);
  // Fills the rectangle from (x1, y1) to (x2, y2), both corners included.
  void DrawRectangle(Int32 x1, Int32 y1, Int32 x2, Int32 y2);
  // Draws a line of width 1 from (x1, y1) to (x2, y2), both ends included.
  void DrawLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2);
  // Draws the source rectangle (x, y, w, h) of bitmap into the area rectangle
  // (wx, wy, ww, wh); BMP_NORMALSCALED stretches it to fit.
  void DrawBitmap(BaseBitmap* bitmap, Int32 wx, Int32 wy, Int32 ww, Int32 wh, Int32 x, Int32 y, Int32 w, Int32 h,
                  Int32 mode);
  // A one-pixel outline of the rectangle from (x1, y1) to (x2, y2), both corners included.
  void DrawFrame(Int32 x1, Int32 y1, Int32 x2, Int32 y2);
  // Text with its top-left corner at (x, y) in the text colours.
  void DrawText(const String& text, Int32 x, Int32 y);
  void DrawSetTextCol(Int32 foregroundId, Int32 backgroundId);
  void DrawSetTextCol(Float32 red, Float32 green, Float32 blue, Int32 backgroundId);
  // Opacity (0..1) of the following drawing calls.
  void DrawSetOpacity(Float opacity);
  // Limits the following drawing calls to a rectangle; cleared by ClearClippingRegion.
  void SetClippingRegion(Int32 x, Int32 y, Int32 width, Int32 height);
  void ClearClippingRegion();
  // The outline of an ellipse around (cx, cy) with the radii, in the line width.
  void DrawEllipse(Int32 cx, Int32 cy, Int32 radiusX, Int32 radiusY, Int32 lineWidth);

  // Area pixels per interface unit of the screen the area is on (2 on a high-density screen).
  Float GetPixelRatio() const;
  // Converts a point from the coordinates of the dialog into the area's own.
  Bool Global2Local(Int32* x, Int32* y) const;
  Bool Local2Global(Int32* x, Int32* y) const;
  // Hands a message to the dialog that holds the area.
  Bool SendParentMessage(const BaseContainer& message);

  // The mouse-drag loop: start at a point (area coordinates) for a button, then call
  // MouseDrag until it stops answering MOUSEDRAGRESULT_CONTINUE; the delta of each step is
  // the previous minus the current pointer position. MouseDragEnd tells how it ended.
  void MouseDragStart(Int32 button, Float x, Float y, Int32 flags);
  Int32 MouseDrag(Float* dx, Float* dy, BaseContainer* channels);
  Int32 MouseDragEnd();

  struct Canvas;

 private:
  std::unique_ptr<Canvas> canvas_;
  friend Canvas& UserAreaCanvas(const GeUserArea& area);
};
#pragma GCC visibility pop
