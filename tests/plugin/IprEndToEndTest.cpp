// The interactive render end to end on the cube example: the core's ray-cast render fills the
// image area through the display driver and the renderer's own display sync, the host's
// evaluation (the scene hook) re-exports only what an edit changed, and the picture follows.
// The test plays the window's part: it wires the image area and the sync, answers the apply
// event (1010) and draws (RedrawNow, as the area's drawing does).
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "plugin/render/IPRendererFixture.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_bitmap.h"
#include "c4d_hosttypes.h"
#include "plugin/OstrelSceneHook.h"
#include "plugin/render/IPRDisplaySync.h"
#include "plugin/render/IPRImageArea.h"
#include "plugin/translators/AbstractTranslator.h"

namespace {

constexpr Int32 kWidth = 64;
constexpr Int32 kHeight = 48;

class IprEndToEndTest : public IPRendererTest {
protected:
  void SetUp() override {
    if (!FindPlugin(kOstrelSceneHookId))
      RegisterSceneHookPlugin(kOstrelSceneHookId, String("hook"), 0, &OstrelSceneHook::Alloc, 3000, kPluginDataLevel);
    IPRendererTest::SetUp();
    OxTestingClearRenderScript();  // the core's own ray-cast render
    ipr = IPRenderer::GetInstance();
    area = std::make_unique<IPRImageArea>();
    Wire();
    ipr->SetFixedResolution(kWidth, kHeight);
    cube = doc->SearchObject(String("Cube"));
    red = doc->GetFirstMaterial();
  }
  void TearDown() override {
    IPRenderer::DestroyInstance();
    RenderContext::GetSharedDisplayData()->ClearOutputs();
    area.reset();
    IPRendererTest::TearDown();
  }

  // What the window does before a start.
  void Wire() {
    DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
    shared->imageArea = area.get();
    shared->displaySync = &ipr->GetOwnDisplaySync();
  }
  // Waits for the render to end, answers a pending apply event, and draws.
  void Settle() {
    ASSERT_TRUE(WaitFor([&] { return !ipr->IsRendering(); }));
    ipr->GetOwnDisplaySync().RedrawNow();
  }
  // The host's evaluation after an edit; an apply event the sync sent later is answered as
  // the window answers it.
  void Evaluate() {
    hosttest::ResetEvents();
    doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
    for (Int32 value : IprEvents())
      if (value == IPRenderer::kEventApplyChanges && ipr->IsActive()) ipr->RestartIfChanged();
  }
  const float* Rgba(Int32 x, Int32 y) const {
    const IPRBuffer* buffer = area->FindBuffer("RGBA");
    return static_cast<const float*>(buffer->pixels.data) + (static_cast<size_t>(y) * buffer->width + x) * 4;
  }
  // The horizontal centre of the covered pixels of a row.
  float CoveredCentre(Int32 y) const {
    float sum = 0.0f;
    int count = 0;
    for (Int32 x = 0; x < kWidth; ++x)
      if (Rgba(x, y)[3] > 0.5f) sum += static_cast<float>(x), ++count;
    return count ? sum / static_cast<float>(count) : -1.0f;
  }
  std::set<OtNode*> NodesOf(BaseList2D* element) {
    std::set<OtNode*> nodes;
    if (AbstractTranslator* translator = ipr->GetGraph().FindByElement(element)) translator->CollectNodes(&nodes);
    return nodes;
  }
  // Every node written since the last reset belongs to nodes or is the options node.
  void ExpectOnlyWritten(const std::set<OtNode*>& nodes, const char* what) {
    const std::vector<const OtNode*> written = OxTestingWrittenNodes();
    EXPECT_FALSE(written.empty()) << what;
    OtNode* options = OxUniverseGetOptions(ipr->GetContext()->GetUniverse());
    for (const OtNode* node : written)
      EXPECT_TRUE(nodes.count(const_cast<OtNode*>(node)) || node == options) << what << ": " << OxNodeGetName(node).c_str();
  }

  IPRenderer* ipr = nullptr;
  std::unique_ptr<IPRImageArea> area;
  BaseObject* cube = nullptr;
  BaseMaterial* red = nullptr;
};

TEST_F(IprEndToEndTest, BucketsReachTheAreaAndEditsReexportOnlyWhatChanged) {
  ASSERT_NE(cube, nullptr);
  ASSERT_NE(red, nullptr);
  ipr->Start();
  ASSERT_TRUE(ipr->IsRunning());
  Settle();
  // The hook learns what the first pass rendered with.
  Evaluate();
  Settle();

  const Int32 cx = kWidth / 2, cy = kHeight / 2;
  const float* centre = Rgba(cx, cy);
  EXPECT_GT(centre[3], 0.9f);
  EXPECT_GT(centre[0], 2.0f * centre[2]) << "the cube is red";
  EXPECT_EQ(Rgba(0, 0)[3], 0.0f) << "the background stays empty";
  std::uint16_t r = 0, g = 0, b = 0;
  area->GetViewBitmap()->GetPixel(cx, cy, &r, &g, &b);
  EXPECT_GT(r, 2 * b) << "the view bitmap shows the red cube";
  OtUniverse* universe = ipr->GetContext()->GetUniverse();
  OtRenderSession* session = ipr->GetContext()->GetRenderSession();

  // A colour edit: only the material is written, and the cube turns blue.
  const std::set<OtNode*> materialNodes = NodesOf(red);
  OxTestingResetParameterWrites();
  red->SetParameter(DescID(MATERIAL_COLOR_COLOR), GeData(Vector(0.1, 0.1, 0.8)), DESCFLAGS_SET_NONE);
  Evaluate();
  Settle();
  ExpectOnlyWritten(materialNodes, "colour edit");
  EXPECT_EQ(ipr->GetContext()->GetUniverse(), universe);
  EXPECT_EQ(ipr->GetContext()->GetRenderSession(), session);
  centre = Rgba(cx, cy);
  EXPECT_GT(centre[2], 2.0f * centre[0]) << "the cube is blue";
  area->GetViewBitmap()->GetPixel(cx, cy, &r, &g, &b);
  EXPECT_GT(b, 2 * r) << "the view bitmap shows the blue cube";

  // A moved object: only the cube is written, and its pixels move right.
  const float before = CoveredCentre(cy);
  ASSERT_GE(before, 0.0f);
  const std::set<OtNode*> cubeNodes = NodesOf(cube);
  OxTestingResetParameterWrites();
  Matrix moved = cube->GetMg();
  moved.off.x += 120;
  cube->SetMg(moved);
  Evaluate();
  Settle();
  ExpectOnlyWritten(cubeNodes, "moved cube");
  EXPECT_GT(CoveredCentre(cy), before + 3.0f);

  // Stop leaves no render and no thread; a new start renders the edited scene again.
  ipr->Stop(false);
  EXPECT_FALSE(OxRenderIsAnyActive());
  EXPECT_FALSE(ipr->GetTimerThread().IsRunning());
  area->ClearImage();
  Wire();
  ipr->Start();
  Settle();
  EXPECT_GT(Rgba(cx + 8, cy)[2], 2.0f * Rgba(cx + 8, cy)[0]);
  ipr->Stop(false);
  EXPECT_FALSE(OxRenderIsAnyActive());
}

}  // namespace
