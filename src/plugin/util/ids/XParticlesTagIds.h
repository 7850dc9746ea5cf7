// The object tag's parameters for X-Particles emitters ("xp_tag"): the switch that exports
// each particle value as an "xp_*" channel, and the range mode of the values that have one.
#pragma once
#include "c4d_types.h"
#include "plugin/util/ids/HashName.h"

namespace XParticlesTagIds {
inline constexpr char kEntry[] = "xp_tag";
inline constexpr Int32 kExportRadius = NameId(kEntry, "export_radius");
inline constexpr Int32 kExportVelocity = NameId(kEntry, "export_velocity");
inline constexpr Int32 kExportAge = NameId(kEntry, "export_age");
inline constexpr Int32 kExportLife = NameId(kEntry, "export_life");
inline constexpr Int32 kExportColor = NameId(kEntry, "export_color");
inline constexpr Int32 kExportMass = NameId(kEntry, "export_mass");
inline constexpr Int32 kExportSpeed = NameId(kEntry, "export_speed");
inline constexpr Int32 kExportId = NameId(kEntry, "export_id");
inline constexpr Int32 kExportDensity = NameId(kEntry, "export_density");
inline constexpr Int32 kExportSpin = NameId(kEntry, "export_spin");
inline constexpr Int32 kExportDistance = NameId(kEntry, "export_distance");
inline constexpr Int32 kExportTemperature = NameId(kEntry, "export_temperature");
inline constexpr Int32 kExportFuel = NameId(kEntry, "export_fuel");
inline constexpr Int32 kExportFire = NameId(kEntry, "export_fire");
inline constexpr Int32 kExportSmoke = NameId(kEntry, "export_smoke");
inline constexpr Int32 kExportUv = NameId(kEntry, "export_uv");
// Reports the particle values' ranges.
inline constexpr Int32 kExportMinmax = NameId(kEntry, "export_minmax");
// The age channel's switch in documents stored before it was renamed.
inline constexpr Int32 kExportTime = NameId(kEntry, "export_time");

inline constexpr Int32 kVelocityMapping = NameId(kEntry, "velocity_mapping");
inline constexpr Int32 kAgeMapping = NameId(kEntry, "age_mapping");
inline constexpr Int32 kLifeMapping = NameId(kEntry, "life_mapping");
inline constexpr Int32 kMassMapping = NameId(kEntry, "mass_mapping");
inline constexpr Int32 kSpeedMapping = NameId(kEntry, "speed_mapping");
inline constexpr Int32 kDensityMapping = NameId(kEntry, "density_mapping");
inline constexpr Int32 kDistanceMapping = NameId(kEntry, "distance_mapping");
inline constexpr Int32 kTemperatureMapping = NameId(kEntry, "temperature_mapping");
inline constexpr Int32 kFuelMapping = NameId(kEntry, "fuel_mapping");
inline constexpr Int32 kFireMapping = NameId(kEntry, "fire_mapping");
inline constexpr Int32 kSmokeMapping = NameId(kEntry, "smoke_mapping");
}  // namespace XParticlesTagIds
