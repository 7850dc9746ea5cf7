// The IPR window on a live render of the cube example: materials dropped onto the rendered
// cube become its texture tags and show their colour; the shown AOV's buffers change while the
// render runs; a resolution preset or another camera restarts the render.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_gui.h"
#include "ox_testing_render.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "support/RendererElements.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/translators/framework/PendingChanges.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/scenehook/OstrelSceneHook.h"
#include "plugin/customgui/OstrelComboPopupCustomGui.h"
#include "plugin/display/IPRBuffer.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRendererFixture.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/documents/DocumentServices.h"

namespace ipr_window_drop_end_to_end_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kWindowId = 1032195;
constexpr Int32 kWidth = 64;
constexpr Int32 kHeight = 48;

class IprWindowDropEndToEndTest : public IPRendererTest {
 protected:
  void SetUp() override {
    if (!FindPlugin(kOstrelSceneHookId))
      RegisterSceneHookPlugin(kOstrelSceneHookId, String("hook"), 0, &OstrelSceneHook::Alloc, 3000, kTamrikDataLevel);
    IPRendererTest::SetUp();
    OxEnd();
    OxTestingClearRenderScript();  // the core's own ray-cast render
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    RegisterCustomDataTypesAndGuis();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    hosttest::ResetPluginSettings();
    ipr = IPRenderer::GetInstance();
    window = OstrelIprWindow::GetInstance();
    ASSERT_TRUE(window->Open(DLG_TYPE::ASYNC, kWindowId));
    area = window->GetImageArea();
    hosttest::LayoutUserArea(*area, kWidth, kHeight);
    hosttest::SetGadgetSize(*window, OstrelIprWindow::kImageArea, kWidth, kHeight);
    DisplayDriverData* shared = RenderContext::GetSharedDisplayData();
    shared->imageArea = area;
    shared->displaySync = &ipr->GetOwnDisplaySync();
    ipr->SetFixedResolution(kWidth, kHeight);
    cube = doc->SearchObject(String("Cube"));
  }
  void TearDown() override {
    // The window goes before the renderer it drives, as at plug-in end.
    if (window->IsOpen()) window->Close();
    OstrelIprWindow::DestroyInstance();
    IPRenderer::DestroyInstance();
    RenderContext::GetSharedDisplayData()->ClearOutputs();
    hosttest::ResetPluginSettings();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
    IPRendererTest::TearDown();
  }
  void Settle() { SettleRender(ipr); }
  void Evaluate() { EvaluateWithApply(doc, ipr); }
  const float* Rgba(Int32 x, Int32 y) const { return RgbaAt(area, x, y); }
  // The window starts the IPR at the fixed size of its toolbar's fields.
  void StartFromWindow() {
    window->resolutionMode = kFixedResolution;
    window->SetInt32(1025, kWidth, 0, 100000);
    window->SetInt32(1026, kHeight, 0, 100000);
    window->StartRender();
  }
  // Renders the core started or restarted so far.
  static int Renders() {
    const OxTestingRenderCounts counts = OxTestingGetRenderCounts();
    return counts.begin + counts.restart;
  }
  // The "ID" buffer as the core's id output would fill it: the cube's shape id where it covers.
  void FillIds() {
    AbstractTranslator* shape = ipr->GetGraph().FindByElement(cube);
    ASSERT_NE(shape, nullptr);
    std::set<Int32> ids;
    shape->CollectNodeIds(ids);
    ASSERT_FALSE(ids.empty());
    area->SelectBuffer("ID", IPRImageArea::IdBufferId());
    area->SelectBuffer("RGBA", IPRImageArea::RgbaId());
    IPRBuffer* buffer = area->FindBuffer("ID");
    buffer->type = OX_TYPE_UINT;
    buffer->Allocate(kWidth, kHeight);
    auto* pixels = static_cast<uint32_t*>(buffer->pixels.data);
    for (Int32 y = 0; y < kHeight; ++y)
      for (Int32 x = 0; x < kWidth; ++x)
        pixels[y * kWidth + x] = Rgba(x, y)[3] > 0.5f ? static_cast<uint32_t>(*ids.begin()) : 0u;
    buffer->hasData = true;
  }

  IPRenderer* ipr = nullptr;
  OstrelIprWindow* window = nullptr;
  IPRImageArea* area = nullptr;
  BaseObject* cube = nullptr;
};

TEST_F(IprWindowDropEndToEndTest, TwoDroppedMaterialsMakeTwoTagsInTwoUndoSteps) {
  ASSERT_NE(cube, nullptr);
  ipr->Start();
  ASSERT_TRUE(ipr->IsRunning());
  Settle();
  Evaluate();
  Settle();
  FillIds();

  BaseMaterial* green = BaseMaterial::Alloc(Mmaterial);
  green->SetName(String("green"));
  green->SetParameter(DescID(MATERIAL_COLOR_COLOR), GeData(Vector(0.1, 0.8, 0.1)), DESCFLAGS_SET_NONE);
  doc->InsertMaterial(green);
  BaseMaterial* blue = BaseMaterial::Alloc(Mmaterial);
  blue->SetName(String("blue"));
  blue->SetParameter(DescID(MATERIAL_COLOR_COLOR), GeData(Vector(0.1, 0.1, 0.8)), DESCFLAGS_SET_NONE);
  doc->InsertMaterial(blue);
  AtomArray* dragged = AtomArray::Alloc();
  dragged->Append(green);
  dragged->Append(cube);  // not a material: left out
  dragged->Append(blue);

  const Int32 cx = kWidth / 2, cy = kHeight / 2;
  // Hovering over the cube accepts, over the background refuses.
  hosttest::DragOverDialog(*window, cx, cy, DRAGTYPE_ATOMARRAY, dragged, false);
  EXPECT_EQ(hosttest::DialogDragDestination(*window), MOUSE_POINT_HAND);
  hosttest::DragOverDialog(*window, 0, 0, DRAGTYPE_ATOMARRAY, dragged, false);
  EXPECT_EQ(hosttest::DialogDragDestination(*window), MOUSE_FORBIDDEN);

  const size_t steps = doc->GetUndoSteps().size();
  EXPECT_EQ(hosttest::DragOverDialog(*window, cx, cy, DRAGTYPE_ATOMARRAY, dragged, true), 1);
  AtomArray::Free(dragged);
  ASSERT_EQ(doc->GetUndoSteps().size(), steps + 2);
  std::vector<BaseMaterial*> tagged;
  for (BaseTag* tag = cube->GetFirstTag(); tag; tag = tag->GetNext())
    if (tag->GetType() == Ttexture) {
      GeData projection;
      tag->GetParameter(DescID(1004), projection, DESCFLAGS_GET_NONE);
      EXPECT_EQ(projection.GetInt32(), 6);
      tagged.push_back(static_cast<TextureTag*>(tag)->GetMaterial());
    }
  ASSERT_GE(tagged.size(), 2u);
  EXPECT_EQ(tagged[tagged.size() - 2], green);
  EXPECT_EQ(tagged.back(), blue);

  ipr->Stop(false);
}

TEST_F(IprWindowDropEndToEndTest, BuffersChangeWhileTheRenderRuns) {
  ipr->Start();
  Settle();
  // Every AOV displayed, then only the beauty again: the list changes under the display lock
  // and the render goes on.
  hosttest::PressButton(*window, 1033);
  EXPECT_TRUE(window->renderAllAovs);
  EXPECT_NE(area->FindBuffer("Z"), nullptr);
  EXPECT_NE(area->FindBuffer("ID"), nullptr);
  Settle();
  hosttest::PressButton(*window, 1033);
  ipr->SetPaused(true);  // a paused render still writes its pass
  window->SyncDisplayBuffers();
  ipr->SetPaused(false);
  Settle();
  EXPECT_TRUE(ipr->IsActive());
  EXPECT_NE(area->GetCurrentBuffer(), nullptr);
  EXPECT_EQ(area->GetCurrentBuffer()->name, "RGBA");
  ipr->Stop(false);
}

TEST_F(IprWindowDropEndToEndTest, DroppedMaterialColoursTheCubeLiveAndAfterARestart) {
  ipr->Start();
  Settle();
  Evaluate();
  Settle();
  FillIds();
  const Int32 cx = kWidth / 2, cy = kHeight / 2;
  ASSERT_GT(Rgba(cx, cy)[0], Rgba(cx, cy)[1] * 2);  // red
  BaseMaterial* green = BaseMaterial::Alloc(Mmaterial);
  green->SetParameter(DescID(MATERIAL_COLOR_COLOR), GeData(Vector(0.1, 0.8, 0.1)), DESCFLAGS_SET_NONE);
  doc->InsertMaterial(green);
  AtomArray* dragged = AtomArray::Alloc();
  dragged->Append(green);
  EXPECT_EQ(hosttest::DragOverDialog(*window, cx, cy, DRAGTYPE_ATOMARRAY, dragged, true), 1);
  AtomArray::Free(dragged);

  // The new tag lies over the red one: the update and a restart both show green.
  Evaluate();
  Settle();
  EXPECT_GT(Rgba(cx, cy)[1], Rgba(cx, cy)[0] * 2);
  ipr->Restart();
  Settle();
  EXPECT_GT(Rgba(cx, cy)[1], Rgba(cx, cy)[0] * 2);
  EXPECT_LT(Rgba(0, 0)[3], 0.5f);  // the background stays empty
  ipr->Stop(false);
}

TEST_F(IprWindowDropEndToEndTest, ResolutionPresetRestartsAtTheNewSize) {
  StartFromWindow();
  ASSERT_TRUE(ipr->IsActive());
  Settle();
  ASSERT_EQ(area->FindBuffer("RGBA")->width, kWidth);
  const Int32 startsBefore = Renders();

  hosttest::PickValue(*window, 1030, GeData(Int32(201)));  // "320 x 240"
  Settle();
  EXPECT_GT(Renders(), startsBefore);
  const IPRBuffer* rgba = area->FindBuffer("RGBA");
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->width, 320);
  EXPECT_EQ(rgba->height, 240);
  const float* centre = static_cast<const float*>(rgba->pixels.data) + (120 * 320 + 160) * 4;
  EXPECT_GT(centre[0], centre[1] * 2);  // still the red cube
  ipr->Stop(false);
}

TEST_F(IprWindowDropEndToEndTest, ChosenCameraRestartsTheRenderThroughIt) {
  // A second camera where the first one stands, looking away from the cube.
  BaseObject* away = BaseObject::Alloc(Ocamera);
  away->SetName(String("Away"));
  away->SetMg(Matrix(Vector(0, 150, -500), Vector(-1, 0, 0), Vector(0, 1, 0), Vector(0, 0, -1)));
  doc->InsertObject(away, nullptr, nullptr);
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  StartFromWindow();
  Settle();
  window->RefreshCameraList();
  const Int32 cx = kWidth / 2, cy = kHeight / 2;
  ASSERT_GT(Rgba(cx, cy)[3], 0.5f);  // the scene's camera sees the cube

  const auto entries = hosttest::DialogGadget(*window, 1022)->entries;
  const auto awayEntry =
      std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.second == "Away"; });
  ASSERT_NE(awayEntry, entries.end());
  const Int32 startsBefore = Renders();
  hosttest::PickValue(*window, 1022, GeData(awayEntry->first));
  Settle();
  EXPECT_GT(Renders(), startsBefore);
  EXPECT_EQ(window->GetSelectedCamera(), away);
  EXPECT_LT(Rgba(cx, cy)[3], 0.5f);

  hosttest::PickValue(*window, 1022, GeData(Int32(OstrelIprWindow::kActiveCamera)));
  Settle();
  EXPECT_GT(Rgba(cx, cy)[3], 0.5f);
  ipr->Stop(false);
}


TEST_F(IprWindowDropEndToEndTest, ChoosingAnAovReexportsTheShapesOfAGeneratorThatCarriesAnAovTag) {
  // The cube under a subdivision surface: the rendered shape is the generator's cache copy,
  // and the custom-AOV tag sits on the generator.
  BaseObject* sds = BaseObject::Alloc(Osds);
  ASSERT_NE(sds, nullptr);
  doc->InsertObject(sds, nullptr, nullptr);
  cube->Remove();
  cube->InsertUnder(sds);
  renderer_elements::RegisterRendererElements();  // the plug-in's start registers its tags
  ASSERT_NE(sds->MakeTag(kOstrelCustomAovTagId), nullptr);
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  ipr->Start();
  ASSERT_TRUE(ipr->IsRunning());
  Settle();
  Evaluate();
  Settle();
  AbstractTranslator* shape = nullptr;
  for (size_t i = 0; i < ipr->GetGraph().Size(); ++i) {
    AbstractTranslator* translator = ipr->GetGraph().At(i);
    BaseList2D* element = translator->GetElement();
    if (translator->IsA("AbstractGeometryTranslator") && element && element->IsInstanceOf(Obase) &&
        static_cast<BaseObject*>(element)->GetCacheParent())
      shape = translator;
  }
  ASSERT_NE(shape, nullptr) << "the generator's cache copy is rendered";
  Int32 aov = 0;
  C4DOxAovs::GetInstance(true)->ForEach([&](const NodeEntryInfo* info) {
    const std::string name = info->name;
    if (!aov && name != "RGBA" && name != "alpha" && name != "Z" && name != "ID") aov = info->id;
  });
  ASSERT_NE(aov, 0);
  ASSERT_FALSE(ipr->GetGraph().GetPendingChanges().Updated().Contains(shape));
  window->OnAovMenuChoice(aov);
  EXPECT_TRUE(ipr->GetGraph().GetPendingChanges().Updated().Contains(shape))
      << "the shape is exported again for the AOV its generator's tag asks for";
  ipr->Stop(false);
}

}  // namespace

}  // namespace ipr_window_drop_end_to_end_test
