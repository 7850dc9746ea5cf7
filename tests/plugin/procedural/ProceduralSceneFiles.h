// Scene files written by the core for procedural tests: a square mesh, an instance of it, a
// points node and a curve, optionally with a "bounds" metadata entry.
#pragma once
#include <string>

#include "ProceduralNodes.h"
#include "ox/ox.h"

namespace procedural_nodes {

inline bool WriteSceneFile(const std::string& path, const char* bounds = nullptr, const char* unitsInMeters = nullptr) {
  OtUniverse* universe = OxUniverse();
  OtNode* mesh = Mesh(universe, "/world/mesh", Square(), {4}, {0, 1, 2, 3});
  Instance(universe, "/world/copy", mesh, OxM4Translation(OtVector{3, 0, 0}));
  Points(universe, "/world/dots", {{0, 0, 0}, {0, 2, 0}});
  OtNode* curve = OxNode(universe, "curves", "a|curve");
  OxNodeSetArray(curve, "points", Vectors({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}));
  OtMetadataStore* metadata = OxMetadataStore();
  if (bounds) OxMetadataStoreSetStr(metadata, "bounds", bounds);
  if (unitsInMeters) OxMetadataStoreSetStr(metadata, "meters_per_unit", unitsInMeters);
  OtParamValueMap* params = OxParamValueMap();
  OxParamValueMapSetInt(params, "mask", OX_NODE_SHAPE);
  const bool written = OxSceneWrite(universe, path.c_str(), params, metadata);
  OxParamValueMapDestroy(params);
  OxMetadataStoreDestroy(metadata);
  OxUniverseDestroy(universe);
  return written;
}

}  // namespace procedural_nodes
