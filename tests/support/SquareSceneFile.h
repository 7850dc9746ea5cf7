// A scene file the renderer core writes: one 100 x 100 square in the xy plane around the
// origin, in centimetres, with its bounds (for the end-to-end tests of procedural objects).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "ox/ox.h"

namespace testsupport {

// A 100 x 100 square polymesh in the xy plane around the origin, named name, in the universe.
inline OtNode* AddSquareMesh(OtUniverse* universe, const char* name) {
  OtNode* mesh = OxNode(universe, "polymesh", name);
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
  return mesh;
}

inline bool WriteSquareScene(const std::filesystem::path& path) {
  OxBegin();
  OtUniverse* universe = OxUniverse();
  AddSquareMesh(universe, "/square");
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

// A document of 160 x 120 pixels whose camera looks at a procedural object of the scene file
// from 500 units away, lit from the front: 100 units span 32 pixels, the origin at (80, 60).
// objectPlacement: JSON members of the object such as "\"position\": [100, 0, 0]"; moreParameters:
// further parameters of the object ("\"300\": {...}").
inline std::string SquareProceduralDocument(const std::filesystem::path& scene, const std::string& objectPlacement = "",
                                            const std::string& moreParameters = "") {
  return R"({
  "name": "procedural", "fps": 30, "frame": 0, "camera": "Camera",
  "objects": [
    { "type": "camera", "name": "Camera", "position": [0, 0, -500], "parameters": { "1001": 0 } },
    { "type": "light", "name": "Sun", "position": [0, 0, -300], "parameters": { "90002": 3 } },
    { "type": 1032509, "name": "Procedural", )" +
         (objectPlacement.empty() ? std::string() : objectPlacement + ", ") + R"("parameters": { "200": { "file": ")" +
         scene.string() + R"(" }, "202": 3)" + (moreParameters.empty() ? std::string() : ", " + moreParameters) + R"( } }
  ],
  "renderData": [ { "name": "Ostrel", "active": true,
      "parameters": { "5008": 160, "5009": 120, "5036": true, "5300": 1029988 },
      "videoPosts": [ { "type": 1029988, "name": "Ostrel" } ] } ]
})";
}

}  // namespace testsupport
