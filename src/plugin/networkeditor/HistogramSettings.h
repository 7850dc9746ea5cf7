// The histogram panel's settings as each material keeps them in its container (entries
// 12011 to 12013 and 12100 to 12109). Markers are bins 0-249 (-1 = none); sizes lie in
// 2-8192: values read from a document outside those are dropped or clamped.
#pragma once
#include <array>

#include "c4d.h"

struct HistogramSettings {
  static constexpr Int32 kMarkerCount = 10;
  static constexpr Int32 kBinCount = 250;
  static constexpr Int32 kMinSize = 2;
  static constexpr Int32 kMaxSize = 8192;

  Int32 mode = 0;
  Int32 width = 800;
  Int32 height = 600;
  std::array<Int32, kMarkerCount> markers{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

  void Write(BaseContainer& data) const;
  static HistogramSettings Read(const BaseContainer& data);
};

