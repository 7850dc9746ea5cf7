// Test controls of the picture viewer.
#pragma once
#pragma GCC visibility push(default)
#include <string>
#include <vector>

#include "c4d_types.h"

namespace host_testing {

struct ShownFrame {
  Int32 entry = 0;
  std::string sequenceName;
  Float fps = 0.0;
  std::string name;
  Int32 index = 0;
  Int32 width = 0;
  Int32 height = 0;
  Int32 bitmapData1015 = 0;
  bool updated = false;
};

// Whether a viewer opens (true by default).
void SetPictureViewerAvailable(bool available);
// Every frame shown since the last reset, in order; and the number of viewers closed.
std::vector<ShownFrame> GetShownFrames();
Int32 GetClosedPictureViewerCount();
void ResetPictureViewer();

}  // namespace host_testing
#pragma GCC visibility pop
