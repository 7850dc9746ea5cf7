// Descriptions the renderer tag shows on other plug-ins' objects and tags (particle groups, fluids,
// X-Particles, Explosia, subdivision, background, volumes): the plug-in registers each under its id
// and the translators ask the tag for it.
#pragma once
#include "c4d_types.h"
inline constexpr Int32 kParticleGroupTagDescriptionId = 1062941;
inline constexpr Int32 kTfdTagDescriptionId = 1034388;
inline constexpr Int32 kXParticlesTagDescriptionId = 1034537;
inline constexpr Int32 kExplosiaFxTagDescriptionId = 1056644;
inline constexpr Int32 kSubdivisionTagDescriptionId = 1035157;
inline constexpr Int32 kBackgroundTagDescriptionId = 1038209;
inline constexpr Int32 kVolumeLoaderTagDescriptionId = 1041676;
inline constexpr Int32 kVolumeObjectTagDescriptionId = 1041675;
