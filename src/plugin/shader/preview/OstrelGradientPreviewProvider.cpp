/*
 * Turns the knots of a gradient port into one row of RGBA floats. Initialize clones the graph that
 * holds the port and stores the width and the u range; ComputeIteration then reads the knots out
 * of that clone, sorts them and samples the gradient once per pixel; TakeOutput hands out the
 * finished buffer and fails while there is none. The calls have to come in that order, because
 * they pass the node, the range and the buffer on through members.
 */
#include "plugin/shader/preview/OstrelGradientPreviewProvider.h"

#include <algorithm>
#include <cstring>

#include "maxon/nodesystemmanager.h"
#include "plugin/util/logging/Logging.h"

namespace {

const maxon::Id kEffectiveValue("effectivevalue");

Float32 Clamp01(Float32 v) { return std::clamp(v, 0.0f, 1.0f); }

// Moves the midpoint of the segment to t = b.
Float32 BiasMap(Float32 t, Float32 b) {
  // Piecewise linear: 0..b maps to 0..0.5 and b..1 to 0.5..1. With b = 0.25, t = 0.125 gives 0.25
  // and t = 0.625 gives 0.75. The tests for b at 0 and 1 keep either half from dividing by zero.
  if (t < b) return b == 0.0f ? 0.0f : 0.5f * Clamp01(t / b);
  return b == 1.0f ? 1.0f : 0.5f + 0.5f * Clamp01((t - b) / (1.0f - b));
}

Float32 SmoothStep(Float32 n) {
  if (n <= 0.0f) return 0.0f;
  if (n >= 1.0f) return 1.0f;
  return n * n * (3.0f - 2.0f * n);
}

bool Is(const maxon::Id& id, const char* name) { return std::strcmp(id.GetCString(), name) == 0; }

maxon::Result<maxon::Data> EffectiveValue(const maxon::GraphNode& port) { return port.GetValue(kEffectiveValue); }

}  // namespace

// Finds the knots on either side of u and mixes their colours by the mode and bias of the left
// one. gradient.order has to be sorted as CollectKnots leaves it, or the binary search picks a
// wrong segment.
maxon::Result<std::array<Float32, 4>> EvaluateGradient(const PreviewGradient& gradient, Float32 u) {
  const Int32 count = static_cast<Int32>(gradient.order.size());
  if (count == 0) return std::array<Float32, 4>{0.0f, 0.0f, 0.0f, 1.0f};
  // Entries not after (u, 0): positions below u, and one at u with knot index 0. The order
  // is sorted by (position, knot), so one binary search per pixel finds them.
  const auto after = std::partition_point(gradient.order.begin(), gradient.order.end(), [u](const KnotOrderEntry& e) {
    return e.position < u || (e.position == u && e.knot == 0);
  });
  const Int32 p = static_cast<Int32>(after - gradient.order.begin());
  // Before the first knot p is 0, so l and r are the first two knots and t comes out negative.
  // Past the last knot, or with a single knot, l and r are the same entry and d is 0.
  const Int32 l = std::max(p - 1, 0), r = std::min(l + 1, count - 1);
  const StripKnot& left = gradient.knots[gradient.order[l].knot];
  const StripKnot& right = gradient.knots[gradient.order[r].knot];
  const Float32 pl = gradient.order[l].position, pr = gradient.order[r].position, d = pr - pl;
  std::array<Float32, 4> out{};
  auto fill = [&](auto channel) {
    for (int c = 0; c < 4; ++c) out[c] = channel(left.color[c], right.color[c], c);
    return out;
  };
  // Must come before the division by d. Two knots at one position and the case where l equals r
  // also end here, without a look at their mode.
  if (d == 0.0f || Is(left.interpolation, "none")) return fill([](Float32 a, Float32, int) { return a; });
  const Float32 t = (u - pl) / d, b = left.bias;
  if (Is(left.interpolation, "linearknot"))
    return fill([&](Float32 a, Float32 z, int) { return a + (z - a) * BiasMap(t, b); });
  if (Is(left.interpolation, "smoothknot"))
    return fill([&](Float32 a, Float32 z, int) { return a + (z - a) * SmoothStep(BiasMap(t, b)); });
  if (Is(left.interpolation, "blend")) {
    if (t < b) return fill([](Float32 a, Float32, int) { return a; });
    // The left colour holds up to the bias, then a straight ramp leads to the right one: b = 0.5
    // and t = 0.75 give f = 0.5.
    const Float32 f = b == 1.0f ? 1.0f : Clamp01((t - b) / (1.0f - b));
    return fill([&](Float32 a, Float32 z, int) { return a + (z - a) * f; });
  }
  if (Is(left.interpolation, "cubicbias")) {
    return fill([&](Float32 a, Float32 z, int) {
      // Inner control values of a cubic Bezier curve from a to z. With a = 0, z = 1 and b = 0.5
      // they are 0.375 and 0.625, and t = 0.5 gives 0.5; a larger bias moves both towards a.
      const Float32 c1 = a + 0.75f * (1.0f - b) * (z - a), c2 = a + (1.0f - 0.75f * b) * (z - a);
      const Float32 s = 1.0f - t;
      return s * s * s * a + 3.0f * t * s * s * c1 + 3.0f * t * t * s * c2 + t * t * t * z;
    });
  }
  if (Is(left.interpolation, "cubicknot")) {
    // The outer neighbours are limited to the ends of the order, so in the first segment the left
    // knot doubles as its own predecessor, and in the last the right knot as its own successor.
    const StripKnot& before = gradient.knots[gradient.order[std::max(l - 1, 0)].knot];
    const StripKnot& next = gradient.knots[gradient.order[std::min(r + 1, count - 1)].knot];
    const Float32 h = BiasMap(t, b);
    return fill([&](Float32 a, Float32 z, int c) {
      const Float32 pp = before.color[c], nn = next.color[c];
      // Catmull-Rom spline through the four colours: h = 0 gives a and h = 1 gives z. Between them
      // it can overshoot, hence the clamp to the smallest and largest of the four values.
      const Float32 v = 0.5f * (2.0f * a + (z - pp) * h + (2.0f * pp - 5.0f * a + 4.0f * z - nn) * h * h +
                                (3.0f * a - pp - 3.0f * z + nn) * h * h * h);
      return std::clamp(v, std::min({pp, a, z, nn}), std::max({pp, a, z, nn}));
    });
  }
  return maxon::Error(maxon::String("Unknown gradient interpolation mode."));
}

maxon::Result<maxon::PreviewPixelBufferRef> RenderGradientStrip(const PreviewGradient& gradient, Int64 width,
                                                               const maxon::FloatRange& range) {
  // A negative width would turn into a huge size_t in the assign below. Zero passes and yields an
  // empty buffer, since the loop does not run.
  if (width < 0) return maxon::Error(maxon::String("OutOfMemoryError: no pixel buffer of that size. "));
  auto buffer = std::make_shared<maxon::PreviewPixelBuffer>();
  buffer->pixels.assign(static_cast<size_t>(width), {0.0f, 0.0f, 0.0f, 0.0f});
  Float32 step = 0.0f, start = 0.0f;
  if (range.max >= range.min) {
    // Range 0 to 1 at width 4 gives step 0.25 and start 0.125, so the samples lie at 0.125, 0.375,
    // 0.625 and 0.875.
    step = static_cast<Float32>(range.max - range.min) / static_cast<Float32>(width);
    start = 0.5f * step + static_cast<Float32>(range.min);
  }
  for (Int64 j = 0; j < width; ++j) {
    maxon::Result<std::array<Float32, 4>> color = EvaluateGradient(gradient, static_cast<Float32>(j) * step + start);
    if (!color) return color.GetError();
    buffer->pixels[static_cast<size_t>(j)] = color.GetValue();
  }
  return buffer;
}

maxon::Result<PreviewGradient> OstrelGradientPreviewProvider::CollectKnots(const maxon::GraphNode& subject) {
  PreviewGradient gradient;
  std::vector<maxon::GraphNode> knots;
  if (maxon::Result<void> listed = subject.GetChildren(knots, maxon::NODE_KIND::ALL_MASK); !listed) return listed.GetError();
  for (const maxon::GraphNode& knot : knots) {
    maxon::GraphNode ports[4];
    const char* names[4] = {"color", "position", "bias", "interpolation"};
    for (int i = 0; i < 4; ++i) {
      maxon::Result<maxon::GraphNode> port = knot.FindChild(maxon::Id(names[i]), maxon::NODE_KIND::ALL_MASK);
      if (!port) return port.GetError();
      ports[i] = port.GetValue();
    }
    maxon::Result<maxon::Data> position = EffectiveValue(ports[1]);
    if (!position) return position.GetError();
    maxon::Result<maxon::Data> color = EffectiveValue(ports[0]);
    if (!color) return color.GetError();
    maxon::Result<maxon::Data> bias = EffectiveValue(ports[2]);
    if (!bias) return bias.GetError();
    maxon::Result<maxon::Data> interpolation = EffectiveValue(ports[3]);
    if (!interpolation) return interpolation.GetError();
    // A port value of an unexpected type leaves the StripKnot default in place, such as opaque
    // black or bias 0. A position of another type counts as 0.
    StripKnot strip;
    // A knot written as a classic gradient knot (a shader node's gradient write, a converted
    // material) holds a colour without alpha: it is opaque.
    if (const auto* c = color.GetValue().GetTypedPtr<maxon::ColorA>())
      for (int i = 0; const Float64 v : {c->r, c->g, c->b, c->a}) strip.color[i++] = static_cast<Float32>(v);
    else if (const auto* rgb = color.GetValue().GetTypedPtr<maxon::Color>())
      for (int i = 0; const Float64 v : {rgb->r, rgb->g, rgb->b, 1.0}) strip.color[i++] = static_cast<Float32>(v);
    if (const auto* value = bias.GetValue().GetTypedPtr<Float64>()) strip.bias = static_cast<Float32>(*value);
    if (const auto* mode = interpolation.GetValue().GetTypedPtr<maxon::Id>()) strip.interpolation = *mode;
    const auto* at = position.GetValue().GetTypedPtr<Float64>();
    // The knot index is the size before the push_back below, so order must be filled first.
    gradient.order.push_back(KnotOrderEntry{static_cast<Int32>(gradient.knots.size()), at ? static_cast<Float32>(*at) : 0.0f});
    gradient.knots.push_back(strip);
  }
  // The knot index breaks ties, because std::sort does not keep equal elements in their original
  // order and the search in EvaluateGradient relies on this one.
  std::sort(gradient.order.begin(), gradient.order.end(), [](const KnotOrderEntry& a, const KnotOrderEntry& b) {
    return a.position < b.position || (a.position == b.position && a.knot < b.knot);
  });
  gradient.orderPositions.assign(gradient.knots.size(), 0);
  // Inverse of order: positions 0.5, 0.9, 0.1 sort to knots 2, 0, 1, so orderPositions becomes 1,
  // 2, 0.
  for (size_t i = 0; i < gradient.order.size(); ++i) gradient.orderPositions[gradient.order[i].knot] = static_cast<Int32>(i);
  return gradient;
}

maxon::Result<void> OstrelGradientPreviewProvider::Initialize(maxon::DataDictionary& request, const maxon::Data&) {
  maxon::Result<void> copied = [&]() -> maxon::Result<void> {
    const maxon::Data* subjectData = request.Find(maxon::PREVIEWIMAGEREQUEST_SUBJECT);
    const maxon::Result<maxon::GraphNode> subject =
        subjectData ? maxon::GraphNodeFromData(*subjectData) : maxon::Result<maxon::GraphNode>(maxon::GraphNode());
    if (!subject || subject.GetValue().IsEmpty() || maxon::GetGraphNodeSpace(subject.GetValue().GetGraph()).IsEmpty())
      return maxon::Error(maxon::String("NullptrError: the request has no gradient port. "));
    const maxon::GraphModelRef source = subject.GetValue().GetGraph();
    maxon::Result<maxon::GraphModelRef> clone = maxon::CloneGraph(source);
    if (!clone) return clone.GetError();
    if (maxon::Result<void> marked = maxon::SetOriginal(clone.GetValue(), source); !marked) return marked;
    // The path of the original port is looked up in the clone to find its counterpart there.
    _subject = clone.GetValue().GetNode(subject.GetValue().GetPath());
    return maxon::OK;
  }();
  if (!copied) {
    LogErrorResult(copied.GetError(), "Failed to initialize gradient preview");
    return copied;
  }
  const maxon::Data* size = request.Find(maxon::PREVIEWIMAGEREQUEST_TEXTURESIZE);
  const maxon::Result<maxon::IntVector2> read = size ? maxon::IntVector2FromData(*size) : maxon::Result<maxon::IntVector2>(maxon::Error());
  _textureSize = maxon::IntVector2{read ? read.GetValue().x : 0, 1};
  const maxon::Data* range = request.Find(maxon::PREVIEWIMAGEREQUEST_URANGE);
  const maxon::Result<maxon::FloatRange> uRange = range ? maxon::FloatRangeFromData(*range) : maxon::Result<maxon::FloatRange>(maxon::Error());
  // The inverted fallback makes RenderGradientStrip leave step and start at 0.
  _uRange = uRange ? uRange.GetValue()
                   : maxon::FloatRange{std::numeric_limits<Float64>::max(), -std::numeric_limits<Float64>::max()};
  return maxon::OK;
}

maxon::Result<void> OstrelGradientPreviewProvider::ComputeIteration(const JobRef&) {
  maxon::Result<PreviewGradient> gradient = CollectKnots(_subject);
  if (!gradient) return gradient.GetError();
  // Drops the graph copy once the knots are out; another iteration needs a new Initialize.
  _subject = maxon::GraphNode();
  maxon::Result<maxon::PreviewPixelBufferRef> strip = RenderGradientStrip(gradient.GetValue(), _textureSize.x, _uRange);
  // A failed render clears the buffer, so that TakeOutput reports an error instead of handing out
  // an older strip.
  _gradientBufferRef = strip ? strip.GetValue() : nullptr;
  if (!strip) return strip.GetError();
  return maxon::OK;
}

maxon::Result<maxon::PreviewImageProviderOutput> OstrelGradientPreviewProvider::TakeOutput() {
  if (!_gradientBufferRef)
    return maxon::Error(maxon::String("Illegal state: Condition _gradientBufferRef != nullptr not fulfilled. "));
  maxon::PreviewImageProviderOutput output;
  output.done = 0;
  output.count = 1;
  output.flag = true;
  output.images[maxon::Id()] = maxon::PreviewImageProviderOutputImage{
      static_cast<Int64>(_gradientBufferRef->pixels.size()), 1, _gradientBufferRef, true};
  return output;
}
