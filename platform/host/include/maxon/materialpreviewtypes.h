// The host's preview scene types: of a material's preview settings
// (MaterialPreviewData::GetPreviewType) and of a node space's preview request
// (PREVIEWIMAGEREQUEST_SCENETYPE).
#pragma once
#pragma GCC visibility push(default)
#include "c4d_types.h"

namespace maxon {

enum : UInt32 {
  MatPreviewDefault = 999,
  MatPreviewCube = 1001,
  MatPreviewPlane = 1002,
  MatPreviewCylinder = 1003,
  MatPreviewTorus = 1004,
  MatPreviewSphere = 1006,
  MatPreviewRoundedCube = 1008,
  MatPreviewKnot = 1009,
  MatPreviewCloth = 1012,
  MatPreviewObjectAnim = 1014,
  MatPreviewObject = 1015,
  MatPreviewUser = 1050,
};

}  // namespace maxon
#pragma GCC visibility pop
