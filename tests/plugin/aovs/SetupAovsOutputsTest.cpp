// End to end: outputs set up in the "Setup AOVs" window of the started plug-in reach the
// options translator's "outputs" through the real driver and AOV objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d_documentload.h"
#include "host_testing_dialogs.h"
#include "plugin/aovs/OstrelAOVListCustomGui.h"
#include "plugin/aovs/OstrelAOVDialog.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/translators/scene/OptionsTranslator.h"
#include "plugin/translators/scene/OxDriverTranslator.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererSession.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"

namespace setup_aovs_outputs_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class SetupAovsOutputs : public StartedPluginTest {
 protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
  }

  // The options' "outputs" of a job over the document with a translator per driver object.
  static std::vector<std::string> ExportOutputs(BaseDocument* scene) {
    BeginRendererSession(0, false, false, nullptr);
    OtUniverse* universe = OxUniverse();
    std::vector<std::string> lines;
    {
      TranslationGraph graph;
      RenderContext context;
      context.SetDocument(scene);
      context.SetUniverse(universe);
      context.SetTranslationGraph(&graph);
      BaseVideoPost* videoPost = scene->GetActiveRenderData()->FindVideoPost(kRendererVideoPostId);
      context.SetVideoPost(videoPost);
      context.SetBorders(64, 48);
      auto* options = new OptionsTranslator(videoPost, &context);
      options->Init();
      graph.AddTranslator(options);
      for (BaseObject* op = scene->GetFirstObject(); op; op = op->GetNext())
        if (op->GetType() == kOstrelDriverObjectId) graph.AddTranslator(new OxDriverTranslator(op, &context));
      for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->EnsureNode();
      options->Export(0);
      OtArray* outputs = OxNodeGetArray(options->GetNode(), "outputs");
      for (uint32_t i = 0; outputs && i < OxArrayGetNumElements(outputs); ++i)
        lines.push_back(OxArrayGetStr(outputs, i).str());
      graph.Clear(true);
    }
    OxUniverseDestroy(universe);
    EndRendererSession();
    return lines;
  }
};

TEST_F(SetupAovsOutputs, AnExrDriverWithADraggedAovIsListedInTheOutputs) {
  ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample))));
  BaseDocument* scene = GetActiveDocument();
  ASSERT_EQ(FindDisplayDriverObject(scene), nullptr);

  ASSERT_TRUE(OpenSetupAovs(nullptr));
  auto* gui = dynamic_cast<iOstrelAOVListCustomGui*>(
      GetAovDialog().FindCustomGui(OstrelAOVDialog::kAovListGadget, kOstrelAovListGuiId));
  ASSERT_NE(gui, nullptr) << "the plug-in's own AOV-list GUI";
  hosttest::ScriptModalSession([](GeDialog& addDriver) {
    hosttest::EditText(addDriver, 1001, String("Beauty EXR"));  // driver_exr is the first type
    hosttest::PressButton(addDriver, 1003);
  });
  hosttest::PressButton(*gui, AOVLIST_ADD_DRIVER);
  BaseObject* exr = scene->SearchObject(String("Beauty EXR"));
  ASSERT_NE(exr, nullptr);

  // The user drags "N" from the available AOVs onto the new driver's active ones.
  TreeViewCustomGui* available = gui->GetAvailableTree();
  Int32 line = -1;
  const auto rows = hosttest::TreeViewRows(*available);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].name == "N") line = static_cast<Int32>(i);
  ASSERT_GE(line, 0);
  ASSERT_TRUE(hosttest::ClickTreeRow(*available, line, SELECTION_NEW));
  ASSERT_NE(hosttest::DragTreeRowsOnto(*available, line, *gui->GetActiveTree(), -1), 0);
  hosttest::ClickCloseBox(GetAovDialog());

  // The display driver the window made for itself went with it; the EXR driver stays.
  EXPECT_EQ(FindDisplayDriverObject(scene), nullptr);
  // Beside the job's own display output: the driver's beauty and the dragged AOV (through
  // the driver's copy for that AOV).
  EXPECT_EQ(ExportOutputs(scene), (std::vector<std::string>{"RGBA RGBA default_filter /c4d_display",
                                                            "RGBA RGBA default_filter /Beauty_EXR",
                                                            "N VECTOR /Beauty_EXR_N_filter /Beauty_EXR_N"}));
}

}  // namespace

}  // namespace setup_aovs_outputs_test
