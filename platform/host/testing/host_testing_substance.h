// Test controls of Substance shaders: what their assets' channels look like.
#pragma once
#include "c4d_baselist.h"
#include "c4d_math.h"

namespace host_testing {

// Substance shaders of the asset hand out a bitmap of one colour for the channel; without a
// colour set they hand out no bitmap.
void SetSubstanceOutput(const BaseList2D* asset, Int32 channel, const Vector& color);
void ClearSubstanceOutputs();
// How often Substance shaders were asked for their bitmap since the last clear.
Int32 SubstanceBitmapRequests();

}  // namespace host_testing
