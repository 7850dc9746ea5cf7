// The shape flags a particle or instancer translator hands to its instances or to the
// translators of its cache objects: visibility, self shadows, opaque, matte and trace sets,
// each with its bit in flags when set (0x1, 0x2, 0x4, 0x8, 0x10).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/util/ids/RayVisibility.h"

struct ShapeAttributes {
  static constexpr Int32 kVisibility = 0x1;
  static constexpr Int32 kSelfShadows = 0x2;
  static constexpr Int32 kOpaque = 0x4;
  static constexpr Int32 kMatte = 0x8;
  static constexpr Int32 kTraceSets = 0x10;

  Int32 flags = 0;
  uint8_t visibility = RayVisibility::kAll;
  bool selfShadows = true;
  bool opaque = true;
  bool matte = false;
  std::vector<std::string> traceSets;
};

// The attribute text of the set flags as the renderer's shape override text
// (`FormatShapeOverrides`): one line each ("visibility 255\n"), trace sets as
// "trace_sets <n> 1 STRING" followed by one line per quoted name, none for an empty list;
// empty when none is set.
std::string ShapeAttributesText(const ShapeAttributes& attributes);
bool operator==(const ShapeAttributes& a, const ShapeAttributes& b);
