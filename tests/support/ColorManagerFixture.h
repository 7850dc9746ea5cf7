// A document with the renderer's video post, a colour manager pointed at it, and a clean
// renderer session and an empty process-wide configuration cache around every test.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "c4d.h"
#include "host_testing.h"
#include "ox_testing.h"
#include "c4d_basedocument.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "support/RendererVideoPost.h"

inline const std::string kSupportConfigs = std::string(TAMRIK_SOURCE_DIR) + "/tests/support/ocio/";

// The renderer's video post, registered as a freshly started host would have it.
// The plug-in's start registers it too; a registry reset (of a start test) may have removed
// that registration since, and a document fixture may have left a stand-in under its id.
inline void RegisterOstrelRenderer() { RegisterRendererVideoPostForProcess(); }

class ColorManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterOstrelRenderer();
    OstrelColorManager::ClearConfigCache();
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    videoPost = BaseVideoPost::Alloc(kRendererVideoPostId);
    doc->GetActiveRenderData()->InsertVideoPostLast(videoPost);
    settings = videoPost->GetDataInstance();
    manager.SetRenderSettings(videoPost);
    hosttest::ClearConsole();
  }
  void TearDown() override {
    RendererSessionState& state = RendererSessionState::Get(false);
    while (state.useCount > 0) EndRendererSession();
    state.Reset();
    KillDocument(doc);
    OstrelColorManager::ClearConfigCache();
  }

  void SetKind(Int32 kind) {
    settings->SetInt32(kColorManagerKindId, kind);
    manager.Invalidate();
  }
  // The document's colour settings sub-container.
  BaseContainer& DocumentColorSettings() {
    BaseContainer* documentSettings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
    if (!documentSettings->GetContainerInstance(DOCUMENT_COLORMANAGEMENT))
      documentSettings->SetContainer(DOCUMENT_COLORMANAGEMENT, BaseContainer());
    return *documentSettings->GetContainerInstance(DOCUMENT_COLORMANAGEMENT);
  }

  BaseDocument* doc = nullptr;
  BaseVideoPost* videoPost = nullptr;
  BaseContainer* settings = nullptr;
  OstrelColorManager manager;
};
