// The loader of an image-preview thumbnail: reads one file off the GUI thread and hands
// the thumbnail to its registry.
#pragma once
#include "c4d.h"

class ImgPreviewRegistry;

class OstrelImgPreviewThread : public C4DThread {
public:
  OstrelImgPreviewThread(ImgPreviewRegistry& registry, const Filename& file, Int32 pixelSize)
      : registry(registry), file(file), size(pixelSize) {}

  void Main() override;
  const Char* GetThreadName() override { return "OstrelImgPreviewThread"; }

private:
  ImgPreviewRegistry& registry;
  Filename file;  // resolved
  Int32 size;     // pixels
};
