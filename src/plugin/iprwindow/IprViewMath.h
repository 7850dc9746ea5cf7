// The arithmetic behind the interactive-render window's view operations: wheel zoom steps,
// the fits to the window and to the render region (whole percent, kept at 0.01 % at least
// so the view never divides by zero), region borders in pixels and the
// locked width-to-height ratio of the size fields.
#pragma once
#include "c4d_types.h"
#include "plugin/display/IprRegion.h"

// The zoom field's range: 0.01 % to 1600 %. It limits what the user types; the view's zoom
// stays above the lower end only.
inline constexpr float kIprMinZoom = 0.0001f;
inline constexpr float kIprMaxZoom = 16.0f;
// The share of the view that a fitted region fills.
inline constexpr float kIprRegionFitShare = 0.7f;

// Keeps a zoom finite and positive: at least 0.01 %, NaN or infinity giving 100 %.
float ClampIprZoom(float zoom);

// One wheel step from a zoom (1 = 100 %): in whole percent, by 1 below 10 %, 10 below 100 %,
// 25 below 500 %, 50 below 1000 % and 100 above; out by the same steps down to 1 %. A
// wheel value of 0 keeps the zoom.
float IprWheelZoom(float zoom, Int32 wheel);

// factor rounded to whole percent (0.4567 -> 0.46), then kept positive (ClampIprZoom).
float RoundIprZoomPercent(float factor);

// The whole-percent zoom at which an image of imageWidth x imageHeight pixels fits a view
// of viewWidth x viewHeight at the pixel ratio; false (nothing to fit) for an empty image
// or view.
bool FitIprZoom(float viewWidth, float viewHeight, Int32 imageWidth, Int32 imageHeight, float pixelRatio,
                float& zoom);

// The whole-percent zoom at which a region of regionWidth x regionHeight pixels fills 70 %
// of the view frame along its longer side (ties take the width); false for a region
// without size.
bool FitIprRegionZoom(Int32 frameWidth, Int32 frameHeight, float pixelRatio, Int32 regionWidth, Int32 regionHeight,
                      float& zoom);

// The render settings' region borders of a region over a width x height image.
struct IprRegionBorders {
  Int32 left = 0, top = 0, right = 0, bottom = 0;
};
IprRegionBorders IprRegionToBorders(const IprRegion& region, Int32 width, Int32 height);

// The other size field while the ratio is locked.
Int32 IprLockedHeight(Int32 width, float aspectRatio);
Int32 IprLockedWidth(Int32 height, float aspectRatio);
