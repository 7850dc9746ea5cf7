// The particle plug-in's element types: emitter, fluid simulation, trails and
// their data tag, group, particle and gaseous materials, and video post.
#pragma once

namespace xparticles {

// False when the host refuses one of them.
bool RegisterElementTypes();

}  // namespace xparticles
