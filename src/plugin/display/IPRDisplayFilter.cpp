// The display filter: per-pixel colour operations and the eight row-band threads that
// refilter a rectangle of the view bitmap into the filtered copy.
#include "plugin/display/IPRDisplayFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "c4d_bitmap.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/util/colour/ColorProfiles.h"

// Filters one pixel in place. The order matters, as each operation works on the result of the one
// before; the channel choice comes last and applies even when the filter is off.
void IprDisplayFilter::Apply(float& r, float& g, float& b) const {
  if (on) {
    if (exposure != 0.0f) {
      // Exposure counts in stops: 1 doubles the values, -1 halves them.
      const float m = std::pow(2.0f, exposure);
      r *= m;
      g *= m;
      b *= m;
    }
    if (gamma != 1.0f) {
      // Gamma 2 gives the exponent 0.5, which lifts 0.25 to 0.5.
      const float e = 1.0f / gamma;
      r = std::pow(r, e);
      g = std::pow(g, e);
      b = std::pow(b, e);
    }
    if (saturation != 0.0f) {
      float h = 0.0f, s = 0.0f, l = 0.0f;
      RgbToHsl(r, g, b, h, s, l);
      // Saturation is an offset from unchanged: -1 scales s to 0 and leaves grey, 1 doubles it.
      HslToRgb(h, s * (saturation + 1.0f), l, r, g, b);
    }
    if (contrast != 0.0f) {
      const float f = contrast + 1.0f;
      // Contrast turns about mid grey: at 1 the factor is 2, so 0.75 becomes 1 and 0.25 becomes 0,
      // while 0.5 stays.
      r = (r - 0.5f) * f + 0.5f;
      g = (g - 0.5f) * f + 0.5f;
      b = (b - 0.5f) * f + 0.5f;
    }
    if (offset != 0.0f) {
      r += offset;
      g += offset;
      b += offset;
    }
    if (invert) {
      // Values outside 0 to 1 are clamped as they are inverted, so 1.5 gives 0 rather than -0.5.
      for (float* c : {&r, &g, &b}) *c = *c < 0.0f ? 1.0f : *c > 1.0f ? 0.0f : 1.0f - *c;
    }
  }
  // 1 to 3 keep a single channel, 4 to 6 show one channel as grey, and 7 to 9 remove one; other
  // values leave the colour alone.
  switch (channel) {
    case 1: g = b = 0.0f; break;
    case 2: r = b = 0.0f; break;
    case 3: r = g = 0.0f; break;
    case 4: g = b = r; break;
    case 5: r = b = g; break;
    case 6: r = g = b; break;
    case 7: b = 0.0f; break;
    case 8: g = 0.0f; break;
    case 9: r = 0.0f; break;
    default: break;
  }
}

// Filters one band row by row through a buffer of its own. The bands share no rows, so the threads
// write the target without locking each other out.
void BitmapFilterThread::Main() {
  if (width_ <= 0 || endRow_ <= firstRow_) return;
  std::vector<float> row;
  try {
    row.resize(static_cast<std::size_t>(width_) * 3);
  } catch (const std::bad_alloc&) {
    return;  // this band keeps its previous contents
  }
  for (Int32 y = firstRow_; y < endRow_; ++y) {
    source_->GetPixelCnt(x_, y, width_, row.data(), COLORMODE_RGBf);
    for (Int32 i = 0; i < width_; ++i) settings_->Apply(row[i * 3], row[i * 3 + 1], row[i * 3 + 2]);
    target_->SetPixelCnt(x_, y, width_, row.data(), COLORMODE_RGBf);
  }
}

// Splits the rows into bands whose ends are exclusive, the last taking the remainder. With eight
// threads, y 10 and height 100 give seven bands of 12 rows and a last one from 94 to 110. Below
// eight rows the first seven are empty and the last does everything.
void FilterBands(Int32 y, Int32 height, Int32 (&first)[kFilterThreadCount], Int32 (&end)[kFilterThreadCount]) {
  const Int32 band = height / kFilterThreadCount;
  for (Int32 i = 0; i < kFilterThreadCount; ++i) {
    first[i] = y + i * band;
    end[i] = i == kFilterThreadCount - 1 ? y + height : first[i] + band;
  }
}

void IPRImageArea::SetFilter(const IprDisplayFilter& settings) {
  const std::lock_guard guard(areaLock_);
  filter = settings;
}

IprDisplayFilter IPRImageArea::GetFilter() const {
  const std::lock_guard guard(areaLock_);
  return filter;
}

void IPRImageArea::FilterBitmap(Int32 x, Int32 y, Int32 width, Int32 height, bool lock) {
  // With lock false nothing is locked here, so the caller must already hold areaLock_.
  std::unique_lock guard(areaLock_, std::defer_lock);
  if (lock) guard.lock();
  // The threads filter with the settings as they are now, not as the window edits them.
  const IprDisplayFilter settings = filter;
  BaseBitmap* source = viewBitmap_.get();
  if (!source || showAlpha || !settings.IsActive()) {
    filtered_.reset();
    return;
  }
  // A new copy starts with the whole view, so the parts outside the rectangle hold unfiltered
  // pixels rather than nothing until they are filtered themselves.
  if (!filtered_) {
    filtered_.reset(BaseBitmap::Alloc());
    filtered_->Init(source->GetBw(), source->GetBh(), 24);
    filtered_->SetColorProfile(source->GetColorProfile());
    source->CopyTo(filtered_.get());
  }
  // The window's refilter holds the area lock through the filtering too: a render thread's
  // flush writes the same bitmaps.
  x = std::max(x, 0);
  y = std::max(y, 0);
  // Cuts the rectangle at the bitmap's edge: x 600 and width 100 in a bitmap 640 wide leave 40.
  width = std::min(width, source->GetBw() - x);
  height = std::min(height, source->GetBh() - y);
  if (width <= 0 || height <= 0) return;
  Int32 first[kFilterThreadCount];
  Int32 end[kFilterThreadCount];
  FilterBands(y, height, first, end);
  std::array<std::unique_ptr<BitmapFilterThread>, kFilterThreadCount> threads;
  for (Int32 i = 0; i < kFilterThreadCount; ++i) {
    threads[i] = std::make_unique<BitmapFilterThread>(&settings, source, filtered_.get(), x, width, first[i], end[i]);
    threads[i]->Start(THREADMODE::ASYNC, THREADPRIORITY::NORMAL);
  }
  // The threads hold pointers to the local settings and to both bitmaps, so all must end before
  // this returns.
  for (auto& thread : threads) {
    thread->Wait();
    thread->End(true);
  }
}
