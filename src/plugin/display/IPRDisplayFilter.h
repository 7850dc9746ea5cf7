// The display filter of the interactive render: colour operations and a channel view that
// work on the 8-bit view bitmap (never on the render buffers) and write a filtered copy,
// which the image area then draws. Filtering runs on eight threads over bands of rows.
#pragma once
#include "c4d_thread.h"
#include "c4d_types.h"

class BaseBitmap;

struct IprDisplayFilter {
  bool on = true;           // enables the colour operations
  float saturation = 0.0f;  // added to 1: the factor of the HSL saturation
  float offset = 0.0f;      // added to each channel
  float contrast = 0.0f;    // added to 1: the factor about 0.5
  float exposure = 0.0f;    // stops
  float gamma = 1.0f;       // channels raised to 1 / gamma
  bool invert = false;
  // 0 all; 1-3 red, green, blue only; 4-6 one of them as grey; 7 red and green, 8 red and
  // blue, 9 green and blue. Applies even when on is false.
  Int32 channel = 0;

  bool IsActive() const { return on || channel != 0; }
  // Filters one pixel in place (channels of 0..1).
  void Apply(float& r, float& g, float& b) const;
};

// Filters the rows [firstRow, endRow) of columns [x, x + width) of source into target.
class BitmapFilterThread : public C4DThread {
 public:
  BitmapFilterThread(const IprDisplayFilter* settings, BaseBitmap* source, BaseBitmap* target, Int32 x, Int32 width,
                     Int32 firstRow, Int32 endRow)
      : settings_(settings), source_(source), target_(target), x_(x), width_(width), firstRow_(firstRow), endRow_(endRow) {}
  ~BitmapFilterThread() override { End(true); }
  void Main() override;
  const Char* GetThreadName() override { return "BitmapFilterThread"; }
  Int32 GetFirstRow() const { return firstRow_; }
  Int32 GetEndRow() const { return endRow_; }

 private:
  const IprDisplayFilter* settings_;
  BaseBitmap* source_;
  BaseBitmap* target_;
  Int32 x_, width_, firstRow_, endRow_;
};

// Number of filter threads per call.
inline constexpr Int32 kFilterThreadCount = 8;
// Row bands [first, end) of the threads for height rows from y: equal bands of
// height / 8 rows, the last thread taking the remainder.
void FilterBands(Int32 y, Int32 height, Int32 (&first)[kFilterThreadCount], Int32 (&end)[kFilterThreadCount]);
