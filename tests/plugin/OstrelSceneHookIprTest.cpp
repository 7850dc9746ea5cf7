// The scene hook keeping the interactive render in step with the user's edits: the change
// scan, the comparison of the settings a pass started with, the IPR step of Execute and the
// insertion messages, on the cube example with a real translation graph.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugin/render/IPRendererFixture.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_hosttypes.h"
#include "c4d_videopost.h"
#include "host_testing_registry.h"
#include "plugin/OstrelSceneHook.h"
#include "plugin/render/IPRImageArea.h"
#include "plugin/shader/OstrelRequest.h"
#include "plugin/translators/AbstractTranslator.h"
#include "plugin/translators/PendingChanges.h"
#include "plugin/translators/TranslationGraph.h"
#include "plugin/util/DocumentServices.h"

namespace {

class SceneHookIprTest : public IPRendererTest {
protected:
  void SetUp() override {
    if (!FindPlugin(kOstrelSceneHookId))
      RegisterSceneHookPlugin(kOstrelSceneHookId, String("hook"), 0, &OstrelSceneHook::Alloc, 3000, kPluginDataLevel);
    IPRendererTest::SetUp();
    Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_UPDATE_FINISHED});
    ipr = IPRenderer::GetInstance();
    ASSERT_EQ(ipr->Start(), 0);
    ASSERT_TRUE(WaitFor([&] { return !ipr->IsRendering(); }));
    hookElement = doc->FindSceneHook(kOstrelSceneHookId);
    ASSERT_NE(hookElement, nullptr);
    hook = hookElement->GetNodeData<OstrelSceneHook>();
    cube = doc->SearchObject(String("Cube"));
    ASSERT_NE(cube, nullptr);
    // What the pass rendered with is what the scan compares against.
    hook->ScanSceneChanges();
    Pending().Clear();
  }
  void TearDown() override {
    // What a test left queued is applied: translators queued for addition then belong to the graph.
    if (ipr && ipr->HasPendingChanges()) ipr->RestartWithChanges();
    IPRendererTest::TearDown();
  }

  PendingChanges& Pending() { return ipr->GetGraph().GetPendingChanges(); }
  AbstractTranslator* TranslatorOf(BaseList2D* element) { return ipr->GetContext()->FindTranslator(element); }
  bool QueuedForUpdate(BaseList2D* element) {
    AbstractTranslator* t = TranslatorOf(element);
    return t && Pending().Updated().Contains(t);
  }
  BaseContainer* VideoPostSettings() { return GetVideoPostContainer(kRendererVideoPostId, doc, false); }

  IPRenderer* ipr = nullptr;
  BaseSceneHook* hookElement = nullptr;
  OstrelSceneHook* hook = nullptr;
  BaseObject* cube = nullptr;
};

TEST_F(SceneHookIprTest, TheScanQueuesWhatChangedAndNothingElse) {
  EXPECT_EQ(hook->ScanSceneChanges(), 0);
  EXPECT_FALSE(ipr->HasPendingChanges());
  Matrix m = cube->GetMg();
  m.off.x += 50;
  cube->SetMg(m);
  EXPECT_EQ(hook->ScanSceneChanges(), 1);
  EXPECT_TRUE(QueuedForUpdate(cube));
  EXPECT_TRUE(ipr->GetGraph().IsBatch());
}

TEST_F(SceneHookIprTest, AnEditedMaterialIsQueuedThoughItsShapesLinkIt) {
  BaseMaterial* material = doc->GetFirstMaterial();
  ASSERT_NE(material, nullptr);
  ASSERT_FALSE(TranslatorOf(material)->GetLinkers().empty());
  material->SetParameter(DescID(MATERIAL_COLOR_COLOR), GeData(Vector(0.1, 0.1, 0.8)), DESCFLAGS_SET_NONE);
  EXPECT_EQ(hook->ScanSceneChanges(), 1);
  EXPECT_TRUE(QueuedForUpdate(material));
  EXPECT_FALSE(QueuedForUpdate(cube));
}

TEST_F(SceneHookIprTest, ExecuteRunsOnlyAtItsPriorityAndWhileEvaluatingCaches) {
  Matrix m = cube->GetMg();
  m.off.y += 10;
  cube->SetMg(m);
  OxTestingResetRenderCounts();
  hook->Execute(hookElement, doc, nullptr, EXECUTIONPRIORITY_EXPRESSION, EXECUTIONFLAGS(EXECUTIONFLAGS_CACHEBUILDING | EXECUTIONFLAGS_EXPRESSION));
  hook->Execute(hookElement, doc, nullptr, 10100, EXECUTIONFLAGS_EXPRESSION);
  EXPECT_FALSE(ipr->HasPendingChanges());
  EXPECT_EQ(OxTestingGetRenderCounts().restart, 0);

  // The pass restarts with the change applied.
  hook->Execute(hookElement, doc, nullptr, 10100, EXECUTIONFLAGS(EXECUTIONFLAGS_CACHEBUILDING | EXECUTIONFLAGS_EXPRESSION));
  EXPECT_FALSE(ipr->HasPendingChanges());
  EXPECT_EQ(OxTestingGetRenderCounts().restart, 1);
  EXPECT_FALSE(hook->IsFullRescanPending());

  // Tracking off (the IPR's own updates): nothing.
  cube->SetMg(cube->GetMg() * Matrix(Vector(1, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  hookElement->Message(kSceneHookTrackingOff);
  hook->Execute(hookElement, doc, nullptr, 10100, EXECUTIONFLAGS(EXECUTIONFLAGS_CACHEBUILDING | EXECUTIONFLAGS_EXPRESSION));
  EXPECT_EQ(OxTestingGetRenderCounts().restart, 1);
  hookElement->Message(kSceneHookTrackingOn);
}

TEST_F(SceneHookIprTest, SettingsComparisonRestartsOnlyForRealChanges) {
  BaseContainer* settings = VideoPostSettings();
  ASSERT_NE(settings, nullptr);
  ipr->SetMotionBlur(true);
  settings->SetBool(1200, true);
  settings->SetFloat(1207, 0.1);
  ipr->ReadSettingsSnapshot();
  EXPECT_EQ(hook->CompareIprSettings(), 0);
  settings->SetFloat(1207, 0.1);  // re-entered: single precision cannot hold it, still no change
  EXPECT_EQ(hook->CompareIprSettings(), 0);
  settings->SetFloat(1207, 0.2);
  EXPECT_EQ(hook->CompareIprSettings(), 2);

  // A stored NaN that stays NaN is no change (it would restart every pass).
  settings->SetFloat(1207, std::numeric_limits<double>::quiet_NaN());
  ipr->ReadSettingsSnapshot();
  EXPECT_EQ(hook->CompareIprSettings(), 0);

  // Without the IPR's motion blur the shutter does not matter.
  ipr->SetMotionBlur(false);
  settings->SetFloat(1207, 0.7);
  EXPECT_EQ(hook->CompareIprSettings(), 0);

  // The frame rate asks for a scan, not a restart.
  doc->SetFps(25);
  EXPECT_EQ(hook->CompareIprSettings(), 1);
}

TEST_F(SceneHookIprTest, ARegionChangeQueuesTheRendererVideoPost) {
  BaseContainer& renderData = *doc->GetActiveRenderData()->GetDataInstance();
  renderData.SetBool(RDATA_RENDERREGION, true);
  renderData.SetInt32(RDATA_RENDERREGION_LEFT, 10);
  ipr->GetContext()->SetOwnRenderData(renderData);
  EXPECT_EQ(hook->CompareIprSettings(), 1);
  EXPECT_TRUE(QueuedForUpdate(FindVideoPost(kRendererVideoPostId, doc)));
}

TEST_F(SceneHookIprTest, ANewRenderCameraGetsATranslatorQueuedForAddition) {
  BaseObject* camera = BaseObject::Alloc(Ocamera);
  camera->SetName(String("Second"));
  hookElement->Message(kSceneHookTrackingOff);  // only the scan adds it here
  doc->InsertObject(camera, nullptr, nullptr);
  hookElement->Message(kSceneHookTrackingOn);
  ipr->GetContext()->SetCameraLink(camera);
  EXPECT_EQ(hook->ScanSceneChanges(), 1);
  AbstractTranslator* added = ipr->GetContext()->GetCameraTranslator();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetElement(), camera);
  EXPECT_TRUE(Pending().Added().Contains(added));
}

TEST_F(SceneHookIprTest, InsertedObjectsReachTheIprOfTheirDocumentOnly) {
  BaseDocument* other = BaseDocument::Alloc();
  BaseObject* elsewhere = BaseObject::Alloc(Ocube);
  other->InsertObject(elsewhere, nullptr, nullptr);
  EXPECT_FALSE(ipr->HasPendingChanges());
  BaseDocument::Free(other);

  OxTestingResetRenderCounts();
  BaseObject* added = BaseObject::Alloc(Ocube);
  added->SetName(String("Added"));
  doc->InsertObject(added, nullptr, nullptr);
  // Queued and applied at once: the pass restarted with the new object's translator.
  EXPECT_NE(TranslatorOf(added), nullptr);
  EXPECT_EQ(OxTestingGetRenderCounts().restart, 1);
  EXPECT_TRUE(hook->IsTrackingEnabled());
}

TEST_F(SceneHookIprTest, ARescanRequestMarksTheNextExecuteForAFullScan) {
  hosttest::SendDocumentInfo(doc, 1013);
  EXPECT_TRUE(hook->IsFullRescanPending());
  hook->Execute(hookElement, doc, nullptr, 10100, EXECUTIONFLAGS_CACHEBUILDING);
  EXPECT_FALSE(hook->IsFullRescanPending());
  hosttest::SendDocumentInfo(doc, 1014);
  EXPECT_FALSE(hook->IsFullRescanPending());
}

TEST_F(SceneHookIprTest, TheIprUpdateRequestScansAndRestarts) {
  Matrix m = cube->GetMg();
  m.off.z += 5;
  cube->SetMg(m);
  OxTestingResetRenderCounts();
  OstrelRequest request(kHookRequestIprUpdate);
  request.Data().SetBool(2001, true);
  request.Send(hookElement);
  EXPECT_FALSE(ipr->HasPendingChanges());
  EXPECT_EQ(OxTestingGetRenderCounts().restart, 1);
}

// The IPR shown in the render view: the region is dragged there with the left button.
TEST_F(SceneHookIprTest, LeftClicksNearTheRegionInTheRenderViewStartADrag) {
  IPRImageArea area;
  DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
  shared->imageArea = &area;
  area.regionScreen = {100, 200, 50, 150};
  BaseDraw* view = doc->GetRenderBaseDraw();
  auto click = [&](Int32 x, Int32 y, Int32 channel = 1, Int32 qualifier = 0) {
    BaseContainer msg;
    msg.SetInt32(1768973153, channel);
    msg.SetInt32(1768976737, qualifier);
    msg.SetInt32(1768978040, x);
    msg.SetInt32(1768978041, y);
    return hook->MouseInput(hookElement, doc, view, nullptr, msg);
  };
  EXPECT_FALSE(click(100, 50));  // the IPR in its own window
  area.viewportMode = true;
  EXPECT_TRUE(click(100, 50));   // a corner
  EXPECT_TRUE(click(152, 100));  // near the centre
  EXPECT_FALSE(click(120, 60));  // neither
  EXPECT_FALSE(click(100, 50, 2));  // another button
  EXPECT_FALSE(click(100, 50, 1, 4));  // with a modifier key
  BaseContainer cursor;
  EXPECT_FALSE(hook->GetCursorInfo(hookElement, doc, view, 100, 50, cursor));
  EXPECT_TRUE(hook->HandleViewEvent(hookElement, doc, view, nullptr, nullptr, 0x01));
  shared->imageArea = nullptr;
}

}  // namespace
