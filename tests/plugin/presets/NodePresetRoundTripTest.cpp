// A shader-node preset saved in one run of a program is applied in the next: this program is
// run twice on one host folder tree, once saving, once applying (the disabled NodePresetRun
// tests are those runs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/OstrelPresetDialog.h"
#include "plugin/shader/NodeMaterialFixture.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/node/NodeCommandHandlers.h"
#include "support/MouseClick.h"
#include "support/ProgramRun.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolderTree.h"

namespace node_preset_round_trip_test {  // this file's helpers and tests, apart from its neighbours'

using namespace node_material_test;

namespace {

using namespace PresetDialogIds;

// The host folder tree both runs share.
constexpr const char* kRootVariable = "TAMRIK_TEST_PRESET_ROOT";

// One run of the program: a node material with standard_surface nodes in the host whose
// folders lie where the first run left them.
class NodePresetRun : public NodeMaterial {
protected:
  void SetUp() override {
    const char* folder = std::getenv(kRootVariable);
    if (!folder) GTEST_SKIP() << "runs only inside NodePresetRoundTrip";
    hosttest::SetHostFolderRoot(folder);
    NodeMaterial::SetUp();
    hosttest::ResetDialogs();
    hosttest::ResetUserInterface();
  }
  maxon::DataDictionary ArgumentsFor(const maxon::GraphNode& node) const {
    maxon::DataDictionary arguments;
    arguments.Set(maxon::ARGUMENTS_GRAPHMODEL, maxon::Data(maxon::GraphModelValue{graph.GetImpl()}));
    arguments.Set(maxon::ARGUMENTS_NODEPATH, maxon::Data(node.GetPath()));
    return arguments;
  }
  static maxon::Data ValueOf(const maxon::GraphNode& node, const char* port) {
    return OstrelGraphShaderNode(node).GetData(OstrelShaderParam(port));
  }
  maxon::DataDictionary unused;
};

TEST_F(NodePresetRun, DISABLED_SaveWarm) {
  Begin();
  const maxon::GraphNode source = Add("standard_surface", "standard_surface");
  Commit();
  Begin();
  OstrelGraphShaderNode(source).SetData(OstrelShaderParam("base_color"), maxon::Data(maxon::Color{1.0, 0.5, 0.25}));
  OstrelGraphShaderNode(source).SetData(OstrelShaderParam("metalness"), maxon::Data(0.75));
  Commit();
  // The user types "Warm" in the save dialog and presses Save.
  hosttest::ScriptModalSession([](GeDialog& open) {
    hosttest::EditText(open, kNameField, String("Warm"));
    hosttest::PressButton(open, kSaveButton);
  });
  ASSERT_TRUE(OnSavePreset(ArgumentsFor(source), unused));
  std::printf("| status: %s\n", hosttest::StatusText().c_str());
}

TEST_F(NodePresetRun, DISABLED_ApplyWarm) {
  Begin();
  const maxon::GraphNode target = Add("standard_surface", "standard_surface@target");
  Commit();
  // The load dialog's user tab shows "Warm" with its thumbnail; the user clicks its cell.
  hosttest::ScriptModalSession([](GeDialog& open) {
    hosttest::PickValue(open, kTabs, GeData(kUserPage));
    hosttest::SetGadgetSize(open, kUserScroll, 250, 150);
    hosttest::LayoutUserArea(*hosttest::DialogUserArea(open, kUserArea), 250, 150);
    BaseContainer result;
    open.Message(testsupport::MouseClick(10, 10), result);
  });
  ASSERT_TRUE(OnLoadPreset(ArgumentsFor(target), unused));
  PresetLists listed;
  GetPresetManager()->GetShaderPresets(OstrelGraphShaderNode(target).GetTypeId(), listed, true);
  for (const OstrelPreset* preset : listed.user) {
    BaseBitmap* preview = preset->GetPreview();
    std::printf("| user preset: %s%s\n", preset->GetName().GetUtf8().c_str(), preview ? " with thumbnail" : "");
    BaseBitmap::Free(preview);
  }
  const maxon::Data metalness = ValueOf(target, "metalness");
  const maxon::Data colour = ValueOf(target, "base_color");
  std::printf("| metalness: %g\n", metalness.GetTypedPtr<Float64>() ? *metalness.GetTypedPtr<Float64>() : -1.0);
  if (const auto* c = colour.GetTypedPtr<maxon::Color>()) std::printf("| base_color: %g %g %g\n", c->r, c->g, c->b);
}

std::vector<std::string> RunOnce(const char* test) {
  const testsupport::ProgramRun run = testsupport::RunProgram(
      "/proc/self/exe", {"--gtest_also_run_disabled_tests", std::string("--gtest_filter=NodePresetRun.") + test});
  EXPECT_EQ(run.status, 0) << test;
  std::vector<std::string> lines;
  // What the run reports, without the test framework's lines.
  for (const std::string& line : run.lines)
    if (line.rfind("| ", 0) == 0) lines.push_back(line.substr(2));
  return lines;
}

TEST(NodePresetRoundTrip, ANodePresetSavedInOneRunIsAppliedInTheNext) {
  TempFolderTree folder;
  const ScopedEnvironment root(kRootVariable, folder.Root().c_str());
  EXPECT_EQ(RunOnce("DISABLED_SaveWarm"), std::vector<std::string>{"status: User preset Warm has been saved"});
  EXPECT_EQ(RunOnce("DISABLED_ApplyWarm"), (std::vector<std::string>{"user preset: Warm with thumbnail", "metalness: 0.75",
                                                                      "base_color: 1 0.5 0.25"}));
}

}  // namespace

}  // namespace node_preset_round_trip_test
