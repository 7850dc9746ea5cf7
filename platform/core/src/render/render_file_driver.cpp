/*
 * Collects the rendered pixels of one driver output in a float buffer and writes them as an image
 * file when the pass closes. MakeFileDriverSink decides whether a node gets such a sink at all.
 * Open must come first because it sizes the buffer; ProcessBucket then fills it under a mutex, and
 * Close converts colours if a space was chosen and encodes the file. Every pixel type goes through
 * the same float buffer, so the file's sample format is settled only at writing, by the file
 * extension.
 */
#include "render_file_driver.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "base/core_internal.h"
#include "base/file_replacement.h"
#include "base/type_components.h"
#include "ox/color_manager.h"
#include "shading/render_node_values.h"

namespace ox::render {
namespace {

// A colour or vector pixel's components, one channel for any other type.
int Channels(int pixel_type) {
  // The range is checked before the cast because narrowing would wrap: 257 would turn into 1 and
  // be looked up as another type.
  const int components = pixel_type >= 0 && pixel_type <= UINT8_MAX ? TupleComponents(static_cast<uint8_t>(pixel_type)) : 0;
  return std::max(components, 1);
}

bool IsLowDynamicRange(const std::string& path) {
  // Without a dot, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is compared
  // and does not match unless it is itself "png", "jpg" or "jpeg".
  std::string ext = path.substr(path.find_last_of('.') + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == "png" || ext == "jpg" || ext == "jpeg";
}

class FileDriverSink final : public DriverSink {
 public:
  FileDriverSink(OtNode* node, DriverOutput output, std::string path)
      : node_(node), output_(output), path_(std::move(path)), channels_(Channels(output.pixel_type)) {
    // Colours go into the driver's colour space (a space or a display view of the
    // options' colour manager); "auto" and empty keep the working space.
    const std::string space = HasParam(node, "color_space") ? OxNodeGetStr(node, "color_space").str() : "";
    // Other pixel types, such as vectors or integers, hold data rather than colour, so a colour
    // space set on the driver leaves them unchanged.
    const bool colour = output.pixel_type == OX_TYPE_RGB || output.pixel_type == OX_TYPE_RGBA;
    if (colour && !space.empty() && space != "auto") color_space_ = space;
    const OtNode* options = OxUniverseGetOptions(OxNodeGetUniverse(node));
    color_manager_ = options && HasParam(options, "color_manager") ? NodeParam(options, "color_manager") : nullptr;
  }

  void Open(const Window& display, const Window&, int) override {
    display_ = display;
    // The buffer covers the display window and starts at zero, which is what a pixel keeps if no
    // bucket delivers it. Widening the width first keeps the product out of int arithmetic.
    pixels_.assign(static_cast<std::size_t>(display.Width()) * display.Height() * channels_, 0.0f);
  }

  bool NeedsBucket(const Bucket&, int) override { return true; }
  void PrepareBucket(const Bucket&, int) override {}

  void ProcessBucket(const Bucket& b, const std::vector<PixelSample>& pixels, int) override {
    const std::size_t size = static_cast<std::size_t>(PixelTypeSize(output_.pixel_type));
    std::vector<unsigned char> value(size);
    // Held for the whole bucket, so buckets arriving from several threads are stored one after
    // another.
    const std::lock_guard lock(mutex_);
    for (int row = 0; row < b.height; ++row)
      for (int col = 0; col < b.width; ++col) {
        // Bucket coordinates are absolute, buffer coordinates start at the window's corner: with
        // min_x = -10, absolute column 5 lands in buffer column 15.
        const int x = b.x + col - display_.min_x, y = b.y + row - display_.min_y;
        if (x < 0 || y < 0 || x >= display_.Width() || y >= display_.Height()) continue;  // overscan
        // The imagers get the absolute position, not the shifted x and y used for storing.
        StoreImagedPixel(output_.imagers, output_.kind, pixels[static_cast<std::size_t>(row) * b.width + col],
                         output_.pixel_type, value.data(), output_.custom_slot, output_.group, b.x + col, b.y + row);
        // Rows are packed with interleaved channels: at width 1920 with 4 channels, pixel (10, 2)
        // starts at float (2 * 1920 + 10) * 4 = 15400.
        float* dst = &pixels_[(static_cast<std::size_t>(y) * display_.Width() + x) * channels_];
        if (output_.pixel_type == OX_TYPE_INT || output_.pixel_type == OX_TYPE_UINT) {
          int v = 0;
          std::memcpy(&v, value.data(), sizeof v);
          dst[0] = static_cast<float>(v);
        } else {
          std::memcpy(dst, value.data(), sizeof(float) * channels_);
        }
      }
  }

  void Close() override {
    if (!color_space_.empty() && !pixels_.empty()) {
      OtPixelLayout layout;
      layout.pixel_type = static_cast<uint8_t>(output_.pixel_type);
      layout.pixel_stride = sizeof(float) * static_cast<uint64_t>(channels_);
      // The region's bounds are inclusive, hence the - 1: a width of 1920 spans 0 to 1919.
      const OtBBox2 region{0, 0, display_.Width() - 1, display_.Height() - 1};
      OxColorManagerTransform(color_manager_, OtString(color_space_), true, false, region, pixels_.data(), layout,
                              nullptr, nullptr);
    }
    // A file that cannot be written is the driver's error, not the render's: the render goes
    // on, as its other drivers may deliver.
    const std::string reason = WriteImage();
    if (!reason.empty())
      ox::EmitMessagef(OX_LOG_ERRORS, OX_SEVERITY_ERROR, OxNodeGetUniverse(node_), "[render] driver %s cannot write \"%s\": %s",
                       OxNodeGetName(node_).c_str(), path_.c_str(), reason.c_str());
  }

 private:
  // Writes the pixels as the image file, replacing the one there only once it is whole: the
  // image is encoded in memory where the format's writer allows it, else into the temporary
  // file by name. Empty when written, else why not.
  std::string WriteImage() {
    OIIO::ImageSpec layout(display_.Width(), display_.Height(), channels_,
                           IsLowDynamicRange(path_) ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::FLOAT);
    auto out = OIIO::ImageOutput::create(path_);
    if (!out) {
      const std::string error = OIIO::geterror();
      return error.empty() ? "no image format writes this file name" : error;
    }
    FileReplacement replacement(path_);
    if (replacement.TemporaryPath().empty()) return replacement.Reason();
    std::vector<unsigned char> encoded;
    OIIO::Filesystem::IOVecOutput memory(encoded);
    // The proxy has to be set before open, which is where the writer starts its output.
    const bool in_memory = out->supports("ioproxy") && out->set_ioproxy(&memory);
    if (!out->open(in_memory ? path_ : replacement.TemporaryPath(), layout)) return out->geterror();
    const bool written = out->write_image(OIIO::TypeDesc::FLOAT, pixels_.data());
    // close is called first in the test so that it runs even after a failed write. It can fail by
    // itself, since a writer may hold data back until then, and the encoded bytes are complete
    // only after it.
    if (!out->close() || !written) return out->geterror();
    if (in_memory && !replacement.Write(std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size())))
      return replacement.Reason();
    if (!replacement.Commit()) return replacement.Reason();
    return std::string();
  }

  // Not owned: the node must outlive the sink, as Close still reads its name and universe for the
  // error message.
  OtNode* node_;
  DriverOutput output_;
  std::string path_;
  int channels_;
  Window display_;
  std::mutex mutex_;
  std::vector<float> pixels_;
  std::string color_space_;  // empty: the pixels stay in the working space
  const OtNode* color_manager_ = nullptr;
};

}  // namespace

std::unique_ptr<DriverSink> MakeFileDriverSink(OtNode* node, std::vector<DriverOutput> outputs) {
  // The entry is asked for the parameter before its value is read, so nodes of other kinds simply
  // get no sink.
  if (outputs.empty() || !OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(node), "filename")) return nullptr;
  const OtString path = OxNodeGetStr(node, "filename");
  if (path.empty()) return nullptr;
  if (outputs.size() > 1)
    ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(node),
                     "[render] driver %s writes one output; only %s goes to \"%s\"", OxNodeGetName(node).c_str(),
                     outputs.front().aov.c_str(), path.c_str());
  return std::make_unique<FileDriverSink>(node, outputs.front(), path.str());
}

}  // namespace ox::render
