// The X-Particles plug-in's host library 1055351 as the X-Particles translators call it: the
// function table at its byte offsets. Every call checks that the table is installed, reaches
// the entry's end and holds a function there; otherwise the neutral value is answered and
// out-parameters are left alone. X-Particles owns every pointer it hands out.
#pragma once
#include <cstddef>

#include "c4d.h"

struct XPLibraryTable {
  C4DLibrary header;  // version and size, written by the host
  void* reserved8;
  String (*GetVersionString)();
  void* reserved24[134];
  Int32 (*GetTrailPointCount)(BaseTag* trailData);
  void* reserved1104[2];
  const void* (*GetTrailPoints)(BaseTag* trailData);
  void* reserved1128[71];
  // One float per voxel (x fastest, then y, then z) of a channel of an ExplosiaFX object.
  const Float32* (*GetGridChannel)(BaseObject* explosia, Int32 channel, Float64* voxelSize, Int64* originX,
                                   Int64* originY, Int64* originZ, Int64* sizeX, Int64* sizeY, Int64* sizeZ);
};

// The grid of one ExplosiaFX channel: voxel size, origin and dimensions in voxels.
struct XPGridShape {
  Float64 voxelSize = 0.0;
  Int64 origin[3] = {0, 0, 0};
  Int64 size[3] = {0, 0, 0};
};

// An X-Particles version: the decimal fields of its version text.
struct XPVersion {
  Int32 major = 0;
  Int32 minor = 0;
  Int32 build = 0;
};

namespace XPLibrary {
inline constexpr Int32 kLibraryId = 1055351;

// The version text ("4.0.641"); empty without the library.
String GetVersionString();
Int32 GetTrailPointCount(BaseTag* trailData);
const void* GetTrailPoints(BaseTag* trailData);
// The channel's voxels, null when there are none; `shape` is filled only with data.
const Float32* GetGridChannel(BaseObject* explosia, Int32 channel, XPGridShape& shape);

// The major version: the text before the first "." (all of it without one) as an integer;
// 0 for an empty or non-numeric text.
Int32 MajorVersionOf(const String& text);
// The first three fields of the text split at every "."; a missing or non-numeric field is 0.
XPVersion ParseVersion(const String& text);
// Versions up to 4.0.641 sample material colours without converting them to rendering space.
bool IsLegacyColorVersion(const XPVersion& version);
}  // namespace XPLibrary
