// Host ids the translator framework reads that the host SDK does not name: settings ids,
// element bits, and the types of plug-in elements that have translators. The plug-in's ids
// that the helpers share come from plugin/util/values/PluginIds.h and PluginSharedIds.h.
#pragma once
#include "c4d_particles.h"
#include "c4d_types.h"
#include "plugin/util/values/PluginIds.h"
#include "plugin/util/values/PluginSharedIds.h"

enum : Int32 {
  // Node-entry selector of the renderer object tag (0 for every entry, else the name hash
  // of one entry).
  kObjectTagEntrySelectorId = 1000000,
  // Integer that generators store on cache objects: the object's place in the cache.
  kCacheIndexId = 99887770,
  // Element bit: the element must be re-resolved through its link before each use.
  kNeedsRefreshBit = 79,
};

// Object types that have translators of their own or that the factory turns away.
enum : Int32 {
  kPhysicalSkyObjectId = 1011146,
  kTurbulenceFdContainerId = 1023131,
  kXpSystemId = 1027133,
  kXpIgnoredObjectId = 1027397,
  kXpTrailId = 1027501,
  kXpGeneratorId = 1027654,
  kXpGroupId = 1029007,
  kThinkingParticlesGroupId = kOstrelTPObjectId,
  kXpExplosiaFxId = 1039162,
  kVolumeObjectId = 1039858,
  kVolumeLoaderId = 1039866,
  kVolumeSetId = 1039867,
  kPyroOutputId = 1059580,
  // A generator type whose translator sets a flag of its own.
  kFlaggedGeneratorId = 310000007,
  // Objects whose settings hold kInstancerMarkerValue under kInstancerMarkerId are
  // rendered by the instancer translator, whatever their type.
  kInstancerMarkerId = 900000000,
  kInstancerMarkerValue = 128974629,
};

// Tags, materials and graph-view operators.
enum : Int32 {
  kXpTrailTagId = 1033981,
  kXpGaseousMaterialId = 1034684,
  kXpMaterialId = 1027417,
  kXpVideoPostId = 1030488,
  // Host tag whose parameter 10001 marks an X-Particles emitter as not generated.
  kXpNotGeneratedTagId = 1031259,
  kOstrelRampFloatNodeId = 1034228,
  kOstrelRampRgbNodeId = 1034229,
  kOstrelLightBlockerNodeId = 1035773,
  kXpShaderNodeId = 1051148,
  kOstrelDisplacementNodeId = 1051169,
  kOstrelValueNodeId = 1054367,
  kOstrelObjectNodeId = 1055077,
};
