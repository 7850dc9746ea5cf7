// The host ids of the particle plug-in's element types and of their parameters, and the ids
// of the two function tables it installs in the host.
#pragma once
#include "c4d.h"

namespace xparticles {

enum : Int32 {
  kEmitterId = 1027133,
  kGroupId = 1029007,
  kMaterialId = 1027417,
  kGaseousMaterialId = 1034684,
  kExplosiaId = 1039162,
  kTrailId = 1027501,
  kTrailTagId = 1033981,
  kGeneratorId = 1027654,
  kVideoPostId = 1030488,
  kSystemLibraryId = 1055351,
  kParticleLibraryId = 1029633,
};

// The emitter's parameters (its description "Oxpemitter").
enum : Int32 {
  kEmitterBirthRate = 1000,   // particles a second
  kEmitterSpeed = 1001,       // host units a second, along the emitter's +z axis
  kEmitterRadius = 1002,      // host units
  kEmitterColor = 1003,
  kEmitterLife = 1004,        // seconds
  kEmitterWidth = 1005,       // side of the square the particles start from, host units
  kEmitterGroupId = 1006,     // the group its particles join; 0: none
  kEmitterSeed = 1007,
};

// The group object's id (its description "Oxpgroup"), which its emitters' group id names.
enum : Int32 { kGroupIdParameter = 34020 };

// The fluid simulation object's parameters (its description "Oxpexplosia").
enum : Int32 {
  kExplosiaResolution = 1000,  // voxels along each side of its grid
  kExplosiaVoxelSize = 1001,   // host units
  kExplosiaSmoke = 1002,       // the smoke's density inside its ball
  kExplosiaRise = 1003,        // the upward speed of its gas, host units a second
};

// The trail object's parameters (its description "Oxptrail").
enum : Int32 {
  kTrailEmitter = 1000,       // the emitter whose particles draw trails
  kTrailLength = 1001,        // seconds of flight a trail reaches back
  kTrailPoints = 1002,        // points a trail
  kTrailWidth = 1003,         // host units, at the particle; the trail narrows to its end
  kTrailIntermediate = 11710,  // intermediate points of its splines (none: 0)
};

// The generator object's parameters (its description "Oxpgenerator"), and the parameter of
// each copy in its cache that holds the id of the copy's particle.
enum : Int32 {
  kGeneratorEmitter = 1000,  // the emitter at whose particles the copies stand
  kParticleIdOfCopy = 1027527,
};

// The material's parameters (its description "Mxpmaterial").
enum : Int32 {
  kMaterialColor = 1000,
  kMaterialRadiusScale = 1001,
  kMaterialTransparency = 1002,
};

// The gaseous material's parameters (its description "Mxpgaseous"): how the particles it is
// on render as smoke and fire, read by the renderers that draw them.
enum : Int32 {
  kGaseousSmokeChannel = 7004,
  kGaseousFireChannel = 7005,
  kGaseousBlackbody = 7006,
  kGaseousTemperatureChannel = 7007,
  kGaseousSmokeOpacity = 7010,
  kGaseousSmokeBrightness = 7011,
  kGaseousFireOpacity = 7014,
  kGaseousFireBrightness = 7015,
};

// The version the plug-in reports.
inline constexpr const char* kVersion = "4.0.700";

}  // namespace xparticles
