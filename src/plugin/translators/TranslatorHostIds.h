// Host ids the translator framework reads that the host SDK does not name: the plug-in's
// own element types and settings, and the types of other plug-ins that have translators.
#pragma once
#include "c4d_types.h"

enum : Int32 {
  // The renderer object tag and its node-entry selector (0 for every entry, else the
  // name hash of one entry).
  kOstrelObjectTagId = 1029989,
  kObjectTagEntrySelectorId = 1000000,
  // Integer that generators store on cache objects: the object's place in the cache.
  kCacheIndexId = 99887770,
  // Element bit: the element must be re-resolved through its link before each use.
  kNeedsRefreshBit = 79,
  // The renderer video post.
  kOstrelRendererId = 1029988,
};
