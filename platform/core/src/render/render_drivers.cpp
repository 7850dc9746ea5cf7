/*
 * Lets the render loop drive a driver node through its table of callbacks, any of which may be
 * absent. For each bucket the sink converts the ray caster's pixel records into one packed byte
 * buffer per output, then offers the same buffers to ProcessBucket and WriteBucket through an
 * output iterator. The buffers belong to the call, so threads convert their buckets side by side;
 * only WriteBucket is serialised.
 */
#include "render_drivers.h"

#include <cstddef>
#include <mutex>

#include "base/core_internal.h"

namespace ox::render {
namespace {

OtBBox2 ToBox(const Window& w) { return {w.min_x, w.min_y, w.max_x, w.max_y}; }

class MethodDriverSink final : public DriverSink {
 public:
  MethodDriverSink(OtNode* node, const OxDriverMethods& methods, std::vector<DriverOutput> outputs)
      : node_(node), methods_(methods), outputs_(std::move(outputs)) {}

  void Open(const Window& display, const Window& data, int bucket_size) override {
    if (!methods_.Open) return;
    // There are no pixels yet, so the iterator carries the outputs' names and types with null
    // data.
    OtOutputIterator iter = Iterator(nullptr);
    methods_.Open(node_, &iter, ToBox(display), ToBox(data), bucket_size);
  }

  bool NeedsBucket(const Bucket& b, int thread) override {
    // A driver without this callback wants every bucket.
    return !methods_.NeedsBucket ||
           methods_.NeedsBucket(node_, b.x, b.y, b.width, b.height, static_cast<uint16_t>(thread));
  }

  void PrepareBucket(const Bucket& b, int thread) override {
    if (methods_.PrepareBucket)
      methods_.PrepareBucket(node_, b.x, b.y, b.width, b.height, static_cast<uint16_t>(thread));
  }

  void ProcessBucket(const Bucket& b, const std::vector<PixelSample>& pixels, int thread) override {
    // The iterators below hold raw pointers into these buffers, which therefore have to live until
    // both callbacks have returned.
    std::vector<std::vector<std::byte>> values(outputs_.size());
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
      const DriverOutput& out = outputs_[i];
      const std::size_t size = static_cast<std::size_t>(PixelTypeSize(out.pixel_type));
      values[i].resize(size * pixels.size());
      // Pixels come row by row, so the remainder of p by the width gives the column and the
      // quotient the row: in a bucket at x = 64 of width 32, p = 40 is the pixel at x = 72, one
      // row below b.y.
      for (std::size_t p = 0; p < pixels.size(); ++p)
        StoreImagedPixel(out.imagers, out.kind, pixels[p], out.pixel_type, values[i].data() + p * size, out.custom_slot,
                         out.group, b.x + static_cast<int>(p % static_cast<std::size_t>(b.width)),
                         b.y + static_cast<int>(p / static_cast<std::size_t>(b.width)));
    }
    if (methods_.ProcessBucket) {
      OtOutputIterator iter = Iterator(&values);
      methods_.ProcessBucket(node_, &iter, nullptr, b.x, b.y, b.width, b.height, static_cast<uint16_t>(thread));
    }
    if (methods_.WriteBucket) {
      // The lock is taken only here, which leaves the conversion and ProcessBucket free to run on
      // several threads.
      const std::lock_guard lock(write_mutex_);
      // A fresh iterator, because ProcessBucket was handed a mutable one and may have changed it.
      OtOutputIterator iter = Iterator(&values);
      methods_.WriteBucket(node_, &iter, nullptr, b.x, b.y, b.width, b.height);
    }
  }

  void Close() override {
    if (!methods_.Close) return;
    OtOutputIterator iter = Iterator(nullptr);
    methods_.Close(node_, &iter);
  }

 private:
  // Lists the outputs in the order of outputs_, the order in which ProcessBucket fills its
  // buffers.
  OtOutputIterator Iterator(const std::vector<std::vector<std::byte>>* values) const {
    OtOutputIterator iter;
    for (std::size_t i = 0; i < outputs_.size(); ++i)
      iter.outputs.push_back({outputs_[i].aov, outputs_[i].pixel_type, values ? (*values)[i].data() : nullptr});
    return iter;
  }

  // Not owned: the sink never frees the node, which has to outlive it.
  OtNode* node_;
  OxDriverMethods methods_;
  std::vector<DriverOutput> outputs_;
  std::mutex write_mutex_;  // WriteBucket sees one bucket at a time
};

}  // namespace

std::unique_ptr<DriverSink> MakeMethodDriverSink(OtNode* node, const OxDriverMethods& methods,
                                                 std::vector<DriverOutput> outputs) {
  return std::make_unique<MethodDriverSink>(node, methods, std::move(outputs));
}

}  // namespace ox::render
