// Internal services of the animation tracks shared by the host's units.
#pragma once
class BaseList2D;

namespace host_animation {
// Frees the element's tracks (called as the element is destroyed).
void ReleaseTracks(const BaseList2D* element);
}  // namespace host_animation
