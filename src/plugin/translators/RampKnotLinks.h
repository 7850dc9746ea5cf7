// What the two ramp translators share: the host's knot interpolations as renderer codes, and
// the shaders linked into single knots of a ramp node ("position[i]", "value[i]" or
// "color[i]", "interpolation[i]").
#pragma once
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"

class AbstractShaderTranslator;

// Knot ports of a graph-view ramp node: position, value (or colour) and interpolation of
// knot i are the ports 10100 + i, 10200 + i and 10300 + i.
enum : Int32 { kRampKnotPositionPort = 10100, kRampKnotValuePort = 10200, kRampKnotInterpolationPort = 10300 };

// Renderer codes of the host's spline and gradient knot interpolations.
Int32 RampCodeOfSplineInterpolation(Int32 interpolation);
Int32 RampCodeOfGradientInterpolation(Int32 interpolation);

struct RampKnotLink {
  OtNode* source = nullptr;
  std::string input;  // the array element, "value[2]"
};

// Appends the knot links of the translator's ramp node; valueArray is "value" or "color". An
// error text (empty on success) for connections that could not be read.
std::string CollectRampKnotLinks(AbstractShaderTranslator& translator, const char* valueArray,
                                 std::vector<RampKnotLink>& links);
