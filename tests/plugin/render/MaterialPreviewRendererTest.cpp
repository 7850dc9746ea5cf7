// Material swatches: the host's preview request renders the preview scene into its bitmap
// through the plug-in message; bucket size, threads, status answers and result codes.
#include <gtest/gtest.h>

#include "c4d_basematerial.h"
#include "c4d_bitmap.h"
#include "c4d_gui.h"
#include "c4d_materialpreview.h"
#include "c4d_nodedata.h"
#include "c4d_plugin.h"
#include "c4d_registry.h"
#include "host_testing_registry.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/render/MaterialPreviewRenderer.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/host/ImageArea.h"
#include "support/SphereScene.h"

namespace material_preview_renderer_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using testsupport::kSceneHeight;
using testsupport::kSceneWidth;

// Identifies RedirectingMaterial both in the registration and in every allocation the tests make.
constexpr Int32 kPreviewMaterialId = 1999501;

// A material that, like the plug-in's own, names the element its previews render.
struct RedirectingMaterial : MaterialData {
  static NodeData* Alloc() { return NewObjClear<RedirectingMaterial>(); }
  Bool Message(GeListNode*, Int32 type, void* data) override {
    // Other messages, and those without data, are accepted and left untouched.
    if (type != MSG_OSTREL_REQUEST || !data) return true;
    auto* request = static_cast<BaseContainer*>(data);
    // Only code 1026 gets an answer. A null target is written as it is and means that the material
    // names nobody, so the preview shows the material itself.
    if (request->GetInt32(OSTREL_REQUEST_CODE) == 1026) request->SetVoid(OSTREL_REQUEST_ANSWER1, target);
    return true;
  }
  // Static because the host creates the instances through Alloc and the tests have no other way to
  // reach them. It applies to all materials of this type and outlives a test, so whoever sets it
  // must set it back to null.
  static inline BaseList2D* target = nullptr;
};

// Records what the options node held after the export.
class RecordingPreviewRenderer : public MaterialPreviewRenderer {
public:
  // The base export has to run first, since the values are read from the options node it fills.
  // Reading them here catches them in the middle of render().
  void exportScene() override {
    MaterialPreviewRenderer::exportScene();
    OtNode* options = OxUniverseGetOptions(GetContext()->GetUniverse());
    bucketSize = OxNodeGetInt(options, "bucket_size");
    threads = OxNodeGetInt(options, "threads");
  }
  int bucketSize = 0, threads = 0;
};

// Owns the bitmap that the request only borrows, and supplies a host thread whose stop flag the
// tests can set.
class MaterialPreviewRendererTest : public testsupport::SphereSceneTest {
protected:
  void SetUp() override {
    SphereSceneTest::SetUp();
    // The registration lasts for the whole process while SetUp runs for every test, so the lookup
    // keeps later tests from registering the id again.
    if (!FindPlugin(kPreviewMaterialId)) {
      ASSERT_TRUE(HostTestRegisterForProcess([] {
        return RegisterMaterialPlugin(kPreviewMaterialId, String("Preview"), 0, &RedirectingMaterial::Alloc, String(), 0);
      }));
    }
    swatch = BaseBitmap::Alloc();
    swatch->Init(kSceneWidth, kSceneHeight);
    request.doc = doc;
    request.bitmap = swatch;
    request.thread = &hostThread;
    // No render outcome tested here gives -1, so a value still at -1 shows that nobody wrote a
    // result.
    request.result = -1;
  }
  void TearDown() override {
    BaseBitmap::Free(swatch);
    SphereSceneTest::TearDown();
  }

  BaseBitmap* swatch = nullptr;
  MaterialPreviewRenderRequest request;
};

TEST_F(MaterialPreviewRendererTest, ThePreviewRequestRendersTheSphereIntoItsBitmap) {
  BaseMaterial* material = BaseMaterial::Alloc(kPreviewMaterialId);
  MaterialPreviewRenderMessage message{material, &request};
  ASSERT_TRUE(PluginMessage(kMaterialPreviewRenderMessage, &message));
  EXPECT_EQ(request.result, 0);
  Float32 r = 0, g = 0, b = 0;
  // The centre pixel lies on the sphere and the corner pixel beside it. Only a threshold and the
  // order of the channels are compared, because the exact brightness depends on the lighting.
  swatch->GetPixelFloat(kSceneWidth / 2, kSceneHeight / 2, &r, &g, &b);
  EXPECT_GT(r, 0.05f) << "the lit sphere in the middle";
  EXPECT_GT(r, b) << "its colour is (0.8, 0.6, 0.4)";
  swatch->GetPixelFloat(0, 0, &r, &g, &b);
  EXPECT_FLOAT_EQ(r + g + b, 0.0f) << "background";
  BaseMaterial::Free(material);
}

TEST_F(MaterialPreviewRendererTest, TheRequestRendersTheElementTheMaterialNames) {
  BaseMaterial* material = BaseMaterial::Alloc(kPreviewMaterialId);
  BaseMaterial* shown = BaseMaterial::Alloc(kPreviewMaterialId);
  // One renderer is prepared several times in a row, and each preparation must take over the
  // current target and area instead of keeping those of the one before.
  MaterialPreviewRenderer renderer;
  RedirectingMaterial::target = shown;
  ASSERT_TRUE(renderer.PrepareRequest(material, request));
  EXPECT_EQ(renderer.GetContext()->GetOwnDisplayData()->previewMaterial, shown);
  // A render for the preview window's area feeds the element's gadgets as well.
  ImageArea area;
  ASSERT_TRUE(renderer.PrepareRequest(material, request, &area));
  EXPECT_EQ(renderer.GetContext()->GetOwnDisplayData()->previewMaterial, shown);
  EXPECT_EQ(renderer.GetContext()->GetOwnDisplayData()->previewUserArea, &area);
  // Needed for the next check and also for later tests, which share this static.
  RedirectingMaterial::target = nullptr;
  ASSERT_TRUE(renderer.PrepareRequest(material, request));
  EXPECT_EQ(renderer.GetContext()->GetOwnDisplayData()->previewMaterial, material) << "nobody named: itself";
  EXPECT_EQ(renderer.GetContext()->GetRenderKind(), RenderContext::kMaterialPreview);
  EXPECT_EQ(renderer.GetContext()->GetWidth(), kSceneWidth);
  // Without a document there is no scene to prepare, so the preparation itself fails.
  request.doc = nullptr;
  EXPECT_FALSE(renderer.PrepareRequest(material, request));
  BaseMaterial::Free(shown);
  BaseMaterial::Free(material);
}

TEST_F(MaterialPreviewRendererTest, ResultsOfRequests) {
  // Interrupted before the render: 6.
  hostThread.stop = true;
  ASSERT_TRUE(MaterialPreviewRenderer::RenderRequest(nullptr, request));
  EXPECT_EQ(request.result, 6);
  // The flag must be lowered again, or the next request would end with 6 as well and never reach
  // the failing begin.
  hostThread.stop = false;
  // A render that cannot begin (no pixels to render) answers at once and reports 5, not 9.
  BaseBitmap* empty = BaseBitmap::Alloc();
  request.bitmap = empty;
  ASSERT_TRUE(MaterialPreviewRenderer::RenderRequest(nullptr, request));
  EXPECT_EQ(request.result, 5);
  bool logged = false;
  // Only the fixed start of the message is searched for, as the error code follows it.
  for (const std::string& m : Messages()) logged |= m.find("Failed to begin render (error code: ") != std::string::npos;
  EXPECT_TRUE(logged);
  BaseBitmap::Free(empty);
  // No document: nothing rendered, the message is still answered.
  request.doc = nullptr;
  // The request still holds 5 from the failed render. Set back to -1, it shows that a request
  // without a document leaves the result alone.
  request.result = -1;
  MaterialPreviewRenderMessage message{nullptr, &request};
  EXPECT_TRUE(PluginMessage(kMaterialPreviewRenderMessage, &message));
  EXPECT_EQ(request.result, -1);
}

TEST_F(MaterialPreviewRendererTest, OptionsOfThePreview) {
  struct Case {
    bool userArea;
    Int32 xres, yres, size;
  };
  // With a preview area the size follows the resolution: 16 at 64x64, 20 at 120x120 and 32 at
  // 300x150. Without an area even 300x300 gives 16, the value the render below must then find in
  // the options node, since it is prepared without one.
  for (const Case& c : {Case{true, 64, 64, 16}, Case{true, 300, 150, 32}, Case{true, 120, 120, 20}, Case{false, 300, 300, 16}})
    EXPECT_EQ(PreviewBucketSize(c.userArea, c.xres, c.yres), c.size) << c.xres << "x" << c.yres;

  RecordingPreviewRenderer renderer;
  ASSERT_TRUE(renderer.PrepareRequest(nullptr, request));
  ASSERT_EQ(renderer.render(), 0);
  EXPECT_EQ(renderer.bucketSize, 16);
  EXPECT_EQ(renderer.threads, -1) << "automatic threads by the video post's defaults";
  // After the render the display data must have let go of the bitmap, the render call and the
  // thread. They belong to the requester, which may free them as soon as the render returns.
  const DisplayDriverData* display = renderer.GetContext()->GetOwnDisplayData();
  EXPECT_EQ(display->targetBitmap, nullptr);
  EXPECT_EQ(display->renderCall, nullptr);
  EXPECT_EQ(display->renderThread.load(), nullptr);
}

TEST_F(MaterialPreviewRendererTest, StatusAnswers) {
  MaterialPreviewRenderer renderer;
  const std::pair<int, int> answers[] = {{OX_RENDER_UPDATE_INTERRUPT, OX_RENDER_STATUS_PAUSED},
                                         {OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_STATUS_RENDERING},
                                         {OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_STATUS_RENDERING},
                                         {OX_RENDER_UPDATE_FINISHED, OX_RENDER_STATUS_FINISHED},
                                         {OX_RENDER_UPDATE_ERROR, OX_RENDER_STATUS_FAILED},
                                         {OX_RENDER_UPDATE_IMAGERS, OX_RENDER_STATUS_RENDERING}};
  // The callback is called directly, with the renderer as its user data and no update info, so no
  // scene or session is needed. Imager updates and both pass events report rendering, while an
  // interrupt reports paused and not failed.
  for (const auto& [kind, status] : answers)
    EXPECT_EQ(MaterialPreviewRenderer::StatusCallback(&renderer, kind, nullptr), status) << kind;
  EXPECT_EQ(renderer.GetSessionMode(), 1);
}

}  // namespace

}  // namespace material_preview_renderer_test
