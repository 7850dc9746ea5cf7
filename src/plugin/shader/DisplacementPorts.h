// The parameters of the displacement node that are ports, in either network kind: the
// inputs, scales, zero value and tangent of normal and vector displacement.
#pragma once
#include "c4d.h"

bool IsDisplacementPortParameter(Int32 id);
