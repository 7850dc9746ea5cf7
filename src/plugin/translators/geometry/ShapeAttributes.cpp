/*
 * Turns a shape attribute record into the renderer's override text, and compares two records so
 * that callers can detect a change.
 */
#include "plugin/translators/geometry/ShapeAttributes.h"

#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/host/HostConversions.h"

std::string ShapeAttributesText(const ShapeAttributes& attributes) {
  // The lines are the renderer's shape override text; the record has no display colour.
  ShapeOverrides overrides;
  // The mask passes only the five bits this record fills.
  overrides.flags = static_cast<uint32_t>(attributes.flags) &
                    (SHAPE_OVERRIDE_VISIBILITY | SHAPE_OVERRIDE_SELF_SHADOWS | SHAPE_OVERRIDE_OPAQUE |
                     SHAPE_OVERRIDE_MATTE | SHAPE_OVERRIDE_TRACE_SETS);
  overrides.visibility = attributes.visibility;
  overrides.selfShadows = attributes.selfShadows ? 1 : 0;
  overrides.opaque = attributes.opaque ? 1 : 0;
  overrides.matte = attributes.matte ? 1 : 0;
  overrides.traceSets = attributes.traceSets;
  return StringToStdString(FormatShapeOverrides(overrides));
}

// Values are compared even where their flag is clear, and trace sets in order, so the same names
// reordered count as different.
bool operator==(const ShapeAttributes& a, const ShapeAttributes& b) {
  return a.flags == b.flags && a.visibility == b.visibility && a.selfShadows == b.selfShadows &&
         a.opaque == b.opaque && a.matte == b.matte && a.traceSets == b.traceSets;
}
