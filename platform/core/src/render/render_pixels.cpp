#include "render_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ox::render {
namespace {

// What a pixel takes from one sample alone: the surface that sample saw.
void TakeSurface(const raycast::Sample& s, PixelSample& pixel) {
  pixel.hit = s.hit;
  pixel.depth = s.depth;
  pixel.position = s.position;
  pixel.normal = s.normal;
  pixel.material = s.material;
  pixel.id = s.id;
  pixel.object_position = s.object_position;
}

// A pixel's own offset in [0, 1) for each of three sample dimensions (an integer hash of
// its place): neighbouring pixels do not repeat one pattern, and a render stays the same
// from run to run.
float PixelOffset(int x, int y, uint32_t dimension) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ dimension * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// The radical inverse of k in base b: 0.5, 0.25, 0.75, ... for base 2.
float RadicalInverse(uint32_t k, uint32_t base) {
  float inverse = 1.0f / static_cast<float>(base), scale = inverse, value = 0.0f;
  for (; k > 0; k /= base, scale *= inverse) value += static_cast<float>(k % base) * scale;
  return value;
}

float Wrapped(float value) { return value - std::floor(value); }

// Lens place and time of a pixel's sample k: spread evenly over the lens and the shutter
// (radical inverses in bases 2, 3 and 5), shifted by the pixel's offsets.
raycast::LensSample LensSampleOf(int x, int y, int k) {
  const auto index = static_cast<uint32_t>(k);
  return {Wrapped(RadicalInverse(index, 2) + PixelOffset(x, y, 0)), Wrapped(RadicalInverse(index, 3) + PixelOffset(x, y, 1)),
          Wrapped(RadicalInverse(index, 5) + PixelOffset(x, y, 2))};
}

// Written in place: a pixel's record is large (the light groups' shares), and a bucket's
// thousands of them are neither built elsewhere and copied nor cleared whole. `sample`
// holds the samples of a pixel of several.
void RenderPixel(const raycast::Raycaster& caster, int x, int y, int aa, PixelSample& pixel, raycast::Sample& sample) {
  const bool lens = caster.SamplesLens();
  if (aa == 1) {  // the one sample is the pixel
    caster.Trace(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                 lens ? LensSampleOf(x, y, 0) : raycast::LensSample{}, pixel);
    return;
  }
  pixel.Clear(caster.LightGroupCount());
  const float step = 1.0f / static_cast<float>(aa);
  const float weight = step * step;
  float nearest = 2.0f;
  for (int j = 0; j < aa; ++j) {
    for (int i = 0; i < aa; ++i) {
      const float dx = (static_cast<float>(i) + 0.5f) * step, dy = (static_cast<float>(j) + 0.5f) * step;
      caster.Trace(static_cast<float>(x) + dx, static_cast<float>(y) + dy,
                   lens ? LensSampleOf(x, y, j * aa + i) : raycast::LensSample{}, sample);
      const raycast::Sample& s = sample;
      pixel.color += s.color;
      pixel.alpha += s.alpha;
      pixel.parts.Add(s.parts, weight, caster.LightGroupCount());
      // The shaders' AOVs are filtered as the colour is: a mask's edge is partly covered.
      for (std::size_t k = 0; k < pixel.aovs.size(); ++k) {
        const shading::Value& a = s.aovs[k];
        shading::Value& sum = pixel.aovs[k];
        sum = {sum.r + a.r * weight, sum.g + a.g * weight, sum.b + a.b * weight, sum.a + a.a * weight};
      }
      const float distance = (dx - 0.5f) * (dx - 0.5f) + (dy - 0.5f) * (dy - 0.5f);
      if (distance < nearest) {
        nearest = distance;
        TakeSurface(s, pixel);
      }
    }
  }
  pixel.color = pixel.color * weight;
  pixel.alpha *= weight;
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void RenderBucketPixels(const raycast::Raycaster& caster, const Bucket& bucket, int aa,
                        std::vector<PixelSample>& out) {
  // Every pixel is written below: the buffer a worker reuses from bucket to bucket is not
  // cleared first.
  out.resize(static_cast<std::size_t>(bucket.width) * bucket.height);
  if (aa > 0) {
    raycast::Sample sample;
    for (int row = 0; row < bucket.height; ++row)
      for (int col = 0; col < bucket.width; ++col)
        RenderPixel(caster, bucket.x + col, bucket.y + row, aa, out[static_cast<std::size_t>(row) * bucket.width + col],
                    sample);
    return;
  }
  // Coarse pass: blocks aligned to the pixel grid, one sample at each block's centre.
  const int block = 1 << std::min(-aa, 8);
  const int bx0 = FloorDiv(bucket.x, block), by0 = FloorDiv(bucket.y, block);
  const int bx1 = FloorDiv(bucket.x + bucket.width - 1, block);
  const int by1 = FloorDiv(bucket.y + bucket.height - 1, block);
  for (int by = by0; by <= by1; ++by) {
    for (int bx = bx0; bx <= bx1; ++bx) {
      const float half = static_cast<float>(block) * 0.5f;
      PixelSample value;
      caster.Trace(static_cast<float>(bx * block) + half, static_cast<float>(by * block) + half, {}, value);
      const int x0 = std::max(bx * block, bucket.x), x1 = std::min((bx + 1) * block, bucket.x + bucket.width);
      const int y0 = std::max(by * block, bucket.y), y1 = std::min((by + 1) * block, bucket.y + bucket.height);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          out[static_cast<std::size_t>(y - bucket.y) * bucket.width + (x - bucket.x)] = value;
    }
  }
}

}  // namespace ox::render
