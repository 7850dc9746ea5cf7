// Host ids the translator framework reads that neither the host SDK nor the plug-in's
// registrations (plugin/util/PluginIds.h) name: settings ids and element bits.
#pragma once
#include "c4d_types.h"

enum : Int32 {
  // Node-entry selector of the renderer object tag (0 for every entry, else the name hash
  // of one entry).
  kObjectTagEntrySelectorId = 1000000,
  // Integer that generators store on cache objects: the object's place in the cache.
  kCacheIndexId = 99887770,
  // Element bit: the element must be re-resolved through its link before each use.
  kNeedsRefreshBit = 79,
};
