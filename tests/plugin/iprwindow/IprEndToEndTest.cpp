// The interactive render end to end on the cube example: the core's ray-cast render fills the
// image area through the display driver and the renderer's own display sync, the host's
// evaluation (the scene hook) re-exports only what an edit changed, and the picture follows.
// The window owns the image area; the test plays the rest of its part: it wires the area and
// the sync, answers the apply event (1010) and draws (RedrawNow, as the area's drawing does).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>

#include "support/NodeSpaceModule.h"
#include "plugin/render/IPRendererFixture.h"
#include "c4d_basedraw.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_bitmap.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "host_testing_gui.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/scenehook/OstrelSceneHook.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/shader/NodeMaterialFixture.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/core/RendererSession.h"

namespace ipr_end_to_end_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kWidth = 64;
constexpr Int32 kHeight = 48;

class IprEndToEndTest : public IPRendererTest {
protected:
  void SetUp() override {
    if (!FindPlugin(kOstrelSceneHookId))
      RegisterSceneHookPlugin(kOstrelSceneHookId, String("hook"), 0, &OstrelSceneHook::Alloc, 3000, kTamrikDataLevel);
    IPRendererTest::SetUp();
    // The renderer's session begins the core itself, with the display driver the buckets go
    // through; a core the fixture began would be joined without it.
    OxEnd();
    OxTestingClearRenderScript();  // the core's own ray-cast render
    hosttest::ResetUserInterface();
    ipr = IPRenderer::GetInstance();
    window = std::make_unique<OstrelIprWindow>();
    area = window->GetImageArea();
    // One image pixel per area pixel: dialog points are image pixels.
    hosttest::LayoutUserArea(*area, kWidth, kHeight);
    Wire();
    ipr->SetFixedResolution(kWidth, kHeight);
    cube = doc->SearchObject(String("Cube"));
    red = doc->GetFirstMaterial();
  }
  void TearDown() override {
    IPRenderer::DestroyInstance();
    RenderContext::GetSharedDisplayData()->ClearOutputs();
    window.reset();
    hosttest::ResetUserInterface();
    host_testing::ClearNodeTemplates();
    if (preferences) *GetOstrelPreferences() = *preferences;
    IPRendererTest::TearDown();
  }

  // What the window does before a start.
  void Wire() {
    DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
    shared->imageArea = area;
    shared->displaySync = &ipr->GetOwnDisplaySync();
  }
  void Settle() { SettleRender(ipr); }
  void Evaluate() { EvaluateWithApply(doc, ipr); }
  const float* Rgba(Int32 x, Int32 y) const { return RgbaAt(area, x, y); }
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
  std::optional<BaseContainer> preferences;  // the plug-in's preferences a test changed
  std::unique_ptr<OstrelIprWindow> window;
  IPRImageArea* area = nullptr;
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

// With no open view to redraw the IPR, the host's change message is what applies an edit: the
// window asks the scene hook for it.
TEST_F(IprEndToEndTest, AChangeMessageWithoutAnOpenViewAppliesTheEdit) {
  ASSERT_NE(red, nullptr);
  ipr->Start();
  Settle();
  Evaluate();
  Settle();
  const Int32 cx = kWidth / 2, cy = kHeight / 2;
  ASSERT_GT(Rgba(cx, cy)[0], 2.0f * Rgba(cx, cy)[2]) << "the cube is red";
  ASSERT_NE(doc->GetActiveBaseDraw(), nullptr);
  ASSERT_FALSE(doc->GetActiveBaseDraw()->IsViewOpen(doc));

  red->SetParameter(DescID(MATERIAL_COLOR_COLOR), GeData(Vector(0.1, 0.1, 0.8)), DESCFLAGS_SET_NONE);
  window->CoreMessage(604, BaseContainer(604));
  Settle();
  EXPECT_GT(Rgba(cx, cy)[2], 2.0f * Rgba(cx, cy)[0]) << "the cube is blue";
  ipr->Stop(false);
}

// Picking needs a live render: the ids in the "ID" buffer are those of the shapes the
// render's translators made.
TEST_F(IprEndToEndTest, PickingSelectsAndDecoratesTheRenderedObject) {
  ASSERT_NE(cube, nullptr);
  area->SelectBuffer("ID", IPRImageArea::IdBufferId());
  area->SelectBuffer("RGBA", IPRImageArea::RgbaId());
  ipr->Start();
  Settle();
  // The core's "ID" output: the "id" of the shape hit, 0 on the background.
  AbstractTranslator* shape = ipr->GetGraph().FindByElement(cube);
  ASSERT_NE(shape, nullptr);
  std::set<Int32> shapeIds;
  shape->CollectNodeIds(shapeIds);
  ASSERT_FALSE(shapeIds.empty());
  const auto cubeId = static_cast<uint32_t>(*shapeIds.begin());
  ASSERT_NE(cubeId, 0u);
  IPRBuffer* ids = area->FindBuffer("ID");
  ASSERT_EQ(ids->width, kWidth);
  ids->type = OX_TYPE_UINT;
  ids->Allocate(kWidth, kHeight);
  auto* idPixels = static_cast<uint32_t*>(ids->pixels.data);
  for (Int32 y = 0; y < kHeight; ++y)
    for (Int32 x = 0; x < kWidth; ++x) idPixels[y * kWidth + x] = Rgba(x, y)[3] > 0.5f ? cubeId : 0u;
  ids->hasData = true;

  const Int32 cx = kWidth / 2, cy = kHeight / 2;
  bool background = false;
  EXPECT_EQ(window->GetObjectAtPixel(cx, cy, &background), cube);
  EXPECT_FALSE(background);
  EXPECT_EQ(window->GetObjectAtPixel(0, 0, &background), nullptr);
  EXPECT_TRUE(background);

  // Select, then toggle out and in again; a click on the background empties the selection.
  window->SelectObjectAtPixel(cx, cy, false);
  EXPECT_TRUE(IsObjectSelected(doc, cube));
  window->SelectObjectAtPixel(cx, cy, true);
  EXPECT_FALSE(IsObjectSelected(doc, cube));
  window->SelectObjectAtPixel(cx, cy, true);
  EXPECT_TRUE(IsObjectSelected(doc, cube));
  window->SelectObjectAtPixel(0, 0, false);
  EXPECT_EQ(doc->GetActiveObject(), nullptr);

  // The right-click menu offers the object's entries over the cube only; its answer runs.
  hosttest::ScriptPopupAnswer(102);  // append to the selection
  window->ShowPixelMenu(cx, cy);
  hosttest::ScriptPopupAnswer(0);
  window->ShowPixelMenu(0, 0);
  const std::vector<hosttest::PopupRecord> menus = hosttest::Popups();
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].menu.GetString(101).GetUtf8(), "Select object (Ctrl+LMB)");
  EXPECT_EQ(menus[0].menu.GetString(102).GetUtf8(), "Append to selection (Ctrl + Shift + LMB)");
  EXPECT_EQ(menus[0].menu.GetString(104).GetUtf8(), "Create Ostrel material");
  EXPECT_EQ(menus[0].menu.FindIndex(103), -1) << "no depth buffer, no focus pick";
  EXPECT_EQ(menus[1].menu.FindIndex(101), -1);
  EXPECT_EQ(menus[1].menu.FindIndex(104), -1);
  EXPECT_TRUE(IsObjectSelected(doc, cube));

  // "Create Ostrel material" makes a node material with a surface node.
  preferences = *GetOstrelPreferences();
  GetOstrelPreferences()->SetInt32(POSTREL_LEGACY_MATERIALS, 0);
  const NodeSpaceModule nodeSpace(NodeSpaceModule::Nodes::ShaderNodes);
  // "Create Ostrel material": a material named after the object on a UVW texture tag, one undo step.
  const size_t undoSteps = doc->GetUndoSteps().size();
  window->CreateMaterialForPickedObject(cx, cy);
  BaseMaterial* created = doc->SearchMaterial(String("Cube_material"));
  ASSERT_NE(created, nullptr);
  auto* tag = static_cast<TextureTag*>(cube->GetLastTag());
  ASSERT_NE(tag, nullptr);
  ASSERT_EQ(tag->GetType(), Ttexture);
  EXPECT_EQ(tag->GetMaterial(), created);
  GeData projection;
  tag->GetParameter(DescID(1004), projection, DESCFLAGS_GET_NONE);
  EXPECT_EQ(projection.GetInt32(), 6);
  ASSERT_EQ(doc->GetUndoSteps().size(), undoSteps + 1);
  EXPECT_EQ(doc->GetUndoSteps().back().entries.size(), 2u);
  // Nothing is made for the background.
  window->CreateMaterialForPickedObject(0, 0);
  EXPECT_EQ(doc->GetUndoSteps().size(), undoSteps + 1);
}

// A node material whose displacement root is fed: an edit of the displacement shader's value
// rebuilds the shape it displaces, not only the material.
TEST_F(IprEndToEndTest, ANodeMaterialsDisplacementEditRebuildsTheShape) {
  ASSERT_NE(cube, nullptr);
  const NodeSpaceModule nodeSpace(NodeSpaceModule::Nodes::ShaderNodes);
  BaseMaterial* displaced =
      OstrelShaderNetwork::CreateNodeMaterial(doc, String("Displaced"), ParamIdOfPortIdText("standard_surface"), String());
  ASSERT_NE(displaced, nullptr);
  const maxon::GraphModelRef graph = displaced->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  maxon::GraphNode height;
  {
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    maxon::Result<maxon::GraphNode> added = graph.AddChild(maxon::Id("height"), maxon::Id("com.quandrel.ostrel.shader.image"));
    ASSERT_TRUE(added) << added.GetError().GetMessage().GetUtf8();
    height = added.GetValue();
    OstrelShaderNetwork::ConnectGraphRoot(height, "output", OSTREL_ROOT_PORT_DISPLACEMENT);
    ASSERT_TRUE(edit.Commit());
  }
  ASSERT_TRUE(OstrelShaderNetwork::HasDisplacement(displaced, doc));
  static_cast<TextureTag*>(cube->MakeTag(Ttexture))->SetMaterial(displaced);
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);

  ipr->Start();
  Settle();
  Evaluate();
  Settle();
  ASSERT_FALSE(NodesOf(cube).empty());

  OxTestingResetParameterWrites();
  {
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    const maxon::GraphNode multiply = OstrelShaderNetwork::FindGraphPort(height, "multiply").GetValue();
    ASSERT_TRUE(multiply.SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, maxon::Data(maxon::Color{2.0, 2.0, 2.0})));
    ASSERT_TRUE(edit.Commit());
  }
  Evaluate();
  Settle();
  // The shape's nodes as they are now: a rebuild may make new ones, and a node made where a
  // destroyed one was would pass for the old one.
  const std::set<OtNode*> shapeNodes = NodesOf(cube);
  const std::vector<const OtNode*> written = OxTestingWrittenNodes();
  EXPECT_TRUE(std::any_of(written.begin(), written.end(),
                          [&](const OtNode* node) { return shapeNodes.count(const_cast<OtNode*>(node)) != 0; }))
      << "the displaced shape is rebuilt";
}

// After a render, the window re-displays the last picture through the document's colour
// manager (it marks the buffer unshown first); the image area opens its own renderer session.
TEST_F(IprEndToEndTest, ADisplayTransformOutsideARenderReconvertsTheLastPicture) {
  ipr->Start();
  Settle();
  ipr->Stop(false);
  const Int32 cx = kWidth / 2, cy = kHeight / 2;
  const float linear = Rgba(cx, cy)[0];
  ASSERT_GT(linear, 0.0f);
  ASSERT_LT(linear, 1.0f);
  const Int32 sessions = RendererSessionState::Get(false).useCount;

  area->GetCurrentBuffer()->shown = false;
  area->ApplyDisplayTransform(doc, String("sRGB"));
  const float* view = static_cast<const float*>(area->GetView()->data);
  const float encoded = 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
  EXPECT_NEAR(view[(cy * kWidth + cx) * 3], encoded, 2e-3f);
  EXPECT_FALSE(area->IsColorManaged());
  EXPECT_EQ(area->GetColorManager(), nullptr);
  EXPECT_EQ(RendererSessionState::Get(false).useCount, sessions);
  area->FlushView();
  std::uint16_t r = 0, g = 0, b = 0;
  area->GetViewBitmap()->GetPixel(cx, cy, &r, &g, &b);
  EXPECT_NEAR(r, encoded * 255.0f, 2.0f);
}

}  // namespace

}  // namespace ipr_end_to_end_test
