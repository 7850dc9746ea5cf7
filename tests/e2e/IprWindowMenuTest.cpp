// The interactive-render window's menu bar worked through `host -ipr -edits`: the Render
// menu's switches and debug-shading presets, the render settings' debug-shading popup, the
// asset browser their entries open and the View menu's sidebar positions, each seen in the
// window's pictures or on the console.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "maxon/assets.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "support/PictureFile.h"
#include "support/PresetLibrary.h"
#include "support/RenderScript.h"
#include "support/ScopedEnvironment.h"

namespace ipr_window_menu_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;

// How many pixels of a picture show mostly one channel (0 red, 1 green, 2 blue).
int Dominant(const testsupport::Picture& picture, int channel) {
  int count = 0;
  for (Int32 y = 0; y < picture->GetBh(); ++y)
    for (Int32 x = 0; x < picture->GetBw(); ++x) {
      const testsupport::Rgb p = testsupport::PixelAt(picture, x, y);
      const int c[3] = {p.r, p.g, p.b};
      count += c[channel] > 2 * c[(channel + 1) % 3] + 10 && c[channel] > 2 * c[(channel + 2) % 3] + 10 ? 1 : 0;
    }
  return count;
}

// The red pixels of rows outside [y0, y1).
int RedOutsideRows(const testsupport::Picture& picture, Int32 y0, Int32 y1) {
  int count = 0;
  for (Int32 y = 0; y < picture->GetBh(); ++y)
    for (Int32 x = 0; x < picture->GetBw(); ++x) {
      const testsupport::Rgb p = testsupport::PixelAt(picture, x, y);
      if ((y < y0 || y >= y1) && p.r > 2 * p.g + 10) ++count;
    }
  return count;
}

// The pixels of two pictures of one size that differ by more than a rounding.
int Differing(const testsupport::Picture& a, const testsupport::Picture& b) {
  int count = 0;
  for (Int32 y = 0; y < a->GetBh(); ++y)
    for (Int32 x = 0; x < a->GetBw(); ++x) {
      const testsupport::Rgb p = testsupport::PixelAt(a, x, y), q = testsupport::PixelAt(b, x, y);
      count += std::abs(p.r - q.r) > 2 || std::abs(p.g - q.g) > 2 || std::abs(p.b - q.b) > 2 ? 1 : 0;
    }
  return count;
}

// One `host -load DOC -ipr -edits EDITS -oimage OUT` run in a folder of its own, which is also
// its TMPDIR (so the host's preferences and asset databases are the folder's), and its pictures.
class Session {
 public:
  Session(const testsupport::RunFolder& folder, const json& document, std::vector<json> edits) : folder_(folder.path) {
    std::ofstream(folder_ / "document.json") << document.dump(1);
    json file = json::object();
    file["edits"] = std::move(edits);
    std::ofstream(folder_ / "edits.json") << file.dump(1);
    const ScopedEnvironment tmpdir("TMPDIR", folder_.string().c_str());
    run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", (folder_ / "document.json").string(), "-ipr",
                                "-edits", (folder_ / "edits.json").string(), "-oimage", (folder_ / "ipr.png").string()},
                               folder_.string());
  }
  testsupport::Picture Get(int number) const {
    char name[32];
    std::snprintf(name, sizeof name, "ipr_%04d.png", number);
    testsupport::Picture picture = testsupport::LoadPicture(folder_ / name);
    if (!picture) ADD_FAILURE() << "no picture " << name << "\n" << Joined(run.lines);
    return picture;
  }

  testsupport::ProgramRun run;

 private:
  fs::path folder_;
};

json CubeDocument() {
  std::ifstream in(testsupport::kCubeExample);
  return json::parse(in);
}

// Steps of an answers file in the window (its id) or in no dialog, and the edit that plays them.
json WindowStep(const char* action, const json& argument) {
  json step = json::object();
  step["dialog"] = 1032195;
  step[action] = argument;
  return step;
}
json Menu(const json& entry) { return WindowStep("menu", entry); }
json Step(const char* action, const json& argument) {
  json step = json::object();
  step[action] = argument;
  return step;
}
json WindowSteps(std::vector<json> steps) {
  json edit = json::object();
  edit["edit"] = "window";
  edit["steps"] = std::move(steps);
  return edit;
}

// Debug-shading presets as the `host` program run in `folder` finds them: the built-in ones
// in the "Ostrel" database of its installation, the user ones in its preferences' database.
struct DebugPresets {
  std::vector<std::pair<const char*, Vector>> builtIn, user;
};

void InstallDebugPresets(const testsupport::RunFolder& folder, const DebugPresets& presets) {
  const std::string previous = fs::path(GeGetStartupPath().GetString().GetUtf8()).parent_path().string();
  const fs::path root = folder.path / "tamrik-host";  // the `host` program's root under its TMPDIR
  fs::create_directories(root / "app" / "assets" / "Ostrel");
  hosttest::SetHostFolderRoot(root.string());
  const auto derived = maxon::GetBuiltinRepository().GetDerived();
  ASSERT_FALSE(derived.empty());
  const maxon::AssetRepositoryRef& repo = derived[0];
  maxon::Id parent;
  for (const char* name : {"Ostrel", "Shaders", "debug"}) {
    const maxon::Id id(("category_builtin_" + std::string(name)).c_str());
    const auto category = repo.StoreAsset(id, maxon::ASSETTYPE_CATEGORY);
    ASSERT_TRUE(category && category.GetValue().StoreMetaString(maxon::ASSETMETA_NAME, maxon::String(name)) &&
                category.GetValue().StoreMetaData(maxon::ASSETMETA_CATEGORY, maxon::AssetMetaValue(parent)));
    parent = id;
  }
  for (const auto& [name, colour] : presets.builtIn) {
    BaseMaterial* material = testsupport::ColourMaterial(name, colour);
    BaseDocument* document = BaseDocument::Alloc();
    EXPECT_TRUE(maxon::CreateMaterialAsset(document, material, {parent, repo, repo},
                                           maxon::Id(("material_builtin_" + std::string(name)).c_str()),
                                           maxon::String(name), maxon::String("1.0"), {}, true)
                    .IsOk());
    BaseDocument::Free(document);
    BaseMaterial::Free(material);
  }
  for (const auto& [name, colour] : presets.user) {
    BaseMaterial* material = testsupport::ColourMaterial(name, colour);
    EXPECT_TRUE(GetPresetManager()->SavePreset(material, String((std::string("Shaders/debug/") + name).c_str())));
    BaseMaterial::Free(material);
  }
  hosttest::SetHostFolderRoot(previous);
}

}  // namespace

// The Render menu's switches, each chosen twice: once it changes the picture as it says, then
// the picture is back. Anamorphic workflow folds the render settings' pixel aspect of 2 into the
// picture's height, a band half as high; Render to viewport draws the picture into the editor's
// view, so that the window shows the view's background.
TEST(IprWindowMenu, TheRenderMenusSwitchesChangeThePictureAndBack) {
  struct Case {
    const char* name;
    int entry;
    std::function<void(json&)> document;
    std::function<void(const testsupport::Picture& first, const testsupport::Picture& on)> check;
  };
  const Case cases[] = {
      {"anamorphic", 1043, [](json& doc) { doc["renderData"][0]["parameters"]["6008"] = 2.0; },
       [](const testsupport::Picture& first, const testsupport::Picture& on) {
         EXPECT_GT(RedOutsideRows(first, 60, 180), 1000) << "square pixels drawn wide: the cube reaches beyond the band";
         EXPECT_EQ(RedOutsideRows(on, 60, 180), 0) << "folded: a picture of 320 x 120 in the view's middle";
         EXPECT_GT(Dominant(on, 0), Dominant(first, 0) / 4) << "the band shows the cube";
       }},
      {"viewport", 1018, [](json&) {},
       [](const testsupport::Picture&, const testsupport::Picture& on) {
         EXPECT_EQ(Dominant(on, 0), 0) << "the window shows no picture of its own";
         const testsupport::Rgb corner = testsupport::PixelAt(on, 0, 0), middle = testsupport::PixelAt(on, 160, 120);
         EXPECT_EQ(corner.Sum(), middle.Sum()) << "one flat colour";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testsupport::RunFolder folder(std::string("ipr_menu_") + c.name);
    json document = CubeDocument();
    c.document(document);
    const Session session(folder, document, {WindowSteps({Menu(c.entry)}), WindowSteps({Menu(c.entry)})});
    ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
    const testsupport::Picture first = session.Get(0), on = session.Get(1), off = session.Get(2);
    ASSERT_TRUE(first && on && off);
    ASSERT_GT(Dominant(first, 0), 10000) << "the red cube fills much of the first picture";
    c.check(first, on);
    EXPECT_LT(Differing(first, off), 100) << "chosen again, the entry gives the first picture back";
  }
}

// The debug-shading presets of the Render menu and of the render settings' "Debug Shading"
// button, with a built-in preset "Green" and a user preset "Blue": the menu's built-in entry
// shades the cube green; "Copy to render settings" gives the render settings that preset, so
// the cube stays green once the window's own debug shading is off; the render settings' popup
// then picks the user preset (blue), and its "custom" entry turns debug shading off (red).
TEST(IprWindowMenu, DebugShadingPresetsFromTheMenuAndTheRenderSettingsReachThePicture) {
  const testsupport::RunFolder folder("ipr_menu_debug");
  InstallDebugPresets(folder, {{{"Green", Vector(0, 1, 0)}}, {{"Blue", Vector(0, 0, 1)}}});
  json settingsPopup = Step("press", 5102);
  settingsPopup["element"] = "Ostrel";
  const Session session(folder, CubeDocument(),
                        {WindowSteps({Menu("Debug shading > Green")}), WindowSteps({Menu("Debug shading > Copy to render settings")}),
                         WindowSteps({WindowStep("press", 1034)}), WindowSteps({settingsPopup, Step("popupMenu", "Blue")}),
                         WindowSteps({settingsPopup, Step("popupMenu", "custom")})});
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  std::vector<testsupport::Picture> p;
  for (int i = 0; i <= 5; ++i) p.push_back(session.Get(i));
  for (const testsupport::Picture& picture : p) ASSERT_TRUE(picture);
  const int cube = Dominant(p[0], 0);
  ASSERT_GT(cube, 10000) << "the red cube";
  const struct {
    int picture, channel;
    const char* what;
  } expected[] = {{1, 1, "the built-in preset from the menu"},
                  {2, 1, "copied to the render settings"},
                  {3, 1, "the window's debug shading off: the render settings' preset"},
                  {4, 2, "the user preset from the render settings' popup"},
                  {5, 0, "the popup's \"custom\": the material again"}};
  for (const auto& e : expected) {
    EXPECT_GT(Dominant(p[e.picture], e.channel), cube * 9 / 10) << e.what;
    for (int other = 0; other < 3; ++other)
      if (other != e.channel) {
        EXPECT_EQ(Dominant(p[e.picture], other), 0) << e.what;
      }
  }
}

// Without a user preset the menu's "User" sub-menu holds only "<no user shader available>",
// which carries the id of "Copy to render settings" and does what it does: the preset picked
// from the debug button's popup goes to the render settings.
TEST(IprWindowMenu, TheNoUserShaderPlaceholderCopiesThePresetToTheRenderSettings) {
  const testsupport::RunFolder folder("ipr_menu_no_user");
  InstallDebugPresets(folder, {{{"Green", Vector(0, 1, 0)}}, {}});
  const Session session(folder, CubeDocument(),
                        {WindowSteps({WindowStep("popup", 1034), Step("popupMenu", "Green")}),
                         WindowSteps({Menu("Debug shading > User > <no user shader available>")}),
                         WindowSteps({WindowStep("press", 1034)})});
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const testsupport::Picture first = session.Get(0), picked = session.Get(1), off = session.Get(3);
  ASSERT_TRUE(first && picked && off);
  const int cube = Dominant(first, 0);
  ASSERT_GT(cube, 10000);
  EXPECT_GT(Dominant(picked, 1), cube * 9 / 10) << "the popup's built-in preset";
  EXPECT_GT(Dominant(off, 1), cube * 9 / 10) << "the window's shading off: the render settings keep the preset";
  EXPECT_EQ(Dominant(off, 0), 0);
}

// Each "Open Asset Browser..." entry, of the Render menu's "Debug shading > User", of the debug
// button's popup and of the render settings' "Debug Shading" popup, opens the host's asset
// browser, which lists the preset library: the installation's built-in preset "Green" and the
// user's preset "Blue". The browser is closed after each, so each entry opens it anew.
TEST(IprWindowMenu, EveryOpenAssetBrowserEntryOpensTheHostsAssetBrowserOnThePresets) {
  const testsupport::RunFolder folder("ipr_menu_asset_browser");
  InstallDebugPresets(folder, {{{"Green", Vector(0, 1, 0)}}, {{"Blue", Vector(0, 0, 1)}}});
  json settingsPopup = Step("press", 5102);
  settingsPopup["element"] = "Ostrel";
  json read = Step("read", 1000), close = Step("close", true);
  read["dialog"] = close["dialog"] = 1054225;
  const json browse = Step("popupMenu", "Open Asset Browser...");
  const Session session(folder, CubeDocument(),
                        {WindowSteps({Menu("Debug shading > User > Open Asset Browser..."), read, close}),
                         WindowSteps({WindowStep("popup", 1034), browse, read, close}),
                         WindowSteps({settingsPopup, browse, read, close})});
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  std::vector<std::string> shown;
  int opened = 0;
  for (const std::string& line : session.run.lines) {
    if (line.find("host: the asset browser opens") != std::string::npos) ++opened;
    if (line.rfind("host: the gadget 1000 of \"Asset Browser\" (1054225) shows ", 0) == 0) shown.push_back(line);
  }
  EXPECT_EQ(opened, 3) << Joined(session.run.lines);
  ASSERT_EQ(shown.size(), 3u) << Joined(session.run.lines);
  for (const std::string& line : shown) {
    EXPECT_NE(line.find("debug\\n        Green"), std::string::npos) << "the built-in preset in its category\n" << line;
    EXPECT_NE(line.find("Blue"), std::string::npos) << "the user's preset\n" << line;
  }
}

// The View menu's "Sidebar > Position" entries put the sidebar (its tab strip and its page) on
// the side they name, and the page still works there: its exposure darkens the picture. The
// side it left no longer shows it.
TEST(IprWindowMenu, TheSidebarGoesToTheSideItsPositionEntryNames) {
  const testsupport::RunFolder folder("ipr_menu_sidebar");
  std::vector<json> steps = {Menu(1120)};
  const struct {
    int entry;
    const char* side;
  } sides[] = {{1224, "Top"}, {1225, "Bottom"}, {1226, "Left"}, {1227, "Right"}, {1226, "Left"}};
  for (const auto& side : sides) {
    steps.push_back(Menu(std::string("View > Sidebar > Position > ") + side.side));
    for (const int group : {1192, 1196}) steps.push_back(WindowStep("read", group + side.entry - 1224));
  }
  for (const auto& [gadget, value] : {std::pair<int, json>{1046, true}, std::pair<int, json>{1077, true}, std::pair<int, json>{1050, -2}}) {
    json set = WindowStep("set", gadget);
    set["value"] = value;
    steps.push_back(set);
  }
  const Session session(folder, CubeDocument(), {WindowSteps(steps)});
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  for (const auto& side : sides)
    for (const int group : {1192, 1196}) {
      const std::string prefix = "host: the gadget " + std::to_string(group + side.entry - 1224) + " of ";
      EXPECT_TRUE(std::any_of(session.run.lines.begin(), session.run.lines.end(),
                              [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }))
          << side.side << ": group " << group + side.entry - 1224 << " shows\n"
          << Joined(session.run.lines);
    }
  const testsupport::Picture first = session.Get(0), darker = session.Get(1);
  ASSERT_TRUE(first && darker);
  EXPECT_LT(testsupport::PixelAt(darker, 160, 120).r, testsupport::PixelAt(first, 160, 120).r * 3 / 4)
      << "the page on the left still drives the picture";

  const testsupport::RunFolder moved("ipr_menu_sidebar_left");
  const Session left(moved, CubeDocument(),
                     {WindowSteps({Menu(1120), Menu(1226), WindowStep("read", 1199)})});
  EXPECT_EQ(left.run.status, 1);
  EXPECT_TRUE(std::any_of(left.run.lines.begin(), left.run.lines.end(), [](const std::string& line) {
    return line.find("the gadget 1199 of") != std::string::npos && line.find("is hidden") != std::string::npos;
  })) << Joined(left.run.lines);
}

// "Auto start when window opens", unchecked, leaves the render to the start button when the
// window is closed (its picture cleared first) and opened again from the host's menu: the
// window shows no picture. Checked again, the window opened once more starts the render itself.
TEST(IprWindowMenu, AutoStartDecidesWhetherTheReopenedWindowRenders) {
  const testsupport::RunFolder folder("ipr_menu_auto_start");
  const json reopen[] = {Menu("View > Clear bitmap"), WindowStep("close", true), Step("command", 1032195)};
  std::vector<json> off = {Menu("Render > Auto start when window opens")}, on = {Menu(1149)};
  for (const json& step : reopen) off.push_back(step), on.push_back(step);
  const Session session(folder, CubeDocument(), {WindowSteps(off), WindowSteps(on)});
  ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
  const testsupport::Picture first = session.Get(0), unstarted = session.Get(1), started = session.Get(2);
  ASSERT_TRUE(first && unstarted && started);
  ASSERT_GT(Dominant(first, 0), 10000) << "the window opened by the host starts the render";
  EXPECT_EQ(Dominant(unstarted, 0), 0) << "opened again without auto start: nothing rendered";
  EXPECT_LT(Differing(first, started), 100) << "with auto start the reopened window renders the cube again";
}

// "Render all AOVs" renders the display driver's "N" AOV beside the beauty, so that the render,
// paused, still shows it once the AOV selector picks it; without it the paused render has drawn
// nothing of the AOV yet.
TEST(IprWindowMenu, RenderAllAovsLetsAPausedRenderShowAnotherAov) {
  json document = CubeDocument();
  for (json& object : document["objects"])
    if (object["name"] == "Cube") object["rotation"] = {45, 0, 0};
  constexpr int kDriver = 1030141, kAov = 1030369, kDriverType = 101, kDisplayDriver = 1927516736, kPixelType = 104;
  constexpr int kVector = 7;
  json aov = {{"type", kAov}, {"name", "N"}, {"parameters", {{std::to_string(kPixelType), kVector}}}};
  json driver = {{"type", kDriver}, {"name", "Display"}, {"parameters", {{std::to_string(kDriverType), kDisplayDriver}}}};
  driver["children"] = json::array({aov});
  document["objects"].push_back(driver);
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "all AOVs" : "the shown AOV");
    const testsupport::RunFolder folder(all ? "ipr_menu_all_aovs" : "ipr_menu_shown_aov");
    std::vector<json> pause = {Menu("View > Toolbar > Show pause button"), WindowStep("press", 1002)};
    if (all) pause.insert(pause.begin(), Menu("Render > Render all AOVs"));
    json pick = json::object();
    pick["edit"] = "aov";
    pick["aov"] = "N";
    const Session session(folder, document, {WindowSteps(pause), pick});
    ASSERT_EQ(session.run.status, 0) << Joined(session.run.lines);
    const testsupport::Picture paused = session.Get(1), normals = session.Get(2);
    ASSERT_TRUE(paused && normals);
    ASSERT_GT(Dominant(paused, 0), 5000) << "the red cube, paused";
    int lit = 0;
    for (Int32 y = 0; y < normals->GetBh(); ++y)
      for (Int32 x = 0; x < normals->GetBw(); ++x) lit += testsupport::PixelAt(normals, x, y).Sum() > 30 ? 1 : 0;
    if (all)
      EXPECT_GT(lit, 10000) << "the normals of the cube's faces";
    else
      EXPECT_EQ(lit, 0) << "nothing of the AOV rendered while paused";
  }
}

}  // namespace ipr_window_menu_test
