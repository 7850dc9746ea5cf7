// The histogram graph of the shader network editor: 250 bins of one channel (or a weighted
// sum) of a sampled picture, with the bin under the cursor and up to ten marked bins. The
// render thread replaces the picture and recounts while the main thread draws, changes the
// mode and reads the counts: picture, bins, total and busy are guarded by one mutex.
#pragma once
#include <array>
#include <memory>
#include <mutex>

#include "c4d.h"
#include "plugin/networkeditor/HistogramSettings.h"

// What the graph counts.
enum : Int32 {
  HISTOGRAM_MODE_RGB = 0,
  HISTOGRAM_MODE_R = 1,
  HISTOGRAM_MODE_G = 2,
  HISTOGRAM_MODE_B = 3,
  HISTOGRAM_MODE_LUMINANCE = 4,
};

struct HistogramBitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};
using HistogramBitmap = std::unique_ptr<BaseBitmap, HistogramBitmapDeleter>;

class OstrelHistogram : public GeUserArea {
public:
  static constexpr Int32 kBins = HistogramSettings::kBinCount;
  static constexpr Int32 kGraphWidth = 250;
  static constexpr Int32 kGraphHeight = 120;
  static constexpr Int32 kMaxBarHeight = 100;

  // A bin with its count and share of all counted pixels; bin -1 = none.
  struct BinInfo {
    Int32 bin = -1;
    Int32 count = 0;
    Float percentage = 0.0;
  };

  Bool Init() override { return true; }
  Bool InitValues() override { return true; }
  Bool GetMinSize(Int32& width, Int32& height) override;
  void Sized(Int32, Int32) override {}
  void DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, const BaseContainer& msg) override;

  // The bin of a value in 0..1 (values outside are clamped to the first or last bin).
  static Int32 BinOf(Float value);

  // Counts the picture's pixels in the current mode, clears busy and asks for a redraw; any
  // thread.
  void Recompute();
  // The bin under a point given in the coordinates of the panel (the area's dialog).
  BinInfo HitTest(Int32 x, Int32 y) const;
  // Adds a bin to the ascending marker list (once); false when ten are used or the bin is
  // no bin.
  Bool AddMarker(Int32 bin);
  void RemoveMarker(Int32 index);
  void ClearMarkers();
  BinInfo GetMarkerInfo(Int32 index) const;
  Int32 GetMarker(Int32 index) const;
  Bool MarkersFull() const { return _markers.back() >= 0; }
  // The picture becomes a 24-bit copy of bitmap, or none; any thread.
  void SetImage(const BaseBitmap* bitmap);
  // Takes a 24-bit picture as it is; any thread.
  void TakeImage(HistogramBitmap image);
  // Left column of the graph in the area.
  Int32 GetGraphLeft() const;

  Int32 GetMode() const;
  void SetMode(Int32 mode);
  Int32 GetHover() const { return _hover; }
  void SetHover(Int32 bin) { _hover = bin; }
  // Sets busy and asks for a redraw; any thread.
  void SetBusy(Bool busy);
  Bool IsBusy() const;
  Bool HasImage() const;
  Int32 GetCount(Int32 bin) const;
  Int32 GetTotal() const;
  Int32 GetMaxCount() const;

private:
  BinInfo InfoOf(Int32 bin) const;  // _mutex held

  mutable std::mutex _mutex;
  HistogramBitmap _image;
  Int32 _mode = HISTOGRAM_MODE_RGB;
  Int32 _total = 0;
  Int32 _maxCount = 0;
  std::array<Int32, kBins> _bins{};
  Bool _busy = false;
  // Main thread only.
  Int32 _hover = -1;
  std::array<Int32, HistogramSettings::kMarkerCount> _markers{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
