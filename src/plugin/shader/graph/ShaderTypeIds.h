// Renderer shader types that the node-material observer and previews tell apart: |djb2| of
// the node entry's name (the type id that ParamIdOfPortId gives a node path), as listed in
// the shader registry. The test ShaderTypeIdsTest checks them against HashName.
#pragma once
#include "c4d_types.h"

namespace ShaderTypeIds {
enum : Int32 {
  kImage = 262700200,
  kNoise = 268710787,
  kObject = 301260540,
  kStandardSurface = 314733630,
  kVectorToRgb = 423154612,
  kUvTransform = 503632917,
  kLayerFloat = 667788855,
  kLayerRgba = 671414013,
  kSubstance = 799632067,  // "c4d_substance_shader"
  kAovWriteFloat = 878744470,
  kOpenPbrSurface = 933729725,
  kLightBlocker = 974577342,
  kCellNoise = 976008222,
  kLayerShader = 1065711928,
  kColorCorrect = 1211336267,
  kDisplacement = 1227821282,
  kAovWriteRgb = 1243139953,
  kAovWriteInt = 1243149505,
  kReference = 1491778796,
  kAovWriteVector = 1683657799,
  kTriplanar = 1886477070,
  kAovWriteRgba = 1926054608,
};
}  // namespace ShaderTypeIds
