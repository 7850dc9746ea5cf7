// The host ids of the fluid plug-in's container object and its parameters, and of the
// function table it installs in the host.
#pragma once
#include "c4d.h"

namespace turbulencefd {

// The interface version of its library: 6, the current release's; builds of other releases
// say theirs.
#ifndef TURBULENCEFD_INTERFACE_VERSION
#define TURBULENCEFD_INTERFACE_VERSION 6
#endif

enum : Int32 {
  kContainerId = 1023131,
  kLibraryId = 1023830,
  kInterfaceVersion = TURBULENCEFD_INTERFACE_VERSION,
};

// The container's parameters (its description "Otfdcontainer").
enum : Int32 {
  kCacheFolder = 1000,     // relative names are taken from the document's folder
  kDomainSize = 1001,      // the simulation box round the container's origin, host units
  kVoxelSize = 1002,       // host units
  kFrameOffset = 1003,     // the cache frame shown is the document's frame plus this
  kSmokeChannel = 1010,    // the channel the smoke's colour and opacity follow
  kFireChannel = 1011,
  kSmokeThickness = 1012,
  kFireOpacity = 1013,
  kCameraStepSize = 1014,
  kShadowStepSize = 1015,
  kShadingMode = 1186,     // kShadeDensity shades the density channel, anything else the smoke
};
inline constexpr Int32 kShadeDensity = 1185;

}  // namespace turbulencefd
