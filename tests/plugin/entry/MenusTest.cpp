// The plug-in's menus in the host's menu resources, built by the real plug-in when the host
// asks (and again): one "Ostrel" menu per place, the placement preference, menus without
// anchors, and the material manager's tree of shader commands from renderer metadata, also
// after a reload of the renderer's plug-ins.
#include <gtest/gtest.h>

#include <string>

#include "c4d.h"
#include "host_testing_menus.h"
#include "ox_testing_metadata.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/files/SearchPaths.h"
#include "support/StartedPluginFixture.h"
#include "support/TempFolderTree.h"

namespace menus_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Shaders that ask for commands: levels from their menu paths, an id two shaders share (each
// lists it under its own path), one without id.
constexpr const char* kShaderMetadata = R"(
node flat
c4d_label STRING "Flat"
c4d_use_label_as_alias BOOL true
c4d_command_id INT 1999201
c4d_menu STRING "my_shaders"

node lambert
c4d_command_id INT 1999202
c4d_menu STRING "my_shaders"

node utility
c4d_command_id INT 1999203
c4d_menu STRING "a//b"

node image
c4d_command_id INT 1999204
c4d_menu STRING "Zeta/"

node multiply
c4d_command_id INT 1999205

node add
c4d_command_id INT 1999205
c4d_menu STRING "shared"

node subtract
c4d_menu STRING "my_shaders"
)";

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class Menus : public StartedPluginTest {
protected:
  void SetUp() override {
    hosttest::ResetMenus();
    StartedPluginTest::SetUp();
  }
  void TearDown() override {
    StartedPluginTest::TearDown();
    hosttest::ResetMenus();
    // The core keeps metadata it has read for the life of the process: the shaders' command
    // items go, so that a later run of the reload test starts without their commands.
    for (const char* node : {"flat", "lambert", "utility", "image", "multiply", "add", "subtract"})
      for (const char* key : {"c4d_label", "c4d_use_label_as_alias", "c4d_command_id", "c4d_menu"})
        OxTestingForgetEntryMetadata(node, key);
  }
  // The renderer's plug-in path of the document names a folder with the shaders' metadata.
  void AddShaderMetadata() {
    folders.AddFile("shaders/menus_test.mtd", kShaderMetadata);
    ASSERT_TRUE(Command(1039333)->Execute(doc, nullptr));
    BaseContainer* settings = GetVideoPostContainer(kRendererVideoPostId, doc, false);
    ASSERT_NE(settings, nullptr);
    settings->SetString(kPluginSearchPathId, String(folders.Path("shaders")));
  }
  static Int32 CommandCount() { return static_cast<Int32>(FilterPluginList(PLUGINTYPE_COMMAND).size()); }

  TempFolderTree folders;
};

constexpr const char* kEditorMenu = R"([IDS_EDITOR_FILE]
  IDM_NEU
  IDM_OEFFNE
  IDM_SPEICHERN
[IDS_EDITOR_CREATE]
  PLUGIN_CMD_5159
  PLUGIN_CMD_5103
[IDS_EDITOR_PLUGINS]
  IDM_PLUGINMANAGER
  [Ostrel]
    PLUGIN_CMD_1038645
    PLUGIN_CMD_1035984
    PLUGIN_CMD_1034624
    PLUGIN_CMD_1032509
    PLUGIN_CMD_1033693
    PLUGIN_CMD_1055097
    PLUGIN_CMD_1040909
    PLUGIN_CMD_1030371
    PLUGIN_CMD_1040497
    PLUGIN_CMD_1032195
    PLUGIN_CMD_1032533
    PLUGIN_CMD_1034460
    PLUGIN_CMD_1041492
    PLUGIN_CMD_1034399
  IDM_PLUGINS
  IDM_SCRIPTMANAGER
[IDS_EDITOR_WINDOW]
  IDM_CONSOLE
)";

TEST_F(Menus, TwoBuildsLeaveOneOstrelMenuInEachPlace) {
  for (int build = 0; build < 2; ++build) EXPECT_EQ(Message(C4DPL_BUILDMENU), -1);
  EXPECT_EQ(hosttest::MenuText("M_EDITOR"), kEditorMenu);
  for (const char* name : {"M_EDITOR_BP", "M_EDITOR_USER1", "M_EDITOR_USER2", "M_EDITOR_USER3", "M_EDITOR_USER4",
                           "M_EDITOR_USER5", "M_CONSOLE", "M_MATERIAL_MANAGER"})
    EXPECT_EQ(Count(hosttest::MenuText(name), "[Ostrel]"), 1u) << name;
  // The pipeline layout's menu stands in for the plug-ins menu.
  EXPECT_NE(hosttest::MenuText("M_EDITOR_BP").find("[IDS_EDITOR_PIPELINE]\n  IDM_PLUGINMANAGER\n  [Ostrel]"),
            std::string::npos);
  // The console's plug-ins menu is found inside its Extras menu.
  EXPECT_NE(hosttest::MenuText("M_CONSOLE").find(R"(    [Ostrel]
      PLUGIN_CMD_1041492
      PLUGIN_CMD_1034399
    IDM_PLUGINS)"),
            std::string::npos)
      << hosttest::MenuText("M_CONSOLE");
}

TEST_F(Menus, ThePreferencePutsTheMenuAtTheTopLevelWhereAnAnchorOrAnOldMenuIs) {
  GetOstrelPreferences()->SetBool(POSTREL_MAIN_MENU, true);
  // A layout with an earlier "Ostrel" menu but none of the anchors, and one with neither.
  BaseContainer stale;
  stale.InsData(4, GeData(String("Ostrel")));
  stale.InsData(3, GeData(String("PLUGIN_CMD_1")));
  BaseContainer withOldMenu;
  withOldMenu.InsData(5, GeData(stale));
  hosttest::SetMenuResource("M_EDITOR_USER1", &withOldMenu);
  BaseContainer bare;
  bare.InsData(3, GeData(String("IDM_NEU")));
  hosttest::SetMenuResource("M_EDITOR_USER2", &bare);
  hosttest::SetMenuResource("M_EDITOR_USER3", nullptr);

  for (int build = 0; build < 2; ++build) Message(C4DPL_BUILDMENU);
  const std::string editor = hosttest::MenuText("M_EDITOR");
  EXPECT_NE(editor.find("  IDM_SCRIPTMANAGER\n[Ostrel]\n  PLUGIN_CMD_1038645"), std::string::npos) << editor;
  EXPECT_EQ(Count(editor, "[Ostrel]"), 1u);
  const std::string refreshed = hosttest::MenuText("M_EDITOR_USER1");
  EXPECT_EQ(Count(refreshed, "[Ostrel]"), 1u);
  EXPECT_EQ(refreshed.find("PLUGIN_CMD_1\n"), std::string::npos) << "the old content goes";
  EXPECT_NE(refreshed.find("PLUGIN_CMD_1034399"), std::string::npos);
  EXPECT_EQ(hosttest::MenuText("M_EDITOR_USER2"), "IDM_NEU\n");
  // The console ignores the preference.
  EXPECT_NE(hosttest::MenuText("M_CONSOLE").find("    [Ostrel]"), std::string::npos);
}

TEST_F(Menus, NothingIsBuiltBeforeTheStart) {
  const std::string before = hosttest::MenuText("M_EDITOR");
  hosttest::EndModule();
  Int32 version = 2024400;
  ASSERT_EQ(c4d_main(C4DPL_INIT_SYS, const_cast<char*>(TAMRIK_PLUGIN_DIR), nullptr, &version), 1);
  ASSERT_EQ(Message(C4DPL_INIT_SYS_MSG), 1);
  Message(C4DPL_BUILDMENU);
  EXPECT_EQ(hosttest::MenuText("M_EDITOR"), before);
}

constexpr const char* kMaterialManagerMenu = R"([IDS_MATERIAL_MANAGER_FILE]
  IDM_MNEU
  [IDS_SHADER]
    PLUGIN_CMD_5703
  [Ostrel]
    [A]
      []
        [B]
          PLUGIN_CMD_1999203
    [Hair]
      PLUGIN_CMD_1060015
    [My shaders]
      PLUGIN_CMD_1999201
      PLUGIN_CMD_1999202
    [Shared]
      PLUGIN_CMD_1999205
    [Surface]
      PLUGIN_CMD_1060012
      PLUGIN_CMD_1060011
      PLUGIN_CMD_1060010
      PLUGIN_CMD_1060013
      PLUGIN_CMD_1060014
    [Undefined]
      PLUGIN_CMD_1999205
    [Volume]
      PLUGIN_CMD_1060016
    [Zeta]
      PLUGIN_CMD_1999204
  IDM_MLOAD
[IDS_MATERIAL_MANAGER_EDIT]
  IDM_MCOPY
)";

// The surface, hair and volume shaders of the plug-in's own renderer metadata offer new
// materials in the material manager's menu, each through a command of its own.
TEST_F(Menus, TheShippedShadersOfferNewMaterials) {
  Message(C4DPL_BUILDMENU);
  const std::string menu = hosttest::MenuText("M_MATERIAL_MANAGER");
  for (const char* entry : {"[Surface]", "PLUGIN_CMD_1060010", "[Hair]", "PLUGIN_CMD_1060015", "[Volume]",
                            "PLUGIN_CMD_1060016"})
    EXPECT_NE(menu.find(entry), std::string::npos) << entry << "\n" << menu;
  BasePlugin* surface = FindPlugin(1060010, PLUGINTYPE_COMMAND);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetName().GetUtf8(), "standard_surface");
  ASSERT_TRUE(Command(1060010)->Execute(doc, nullptr));
  BaseMaterial* made = doc->GetFirstMaterial();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetName().GetUtf8(), "standard_surface");
}

// The core keeps metadata it read for the life of the process: one test reads the shaders'
// metadata, through a reload of the renderer's plug-ins as a user's change of the plug-in
// path does. The shipped shaders' commands (Hair, Surface, Volume) sit beside the test's.
TEST_F(Menus, ShaderCommandsOfAReloadFormTheMaterialManagerTree) {
  ASSERT_TRUE(Command(1039333)->Execute(doc, nullptr));
  Message(C4DPL_BUILDMENU);
  EXPECT_EQ(FindPlugin(1999201, PLUGINTYPE_COMMAND), nullptr);
  AddShaderMetadata();
  EXPECT_EQ(Message(1033674), 1);
  EXPECT_EQ(hosttest::MenuUpdates(), 1);
  EXPECT_EQ(Count(hosttest::MenuText("M_EDITOR"), "[Ostrel]"), 1u);
  EXPECT_EQ(hosttest::MenuText("M_MATERIAL_MANAGER"), kMaterialManagerMenu);
  EXPECT_EQ(FindPlugin(1999201, PLUGINTYPE_COMMAND)->GetName().GetUtf8(), "Flat");
  EXPECT_EQ(FindPlugin(1999202, PLUGINTYPE_COMMAND)->GetName().GetUtf8(), "lambert");
  const bool addFirst = HashName("add") < HashName("multiply");
  EXPECT_EQ(FindPlugin(1999205, PLUGINTYPE_COMMAND)->GetName().GetUtf8(), addFirst ? "add" : "multiply")
      << "a shared id goes to the lower entry id";

  const Int32 commands = CommandCount();
  Message(C4DPL_BUILDMENU);
  EXPECT_EQ(CommandCount(), commands) << "a second build registers nothing";
  EXPECT_EQ(hosttest::MenuText("M_MATERIAL_MANAGER"), kMaterialManagerMenu);
}

}  // namespace

}  // namespace menus_test
