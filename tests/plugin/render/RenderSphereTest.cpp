// The final render from host document to pixels: a test module translates a sphere and a
// light, the renderer's own translators the render settings and the camera; the core's ray
// caster renders through the display driver into the host render's bitmap and layers, and a
// capture driver of the same universe records what the core delivered.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/SphereScene.h"
#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_bitmap.h"
#include "c4d_hosttypes.h"
#include "c4d_render.h"
#include "c4d_thread.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "host_testing_registry.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/display/RenderSessionRegistry.h"
#include "plugin/render/Renderer.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"

namespace render_sphere_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kWidth = testsupport::kSceneWidth;
constexpr Int32 kHeight = testsupport::kSceneHeight;

// What the capture driver received: the beauty's RGBA floats, rows from the top.
struct Capture {
  std::mutex mutex;
  std::vector<float> rgba;
  int buckets = 0;
};
Capture& Captured() {
  static Capture capture;
  return capture;
}

void CaptureBucket(OtNode*, OtOutputIterator* outputs, OtSampleIterator*, int x, int y, int w, int h, uint16_t) {
  OtString name;
  int type = 0;
  const void* values = nullptr;
  Capture& capture = Captured();
  while (OxOutputIteratorGetNext(outputs, &name, &type, &values)) {
    if (type != OX_TYPE_RGBA || !values) continue;
    const auto* pixels = static_cast<const float*>(values);
    std::lock_guard lock(capture.mutex);
    ++capture.buckets;
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        for (int k = 0; k < 4; ++k)
          capture.rgba[(static_cast<size_t>(y + r) * kWidth + x + c) * 4 + k] = pixels[(static_cast<size_t>(r) * w + c) * 4 + k];
  }
}

void InstallCaptureDriver() {
  static const OxCommonMethods common = [] {
    OxCommonMethods m;
    m.Initialize = [](OtNode* node) { OxDriverInitialize(node, false); };
    return m;
  }();
  static const OxDriverMethods driver = [] {
    OxDriverMethods m;
    m.ProcessBucket = CaptureBucket;
    return m;
  }();
  static const OtNodeMethods methods{&common, &driver};
  OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, "test_capture_driver", nullptr, &methods, OxGetVersionString());
}

// Adds, to what the render settings export, a capture of the beauty beside the display.
class CapturingRenderer : public Renderer {
public:
  void exportScene() override {
    Renderer::exportScene();
    InstallCaptureDriver();  // node types installed by hand live as long as the core session
    OtNode* options = OxUniverseGetOptions(GetContext()->GetUniverse());
    OxNode(GetContext()->GetUniverse(), "test_capture_driver", "capture");
    const OtArray* outputs = OxNodeGetArray(options, "outputs");
    ASSERT_NE(outputs, nullptr);
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < OxArrayGetNumElements(outputs); ++i) lines.push_back(OxArrayGetStr(outputs, i).str());
    ASSERT_EQ(lines.size(), 1u);
    displayOutput = lines[0];
    const size_t lastSpace = lines[0].rfind(' ');
    lines.push_back(lines[0].substr(0, lastSpace) + " capture");
    OtArray* extended = OxArrayAllocate(static_cast<uint32_t>(lines.size()), 1, OX_TYPE_STRING);
    for (size_t i = 0; i < lines.size(); ++i) OxArraySetStr(extended, static_cast<uint32_t>(i), lines[i].c_str());
    OxNodeSetArray(options, "outputs", extended);
  }
  std::string displayOutput;
};

class RenderSphereTest : public testsupport::SphereSceneTest {
protected:
  void SetUp() override {
    SphereSceneTest::SetUp();
    Captured().rgba.assign(static_cast<size_t>(kWidth) * kHeight * 4, -1.0f);
    Captured().buckets = 0;
  }
  void TearDown() override {
    renderer.reset();
    SphereSceneTest::TearDown();
  }

  std::unique_ptr<CapturingRenderer> renderer = std::make_unique<CapturingRenderer>();
};

TEST_F(RenderSphereTest, TheFinalRenderLeavesALitSphereInTheHostBitmap) {
  // What the render video post does for a Picture Viewer frame.
  renderer->Reset();
  RenderContext* context = renderer->GetContext();
  context->SetRenderKind(RenderContext::kPictureViewer);
  context->SetVideoPost(videoPost);
  renderer->SetupFromRenderCall(&call);
  DisplayDriverData* display = context->GetOwnDisplayData();
  display->alphaLayerId = render->AllocateBufferFX(VPBUFFER_POSTEFFECT, String("alpha"), 32, true);
  const Int32 aovLayer = render->AllocateBufferFX(VPBUFFER_POSTEFFECT, String("N"), 32, true);
  display->aovLayers[static_cast<Int32>(HashName("N"))] = aovLayer;

  ASSERT_EQ(renderer->render(), 0);
  EXPECT_NE(renderer->displayOutput.find("c4d_display"), std::string::npos) << renderer->displayOutput;
  EXPECT_EQ(renderer->displayOutput.rfind("RGBA RGBA ", 0), 0u) << renderer->displayOutput;
  for (const std::string& m : Messages())
    EXPECT_EQ(m.find("[render]"), std::string::npos) << m;  // the core took every output
  ASSERT_GT(Captured().buckets, 0);

  MultipassBitmap* alpha = render->GetBuffer(VPBUFFER_POSTEFFECT, display->alphaLayerId);
  ASSERT_NE(alpha, nullptr);
  std::vector<float> row(kWidth * 4), alphaRow(kWidth * 3);
  const std::vector<float>& captured = Captured().rgba;
  int covered = 0;
  for (Int32 y = 0; y < kHeight; ++y) {
    ASSERT_TRUE(image->GetLine(0, y, kWidth, row.data()));
    ASSERT_TRUE(alpha->GetLine(0, y, kWidth, alphaRow.data()));
    for (Int32 x = 0; x < kWidth; ++x) {
      const float* expected = &captured[(static_cast<size_t>(y) * kWidth + x) * 4];
      for (int k = 0; k < 4; ++k) ASSERT_NEAR(row[x * 4 + k], expected[k], 1e-5f) << x << "," << y << " channel " << k;
      ASSERT_NEAR(alphaRow[x * 3], expected[3], 1e-5f) << x << "," << y;
      covered += expected[3] > 0.5f;
    }
  }
  // A sphere in the middle, on a transparent background.
  EXPECT_GT(covered, kWidth * kHeight / 20);
  EXPECT_LT(covered, kWidth * kHeight / 2);
  auto pixel = [&](Int32 x, Int32 y, int k) { return captured[(static_cast<size_t>(y) * kWidth + x) * 4 + k]; };
  EXPECT_FLOAT_EQ(pixel(0, 0, 3), 0.0f);
  EXPECT_FLOAT_EQ(pixel(kWidth - 1, kHeight - 1, 3), 0.0f);
  EXPECT_NEAR(pixel(kWidth / 2, kHeight / 2, 3), 1.0f, 1e-5f);
  // The light stands left of the camera: the left side of the sphere is the brighter.
  Int32 left = kWidth / 2, right = kWidth / 2;
  while (left > 0 && pixel(left - 1, kHeight / 2, 3) > 0.5f) --left;
  while (right < kWidth - 1 && pixel(right + 1, kHeight / 2, 3) > 0.5f) ++right;
  EXPECT_GT(pixel(left + 1, kHeight / 2, 0), pixel(right - 1, kHeight / 2, 0) + 0.05f);
  EXPECT_GT(pixel(kWidth / 2, kHeight / 2, 0), 0.0f);
  // The AOV layer had no output: it stays as it was.
  MultipassBitmap* normals = render->GetBuffer(VPBUFFER_POSTEFFECT, aovLayer);
  ASSERT_TRUE(normals->GetLine(0, kHeight / 2, kWidth, alphaRow.data()));
  EXPECT_FLOAT_EQ(alphaRow[kWidth / 2 * 3], 0.0f);

  // The job is over: no registered render, no session, the core ended.
  EXPECT_EQ(context->GetRenderSession(), nullptr);
  EXPECT_EQ(context->GetUniverse(), nullptr);
  EXPECT_FALSE(OxOstrelIsActive());
  std::lock_guard lock(RenderSessionRegistry::GetMutex());
  EXPECT_TRUE(RenderSessionRegistry::GetInstance().IsEmpty());
}

}  // namespace

}  // namespace render_sphere_test
