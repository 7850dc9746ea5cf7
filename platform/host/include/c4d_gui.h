// User areas: plug-in drawn gadgets. The headless host keeps an in-memory canvas per
// area; drawing calls paint into it and are recorded, so tests can read both.
#pragma once
#include <memory>

#include "c4d_types.h"

class BaseBitmap;
class BaseContainer;

// Pen colours of the host's colour table.
constexpr Int32 COLOR_BG = 1000;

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

  struct Canvas;

 private:
  std::unique_ptr<Canvas> canvas_;
  friend Canvas& UserAreaCanvas(const GeUserArea& area);
};
