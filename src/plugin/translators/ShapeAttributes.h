// The shape flags that particle and instancer translators hand to their instances and
// cache objects: which of them are set, and their values.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "c4d.h"

struct ShapeAttributes {
  // Bits of setFlags.
  static constexpr uint32_t kVisibility = 0x1;
  static constexpr uint32_t kSelfShadows = 0x2;
  static constexpr uint32_t kOpaque = 0x4;
  static constexpr uint32_t kMatte = 0x8;
  static constexpr uint32_t kTraceSets = 0x10;

  uint32_t setFlags = 0;
  uint8_t visibility = 255;
  uint8_t selfShadows = 1;
  uint8_t opaque = 1;
  uint8_t matte = 0;
  std::vector<std::string> traceSets;

  friend bool operator==(const ShapeAttributes&, const ShapeAttributes&) = default;
};

// The record as node attribute text: one line per set flag ("visibility 255\n", ...), then
// "trace_sets N 1 STRING\n" with one line per set (` "name"\n`); empty without set flags.
String ShapeAttributesText(const ShapeAttributes& attributes);
