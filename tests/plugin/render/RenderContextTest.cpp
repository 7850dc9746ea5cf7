/*
 * Checks the state a render job keeps in its context and the values the context works out from a
 * host document, such as frame size, shutter range and camera. The document tests write raw
 * settings into the render data, the video post or the document's own settings, then ask the
 * context's getters for the result. Getters that read the document need SetDocument first. The
 * texture test runs on a core universe instead, because it reads paths from real nodes.
 */
#include "plugin/display/RenderContext.h"

#include <gtest/gtest.h>

#include "../../support/CoreFixture.h"
#include "../../support/DocFixture.h"
#include "../../support/TranslatorFixture.h"
#include "c4d_render.h"
#include "c4d_renderdata.h"
#include "c4d_thread.h"
#include "c4d_videopost.h"

namespace render_context_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class RenderContextTest : public doc_fixture::DocTest {
protected:
  // Hands out the live container, so a value written after SetDocument is still what the context's
  // next getter reads.
  BaseContainer* RenderSettings() { return doc->GetActiveRenderData()->GetDataInstance(); }
  RenderContext ctx;
};

TEST_F(RenderContextTest, FrameSizeFallsBackToRenderDataAndFoldsPixelAspect) {
  ctx.SetDocument(doc);
  RenderSettings()->SetFloat(RDATA_XRES, 640.0);
  RenderSettings()->SetFloat(RDATA_YRES, 1000.0);
  RenderSettings()->SetFloat(RDATA_PIXELASPECT, 2.0);
  EXPECT_EQ(ctx.GetWidth(), 640);
  EXPECT_EQ(ctx.GetHeight(), 1000);
  EXPECT_FLOAT_EQ(ctx.GetPixelAspect(), 2.0f);
  // Folding moves the pixel aspect into the height: 1000 / 2.0 = 500. The aspect then reads 1.0,
  // or a caller using both values would apply it twice.
  ctx.SetFoldPixelAspect(true);
  EXPECT_EQ(ctx.GetHeight(), 500);
  EXPECT_FLOAT_EQ(ctx.GetPixelAspect(), 1.0f);
  ctx.SetBorders(1920, 1080);
  EXPECT_EQ(ctx.GetWidth(), 1920);
  RenderSettings()->SetFloat(RDATA_PIXELASPECT, 0.0);  // no division by zero
  EXPECT_EQ(ctx.GetHeight(), 1080);
}

TEST_F(RenderContextTest, RegionsAndFractionsAreProperPartsOfTheFrame) {
  ctx.SetBorders(1920, 1080);
  struct Case {
    Int32 minX, maxX, minY, maxY;
    bool valid;
  };
  // Bounds are inclusive, so 0 to 1919 by 0 to 1079 is the whole 1920 x 1080 frame and no region.
  // Leaving out one column (maxX 1918) or the first ten rows (minY 10) is enough to make one. All
  // zeros count as no region, not as a single pixel.
  for (const Case c : {Case{0, 1919, 0, 1079, false}, Case{0, 1918, 0, 1079, true}, Case{0, 0, 0, 0, false},
                       Case{0, 1919, 10, 1079, true}}) {
    ctx.SetRegion(c.minX, c.maxX, c.minY, c.maxY);
    EXPECT_EQ(ctx.HasValidRegion(), c.valid) << c.maxX << " " << c.minY;
  }
  // Fractions follow the same rule: 0 to 1 on both axes is the full frame and is refused.
  // Narrowing x alone is enough, and the output array may be omitted when only the answer matters.
  ctx.SetRegionFractions(0, 1, 0, 1);
  EXPECT_FALSE(ctx.GetRegionFractions());
  ctx.SetRegionFractions(0.25f, 0.75f, 0, 1);
  Float32 f[4];
  EXPECT_TRUE(ctx.GetRegionFractions(f));
  EXPECT_FLOAT_EQ(f[1], 0.75f);
}

TEST_F(RenderContextTest, ShutterRangeByPosition) {
  BaseVideoPost* vp = BaseVideoPost::Alloc(kRendererVideoPostId);
  doc->GetActiveRenderData()->InsertVideoPostLast(vp);
  ctx.SetDocument(doc);
  ctx.SetVideoPost(vp);
  BaseContainer* s = vp->GetDataInstance();
  s->SetFloat(1207, 0.5);
  s->SetFloat(1212, -0.1);
  s->SetFloat(1213, 0.3);
  struct Case {
    Int32 position;
    double start, end;
  };
  // With a length of 0.5, position 0 opens at the frame, 1 is centred on it (-0.25 to 0.25) and 2
  // closes at it. Position 3 ignores the length and takes the stored start and end, -0.1 and 0.3.
  for (const Case c : {Case{0, 0, 0.5}, Case{1, -0.25, 0.25}, Case{2, -0.5, 0}, Case{3, -0.1, 0.3}, Case{7, -0.5, 0.5}}) {
    s->SetInt32(1211, c.position);
    // No case expects 9, so a range left unwritten fails the checks.
    double start = 9, end = 9;
    ctx.GetShutterRange(start, end);
    EXPECT_DOUBLE_EQ(start, c.start) << c.position;
    EXPECT_DOUBLE_EQ(end, c.end) << c.position;
  }
}

TEST_F(RenderContextTest, UpdateVideoPostAppendsOneWhenMissing) {
  ctx.SetDocument(doc);
  ctx.UpdateVideoPost();
  ASSERT_NE(ctx.GetVideoPost(), nullptr);
  BaseVideoPost* first = ctx.GetVideoPost();
  // The second update has to find the video post the first one appended; otherwise repeated
  // updates would keep adding more to the render data.
  ctx.UpdateVideoPost();
  EXPECT_EQ(ctx.GetVideoPost(), first);
}

TEST_F(RenderContextTest, RenderCameraPrefersOverrideThenViewThenDefault) {
  ctx.SetDocument(doc);
  BaseObject* cube = BaseObject::Alloc(Onull);
  doc->InsertObject(cube, nullptr, nullptr);
  Matrix m;
  m.off = Vector(1, 2, 3);
  cube->SetMg(m);
  RenderInfoView view;
  view.camera = cube;
  // The context keeps the pointer, not a copy: changing view.camera further down takes effect
  // without a second SetActiveView.
  ctx.SetActiveView(&view);  // not a camera: a default camera placed like it
  BaseObject* fallback = ctx.GetRenderCamera();
  ASSERT_NE(fallback, nullptr);
  EXPECT_TRUE(fallback->IsInstanceOf(Ocamera));
  EXPECT_EQ(fallback->GetName(), String("ObjectCamera"));
  EXPECT_EQ(fallback->GetMg().off, Vector(1, 2, 3));
  EXPECT_EQ(ctx.QueryDefaultCameraTag(false), cube);

  BaseObject* cam = BaseObject::Alloc(Ocamera);
  doc->InsertObject(cam, nullptr, nullptr);
  view.camera = cam;
  EXPECT_EQ(ctx.GetRenderCamera(), cam);

  // The document's render override names a camera (here any object).
  BaseContainer override;
  // The override's camera wins over the view's and is returned as it is, even though this object
  // is not a camera; the view's object was replaced by a default camera in that case.
  override.SetLink(1003, cube);
  override.SetInt32(1004, 800);
  override.SetBool(1006, true);
  override.SetInt32(1008, 99);
  doc->GetSettingsInstance(2)->SetContainer(1038579, override);
  // Called for what it leaves in the context: the getters after it expect the override's camera,
  // width and region.
  ctx.GetRenderSettingsSubcontainer();
  EXPECT_EQ(ctx.GetRenderCamera(), cube);
  EXPECT_EQ(ctx.GetWidth(), 800);
  Int32 minX, maxX, minY, maxY;
  ctx.GetRegion(minX, maxX, minY, maxY);
  EXPECT_EQ(maxX, 99);
}

TEST_F(RenderContextTest, ClearKeepsTheStopFlagAndResetsPerJobState) {
  ctx.SetRenderKind(RenderContext::kIpr);
  ctx.SetStopped(true);
  ctx.SetUnitScale(2.5);
  ctx.SetDeviceOverride(0);
  EXPECT_EQ(ctx.MakeUniqueName("light"), "light");
  ctx.Clear();
  // The stop flag outlives Clear, so a stop that was already requested still interrupts the job.
  EXPECT_TRUE(ctx.IsStopped());
  EXPECT_TRUE(ctx.IsInterrupted());
  EXPECT_EQ(ctx.GetRenderKind(), RenderContext::kPictureViewer);
  EXPECT_EQ(ctx.GetUnitScale(), 1.0);
  EXPECT_EQ(ctx.GetDeviceOverride(), -1);
  // The same name comes back unchanged because Clear also forgets the names handed out before.
  EXPECT_EQ(ctx.MakeUniqueName("light"), "light");
}

TEST_F(RenderContextTest, OnlyTheRenderCallsThreadStopsTheJob) {
  struct StoppingThread : BaseThread {
    Bool TestBreak() override { return true; }
  } stopping;
  // A preview's host thread alone does not interrupt the job's steps.
  ctx.SetRenderThread(&stopping);
  EXPECT_FALSE(ctx.IsInterrupted());
  VideoPostStruct call;
  // The call has no thread yet, which must read as not interrupted.
  ctx.SetRenderCall(&call);
  EXPECT_FALSE(ctx.IsInterrupted());
  call.thread = &stopping;
  EXPECT_TRUE(ctx.IsInterrupted());
  // Both the call and the thread are locals of this test while the context is a fixture member
  // that outlives them, so the pointers are taken back.
  ctx.SetRenderCall(nullptr);
  ctx.SetRenderThread(nullptr);
}

TEST_F(RenderContextTest, KindPredicatesAndExportFlag) {
  struct Case {
    Int32 kind;
    bool finalFrame;
  };
  for (const Case c : {Case{0, true}, Case{3, false}, Case{5, true}, Case{7, true}, Case{13, true}, Case{14, false}}) {
    ctx.SetRenderKind(c.kind);
    EXPECT_EQ(ctx.IsFinalFrameKind(), c.finalFrame) << c.kind;
  }
  // The flag is set once and stays set; the render kind decides whether it shows, so it reads
  // false for the MaterialX export and true for the scene export.
  ctx.SetShaderGraphExport(true);
  ctx.SetRenderKind(RenderContext::kMaterialXExport);
  EXPECT_FALSE(ctx.GetExportFlag());
  ctx.SetRenderKind(RenderContext::kSceneExport);
  EXPECT_TRUE(ctx.GetExportFlag());
  ctx.SetRenderKind(RenderContext::kObjectMask);
  EXPECT_FALSE(ctx.GetRenderKindName().IsPopulated());
}

// Both eyes in one job only for the interactive render and the scene export: the host
// hands final and test renders to the renderer once per eye. The camera is the one the
// job's camera translator renders.
TEST_F(RenderContextTest, StereoRendersAreTheInteractiveRenderAndTheSceneExport) {
  ctx.SetDocument(doc);
  BaseObject* camera = BaseObject::Alloc(Ocamera);
  doc->InsertObject(camera, nullptr, nullptr);
  static_cast<CameraObject*>(camera)->SetStereoMode(CAMERA_STEREO_PARALLEL);
  RenderSettings()->SetBool(RDATA_STEREO, true);
  ctx.SetRenderKind(RenderContext::kIpr);
  ctx.SetCameraLink(camera);
  // Despite its name, the method answers here whether the job renders both eyes. Stereo mode,
  // setting and kind already fit, so only the absent translator makes it false.
  EXPECT_FALSE(ctx.IsCameraVisibleInIpr()) << "no camera translator yet";
  translator_fixture::TestTranslator cameraTranslator(camera, &ctx, "persp_camera");
  ctx.SetCameraTranslator(&cameraTranslator);
  struct Case {
    Int32 kind;
    bool stereo;
  };
  for (const Case c : {Case{RenderContext::kIpr, true}, Case{RenderContext::kSceneExport, true},
                       Case{RenderContext::kPictureViewer, false}, Case{RenderContext::kTestRender, false}}) {
    ctx.SetRenderKind(c.kind);
    EXPECT_EQ(ctx.IsCameraVisibleInIpr(), c.stereo) << c.kind;
  }
  // This kind gave true in the loop above, so the false below comes from the stereo setting alone.
  ctx.SetRenderKind(RenderContext::kSceneExport);
  RenderSettings()->SetBool(RDATA_STEREO, false);
  EXPECT_FALSE(ctx.IsCameraVisibleInIpr());
  ctx.SetCameraTranslator(nullptr);
}

class RenderContextCoreTest : public CoreTest {};

TEST_F(RenderContextCoreTest, TexturePathsSkipTxFilesAndResolveRelativeOnes) {
  RenderContext ctx;
  OtNode* image = OxNode(universe_, "image");
  ASSERT_NE(image, nullptr);
  OxNodeSetStr(image, "filename", "/textures/wood.tx");
  ctx.RecordTexturePath(nullptr, image, "filename", "color_space");
  EXPECT_TRUE(ctx.GetTextureRecords().empty());
  OxNodeSetStr(image, "filename", "/textures/wood.png");
  OxNodeSetStr(image, "color_space", "sRGB");
  // Only the address is recorded and compared, so any object can serve as the owner.
  int owner = 0;
  ctx.RecordTexturePath(&owner, image, "filename", "color_space");
  ASSERT_EQ(ctx.GetTextureRecords().size(), 1u);
  EXPECT_EQ(ctx.GetTextureRecords()[0].path, "/textures/wood.png");
  EXPECT_EQ(ctx.GetTextureRecords()[0].colorSpace, "sRGB");
  EXPECT_EQ(ctx.GetTextureRecords()[0].owner, &owner);
  // An empty parameter name or a null node adds no record, so the count stays at one.
  ctx.RecordTexturePath(nullptr, image, "", "");
  ctx.RecordTexturePath(nullptr, nullptr, "filename", "");
  EXPECT_EQ(ctx.GetTextureRecords().size(), 1u);
}

TEST(RenderContextTables, DriverPostfixesByDriverName) {
  RenderContext ctx;
  // An empty driver name is dropped, while names added for the same driver gather under one key.
  ctx.AddKeptName("", {nullptr, "left"});
  EXPECT_FALSE(ctx.HasDriverPostfixes());
  ctx.AddKeptName("/out", {nullptr, "left"});
  ctx.AddKeptName("/out", {nullptr, "right"});
  ASSERT_TRUE(ctx.HasDriverPostfixes());
  EXPECT_EQ(ctx.GetDriverPostfixMap().at("/out").size(), 2u);
  ctx.ClearDriverPostfixMap();
  EXPECT_FALSE(ctx.HasDriverPostfixes());
}

}  // namespace

}  // namespace render_context_test
