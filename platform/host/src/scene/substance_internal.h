// What a Substance asset holds of its file as the host's Substance library reads it: its graphs,
// each graph's outputs, and the picture the library renders for each output (the stand-in's
// library renders an output as one colour). The asset keeps them in its own container, so
// copies of the asset and of its document keep them too.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "c4d_math.h"
#include "c4d_types.h"

class BaseList2D;

namespace host_scene {

struct SubstanceOutputData {
  Int32 uid = 0;
  std::string name;
  Int32 type = -1;              // the library's output type; -1 for one it does not know
  std::optional<Vector> color;  // what the output renders; none: the output renders no picture
};

struct SubstanceGraphData {
  std::string name;
  std::vector<SubstanceOutputData> outputs;
};

// Sets the asset's graphs; false (nothing set) for anything but a Substance asset.
bool SetSubstanceAssetGraphs(BaseList2D* asset, const std::vector<SubstanceGraphData>& graphs);
// The asset's graphs as it holds them (none for anything but a Substance asset).
std::vector<SubstanceGraphData> SubstanceAssetGraphs(const BaseList2D* asset);

}  // namespace host_scene
