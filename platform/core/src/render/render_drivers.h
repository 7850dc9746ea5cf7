#pragma once
// Driver nodes as the render loop sees them.
#include <memory>
#include <vector>

#include "ox/node_methods.h"
#include "render_engine.h"
#include "render_imagers.h"

namespace ox::render {

struct DriverOutput {
  OtString aov;
  int pixel_type = 0;
  Aov kind = Aov::Unknown;
  int custom_slot = -1;              // Aov::Custom: its slot of the scene's custom AOVs
  int group = -1;                    // a light group's AOV: the group's index
  // The imagers that run on this output, in order, and the chain that owns them.
  std::vector<const Imager*> imagers;
  std::shared_ptr<const ImagerChain> chain;
};

// A sink calling a driver node's method table: the outputs' values of each bucket are
// made from the ray caster's pixels in the outputs' own types, ProcessBucket sees them on
// the bucket's thread and WriteBucket, one bucket at a time, right after.
std::unique_ptr<DriverSink> MakeMethodDriverSink(OtNode* node, const OxDriverMethods& methods,
                                                 std::vector<DriverOutput> outputs);

}  // namespace ox::render
