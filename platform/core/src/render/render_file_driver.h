#pragma once
// Built-in file drivers: nodes of driver entries without method tables that have a
// "filename" write their first output as an image file when a pass closes.
#include <memory>
#include <vector>

#include "render_drivers.h"

namespace ox::render {

// Null when the node has no usable "filename".
std::unique_ptr<DriverSink> MakeFileDriverSink(OtNode* node, std::vector<DriverOutput> outputs);

}  // namespace ox::render
