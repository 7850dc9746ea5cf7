// The sky's picture as the viewport background: a large sphere around the view's camera,
// textured with the image that feeds the sky colour and mapped like the renderer's
// "skydome_light" maps it. One process-wide cache holds the sphere (built once), the loaded
// image and the unresolved file name it came from, so redraws cost only the drawing calls.
// Used by the scene hook's drawing and its end-of-activity clean-up, both on the main thread
// (no lock).
#pragma once
#include <string>

#include "c4d.h"

class SkyViewportCache {
public:
  SkyViewportCache() = default;
  ~SkyViewportCache() { Clear(); }
  SkyViewportCache(const SkyViewportCache&) = delete;
  SkyViewportCache& operator=(const SkyViewportCache&) = delete;

  // Frees the sphere and the bitmap; the file name stays.
  void Clear();
  // Loads the resolved file (an empty path frees the bitmap) and remembers the key path;
  // a failed load logs once and keeps no bitmap until the key path changes.
  void LoadTexture(const std::string& resolvedPath, const std::string& keyPath);

  BaseObject* sphere = nullptr;  // owned, never in a document
  BaseBitmap* bitmap = nullptr;  // owned
  std::string path;
};

SkyViewportCache& GetSkyViewportCache();
// Builds the sphere with its "angular" and "mirrored" UVW tags into the cache.
void BuildSkyViewportSphere(SkyViewportCache& cache);
// Draws the sky's picture into the view. 2 when the sky is hidden, disabled, physical,
// black, a constant colour or filtered out of the view; 1 otherwise.
Int32 DrawSkyViewport(BaseObject* sky, BaseDocument* doc, BaseDraw* bd, BaseDrawHelp* bh);
