// The X-Particles channels that the emitter's translators write as user data on their points
// and curves, by name, and the X-Particles data shader's channel choices, which read them back.
#pragma once

namespace XParticlesChannelNames {
inline constexpr char kColor[] = "xp_color";
inline constexpr char kTransparency[] = "xp_transparency";
inline constexpr char kVelocity[] = "xp_velocity";
inline constexpr char kAge[] = "xp_age";
inline constexpr char kLife[] = "xp_life";
inline constexpr char kMass[] = "xp_mass";
inline constexpr char kSpeed[] = "xp_speed";
inline constexpr char kId[] = "xp_id";
inline constexpr char kDensity[] = "xp_density";
inline constexpr char kSpin[] = "xp_spin";
inline constexpr char kDistance[] = "xp_distance";
inline constexpr char kTemperature[] = "xp_temperature";
inline constexpr char kFuel[] = "xp_fuel";
inline constexpr char kFire[] = "xp_fire";
inline constexpr char kSmoke[] = "xp_smoke";
// Written by the emitter only; the data shader offers no choice for it.
inline constexpr char kUv[] = "xp_uv";
}  // namespace XParticlesChannelNames

// The data shader's channel setting indexes these (so do the channel menus' X-Particles items).
inline constexpr const char* kXParticlesShaderChannels[] = {
    XParticlesChannelNames::kColor,       XParticlesChannelNames::kTransparency, XParticlesChannelNames::kVelocity,
    XParticlesChannelNames::kAge,         XParticlesChannelNames::kLife,         XParticlesChannelNames::kMass,
    XParticlesChannelNames::kSpeed,       XParticlesChannelNames::kId,           XParticlesChannelNames::kDensity,
    XParticlesChannelNames::kSpin,        XParticlesChannelNames::kDistance,     XParticlesChannelNames::kTemperature,
    XParticlesChannelNames::kFuel,        XParticlesChannelNames::kFire,         XParticlesChannelNames::kSmoke,
};
