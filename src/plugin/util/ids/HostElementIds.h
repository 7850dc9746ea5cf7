// Ids of the host and of other makers' plug-ins that the plug-in uses and that the host SDK's
// headers do not name: element types (X-Particles, TurbulenceFD, the host's physical sky), the
// host's slider GUIs, its descriptions' root group and its material-marking message. Each is
// named once here for every area and test that uses it; scripts/check-ids.py fails on a bare
// copy elsewhere in src/.
#pragma once
#include "c4d_types.h"

// Objects.
enum : Int32 {
  kPhysicalSkyObjectId = 1011146,
  // TurbulenceFD's container object (also its plug-in's registration).
  kTurbulenceFdContainerId = 1023131,
  kXpSystemId = 1027133,
  // An X-Particles object the factory turns away.
  kXpIgnoredObjectId = 1027397,
  kXpTrailId = 1027501,
  kXpGeneratorId = 1027654,
  kXpGroupId = 1029007,
  kXpExplosiaFxId = 1039162,
};

// Tags, materials, video posts and libraries of X-Particles.
enum : Int32 {
  kXpTrailTagId = 1033981,
  kXpGaseousMaterialId = 1034684,
  kXpMaterialId = 1027417,
  kXpVideoPostId = 1030488,
  // Host tag whose parameter 10001 marks an X-Particles emitter as not generated.
  kXpNotGeneratedTagId = 1031259,
  // The host library of the X-Particles function table.
  kXParticlesLibraryId = 1029633,
};

// The Int32 under which the scene hook keeps an X-Particles group's emitter id on the
// group itself for a render of a copy of the document; the group's translator reads it.
inline constexpr Int32 kXpGroupForcedEmitterId = 12312344;

// The host's GUIs and groups of descriptions: the float and integer sliders and the root
// group that a description's pages and groups hang from.
enum : Int32 {
  kFloatSliderGuiId = 1000489,
  kIntegerSliderGuiId = 1000490,
  kDescriptionRootId = 1000491,
};

