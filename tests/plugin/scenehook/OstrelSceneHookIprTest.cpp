// The scene hook keeping the interactive render in step with the user's edits: the change
// scan, the comparison of the settings a pass started with, the IPR step of Execute and the
// insertion messages, on the cube example with a real translation graph.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugin/render/IPRendererFixture.h"
#include "c4d_basedraw.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_hosttypes.h"
#include "c4d_videopost.h"
#include "host_testing_registry.h"
#include "plugin/scenehook/OstrelSceneHook.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/PendingChanges.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/documents/DocumentServices.h"

namespace ostrel_scene_hook_ipr_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class SceneHookIprTest : public IPRendererTest {
protected:
  void SetUp() override {
    if (!FindPlugin(kOstrelSceneHookId))
      RegisterSceneHookPlugin(kOstrelSceneHookId, String("hook"), 0, &OstrelSceneHook::Alloc, 3000, kTamrikDataLevel);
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
  hosttest::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_UNDO);
  EXPECT_TRUE(hook->IsFullRescanPending());
  hook->Execute(hookElement, doc, nullptr, 10100, EXECUTIONFLAGS_CACHEBUILDING);
  EXPECT_FALSE(hook->IsFullRescanPending());
  hosttest::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_REDO);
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

// ---- the camera-only pass ----

class CameraChangesTest : public SceneHookIprTest {
protected:
  void SetUp() override {
    SceneHookIprTest::SetUp();
    camera = doc->SearchObject(String("Camera"));
    ASSERT_NE(camera, nullptr);
  }
  // An object inserted where the IPR sees it (its translator is made at once).
  BaseObject* Insert(Int32 type, const char* name, BaseObject* parent) {
    BaseObject* op = BaseObject::Alloc(type);
    op->SetName(String(name));
    doc->InsertObject(op, parent, nullptr);
    EXPECT_NE(TranslatorOf(op), nullptr) << name;
    return op;
  }
  // The queued changes are applied and, as at the end of a pass, every translator asks
  // afresh whether it changed.
  void Apply() {
    if (ipr->HasPendingChanges()) ipr->RestartWithChanges();
    Pending().Clear();
    TranslationGraph& graph = ipr->GetGraph();
    for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->Invalidate();
  }
  static void Move(BaseObject* op, Float dx) {
    Matrix m = op->GetMg();
    m.off.x += dx;
    op->SetMg(m);
  }
  static void Edit(BaseObject* op) { op->SetParameter(DescID(1100), GeData(Vector(50, 60, 70)), DESCFLAGS_SET_NONE); }

  BaseObject* camera = nullptr;
};

// The document's camera: a moved camera takes what lies below it along, a lost one is
// removed, an unchanged one queues nothing.
TEST_F(CameraChangesTest, TheRenderCameraQueuesItselfAndItsChangedChildren) {
  BaseObject* lens = Insert(Ocube, "Lens", camera);
  BaseObject* hood = Insert(Ocube, "Hood", camera);
  Apply();
  ASSERT_EQ(ipr->GetContext()->GetCameraTranslator(), TranslatorOf(camera));

  EXPECT_FALSE(hook->CheckCameraChanges());
  EXPECT_FALSE(ipr->HasPendingChanges());

  Move(camera, 20);
  Edit(lens);
  EXPECT_TRUE(hook->CheckCameraChanges());
  EXPECT_TRUE(QueuedForUpdate(camera));
  EXPECT_TRUE(QueuedForUpdate(lens));
  EXPECT_FALSE(QueuedForUpdate(hood));
  EXPECT_FALSE(QueuedForUpdate(cube));
  Apply();

  // A deleted camera is rebuilt, not updated. The user deletes it as the host does: an undo
  // step records it and keeps it once it is out of the document.
  AbstractTranslator* cameraTranslator = TranslatorOf(camera);
  doc->StartUndo();
  doc->AddUndo(UNDOTYPE_DELETEOBJ, camera);
  camera->Remove();
  doc->EndUndo();
  EXPECT_TRUE(hook->CheckCameraChanges());
  EXPECT_TRUE(Pending().Removed().Contains(cameraTranslator));
  EXPECT_FALSE(Pending().Updated().Contains(cameraTranslator));
}

// The user adds a camera and renders through it, pauses, undoes the addition and edits on:
// the undo history frees the camera while its translator waits for removal, and neither the
// scans nor the restart that follows read the freed camera.
TEST_F(CameraChangesTest, ACameraFreedBeforeTheRestartIsNotRead) {
  BaseObject* added = BaseObject::Alloc(Ocamera);
  added->SetName(String("Added"));
  doc->StartUndo();
  doc->InsertObject(added, nullptr, nullptr);
  doc->AddUndo(UNDOTYPE_NEWOBJ, added);
  doc->EndUndo();
  ipr->SetCamera(added);
  ipr->GetContext()->SetCameraLink(added);
  hook->ScanSceneChanges();
  Apply();
  AbstractTranslator* dropped = ipr->GetContext()->GetCameraTranslator();
  ASSERT_NE(dropped, nullptr);
  ASSERT_EQ(dropped->GetElement(), added);

  // After each action the host evaluates the document; the paused render only queues.
  const auto evaluate = [this] {
    hook->Execute(hookElement, doc, nullptr, 10100, EXECUTIONFLAGS(EXECUTIONFLAGS_CACHEBUILDING | EXECUTIONFLAGS_EXPRESSION));
  };
  ipr->SetPaused(true);
  ASSERT_TRUE(doc->DoUndo());
  evaluate();
  EXPECT_TRUE(Pending().Removed().Contains(dropped)) << "an undo took the camera out";
  EXPECT_NE(ipr->GetContext()->GetCameraTranslator(), dropped) << "the scan chose another camera at once";
  doc->StartUndo();
  doc->AddUndo(UNDOTYPE_CHANGE, cube);
  Move(cube, 10);
  doc->EndUndo();  // the step undone before, and the camera with it, are gone
  evaluate();

  ipr->SetPaused(false);
  EXPECT_FALSE(ipr->HasPendingChanges());
  AbstractTranslator* now = ipr->GetContext()->GetCameraTranslator();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->GetElement(), camera) << "the document's camera again";
}

// Rendering through the default camera that follows a rig in the view: the rig and what
// changed below it are queued whenever the default camera is checked, moved or not.
TEST_F(CameraChangesTest, TheDefaultCameraQueuesTheRigItFollows) {
  BaseObject* rig = Insert(Ocube, "Rig", nullptr);
  BaseObject* seat = Insert(Ocube, "Seat", rig);
  doc->GetRenderBaseDraw()->SetSceneCamera(rig);
  EXPECT_EQ(hook->ScanSceneChanges(), 1);  // the default camera's translator is added
  Apply();
  AbstractTranslator* followed = ipr->GetContext()->GetCameraTranslator();
  ASSERT_NE(followed, nullptr);
  BaseObject* defaultCamera = ipr->GetContext()->PeekDefaultCamera();
  ASSERT_NE(defaultCamera, nullptr);
  ASSERT_EQ(followed->GetElement(), defaultCamera);
  ASSERT_TRUE(followed->IsDirtyTracking());

  struct Case {
    const char* what;
    bool moveRig, editSeat, answer;
  };
  const Case cases[] = {
      {"nothing changed", false, false, false},
      {"the seat changed", false, true, false},
      {"the rig moved", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.moveRig) {
      Move(rig, 30);
      ipr->GetContext()->GetRenderCamera();  // the default camera follows the rig
    }
    if (c.editSeat) Edit(seat);
    EXPECT_EQ(hook->CheckCameraChanges(), c.answer);
    EXPECT_TRUE(QueuedForUpdate(rig));
    EXPECT_EQ(Pending().Updated().Contains(followed), c.answer);
    EXPECT_EQ(QueuedForUpdate(seat), c.editSeat);
    Apply();
  }
}

// The view looks through a rig while the IPR renders a linked camera: the rig is queued, the
// answer stays false.
TEST_F(CameraChangesTest, ARigInTheViewIsQueuedBesideAnOverrideCamera) {
  BaseObject* rig = Insert(Ocube, "Rig", nullptr);
  BaseObject* seat = Insert(Ocube, "Seat", rig);
  ipr->SetCamera(camera);  // the IPR's own camera choice
  doc->GetRenderBaseDraw()->SetSceneCamera(rig);
  hook->ScanSceneChanges();
  Apply();
  ASSERT_EQ(ipr->GetContext()->GetCameraTranslator(), TranslatorOf(camera));

  Edit(seat);
  EXPECT_FALSE(hook->CheckCameraChanges());
  EXPECT_TRUE(QueuedForUpdate(rig));
  EXPECT_EQ(TranslatorOf(rig)->GetUpdateFlags() & 1, 1);
  EXPECT_TRUE(QueuedForUpdate(seat));
  EXPECT_FALSE(QueuedForUpdate(camera));
  Apply();

  // A camera object in the view is the render camera's business only.
  doc->GetRenderBaseDraw()->SetSceneCamera(camera);
  EXPECT_FALSE(hook->CheckCameraChanges());
  EXPECT_FALSE(ipr->HasPendingChanges());

  // Without a camera translator there is nothing to check.
  ipr->GetContext()->SetCameraTranslator(nullptr);
  Move(camera, 5);
  EXPECT_FALSE(hook->CheckCameraChanges());
  EXPECT_FALSE(ipr->HasPendingChanges());
}

// The IPR shown in the render view: the region is dragged there with the left button.
TEST_F(SceneHookIprTest, LeftClicksNearTheRegionInTheRenderViewStartADrag) {
  IPRImageArea area;
  DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
  shared->imageArea = &area;
  area.regionScreen = {10, 20, 5, 15};  // in the image's pixels
  area.regionViewport = {100, 200, 50, 150};  // as drawn into the view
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
  EXPECT_FALSE(click(10, 5));  // the image's corner is not the view's
  EXPECT_FALSE(click(100, 50, 2));  // another button
  EXPECT_FALSE(click(100, 50, 1, 4));  // with a modifier key
  BaseContainer cursor;
  EXPECT_FALSE(hook->GetCursorInfo(hookElement, doc, view, 100, 50, cursor));
  EXPECT_TRUE(hook->HandleViewEvent(hookElement, doc, view, nullptr, nullptr, 0x01));
  shared->imageArea = nullptr;
}

}  // namespace

}  // namespace ostrel_scene_hook_ipr_test
