// The interactive renderer on the cube example: the renderer's video post and built-in
// translators registered, the document loaded and made the active one, the core's render
// scripted or real. The process-wide renderer is destroyed after each test.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../support/CoreFixture.h"
#include "c4d_basedocument.h"
#include "c4d_registry.h"
#include "host_testing_app.h"
#include "host_testing_registry.h"
#include "hostapp/document_json.h"
#include "ox_testing.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/RendererVideoPost.h"

class IPRendererTest : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(RegisterRendererVideoPostForProcess());
    ModuleManager::GetInstance().Clear();
    RegisterBuiltinModule();
    std::string error;
    doc = hostapp::LoadDocumentJson(std::string(TAMRIK_SOURCE_DIR) + "/examples/cube.json", &error);
    ASSERT_NE(doc, nullptr) << error;
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    // The host keeps its active document evaluated.
    doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
    // The process's first renderer settings build the plug-in's node-entry tables in a
    // renderer session of their own, whose end ends the core begun above with its universe.
    if (!OxOstrelIsActive()) {
      OxBegin();
      universe_ = OxUniverse();
    }
    hosttest::ResetEvents();
    OxTestingResetRenderCounts();
  }
  void TearDown() override {
    IPRenderer::DestroyInstance();
    OxTestingClearRenderScript();
    DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
    shared->ClearOutputs();
    shared->suspended = false;
    shared->bucketMarks = true;
    shared->progress = 0.0f;
    hosttest::ResetEvents();
    HostTestResetDocuments();
    ModuleManager::GetInstance().Clear();
    CoreTest::TearDown();
  }

  // A scripted render: the core reports these update kinds on a core thread.
  static void Script(std::vector<int> kinds, int beginResult = OX_SUCCESS, std::vector<int> statuses = {}) {
    OxTestingRenderScript script;
    script.begin_result = beginResult;
    script.update_kinds = std::move(kinds);
    script.statuses = std::move(statuses);
    OxTestingSetRenderScript(script);
  }

  // Values of the IPR events posted so far, in order.
  static std::vector<Int32> IprEvents() {
    std::vector<Int32> values;
    for (const hosttest::PostedSpecialEvent& event : hosttest::PostedSpecialEvents())
      if (event.id == kIprWindowId) values.push_back(static_cast<Int32>(event.p1));
    return values;
  }

  // Waits until the condition holds; false after a minute (a loaded machine, a sanitizer
  // build: a bound of seconds failed there).
  static bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Waits for the render to end, answers a pending apply event, and draws.
  static void SettleRender(IPRenderer* ipr) {
    ASSERT_TRUE(WaitFor([&] { return !ipr->IsRendering(); }));
    ipr->GetOwnDisplaySync().RedrawNow();
  }
  // The host's evaluation after an edit; an apply event the sync sent later is answered as
  // the window answers it.
  static void EvaluateWithApply(BaseDocument* document, IPRenderer* ipr) {
    hosttest::ResetEvents();
    document->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
    // An edit that came while the last pass was still ending waits in the sync; the pass end
    // or the sync's timeout sends its apply event from another thread.
    if (ipr->GetOwnDisplaySync().IsUpdatePending())
      WaitFor([] {
        const std::vector<Int32> events = IprEvents();
        return std::find(events.begin(), events.end(), kIprEventApplyChanges) != events.end();
      });
    for (Int32 value : IprEvents())
      if (value == kIprEventApplyChanges && ipr->IsActive()) ipr->RestartIfChanged();
  }
  // The pixel of the shown beauty buffer.
  static const float* RgbaAt(const IPRImageArea* area, Int32 x, Int32 y) {
    const IPRBuffer* buffer = area->FindBuffer("RGBA");
    return static_cast<const float*>(buffer->pixels.data) + (static_cast<size_t>(y) * buffer->width + x) * 4;
  }

  BaseDocument* doc = nullptr;
};
