// The message a dialog receives when the left mouse button is pressed at a point of its
// shown area (x and y relative to that area), the pointer where the host puts it.
#pragma once

#include "c4d.h"

namespace testsupport {

inline BaseContainer MouseClick(Int32 x, Int32 y) {
  BaseContainer msg(BFM_INPUT);
  msg.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_MOUSE);
  msg.SetInt32(BFM_INPUT_CHANNEL, 1);
  msg.SetInt32(BFM_INPUT_X, x);
  msg.SetInt32(BFM_INPUT_Y, y);
  return msg;
}

}  // namespace testsupport
