// The renderer of final renders: Picture Viewer, command-line, viewport and Team Render
// frames. It wraps the steps of the render job with progress texts in the host's render
// bitmap and profiling scopes, forwards the core's render messages as progress texts, and
// renders on a core thread into the host render call through the display driver.
//
// The render video post owns one Renderer for its whole life and calls render once per
// frame, on the host's render thread. The log callback is registered from the end of
// BeginSession to the start of Cleanup and runs on whichever thread logs.
#pragma once
#include <string>

#include "plugin/render/AbstractRenderer.h"

class Renderer : public AbstractRenderer {
public:
  Renderer() = default;
  ~Renderer() override;

  void CreateTranslators() override;
  void initTranslators() override;
  void BeginSession() override;
  void exportScene() override;
  void VerifyTxFiles() override;
  void Cleanup() override;
  Int32 doRender() override;
  Int32 render() override;

  // Shows text as the render's progress text; only Picture Viewer renders with a render
  // call and its RGBA buffer show anything.
  void SetStatusText(const std::string& text);
  // The core message callback; userData is the Renderer.
  static void LogCallback(int mask, int severity, const char* message, OtParamValueMap* metadata, void* userData);
};

// Tells the core what kind of render the context's job is (hint "RENDER_CONTEXT").
void SetRenderContextHint(RenderContext* context);
// The hint word for a render kind: "batch", "viewport", "material_swatch", ...
const char* RenderContextHintValue(Int32 renderKind);
