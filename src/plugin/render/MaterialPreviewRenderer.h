// The renderer of material previews that the host renders through the render video post
// (render flag 0x08, render kind 2). So far it renders as the final renderer does; the
// preview scene, swatch drawing and preview caches come with the material previews.
#pragma once
#include "plugin/render/Renderer.h"

class MaterialPreviewRenderer : public Renderer {
public:
  MaterialPreviewRenderer() = default;
};
