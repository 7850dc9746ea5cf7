/*
 * Exports a trail object through the generator base and only adds a warning when the trail asks
 * for intermediate spline points.
 */
#include "plugin/translators/particles/XPTrailTranslator.h"

#include "c4d_baseobject.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"

namespace {
// The trail's spline intermediate-points mode; anything but 0 asks for points we do not render.
constexpr Int32 kTrailIntermediatePoints = 11710;
}  // namespace

XPTrailTranslator::XPTrailTranslator(BaseList2D* element, RenderContext* context)
    : ObjectGeneratorTranslator(element, context) {
  AddClassName("XPTrailTranslator");
}

void XPTrailTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractGeometryTranslator::PrepareMotionKeys(keyCount);
  BaseObject* trail = GetGeometryObject();
  // The mode is just reported: the base has already prepared its motion keys, and the export goes
  // on with the points as they are.
  if (trail && trail->GetDataInstance()->GetInt32(kTrailIntermediatePoints) != 0)
    RendererLogWarning("%s: xpTrail Spline intermediate points are not supported",
                       StringToStdString(trail->GetName()).c_str());
}
