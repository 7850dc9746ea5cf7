/*
 * Smooths image channels by averaging each pixel with the neighbours whose patches look alike in a
 * set of guide channels. FilterPlanes first copies guides and inputs into private planes without
 * non-finite values, then cuts the image into bands of rows and runs FilterBand on one thread per
 * band. The threads share those copies read-only and write into result planes of their own, which
 * go back over the caller's planes after the join. EstimateNoiseVariance gives callers the noise
 * level by which the guides are scaled.
 */
#include "VexelFilter.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// One NaN or infinity would spread through the sums to each pixel whose window reaches it.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// Filters the rows [y0, y1) of the image into out (the values' planes, band rows only).
void FilterBand(const FilterSettings& s, const std::vector<Plane>& guide, const Plane& noise,
                const std::vector<Plane>& values, int y0, int y1, std::vector<Plane>& out) {
  const int w = s.width;
  const int h = s.height;
  const int pr = s.patchRadius;
  const int sr = s.searchRadius;
  const int bandRows = y1 - y0;
  const double scale = 1.0 / (2.0 * s.strength);  // strength 0.5: the noise level itself
  std::vector<double> weightSum(static_cast<size_t>(w) * bandRows, 0.0);
  std::vector<std::vector<double>> sums(values.size(), std::vector<double>(weightSum.size(), 0.0));
  // Squared guide differences of the band with its halo rows, then their patch means.
  const int top = std::max(0, y0 - pr);
  // The halo of pr rows, cut at the image edge, gives the band's first and last rows their full
  // patches, so the result does not depend on the number of bands.
  const int bottom = std::min(h, y1 + pr);
  const int rows = bottom - top;
  std::vector<double> diff(static_cast<size_t>(w) * rows);
  std::vector<double> rowSum(diff.size());
  // One window offset is handled for the whole band at a time, so the patch mean can be split into
  // a row pass and a column pass: with a patch radius of 3, 7 + 7 reads per pixel in place of 49.
  for (int dy = -sr; dy <= sr; ++dy) {
    for (int dx = -sr; dx <= sr; ++dx) {
      for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < w; ++x) {
          // The shifted position is clamped here, so a patch that hangs over the image edge is
          // compared with repeated edge pixels; the accumulation below skips shifted centres
          // outside the image.
          const int qx = std::clamp(x + dx, 0, w - 1);
          const int qy = std::clamp(y + dy, 0, h - 1);
          double d = 0.0;
          for (const Plane& g : guide) {
            const double e = g[static_cast<size_t>(y) * w + x] - g[static_cast<size_t>(qy) * w + qx];
            d += e * e;
          }
          diff[static_cast<size_t>(y - top) * w + x] = d / static_cast<double>(guide.size());
        }
      }
      // Horizontal then vertical box means over the patch.
      for (int r = 0; r < rows; ++r) {
        const double* in = &diff[static_cast<size_t>(r) * w];
        double* o = &rowSum[static_cast<size_t>(r) * w];
        for (int x = 0; x < w; ++x) {
          double t = 0.0;
          int n = 0;
          for (int k = std::max(0, x - pr); k <= std::min(w - 1, x + pr); ++k, ++n) t += in[k];
          o[x] = t / n;
        }
      }
      for (int y = y0; y < y1; ++y) {
        const int py = y + dy;
        if (py < 0 || py >= h) continue;
        for (int x = 0; x < w; ++x) {
          const int px = x + dx;
          if (px < 0 || px >= w) continue;
          double t = 0.0;
          int n = 0;
          for (int k = std::max(top, y - pr); k <= std::min(bottom - 1, y + pr); ++k, ++n)
            t += rowSum[static_cast<size_t>(k - top) * w + x];
          const double distance = t / n;
          const double pairNoise = noise[static_cast<size_t>(y) * w + x] + noise[static_cast<size_t>(py) * w + px];
          // Two pixels of equal true value still differ by the sum of their variances on average,
          // so just the part above that counts. With noise 1 at both, a distance of 4 leaves an
          // excess of 2 and, at strength 0.5, a weight of exp(-2 * 1 / 2), about 0.37; at strength
          // 1 it is about 0.61.
          const double excess = std::max(distance - pairNoise, 0.0);
          const double weight = std::exp(-excess * scale / std::max(pairNoise, 1e-12));
          const size_t at = static_cast<size_t>(y - y0) * w + x;
          const size_t from = static_cast<size_t>(py) * w + px;
          weightSum[at] += weight;
          for (size_t c = 0; c < values.size(); ++c) sums[c][at] += weight * values[c][from];
        }
      }
    }
  }
  for (size_t c = 0; c < values.size(); ++c)
    for (size_t i = 0; i < weightSum.size(); ++i)
      out[c][i] = static_cast<float>(weightSum[i] > 0.0 ? sums[c][i] / weightSum[i] : values[c][static_cast<size_t>(y0) * w + i]);
}

}  // namespace

double EstimateNoiseVariance(const Plane& plane, int width, int height) {
  std::vector<double> differences;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x + 1 < width; ++x)
      differences.push_back(std::fabs(Finite(plane[static_cast<size_t>(y) * width + x + 1]) -
                                      Finite(plane[static_cast<size_t>(y) * width + x])));
  // A plane one pixel wide has no horizontal neighbours and reports no noise.
  if (differences.empty()) return 0.0;
  auto middle = differences.begin() + static_cast<long>(differences.size() / 2);
  std::nth_element(differences.begin(), middle, differences.end());
  // The difference of two noisy values has twice the variance; the median absolute value of
  // a normal variable is 0.6745 standard deviations.
  const double sigma = *middle / 0.6745 / std::sqrt(2.0);
  return sigma * sigma;
}

void FilterPlanes(const FilterSettings& settings, const std::vector<const Plane*>& guides,
                  const std::vector<double>& guideVariances, const Plane* pixelVariance, std::vector<Plane*>& values) {
  const int w = settings.width;
  const int h = settings.height;
  const size_t count = static_cast<size_t>(w) * h;
  if (count == 0 || guides.empty() || values.empty()) return;
  // Guides scaled to unit noise, so each contributes alike; the noise per pixel in guide
  // units (1 without a variance plane, else the plane's value relative to the first guide's).
  std::vector<Plane> guide;
  for (size_t g = 0; g < guides.size(); ++g) {
    const double variance = g < guideVariances.size() ? guideVariances[g] : 0.0;
    // A variance of 0.04 gives a scale of 5. The floor avoids a division by zero for a guide
    // without noise or without a listed variance.
    const float scale = static_cast<float>(1.0 / std::sqrt(std::max(variance, 1e-12)));
    Plane scaled(count);
    for (size_t i = 0; i < count; ++i) scaled[i] = Finite((*guides[g])[i]) * scale;
    guide.push_back(std::move(scaled));
  }
  Plane noise(count, 1.0f);
  if (pixelVariance && !guideVariances.empty() && guideVariances[0] > 1e-12) {
    const double first = guideVariances[0];
    // With four guides, a pixel at twice the first guide's variance gets (2 + 3) / 4 = 1.25, which
    // matches the mean over guides that FilterBand takes.
    for (size_t i = 0; i < count; ++i) {
      const double v = Finite((*pixelVariance)[i]) / first;
      // Only the beauty's guide carries this noise; the other guides keep theirs.
      noise[i] = static_cast<float>((std::max(v, 1e-6) + static_cast<double>(guide.size() - 1)) / guide.size());
    }
  }
  std::vector<Plane> input;
  for (Plane* plane : values) {
    Plane copy(count);
    for (size_t i = 0; i < count; ++i) copy[i] = Finite((*plane)[i]);
    input.push_back(std::move(copy));
  }
  if (settings.searchRadius <= 0) return;

  const int threads = std::clamp(settings.threads, 1, std::max(1, h));
  // Rounded up so that the bands cover every row: 5 rows on 4 threads make bands of 2, 2 and 1
  // rows, and the fourth thread is not started.
  const int bandHeight = (h + threads - 1) / threads;
  std::vector<std::vector<Plane>> results(static_cast<size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    const int y0 = t * bandHeight;
    const int y1 = std::min(h, y0 + bandHeight);
    if (y0 >= y1) break;
    results[static_cast<size_t>(t)].assign(values.size(), Plane(static_cast<size_t>(w) * (y1 - y0)));
    // The loop changes t, y0 and y1 while workers run, hence the captures by value; results
    // already has its final size, so references into it stay valid.
    workers.emplace_back([&, t, y0, y1] { FilterBand(settings, guide, noise, input, y0, y1, results[static_cast<size_t>(t)]); });
  }
  for (std::thread& worker : workers) worker.join();
  for (int t = 0; t < static_cast<int>(workers.size()); ++t) {
    const size_t offset = static_cast<size_t>(t) * bandHeight * w;
    for (size_t c = 0; c < values.size(); ++c)
      std::copy(results[static_cast<size_t>(t)][c].begin(), results[static_cast<size_t>(t)][c].end(),
                values[c]->begin() + static_cast<long>(offset));
  }
}
