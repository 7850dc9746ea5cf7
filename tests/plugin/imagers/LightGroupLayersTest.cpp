// The light-mixer layers as stored in the imager: order, renames (also onto a name that
// is there already), removal, the 200-layer limit and the solo and mute rules.
#include <string>
#include <vector>

#include "support/RendererElements.h"
#include "support/TranslatorFixture.h"
#include "c4d_baseshader.h"
#include "c4d_videopost.h"
#include "c4d_description.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_gui.h"
#include "plugin/translators/scene/LightGroupLayers.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/host/HostConversions.h"

namespace light_group_layers_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// The mixer's count of list changes: a rename that alters the list raises it by one, while
// flipping a solo or mute switch leaves it alone.
constexpr Int32 kCounter = 948436514;

// Layers are stored flat in the imager's settings: layer i starts at 10000 + 50 * i, with the name
// at offset 0, intensity at 1, solo at 3 and mute at 4. For example, 10053 is the solo switch of
// the second layer. Tests write layers through the functions under test and check them both
// through those functions and by these raw ids.
class LightGroupLayersTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // The last argument receives the imager's settings container, which the tests then read and
    // write directly.
    mixer = renderer_elements::AllocImager("Mixer", "imager_light_mixer", &settings);
    // The render data takes the mixer over, so the fixture does not free it.
    doc->GetActiveRenderData()->InsertVideoPostLast(mixer);
  }
  // Fills in the names and leaves the other fields at their defaults. The tests pass the names
  // already in sorted order.
  void Write(std::initializer_list<const char*> names) {
    std::vector<LightGroupLayer> layers;
    for (const char* name : names) {
      layers.emplace_back();
      layers.back().name = name;
    }
    WriteLightGroupLayers(mixer, layers);
  }
  // Reads the layers back from the stored settings, so a check on this list covers both writing
  // and reading.
  std::vector<std::string> Names() {
    std::vector<LightGroupLayer> layers;
    ReadLightGroupLayers(mixer, layers);
    std::vector<std::string> out;
    for (const LightGroupLayer& layer : layers) out.push_back(layer.name);
    return out;
  }
  using Names_t = std::vector<std::string>;
  BaseVideoPost* mixer = nullptr;
  BaseContainer* settings = nullptr;
};

TEST_F(LightGroupLayersTest, SortingPutsDefaultAndResidualLightsLast) {
  std::vector<LightGroupLayer> layers(5);
  // The order compares plain characters, so capital "Key" comes before "fill". The two special
  // groups go to the end whatever their letters.
  const char* names[] = {"<residual_lights>", "rim", "default", "Key", "fill"};
  for (size_t i = 0; i < layers.size(); ++i) layers[i].name = names[i];
  SortLightGroupLayers(layers);
  Names_t sorted;
  for (const LightGroupLayer& layer : layers) sorted.push_back(layer.name);
  EXPECT_EQ(sorted, (Names_t{"Key", "fill", "rim", "default", "<residual_lights>"}));
}

TEST_F(LightGroupLayersTest, RenamesFollowTheGroupAndAMergeKeepsOneLayer) {
  struct Case {
    const char* oldName;
    const char* newName;
    Names_t expected;
    bool changed;
  };
  // "rim" renamed to "back" moves to the front, because the list is sorted again. An unknown old
  // name or an empty name on either side changes nothing and returns false.
  const Case cases[] = {
      {"rim", "back", {"back", "key", "default"}, true},
      {"rim", "key", {"key", "default"}, true},  // two groups merged: one layer stays
      {"none", "back", {"key", "rim", "default"}, false},
      {"", "back", {"key", "rim", "default"}, false},
      {"rim", "", {"key", "rim", "default"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oldName) + " -> " + c.newName);
    // Written again for each case, since the previous one may have renamed a layer.
    Write({"key", "rim", "default"});
    // Read after Write, so that anything Write does to the counter is not taken for an effect of
    // the rename.
    const Int32 counter = settings->GetInt32(kCounter);
    EXPECT_EQ(RenameLightGroupLayers(mixer, c.oldName, c.newName), c.changed);
    EXPECT_EQ(Names(), c.expected);
    EXPECT_EQ(settings->GetInt32(kCounter), counter + (c.changed ? 1 : 0));
  }
}

TEST_F(LightGroupLayersTest, RemovalShiftsTheLaterLayersAndEndsTheList) {
  Write({"a", "b", "c"});
  // Layer 2 at offset 1: 10000 + 50 * 2 + 1.
  settings->SetFloat(10101, 0.5);  // intensity of "c"
  EXPECT_TRUE(RemoveLightGroupLayerAt(mixer, 1));
  EXPECT_EQ(Names(), (Names_t{"a", "c"}));
  // "c" moved from slot 2 to slot 1 and took its intensity along, from 10101 to 10051.
  EXPECT_EQ(settings->GetFloat(10051), 0.5);
  // The slot that became free has its name emptied, which marks the end of the list for a reader.
  EXPECT_TRUE(settings->GetString(10100).IsEmpty());
  // Two layers are left, so index 2 is one past the end and is refused.
  EXPECT_FALSE(RemoveLightGroupLayerAt(mixer, 2));
  EXPECT_FALSE(RemoveLightGroupLayerByName(mixer, "b"));
  EXPECT_TRUE(RemoveLightGroupLayerByName(mixer, "a"));
  EXPECT_EQ(Names(), (Names_t{"c"}));
}

// More than 200 layers would run into the description's header ids.
TEST_F(LightGroupLayersTest, AtMostTwoHundredLayersAreStored) {
  // 20000 is 10000 + 50 * 200, the place where the name of a 201st layer would go. The text stands
  // in for the header so that overwriting it is noticed.
  settings->SetString(20000, String("header"));
  // Three more than fit, the number the warning has to name.
  std::vector<LightGroupLayer> layers(203);
  for (size_t i = 0; i < layers.size(); ++i) layers[i].name = "group" + std::to_string(i);
  // Cleared first, so that exactly one line below means one warning for the whole call and not one
  // per layer left out.
  hosttest::ClearConsole();
  WriteLightGroupLayers(mixer, layers);
  EXPECT_EQ(Names().size(), 200u);
  EXPECT_EQ(StringToStdString(settings->GetString(20000)), "header");
  const auto lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[tamrik] WARNING | Light mixer 'Mixer' holds at most 200 layers: 3 light groups were left out");
}

TEST_F(LightGroupLayersTest, SoloAndMuteRules) {
  Write({"a", "b", "c"});
  // One digit per layer in list order, for the switch at the given offset: 3 is solo, 4 is mute.
  auto flags = [&](Int32 field) {
    std::string out;
    for (Int32 i = 0; i < 3; ++i) out += settings->GetBool(10000 + 50 * i + field) ? '1' : '0';
    return out;
  };
  EXPECT_FALSE(HasSoloLayer(mixer));
  EXPECT_FALSE(HasMutedLayer(mixer));
  // Setting the raw switch does not apply the rule by itself; the mutes follow when
  // ApplySoloToLayers is called.
  settings->SetBool(10053, true);  // solo "b"
  EXPECT_TRUE(HasSoloLayer(mixer));
  ApplySoloToLayers(mixer);
  // While a layer is soloed, the layers without solo are muted.
  EXPECT_EQ(flags(4), "101");
  EXPECT_TRUE(HasMutedLayer(mixer));
  settings->SetBool(10053, false);
  // With no solo left, the mutes are cleared as well, so nothing stays silent from the earlier
  // solo.
  ApplySoloToLayers(mixer);
  EXPECT_EQ(flags(4), "000");
  EXPECT_FALSE(HasSoloLayer(mixer));
  EXPECT_FALSE(HasMutedLayer(mixer));
  settings->SetBool(10004, true);  // mute "a"
  settings->SetBool(10103, true);
  // The same rule from the other side: "a" is muted, so "b" and "c" become soloed. "c" was soloed
  // before and stays so.
  ApplyMuteToLayers(mixer);
  EXPECT_EQ(flags(3), "011");
}

TEST_F(LightGroupLayersTest, ALayerAddedByNameJoinsInOrderOnce) {
  Write({"key", "default"});
  AddLightGroupLayerByName(mixer, "fill");
  AddLightGroupLayerByName(mixer, "key");  // there already
  // Added as a whole layer and not by name, so that its solo switch has to arrive in the settings
  // too.
  LightGroupLayer rim;
  rim.name = "rim";
  rim.solo = true;
  AddLightGroupLayer(mixer, rim);
  // "fill" goes to the front and "rim" before "default", so additions follow the sort order and
  // "key" is still there once.
  EXPECT_EQ(Names(), (Names_t{"fill", "key", "rim", "default"}));
  EXPECT_TRUE(HasSoloLayer(mixer));
}

// The row buttons: a click flips the switch and the rule follows; a Ctrl-click on a solo
// button first clears every solo and mute, so that layer plays alone.
TEST_F(LightGroupLayersTest, SoloButtonsFlipTheSwitchAndCtrlClickClearsTheOthersFirst) {
  Write({"a", "b", "c"});
  // The button message goes to the shader, so the switches are read from the shader's container.
  BaseShader* shader = mixer->GetFirstShader();
  BaseContainer* layers = shader->GetDataInstance();
  auto flags = [&](Int32 field) {
    std::string out;
    for (Int32 i = 0; i < 3; ++i) out += layers->GetBool(10000 + 50 * i + field) ? '1' : '0';
    return out;
  };
  auto click = [&](Int32 id, Int32 qualifier) {
    // The message carries just the button's id. The Ctrl key is taken from the input state, which
    // must therefore be scripted before the message is sent.
    hosttest::ScriptInputStates(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, {{1, qualifier, 0, 0}});
    DescriptionCommand command;
    command._descId = DescID(id);
    shader->Message(MSG_DESCRIPTION_COMMAND, &command);
  };
  const Int32 counter = layers->GetInt32(kCounter);
  click(10003, 0);  // solo "a"
  // Without Ctrl, solos add up: "a" and "b" are both on, which leaves "c" as the one muted layer.
  click(10053, 0);  // solo "b" as well
  EXPECT_EQ(flags(3), "110");
  EXPECT_EQ(flags(4), "001");
  // The solos of "a" and "b" and the mute of "c" are cleared first. Then "c" is soloed and the
  // rule mutes the other two.
  click(10103, QCTRL);  // Ctrl: "c" alone
  EXPECT_EQ(flags(3), "001");
  EXPECT_EQ(flags(4), "110");
  click(10103, 0);  // un-solo "c": nothing is muted any more
  EXPECT_EQ(flags(3), "000");
  EXPECT_EQ(flags(4), "000");
  click(10054, QCTRL);  // Ctrl on a mute button: only "b" muted, the others soloed
  EXPECT_EQ(flags(4), "010");
  EXPECT_EQ(flags(3), "101");
  EXPECT_EQ(layers->GetInt32(kCounter), counter);  // switches are no list change
  // Takes the scripted mouse and key state away, so that it does not reach a later test.
  hosttest::ResetInputStates();
}

// The rows of the layer list in the imager's description, or the notice without groups.
TEST_F(LightGroupLayersTest, TheDescriptionShowsOneRowPerLayerOrTheNoticeWithoutGroups) {
  BaseShader* shader = mixer->GetFirstShader();
  // A fatal assertion needs a function returning void, which this lambda is. A failure leaves the
  // lambda but not the test, so the lookups below still run.
  auto describe = [&](Description* description) { ASSERT_TRUE(shader->GetDescription(description, DESCFLAGS_DESC_NONE)); };
  const Int32 notice = 1056214295;
  const Int32 initialized = ParamIdHash("imager_light_mixer.initialized");

  // Each state gets a description object of its own, so rows from one cannot be mistaken for rows
  // of the other.
  Description* empty = Description::Alloc();
  describe(empty);
  ASSERT_NE(empty->GetParameterI(DescID(notice)), nullptr);
  EXPECT_FALSE(empty->GetParameterI(DescID(notice))->GetBool(DESC_HIDE));
  EXPECT_EQ(empty->GetParameterI(DescID(10000)), nullptr);
  // Building the description also writes to the settings: it sets this flag even when there are no
  // layers.
  EXPECT_TRUE(settings->GetBool(initialized));
  Description::Free(empty);

  Write({"key", "default"});
  Description* rows = Description::Alloc();
  describe(rows);
  const BaseContainer* list = rows->GetParameterI(DescID(ParamIdHash("imager_light_mixer.layer_list")));
  ASSERT_NE(list, nullptr);
  // Seven columns match the header ids 20000 to 20006 and the cells 10000 to 10006 of the first
  // row.
  EXPECT_EQ(list->GetInt32(DESC_COLUMNS), 7);
  // 10050 and 10056 are the first and last cells of the second row.
  for (Int32 id : {20000, 20006, 10000, 10001, 10002, 10003, 10004, 10005, 10006, 10050, 10056})
    EXPECT_NE(rows->GetParameterI(DescID(id)), nullptr) << id;
  // Where a third row would begin, so the rows stop with the stored layers.
  EXPECT_EQ(rows->GetParameterI(DescID(10100)), nullptr);
  // Header texts are values in the settings. Their ids count columns, not layer fields:
  // "Intensity" is at 20003, although a layer keeps its intensity at offset 1.
  EXPECT_EQ(StringToStdString(settings->GetString(20003)), "Intensity");
  EXPECT_EQ(rows->GetParameterI(DescID(10000))->GetInt32(1021), 70);  // 10 x the longest name, "default"
  Description::Free(rows);
}

}  // namespace

}  // namespace light_group_layers_test
