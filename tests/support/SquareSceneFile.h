// A scene file the renderer core writes: one 100 x 100 square in the xy plane around the
// origin, in centimetres, with its bounds (for the end-to-end tests of procedural objects).
#pragma once
#include <cstdint>
#include <filesystem>

#include "ox/ox.h"

namespace testsupport {

inline bool WriteSquareScene(const std::filesystem::path& path) {
  OxBegin();
  OtUniverse* universe = OxUniverse();
  OtNode* mesh = OxNode(universe, "polymesh", "/square");
  const OtVector corners[] = {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}};
  OtArray* vlist = OxArrayAllocate(4, 1, OX_TYPE_VECTOR);
  for (uint32_t i = 0; i < 4; ++i) OxArraySetVec(vlist, i, corners[i]);
  OtArray* nsides = OxArrayAllocate(1, 1, OX_TYPE_UINT);
  OxArraySetUInt(nsides, 0, 4);
  OtArray* vidxs = OxArrayAllocate(4, 1, OX_TYPE_UINT);
  for (uint32_t i = 0; i < 4; ++i) OxArraySetUInt(vidxs, i, i);
  OxNodeSetArray(mesh, "vlist", vlist);
  OxNodeSetArray(mesh, "nsides", nsides);
  OxNodeSetArray(mesh, "vidxs", vidxs);
  OtMetadataStore* metadata = OxMetadataStore();
  OxMetadataStoreSetStr(metadata, "meters_per_unit", "0.01");
  OxMetadataStoreSetStr(metadata, "bounds", "-50 -50 0 50 50 0");
  OtParamValueMap* params = OxParamValueMap();
  OxParamValueMapSetInt(params, "mask", OX_NODE_SHAPE);
  const bool written = OxSceneWrite(universe, path.string().c_str(), params, metadata);
  OxParamValueMapDestroy(params);
  OxMetadataStoreDestroy(metadata);
  OxUniverseDestroy(universe);
  OxEnd();
  return written;
}

}  // namespace testsupport
