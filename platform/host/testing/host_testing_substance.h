// Test controls of Substance shaders: what their assets' channels look like.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"
#include "c4d_math.h"

#include <string>
#include <utility>
#include <vector>

namespace host_testing {

// Substance shaders of the asset hand out a bitmap of one colour for the channel; without a
// colour set they hand out no bitmap.
void SetSubstanceOutput(const BaseList2D* asset, Int32 channel, const Vector& color);
void ClearSubstanceOutputs();
// How often Substance shaders were asked for their bitmap since the last clear.
Int32 SubstanceBitmapRequests();

// The graphs of an asset as the library lists them: each graph's name and its outputs
// (unique id, name, the library's output type; -1 = none the library knows).
// ClearSubstanceOutputs forgets them too.
struct SubstanceOutputRecord {
  Int32 uid = 0;
  std::string name;
  Int32 type = -1;
};
struct SubstanceGraphRecord {
  std::string name;
  std::vector<SubstanceOutputRecord> outputs;
};
void SetSubstanceGraphs(const BaseList2D* asset, std::vector<SubstanceGraphRecord> graphs);

}  // namespace host_testing
#pragma GCC visibility pop
