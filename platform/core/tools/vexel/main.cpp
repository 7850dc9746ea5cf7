// "vexel", the stand-in of the renderer family's denoiser: reads one EXR, filters its RGBA
// channels and every layer named with -l edge-preservingly (VexelFilter.h), and writes the
// result with all other channels unchanged. Prints one line; on a bad option, layer or
// input it prints why and exits with 1. Options: VexelOptions.h.
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imageio.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "VexelFilter.h"
#include "VexelOptions.h"

namespace OIIO = OIIO_NAMESPACE;

namespace {

// Prints to standard output and returns the exit status, so that main can report and leave in one
// statement.
int Fail(const std::string& reason) {
  std::printf("vexel: error: %s\n", reason.c_str());
  return 1;
}

// Channel indices of a layer: "R", "G", "B", "A" for the beauty ("" layer), else "LAYER.*".
std::vector<int> LayerChannels(const OIIO::ImageSpec& format, const std::string& layer) {
  std::vector<int> channels;
  for (int c = 0; c < format.nchannels; ++c) {
    // The dot is part of the comparison, so the layer "albedo" takes "albedo.R" but not
    // "albedo2.R"; a name that ends at the dot is not taken either.
    const std::string& name = format.channelnames[static_cast<size_t>(c)];
    if (layer.empty() ? (name == "R" || name == "G" || name == "B" || name == "A")
                      : name.size() > layer.size() + 1 && name.compare(0, layer.size() + 1, layer + ".") == 0)
      channels.push_back(c);
  }
  return channels;
}

// Goes by the last letter, so "variance.R" and "variance.X" count while "variance.A" does not.
bool IsColorChannel(const std::string& name) {
  const char last = name.empty() ? 0 : name.back();
  return last == 'R' || last == 'G' || last == 'B' || last == 'X' || last == 'Y' || last == 'Z';
}

}  // namespace

// Layers and features are looked up before the filter runs and before the output is opened, so a
// wrong name costs no filtering time and leaves an existing output file alone. This holds with -f
// 0 too.
int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> args(argv + 1, argv + argc);
  VexelOptions options;
  std::string error;
  if (!ParseVexelOptions(args, options, error)) return Fail(error);

  OIIO::ImageBuf source(options.input);
  // Reads the first subimage at full resolution straight away and converts it to float, so that a
  // bad file shows up here and not at a later pixel access.
  if (!source.read(0, 0, true, OIIO::TypeDesc::FLOAT)) return Fail("cannot read '" + options.input + "': " + source.geterror());
  // A reference into source, which must therefore live as long as format is used, down to the
  // final report.
  const OIIO::ImageSpec& format = source.spec();
  const int width = format.width;
  const int height = format.height;
  if (width <= 0 || height <= 0 || format.depth > 1) return Fail("'" + options.input + "' is not a 2D image");
  if (format.nchannels <= 0) return Fail("'" + options.input + "' has no channels");

  std::vector<Plane> planes(static_cast<size_t>(format.nchannels), Plane(static_cast<size_t>(width) * height));
  {
    // The file's pixels are interleaved while the filter wants one plane per channel: with 4
    // channels, channel 2 of pixel 10 sits at 10 * 4 + 2 = 42. The block frees this buffer before
    // the filter allocates its own copies.
    std::vector<float> pixels(static_cast<size_t>(width) * height * format.nchannels);
    if (!source.get_pixels(source.roi(), OIIO::TypeDesc::FLOAT, pixels.data()))
      return Fail("cannot read the pixels of '" + options.input + "'");
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
      for (int c = 0; c < format.nchannels; ++c) planes[static_cast<size_t>(c)][i] = pixels[i * format.nchannels + c];
  }

  const std::vector<int> beauty = LayerChannels(format, "");
  if (beauty.empty()) return Fail("'" + options.input + "' has no RGBA channels");
  // A layer named twice puts its planes in this list twice. That changes nothing, since
  // FilterPlanes computes from copies and writes the same result both times.
  std::vector<int> filtered = beauty;
  for (const std::string& layer : options.layers) {
    const std::vector<int> channels = LayerChannels(format, layer);
    if (channels.empty()) return Fail("no layer '" + layer + "' in '" + options.input + "'");
    filtered.insert(filtered.end(), channels.begin(), channels.end());
  }
  // Guides: the beauty's colour channels, then each feature layer's channels.
  std::vector<int> guideChannels;
  // Alpha is filtered but does not steer the weights, unless the image has no colour channel at
  // all.
  for (int c : beauty)
    if (format.channelnames[static_cast<size_t>(c)] != "A") guideChannels.push_back(c);
  if (guideChannels.empty()) guideChannels = beauty;
  const size_t beautyGuides = guideChannels.size();
  for (const std::string& feature : options.features) {
    const std::vector<int> channels = LayerChannels(format, feature);
    if (channels.empty()) return Fail("no feature layer '" + feature + "' in '" + options.input + "'");
    guideChannels.insert(guideChannels.end(), channels.begin(), channels.end());
  }

  if (options.filter == 1) {
    FilterSettings settings;
    settings.width = width;
    settings.height = height;
    settings.patchRadius = options.patchRadius;
    settings.searchRadius = options.searchRadius;
    settings.strength = options.strength;
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is asked
    // for.
    settings.threads = options.threads > 0 ? options.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<const Plane*> guides;
    std::vector<double> variances;
    // guides and variances must stay in step, because FilterPlanes pairs them by index; the first
    // entry is also the one its per-pixel variance refers to.
    for (int c : guideChannels) {
      guides.push_back(&planes[static_cast<size_t>(c)]);
      variances.push_back(EstimateNoiseVariance(planes[static_cast<size_t>(c)], width, height));
    }
    // A variance layer rendered with the beauty gives the noise per pixel.
    Plane pixelVariance;
    const std::vector<int> varianceChannels = LayerChannels(format, "variance");
    // The plane is allocated at the first colour channel, so an empty one means there is no
    // variance to use. Each channel adds a third: 0.03, 0.06 and 0.09 give 0.06.
    for (int c : varianceChannels) {
      if (!IsColorChannel(format.channelnames[static_cast<size_t>(c)])) continue;
      if (pixelVariance.empty()) pixelVariance.assign(planes[0].size(), 0.0f);
      for (size_t i = 0; i < pixelVariance.size(); ++i) pixelVariance[i] += planes[static_cast<size_t>(c)][i] / 3.0f;
    }
    // The measured mean replaces the estimate for the first guide, so that per-pixel values are
    // taken relative to their own average: with a mean of 0.02, a pixel at 0.04 counts as twice as
    // noisy.
    if (!pixelVariance.empty() && beautyGuides > 0) {
      double mean = 0.0;
      for (float v : pixelVariance) mean += v;
      mean /= static_cast<double>(pixelVariance.size());
      if (mean > 0.0) variances[0] = mean;
    }
    // These pointers may name the same planes as guides does, which works because FilterPlanes
    // copies both before it writes. planes must not be resized while they are in use.
    std::vector<Plane*> values;
    for (int c : filtered) values.push_back(&planes[static_cast<size_t>(c)]);
    FilterPlanes(settings, guides, variances, pixelVariance.empty() ? nullptr : &pixelVariance, values);
  }

  // The output is float whatever the input's type was. Origin and full window are carried over, so
  // a cropped image keeps its place in the frame.
  OIIO::ImageSpec outSpec(width, height, format.nchannels, OIIO::TypeDesc::FLOAT);
  outSpec.channelnames = format.channelnames;
  outSpec.alpha_channel = format.alpha_channel;
  outSpec.x = format.x;
  outSpec.y = format.y;
  outSpec.full_x = format.full_x;
  outSpec.full_y = format.full_y;
  outSpec.full_width = format.full_width;
  outSpec.full_height = format.full_height;
  std::vector<float> pixels(static_cast<size_t>(width) * height * format.nchannels);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
    for (int c = 0; c < format.nchannels; ++c) pixels[i * format.nchannels + c] = planes[static_cast<size_t>(c)][i];
  // The writer is chosen from the output name's extension; a null result means that none was
  // found.
  auto out = OIIO::ImageOutput::create(options.output);
  if (!out) return Fail("cannot write '" + options.output + "': " + OIIO::geterror());
  if (!out->open(options.output, outSpec) || !out->write_image(OIIO::TypeDesc::FLOAT, pixels.data())) {
    const std::string reason = out->geterror();
    return Fail("cannot write '" + options.output + "': " + reason);
  }
  out->close();
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // The beauty counts as a layer, so two -l options are reported as 3 layers.
  std::printf("vexel: denoised %s (%dx%d, %zu layer%s) into %s in %lld ms\n", options.input.c_str(), width, height,
              options.layers.size() + 1, options.layers.empty() ? "" : "s", options.output.c_str(),
              static_cast<long long>(elapsed));
  return 0;
}
