// Host line object (5137) carrying an X-Particles trail data tag (1033981) → "curves" as any
// line, with the trail's width per point as the radius and its colour as "xp_color" user
// data, both from the X-Particles library's trail point records. Dirty state and motion
// keys: the line base's.
#pragma once
#include "plugin/translators/geometry/LineTranslator.h"

class BaseTag;

// One trail point as the X-Particles library stores it (16 bytes).
struct XPTrailPoint {
  unsigned char unused[8];
  float width;  // host units
  unsigned char red, green, blue;
  unsigned char unused15;
};
static_assert(sizeof(XPTrailPoint) == 16);

class XPTrailLineTranslator : public LineTranslator {
public:
  XPTrailLineTranslator(BaseList2D* element, RenderContext* context);

  void PrepareMotionKeys(Int32 keyCount) override;
  // The trail's radius (unless the tag keeps the line's own) and colour.
  void CollectChannels() override;
  void FillChannelValues(std::vector<std::unique_ptr<CurveChannel>>& list, Int32 step) override;

private:
  BaseTag* _trailData = nullptr;
  const XPTrailPoint* _trailPoints = nullptr;
  Int32 _trailPointCount = 0;
};
