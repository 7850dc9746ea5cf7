// Legacy text overlays: the old token names, the position table, ".preset" files turned
// into overlay imager presets, and a document's enabled overlay turned into an imager.
#include <filesystem>
#include <fstream>
#include <string>

#include "support/RendererElements.h"
#include "support/RendererVideoPost.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"
#include "c4d_videopost.h"
#include "host_testing_app.h"
#include "plugin/imagers/LegacyTextOverlay.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/OxSceneFiles.h"
#include "plugin/util/files/PluginFolders.h"

namespace legacy_text_overlay_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

namespace fs = std::filesystem;

// Used where a setting is looked up by name. The document test below also uses some ids as plain
// numbers.
Int32 Id(const char* name) { return ParamIdHash(name); }

// The presets folder is derived from the host's folder root, so the fixture moves that root into a
// temporary tree. Tests write old ".preset" files there, run the conversion and load the resulting
// ".usda" file to inspect its node. The document test needs no files and works on the renderer's
// settings.
class LegacyTextOverlayTest : public TranslatorTest {
protected:
  void SetUp() override {
    RegisterRendererVideoPostForProcess();
    TranslatorTest::SetUp();
    renderer_elements::RegisterRendererElements();
    // The startup path lies directly below the root, so its parent is the root to restore. It has
    // to be read before the next line moves it.
    previousRoot = fs::path(GeGetStartupPath().GetString().GetUtf8()).parent_path().string();
    hosttest::SetHostFolderRoot(tree.Root());
  }
  void TearDown() override {
    hosttest::SetHostFolderRoot(previousRoot);
    TranslatorTest::TearDown();
  }
  // Asked for at each call, because the answer follows the host root that SetUp changes.
  std::string PresetsFolder() { return StringToStdString(GetUserPresetsFolder().GetString()); }
  void WriteLegacy(const std::string& name, const std::string& contents) {
    fs::create_directories(PresetsFolder() + "/text_overlay");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a conversion reads it.
    std::ofstream(PresetsFolder() + "/text_overlay/" + name) << contents;
  }
  // The overlay node of a converted preset.
  OtNode* LoadConverted(const std::string& name) {
    // The file is loaded into the test's universe and the node is then found by a fixed name, not
    // by the preset's. The lookup gives null if there is no such node, so callers check it first.
    LoadSceneFile(universe, (PresetsFolder() + "/imager/imager_overlay/" + name + ".usda").c_str(), 8192);
    return OxNodeLookUpByName(universe, OtString("Ostrel_overlay"));
  }

  TempFolderTree tree;
  std::string previousRoot;
};

TEST_F(LegacyTextOverlayTest, OldTokenNamesBecomeTodays) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // One old token can become several, as "<version>" does. Matching respects case, so "<Device>"
  // stays, and "<frame>" is still a current name.
  const Case cases[] = {
      {"Frame <render_time> on <device>", "Frame <frame_time> on <render_device>"},
      {"<version>", "<dcc_version> / <plugin_version> / <ostrel_version>"},
      {"<frame> <Device>", "<frame> <Device>"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StringToStdString(UpgradeLegacyOverlayTokens(String(c.text))), c.expected) << c.text;
}

TEST_F(LegacyTextOverlayTest, PositionCodes) {
  // Indexed by the code, each pair being vertical then horizontal alignment. Codes 1 to 3 fill row
  // 0 and codes 4 to 6 row 2, from left to right. 0 and 7 lie outside and get the same {2, 1} as
  // code 5.
  const Int32 expected[][2] = {{2, 1}, {0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2}, {2, 1}};
  for (Int32 code = 0; code <= 7; ++code) {
    // -1 is not in the table, so an output that was never written fails the check.
    Int32 valign = -1, halign = -1;
    LegacyOverlayPosition(code, valign, halign);
    EXPECT_EQ(valign, expected[code][0]) << code;
    EXPECT_EQ(halign, expected[code][1]) << code;
  }
}

TEST_F(LegacyTextOverlayTest, PresetFilesBecomeOverlayImagerPresetsOnce) {
  // The header is accepted in capitals and with more text behind it. The doubled backslash puts
  // the two characters \n into the file, which the conversion turns into a line break. The last
  // line has no colon and is passed over.
  WriteLegacy("Logo.preset",
              "# TEXT OVERLAY PRESET v2\n"
              "text: Frame <render_time>\\nby me\n"
              "position: 3\n"
              "margin: 5 6\n"
              "font_size: 30.7\n"
              "font_color: 0.5 0.25\n"  // a number short: the colour stays
              "background_color: 0.1 0.2 0.3\n"
              "background_opacity: 0.75\n"
              "no setting here\n");
  // Here the header stands on the second line, below an empty one, so the file does not count as
  // an overlay preset.
  WriteLegacy("Blank.preset", "\n# text overlay preset\ntext: x\n");
  // The right header but the wrong file ending.
  WriteLegacy("notes.txt", "# text overlay preset\n");
  ConvertTextOverlayPresets();
  OtNode* node = LoadConverted("Logo");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(std::string(OxNodeGetStr(node, OtString("text")).str()), "Frame <frame_time>\nby me");
  // The preset names no font, so this is the value the conversion fills in.
  EXPECT_EQ(std::string(OxNodeGetStr(node, OtString("font")).str()), "Arial");
  // Position 3 is the pair {0, 2} of the table above.
  EXPECT_EQ(OxNodeGetInt(node, OtString("valign")), 0);
  EXPECT_EQ(OxNodeGetInt(node, OtString("halign")), 2);
  // The two margin numbers go to the left and right; the top margin is not among them and is 0.
  EXPECT_EQ(OxNodeGetInt(node, OtString("margin_left")), 5);
  EXPECT_EQ(OxNodeGetInt(node, OtString("margin_right")), 6);
  EXPECT_EQ(OxNodeGetInt(node, OtString("margin_top")), 0);
  // 30.7 is cut to 30, not rounded to 31.
  EXPECT_EQ(OxNodeGetInt(node, OtString("font_size")), 30);
  EXPECT_FLOAT_EQ(OxNodeGetRGB(node, OtString("font_color")).r, 1.0f);
  EXPECT_FLOAT_EQ(OxNodeGetRGB(node, OtString("background_color")).b, 0.3f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, OtString("background_opacity")), 0.75f);
  EXPECT_FALSE(fs::exists(PresetsFolder() + "/imager/imager_overlay/Blank.usda"));
  EXPECT_FALSE(fs::exists(PresetsFolder() + "/imager/imager_overlay/notes.usda"));

  // Taken before the second run, to show that the existing preset is not written again.
  const auto written = fs::last_write_time(PresetsFolder() + "/imager/imager_overlay/Logo.usda");
  // Cleared so that the single message counted below must come from the second run.
  rendererMessages.clear();
  ConvertTextOverlayPresets();
  EXPECT_EQ(RendererMessageCount(
                "Ignore converting text overlay preset 'Logo'. Imager preset with the same name already exists."),
            1);
  EXPECT_EQ(fs::last_write_time(PresetsFolder() + "/imager/imager_overlay/Logo.usda"), written);
}

TEST_F(LegacyTextOverlayTest, AnEnabledDocumentOverlayBecomesAnOverlayImagerAppendedLast) {
  BaseContainer* renderer = AddRendererVideoPost(doc);
  // The old overlay is kept in the renderer's own settings under plain numbers, with its text
  // lines in separate entries. 4202 is left out: the expected text below joins the two filled
  // lines with one break and leaves no blank line between them.
  renderer->SetString(4201, String("Line <device>"));
  renderer->SetString(4203, String("third"));
  // Position code 1, which gives the alignment pair {0, 0} checked below.
  renderer->SetInt32(4204, 1);
  renderer->SetInt32(4205, 18);
  renderer->SetInt32(4218, 7);
  renderer->SetVector(4206, Vector(1, 0, 0));
  ConvertLegacyOverlayVideoPost(doc);
  // Counts the imagers anew at each call. The comparison adds 1 for an imager and 0 for any other
  // video post.
  auto imagers = [&] {
    int count = 0;
    for (BaseVideoPost* vp = doc->GetActiveRenderData()->GetFirstVideoPost(); vp; vp = vp->GetNext())
      count += vp->GetType() == kOstrelImagerVideoPostId;
    return count;
  };
  EXPECT_EQ(imagers(), 0);  // switched off

  // 4200 is the overlay's switch. The first call converted nothing and left the settings as they
  // were, so turning the switch on is enough for the second.
  renderer->SetBool(4200, true);
  ConvertLegacyOverlayVideoPost(doc);
  ASSERT_EQ(imagers(), 1);
  // The list cannot be empty here, as an imager was just counted. Walking to its end checks that
  // the new imager was appended.
  BaseVideoPost* last = doc->GetActiveRenderData()->GetFirstVideoPost();
  while (last->GetNext()) last = last->GetNext();
  EXPECT_EQ(StringToStdString(last->GetName()), "Ostrel overlay");
  const BaseContainer* bc = GetImagerSettings(last);
  // Written as a number instead of through Id, so the test also fails if the hash itself changes.
  EXPECT_EQ(bc->GetInt32(IMAGER_TYPE), 119495685);
  EXPECT_EQ(StringToStdString(bc->GetString(180296078)), "Line <render_device>\nthird");
  EXPECT_EQ(bc->GetInt32(1152979286), 0);  // valign
  EXPECT_EQ(bc->GetInt32(1700874788), 0);  // halign
  EXPECT_EQ(bc->GetInt32(Id("imager_overlay.margin_top")), 7);
  EXPECT_EQ(bc->GetInt32(Id("imager_overlay.font_size")), 18);
  EXPECT_EQ(bc->GetVector(11928738), Vector(1, 0, 0));
  // What the old document does not hold keeps the imager's default (read as 0 it drew a
  // see-through box with the margins gone).
  EXPECT_FLOAT_EQ(static_cast<float>(bc->GetFloat(Id("imager_overlay.background_opacity"))), 0.5f);
  EXPECT_EQ(bc->GetInt32(Id("imager_overlay.margin_left")), 10);
}

}  // namespace

}  // namespace legacy_text_overlay_test
