// Light linking of a shape, from its last light-link computation: how many lights reach it,
// the nodes of the lights that light it and of those that shadow it, and whether a light in
// include mode forces the groups. A shape that every light reaches uses no groups.
#pragma once
#include <cstdint>
#include <set>

#include "ox/ox.h"

struct LightLinkRecord {
  uint32_t linkedLightCount = 0;  // lights whose link test found the shape, or without a list
  std::set<OtNode*> lightGroup;
  std::set<OtNode*> shadowGroup;
  bool forced = false;

  bool UsesLightGroup() const { return forced || linkedLightCount != lightGroup.size(); }
  bool UsesShadowGroup() const { return forced || linkedLightCount != shadowGroup.size(); }
  // Arrays of NODE pointers in set order; the caller hands them to a node.
  OtArray* GetLightGroupArray() const { return NodeArray(lightGroup); }
  OtArray* GetShadowGroupArray() const { return NodeArray(shadowGroup); }
  void Clear() { *this = LightLinkRecord(); }

private:
  static OtArray* NodeArray(const std::set<OtNode*>& nodes);
};
