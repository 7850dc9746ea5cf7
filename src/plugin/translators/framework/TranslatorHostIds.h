// Host ids the translator framework reads that the host SDK does not name: settings ids and
// element bits. The element types that have translators come from the host SDK, from
// plugin/util/ids/HostElementIds.h (other makers' plug-ins) and from PluginIds.h and
// PluginSharedIds.h (the plug-in's own elements and graph-view nodes).
#pragma once
#include "c4d_particles.h"
#include "c4d_types.h"
#include "plugin/util/ids/HostElementIds.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"

enum : Int32 {
  // Integer that generators store on cache objects: the object's place in the cache.
  kCacheIndexId = 99887770,
  // Element bit: the element must be re-resolved through its link before each use.
  kNeedsRefreshBit = 79,
};

// Generator and instancer types that the factory treats by their settings.
enum : Int32 {
  // A generator type whose translator sets a flag of its own.
  kFlaggedGeneratorId = 310000007,
  // Objects whose settings hold kInstancerMarkerValue under kInstancerMarkerId are
  // rendered by the instancer translator, whatever their type.
  kInstancerMarkerId = 900000000,
  kInstancerMarkerValue = 128974629,
};
