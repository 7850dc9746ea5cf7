// The colour strip of a gradient port (class NodeSpaceRegistrationIds::GRADIENT_PREVIEW_PROVIDER,
// for the gradient-bar and gradient-average intents): the knots of the port, read from a
// private copy of the graph made by Initialize, evaluated at the centres of evenly spaced
// pixels across the requested u range, one row of RGBA floats, no colour transform.
// ComputeIteration consumes the copy; TakeOutput may be asked any number of times.
#pragma once
#include <limits>
#include <vector>

#include "maxon/previewimageprovider.h"

struct StripKnot {
  Float32 color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  Float32 bias = 0.0f;
  maxon::Id interpolation;
};
struct KnotOrderEntry {
  Int32 knot = 0;
  Float32 position = 0.0f;
};
struct PreviewGradient {
  std::vector<StripKnot> knots;
  std::vector<KnotOrderEntry> order;  // by position, then knot index
  std::vector<Int32> orderPositions;  // knot index -> place in order
};

// The gradient's colour at u; an error for an unknown interpolation mode of the segment.
maxon::Result<std::array<Float32, 4>> EvaluateGradient(const PreviewGradient& gradient, Float32 u);
// W pixels across the range; an inverted or missing range evaluates every pixel at 0.
maxon::Result<maxon::PreviewPixelBufferRef> RenderGradientStrip(const PreviewGradient& gradient, Int64 width,
                                                               const maxon::FloatRange& range);

class OstrelGradientPreviewProvider : public maxon::PreviewImageProviderInterface {
public:
  maxon::Result<void> Initialize(maxon::DataDictionary& request, const maxon::Data& argument) override;
  maxon::Result<void> ComputeIteration(const JobRef& job) override;
  maxon::Result<maxon::PreviewImageProviderOutput> TakeOutput() override;

  static maxon::Result<PreviewGradient> CollectKnots(const maxon::GraphNode& subject);

private:
  maxon::IntVector2 _textureSize;
  maxon::FloatRange _uRange{std::numeric_limits<Float64>::max(), -std::numeric_limits<Float64>::max()};
  maxon::GraphNode _subject;
  maxon::PreviewPixelBufferRef _gradientBufferRef;
};
