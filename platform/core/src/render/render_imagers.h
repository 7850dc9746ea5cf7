#pragma once
// Imagers: the chain of imager nodes linked to a driver's "input" (each imager's "input" the
// one before it) runs on the finished pixels of the driver's colour outputs, first imager
// first, before the pixels are narrowed to the outputs' types. The imagers of this
// renderer change each pixel on its own (the overlay by where the pixel lies), so a bucket
// is as finished as the whole image; what tells of the whole pass (the overlay's render
// time) is drawn once the pass has ended, into the buckets it covers, sent again.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ox/types.h"
#include "raycast/raycast.h"
#include "render_buckets.h"
#include "render_outputs.h"

namespace ox::render {

class ShadingContext;

// One imager node as it runs.
class Imager {
 public:
  virtual ~Imager() = default;
  // Changes the linear RGBA value of pixel (x, y) of the display window.
  virtual void Apply(std::array<float, 4>& rgba, const PixelSample& pixel, int x, int y) const = 0;
  // At the end of a pass that was not interrupted, before the drivers close: an imager whose
  // pixels tell of the pass updates itself from the pass's render time so far and answers
  // the windows whose pixels it changed (before and after), to be sent again.
  virtual std::vector<Window> FinishPass(double /*seconds*/) { return {}; }
  // Whether the imager works on the output of this AOV.
  bool Selects(const std::string& aov) const;
  // The node's selection (glob terms: "RGBA", "*", "diffuse_*"), unless the imager chose
  // its output itself.
  void Select(std::vector<std::string> terms) {
    if (selection_.empty()) selection_ = std::move(terms);
  }

 protected:
  std::vector<std::string> selection_;
};

class ImagerChain {
 public:
  // The imagers linked to `driver` (none when its entry has no "input"). Unknown imager
  // entries and imagers without effect here are named once per render.
  ImagerChain(const OtNode* driver, const raycast::Scene& scene, const Window& display, ShadingContext& context);
  ~ImagerChain();

  // The imagers that work on an output, in order.
  std::vector<const Imager*> For(const std::string& aov) const;
  // Every imager's FinishPass; the windows that changed, empty ones left out.
  std::vector<Window> FinishPass(double seconds);

 private:
  std::vector<std::unique_ptr<Imager>> imagers_;
};

// Writes an output's value of a pixel (as StorePixel) after the output's imagers ran on
// it; (x, y) is the pixel in the display window. Imagers run on RGB and RGBA outputs only.
void StoreImagedPixel(const std::vector<const Imager*>& imagers, Aov aov, const PixelSample& pixel, int pixel_type,
                      void* dst, int custom_slot, int group, int x, int y);

}  // namespace ox::render
