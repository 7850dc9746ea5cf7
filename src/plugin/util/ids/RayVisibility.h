// The bits of a renderer shape's "visibility" byte: the kinds of ray that meet the shape.
#pragma once
#include <cstdint>

namespace RayVisibility {
inline constexpr uint8_t kCamera = 0x01;
inline constexpr uint8_t kShadow = 0x02;
inline constexpr uint8_t kDiffuseTransmit = 0x04;
inline constexpr uint8_t kSpecularTransmit = 0x08;
inline constexpr uint8_t kVolume = 0x10;
inline constexpr uint8_t kDiffuseReflect = 0x20;
inline constexpr uint8_t kSpecularReflect = 0x40;
inline constexpr uint8_t kSubsurface = 0x80;
inline constexpr uint8_t kAll = 0xFF;
}  // namespace RayVisibility
