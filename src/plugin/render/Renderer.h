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
#include "plugin/render/TeamRenderBucketJob.h"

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

  // Team Render client of a split frame (RendererTeamRender.cpp), on the host's render
  // thread: asks the server for buckets, renders them and sends their pixels back until the
  // server says the frame is complete. Failures and interruptions are reported to the server.
  void RenderTeamRenderBuckets();
  // Sends a message to the job's server, trying four times 500 ms apart. Answers the reply
  // (its size in replySize) or null: on failure, when the reply is empty although one was
  // expected, or when the server answered nothing. delivered tells whether the message arrived.
  HostBlock SendToServer(TeamRenderBucketJob& job, std::vector<UChar> payload, Int32 messageId, bool expectReply,
                         Int64* replySize = nullptr, bool* delivered = nullptr);
  bool RequestBucketLayout(TeamRenderBucketJob& job);
  bool RequestBuckets(TeamRenderBucketJob& job);
  // Clamps the assigned buckets to the region, tells the server about them and renders them;
  // the render result.
  Int32 RenderAssignedBuckets(TeamRenderBucketJob& job);
  // False when the pixels cannot be sent at all (no RGBA buffer, too much data); a failed
  // send hands the buckets back to the server (status 2) and answers true.
  bool SendBucketPixels(TeamRenderBucketJob& job);
  bool SendClientStatus(TeamRenderBucketJob& job, Int32 status);

protected:
  bool IsRenderThreadBreaking() const;
};

// Renders the session on a core thread and waits; the render result.
Int32 RenderOnCoreThread(OtRenderSession* session);
// Tells the core what kind of render the context's job is (hint "RENDER_CONTEXT").
void SetRenderContextHint(RenderContext* context);
// The hint word for a render kind: "batch", "viewport", "material_swatch", ...
const char* RenderContextHintValue(Int32 renderKind);
