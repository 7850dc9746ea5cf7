#include "plugin/translators/particles/XPTagTranslatorUtil.h"

#include "c4d_basecontainer.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/util/ids/XParticlesTagIds.h"

namespace {

namespace Xt = XParticlesTagIds;

struct Default {
  Int32 id;
  Int32 value;
};
// Channel switches on by default: the radius and the colour.
constexpr Int32 kSwitchesOn[] = {Xt::kExportRadius, Xt::kExportColor};
// Range modes: the velocity's reported, the others normalised to the data's range.
constexpr Default kRangeModes[] = {
    {Xt::kVelocityMapping, 1}, {Xt::kAgeMapping, 2},      {Xt::kLifeMapping, 2},        {Xt::kMassMapping, 2},
    {Xt::kSpeedMapping, 2},    {Xt::kDensityMapping, 2},  {Xt::kDistanceMapping, 2},    {Xt::kTemperatureMapping, 2},
    {Xt::kFuelMapping, 2},     {Xt::kFireMapping, 2},     {Xt::kSmokeMapping, 2},
};
// Further switches of the tag's page, on by default.
constexpr Int32 kFurtherSwitches[] = {1475173592, 2006222465, 1055988435};

}  // namespace

const Int32 XPTagTranslatorUtil::kSwitchIds[16] = {
    Xt::kExportRadius,  Xt::kExportVelocity, Xt::kExportAge,      Xt::kExportLife,
    Xt::kExportColor,   Xt::kExportMass,     Xt::kExportSpeed,    Xt::kExportId,
    Xt::kExportDensity, Xt::kExportSpin,     Xt::kExportDistance, Xt::kExportTemperature,
    Xt::kExportFuel,    Xt::kExportFire,     Xt::kExportSmoke,    Xt::kExportUv,
};

void XPTagTranslatorUtil::SetTagDefaults(BaseContainer* container) {
  if (!container) return;
  for (Int32 id : kSwitchIds) {
    // The distance switch is left unwritten: it reads off.
    if (id == Xt::kExportDistance) continue;
    container->SetBool(id, false);
  }
  for (Int32 id : kSwitchesOn) container->SetBool(id, true);
  for (const Default& mode : kRangeModes) container->SetInt32(mode.id, mode.value);
  container->SetBool(Xt::kExportMinmax, false);
  for (Int32 id : kFurtherSwitches) container->SetBool(id, true);
}

void XPTagTranslatorUtil::ApplyClassDefaults(BaseContainer* container) {
  if (!container) return;
  container->SetFloat(POINT_RADIUS_SCALE, 1.0);
  container->SetInt32(POINT_MODE_B, 1);  // velocity per second
}

void XPTagTranslatorUtil::InitObjectDefaults(BaseContainer* container, BaseObject* object) {
  TagTranslatorUtil::InitObjectDefaults(container, object);
  ApplyClassDefaults(container);
}

XPTagTranslatorUtil* GetXPTagTranslatorUtil() {
  static XPTagTranslatorUtil util;
  return &util;
}
