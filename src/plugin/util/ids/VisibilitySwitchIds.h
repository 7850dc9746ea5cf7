// The visibility switches of renderer shapes as older documents keep them in host containers,
// keyed by the hashed parameter name: the four legacy ones, the four ray-type ones the visibility
// upgrade turns them into, and the camera and shadow switches the sky and volume objects upgrade.
#pragma once
#include "c4d_types.h"
#include "plugin/util/ids/HashName.h"

namespace VisibilitySwitchIds {
inline constexpr Int32 kPrimary = NameId("visibility_primary");
inline constexpr Int32 kCastsShadows = NameId("visibility_castsShadows");
// The legacy switches.
inline constexpr Int32 kReflections = NameId("visibility_reflections");
inline constexpr Int32 kRefractions = NameId("visibility_refractions");
inline constexpr Int32 kDiffuse = NameId("visibility_diffuse");
inline constexpr Int32 kGlossy = NameId("visibility_glossy");
// The ray-type switches.
inline constexpr Int32 kDiffuseReflect = NameId("visibility_diffusereflect");
inline constexpr Int32 kDiffuseTransmit = NameId("visibility_diffusetransmit");
inline constexpr Int32 kSpecularReflect = NameId("visibility_specularreflect");
inline constexpr Int32 kSpecularTransmit = NameId("visibility_speculartransmit");
}  // namespace VisibilitySwitchIds
