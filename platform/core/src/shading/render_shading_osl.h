#pragma once
// The shading rule of "osl" nodes: the shader compiled from the node's "code" runs at every
// shading point, its inputs from the node's parameters or the links into them, its outputs
// into the node's output registers (the main one takes the first output).
#include <cstdint>

#include "ox/types.h"

namespace ox::render {

class NetworkCompiler;

void OslRule(NetworkCompiler& compiler, const OtNode* node, uint16_t out);

}  // namespace ox::render
