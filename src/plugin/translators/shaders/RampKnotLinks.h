// What the two ramp translators share: the host's knot interpolations as renderer codes, and
// the shaders linked into single knots of a ramp node ("position[i]", "value[i]" or
// "color[i]", "interpolation[i]"; the knot ports of a graph-view ramp node are the
// RAMP_*_PORTS of util/ids/PluginSharedIds.h).
#pragma once
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/ox.h"
#include "plugin/util/ids/PluginSharedIds.h"

class AbstractShaderTranslator;
class OstrelShaderNode;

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

// The steps both ramp translators take around their own curve at step 0: the knot links of
// the last export are unlinked, the current ones collected, the element count decided
// (resampling only while no knot is linked), and at the end the three arrays set and the knot
// links made.
class RampKnotExport {
public:
  void Begin(AbstractShaderTranslator& translator, OtNode* node, OstrelShaderNode& shader, const char* entry,
             const char* valueArray, Int32 knotCount);
  bool IsResampled() const { return _resample; }
  Int32 GetCount() const { return _count; }
  // The distance between two samples of a resampled curve; the first sits at 0.
  Float GetSampleStep() const { return 1.0 / _sampleRate; }
  // Sets the arrays (taking them over) and links the collected knots into their elements.
  void Finish(OtNode* node, const char* valueArray, OtArray* values, OtArray* positions, OtArray* codes);

private:
  std::vector<std::string> _linkedInputs;  // by the last export
  std::vector<RampKnotLink> _links;
  bool _resample = false;
  Int32 _sampleRate = 1;
  Int32 _count = 0;
};
