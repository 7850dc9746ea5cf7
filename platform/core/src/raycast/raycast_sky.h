#pragma once
// A sky dome's picture: the directions its light is gathered from, and where a direction of
// the dome's own space falls in its picture.
#include <string>
#include <vector>

#include "raycast.h"

namespace ox::raycast {

// Directions evenly over the sphere, each standing for the same solid angle (4 pi / count):
// rings of equal height steps round the y axis.
const std::vector<Vec3>& DomeDirections();

// How a sky's picture covers the sphere.
enum class SkyFormat { LatLong, Angular, MirroredBall };
SkyFormat SkyFormatNamed(const std::string& name);  // "latlong" for any other name

// The texture coordinates ((0, 0) the picture's bottom-left) of a unit direction of the
// dome's own space, whose view axis is -Z and up +Y: lat-long runs u once round from behind
// (-Z at u = 0.5, +X at 0.75) and v from straight down (0) to straight up (1); an angular map
// and a mirrored ball are discs round the picture's middle, -Z in the middle and +Z at the rim.
Uv SkyUv(SkyFormat format, Vec3 direction);

}  // namespace ox::raycast
