/*
 * Counts a picture's pixels into bins and draws them as bars, one pixel column for each bin. A
 * picture enters through SetImage or TakeImage, which leave the old counts standing; Recompute
 * then counts it under the mutex, and DrawMsg draws from a copy of the result. Markers and hover
 * are used without the lock, so they must stay on the main thread. The marker list keeps its used
 * entries ascending at the front and -1 in the rest, which AddMarker, RemoveMarker and MarkersFull
 * rely on.
 */
#include "plugin/networkeditor/OstrelHistogram.h"

#include <algorithm>
#include <vector>

namespace {

// Host colours of the graph: its background, the bars of the weighted modes, hovered and
// marked bins, the busy text.
constexpr Int32 kColorGraph = 1001;
constexpr Int32 kColorBars = 1003;
constexpr Int32 kColorHover = 1157;
constexpr Int32 kColorMarker = 1158;
constexpr Int32 kColorTextBackground = 999;

// Each set of weights adds up to 1, so a weighted sum of channels in 0..1 stays in 0..1 and white
// lands in the last bin. The default branch serves the RGB mode.
Float ValueOf(Int32 mode, const Float32* rgb) {
  switch (mode) {
    case HISTOGRAM_MODE_R: return rgb[0];
    case HISTOGRAM_MODE_G: return rgb[1];
    case HISTOGRAM_MODE_B: return rgb[2];
    case HISTOGRAM_MODE_LUMINANCE: return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
    default: return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  }
}

}  // namespace

Bool OstrelHistogram::GetMinSize(Int32& width, Int32& height) {
  width = 100;
  height = kGraphHeight;
  return true;
}

Int32 OstrelHistogram::BinOf(Float value) {
  // Rounds to the nearest bin: 0.5 gives 124.5 + 0.5 = 125, and 1.0 gives 249.5, cut to 249.
  const Float scaled = value * (kBins - 1) + 0.5;
  if (!(scaled > 0.0)) return 0;  // NaN too
  return std::min(static_cast<Int32>(scaled), kBins - 1);
}

// Centres the graph: an area 300 wide starts it at column 25. In an area narrower than the graph
// it starts at 0 and the upper bins fall outside.
Int32 OstrelHistogram::GetGraphLeft() const {
  const Int32 width = GetWidth();
  return width > kGraphWidth ? (width - kGraphWidth) / 2 : 0;
}

void OstrelHistogram::Recompute() {
  {
    const std::lock_guard lock(_mutex);
    // Cleared before the picture is looked at, so that having no picture yields an empty graph and
    // not the last counts.
    _total = 0;
    _maxCount = 0;
    _bins.fill(0);
    if (_image) {
      const Int32 width = _image->GetBw(), height = _image->GetBh();
      std::vector<Float32> row(static_cast<size_t>(width) * 3);
      for (Int32 y = 0; y < height; ++y) {
        // A row that cannot be read adds nothing to the bins or to the total, so percentages still
        // refer to the pixels counted.
        if (!_image->GetPixelCnt(0, y, width, row.data(), COLORMODE_RGBf)) continue;
        for (Int32 x = 0; x < width; ++x)
          ++_bins[static_cast<size_t>(BinOf(ValueOf(_mode, &row[static_cast<size_t>(x) * 3])))];
        _total += width;
      }
      _maxCount = *std::max_element(_bins.begin(), _bins.end());
    }
    _busy = false;
  }
  // Asked for after the lock is released: DrawMsg takes the same mutex, and a std::mutex cannot be
  // locked twice by one thread.
  Redraw(true);
}

// A bin outside the range gives the empty info with bin -1. With 1200 of 480000 pixels the share
// is 0.25 percent; a total of 0 gives 0 instead of a division by zero.
OstrelHistogram::BinInfo OstrelHistogram::InfoOf(Int32 bin) const {
  BinInfo info;
  if (bin < 0 || bin >= kBins) return info;
  info.bin = bin;
  info.count = _bins[static_cast<size_t>(bin)];
  info.percentage = _total > 0 ? static_cast<Float>(info.count) / _total * 100.0 : 0.0;
  return info;
}

OstrelHistogram::BinInfo OstrelHistogram::HitTest(Int32 x, Int32 y) const {
  Global2Local(&x, &y);
  const Int32 left = GetGraphLeft();
  // Past this test x - left is a valid bin: with the graph starting at 25, x = 30 is bin 5.
  if (x < left || x >= left + kGraphWidth || y < 0 || y >= kGraphHeight) return BinInfo();
  const std::lock_guard lock(_mutex);
  return InfoOf(x - left);
}

Bool OstrelHistogram::AddMarker(Int32 bin) {
  if (MarkersFull() || bin < 0 || bin >= kBins) return false;
  // The list is not full here, so a -1 exists and used points at a free slot.
  const auto used = std::find(_markers.begin(), _markers.end(), -1);
  // A bin already marked counts as success and changes nothing.
  if (std::find(_markers.begin(), used, bin) != used) return true;
  *used = bin;
  // Sorts the used part only; a full sort would bring the -1 entries to the front. Adding 20 to
  // 10, 40 gives 10, 20, 40.
  std::sort(_markers.begin(), used + 1);
  return true;
}

void OstrelHistogram::RemoveMarker(Int32 index) {
  if (index < 0 || index >= HistogramSettings::kMarkerCount) return;
  // Closes the gap by moving later markers down one place. For the last index the range is empty,
  // and only the -1 below takes effect.
  std::copy(_markers.begin() + index + 1, _markers.end(), _markers.begin() + index);
  _markers.back() = -1;
}

void OstrelHistogram::ClearMarkers() { _markers.fill(-1); }

Int32 OstrelHistogram::GetMarker(Int32 index) const {
  return index >= 0 && index < HistogramSettings::kMarkerCount ? _markers[static_cast<size_t>(index)] : -1;
}

OstrelHistogram::BinInfo OstrelHistogram::GetMarkerInfo(Int32 index) const {
  const std::lock_guard lock(_mutex);
  return InfoOf(GetMarker(index));
}

void OstrelHistogram::SetImage(const BaseBitmap* bitmap) {
  // Filled before the mutex is taken, so drawing does not wait for the copying. It stays null for
  // a missing or empty bitmap or a failed Init, which removes the current picture.
  HistogramBitmap copy;
  if (bitmap && bitmap->GetBw() > 0 && bitmap->GetBh() > 0) {
    copy.reset(BaseBitmap::Alloc());
    if (copy && copy->Init(bitmap->GetBw(), bitmap->GetBh(), 24) == IMAGERESULT_OK) {
      std::vector<Float32> row(static_cast<size_t>(bitmap->GetBw()) * 3);
      for (Int32 y = 0; y < bitmap->GetBh(); ++y)
        if (bitmap->GetPixelCnt(0, y, bitmap->GetBw(), row.data(), COLORMODE_RGBf))
          copy->SetPixelCnt(0, y, bitmap->GetBw(), row.data(), COLORMODE_RGBf);
    } else {
      copy.reset();
    }
  }
  TakeImage(std::move(copy));
}

void OstrelHistogram::TakeImage(HistogramBitmap image) {
  // Declared outside the locked block so that the previous picture is freed after the mutex is
  // released.
  HistogramBitmap old;
  {
    const std::lock_guard lock(_mutex);
    old = std::move(_image);
    _image = std::move(image);
  }
}

Int32 OstrelHistogram::GetMode() const {
  const std::lock_guard lock(_mutex);
  return _mode;
}

void OstrelHistogram::SetMode(Int32 mode) {
  const std::lock_guard lock(_mutex);
  // The bins still hold the former mode's counts until Recompute runs.
  _mode = std::clamp<Int32>(mode, HISTOGRAM_MODE_RGB, HISTOGRAM_MODE_LUMINANCE);
}

void OstrelHistogram::SetBusy(Bool busy) {
  {
    const std::lock_guard lock(_mutex);
    _busy = busy;
  }
  Redraw(true);
}

Bool OstrelHistogram::IsBusy() const {
  const std::lock_guard lock(_mutex);
  return _busy;
}

Bool OstrelHistogram::HasImage() const {
  const std::lock_guard lock(_mutex);
  return _image != nullptr;
}

Int32 OstrelHistogram::GetCount(Int32 bin) const {
  const std::lock_guard lock(_mutex);
  return bin >= 0 && bin < kBins ? _bins[static_cast<size_t>(bin)] : 0;
}

Int32 OstrelHistogram::GetTotal() const {
  const std::lock_guard lock(_mutex);
  return _total;
}

Int32 OstrelHistogram::GetMaxCount() const {
  const std::lock_guard lock(_mutex);
  return _maxCount;
}

void OstrelHistogram::DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, const BaseContainer&) {
  OffScreenOn();
  SetClippingRegion(x1, y1, x2 - x1, y2 - y1);
  DrawSetPen(COLOR_BG);
  DrawRectangle(x1, y1, x2, y2);

  const Int32 left = GetGraphLeft();
  // The part of the graph inside the area to redraw. The right and lower ends are exclusive while
  // DrawRectangle includes its last pixel, hence the - 1 below.
  const Int32 cx1 = std::max(x1, left), cy1 = std::max(y1, 0);
  const Int32 cx2 = std::min(x2, left + kGraphWidth), cy2 = std::min(y2, kGraphHeight);
  if (cx1 >= cx2 || cy1 >= cy2) {
    ClearClippingRegion();
    return;
  }
  DrawSetPen(kColorGraph);
  DrawRectangle(cx1, cy1, cx2 - 1, cy2 - 1);

  // A copy of what the render thread may change while the bars are drawn.
  std::array<Int32, kBins> bins;
  Int32 maxCount = 0, mode = 0;
  Bool busy = false;
  {
    const std::lock_guard lock(_mutex);
    bins = _bins;
    maxCount = _maxCount;
    mode = _mode;
    busy = _busy;
  }
  switch (mode) {
    case HISTOGRAM_MODE_R: DrawSetPen(1.0f, 0.2f, 0.2f); break;
    case HISTOGRAM_MODE_G: DrawSetPen(0.2f, 1.0f, 0.2f); break;
    case HISTOGRAM_MODE_B: DrawSetPen(0.2f, 0.2f, 1.0f); break;
    default: DrawSetPen(kColorBars);
  }
  const Int32 bottom = GetHeight() - 1;
  auto inClip = [&](Int32 bin) { return left + bin >= cx1 && left + bin < cx2; };
  for (Int32 k = 0; k < kBins; ++k) {
    const Int32 count = bins[static_cast<size_t>(k)];
    if (count <= 0 || maxCount <= 0 || !inClip(k)) continue;
    // The fullest bin gets 100 pixels: a count of 30 against a maximum of 400 gives 7.5 + 0.5 = 8.
    // The product is taken in Float because 8192 x 8192 pixels times 100 exceeds Int32. A count
    // that rounds to 0 still draws one pixel.
    const Int32 h = static_cast<Int32>(static_cast<Float>(count) * kMaxBarHeight / maxCount + 0.5);
    DrawRectangle(left + k, bottom - h, left + k, bottom);
  }
  DrawSetPen(kColorMarker);
  for (Int32 marker : _markers)
    if (marker >= 0 && inClip(marker)) DrawRectangle(left + marker, 0, left + marker, kGraphHeight - 1);
  // Drawn after the markers so that the hovered bin shows even where it is marked.
  if (_hover >= 0 && inClip(_hover)) {
    DrawSetPen(kColorHover);
    DrawRectangle(left + _hover, 0, left + _hover, kGraphHeight - 1);
  }
  if (busy) {
    DrawSetTextCol(kColorBars, kColorTextBackground);
    DrawText(String("Updating..."), cx1 + 5, cy1 + 5);
  }
  ClearClippingRegion();
}
