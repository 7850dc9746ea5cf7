#include "plugin/translators/particles/XPTagTranslatorUtil.h"

#include "c4d_basecontainer.h"
#include "plugin/objects/PointShapes.h"

namespace {

constexpr Int32 kVelocityUnitId = 2139352407;
constexpr Int32 kExportDistanceId = 1883609218;

struct Default {
  Int32 id;
  Int32 value;
};
// Channel switches on by default: the radius and the colour.
constexpr Int32 kSwitchesOn[] = {2129001407, 1478894166};
// Range modes: the velocity's reported, the others normalised to the data's range.
constexpr Default kRangeModes[] = {
    {1398140240, 1}, {1705003150, 2}, {1963682527, 2}, {609867061, 2}, {1174331598, 2}, {487396417, 2},
    {181409196, 2},  {67452431, 2},   {789222963, 2},  {1782631833, 2}, {377359520, 2},
};
// Further switches of the tag's page, on by default.
constexpr Int32 kFurtherSwitches[] = {1475173592, 2006222465, 1055988435};

}  // namespace

const Int32 XPTagTranslatorUtil::kSwitchIds[16] = {
    2129001407, 934278106,  755883836,  826034807,  1478894166, 826062475, 1497896872, 888148356,
    805634551,  826294097,  1883609218, 1332177339, 825832227,  825819581, 1497800150, 888148770,
};

void XPTagTranslatorUtil::SetTagDefaults(BaseContainer* container) {
  if (!container) return;
  for (Int32 id : kSwitchIds) {
    // The distance switch is left unwritten: it reads off.
    if (id == kExportDistanceId) continue;
    container->SetBool(id, false);
  }
  for (Int32 id : kSwitchesOn) container->SetBool(id, true);
  for (const Default& mode : kRangeModes) container->SetInt32(mode.id, mode.value);
  container->SetBool(kExportRangesId, false);
  for (Int32 id : kFurtherSwitches) container->SetBool(id, true);
}

void XPTagTranslatorUtil::ApplyClassDefaults(BaseContainer* container) {
  if (!container) return;
  container->SetFloat(POINT_RADIUS_SCALE, 1.0);
  container->SetInt32(kVelocityUnitId, 1);
}

void XPTagTranslatorUtil::InitObjectDefaults(BaseContainer* container, BaseObject* object) {
  TagTranslatorUtil::InitObjectDefaults(container, object);
  ApplyClassDefaults(container);
}

XPTagTranslatorUtil* GetXPTagTranslatorUtil() {
  static XPTagTranslatorUtil util;
  return &util;
}
