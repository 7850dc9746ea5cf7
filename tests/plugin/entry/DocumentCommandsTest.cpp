// Commands that act on the document, run through the plug-in's own registrations: the
// renderer as render engine, cameras with the renderer tag and their types, lights, drivers,
// unused light groups, and the sub-menus the host shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/objects/OstrelLight.h"
#include "plugin/registry/LightGroupTable.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/StartedPluginFixture.h"

namespace document_commands_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Runs the plug-in's commands on the fixture's document and reads the outcome from that document,
// from what the host recorded, or from the menu container a command fills. A command is fetched by
// plug-in id and run with Execute or, for one entry of its sub-menu, with ExecuteSubID; several of
// those sub ids are hashes of renderer type names. SubMenuOf and Entries turn a menu into lines of
// text, so order and wording are compared together. Event and dialog records belong to the host,
// so they are reset just before the step they are to measure.
Int32 Hash(const char* name) { return static_cast<Int32>(HashName(name)); }

using DocumentCommands = StartedPluginTest;

// The sub-menu a command hands to the host.
BaseContainer SubMenuOf(CommandData* command, BaseDocument* doc) {
  BaseContainer host;
  EXPECT_TRUE(command->GetSubContainer(doc, host, nullptr));
  const BaseContainer* menu = host.GetContainerInstance(CMD_SUBMENU_CONTAINER);
  // Returned as a copy because the menu belongs to the local host container. A command that fills
  // in no sub-menu gives an empty container, so a comparison fails instead of the test crashing.
  return menu ? *menu : BaseContainer();
}

// "id: text" per entry after the title.
std::vector<std::string> Entries(const BaseContainer& menu) {
  std::vector<std::string> entries;
  // Walks by position because ids repeat: separators share id 0, and a lookup by id could not tell
  // them apart. An id of -1 marks the end.
  for (Int index = 0; menu.GetIndexId(index) != -1; ++index) {
    const Int32 id = menu.GetIndexId(index);
    const GeData* data = menu.GetIndexData(index);
    if (id == CMD_SUBMENU_TITLE) continue;
    // A nested menu appears as its title in brackets, as in "1005: [Material]", and a separator as
    // "0: " with no text.
    entries.push_back(std::to_string(id) + ": " +
                      (data->GetType() == DA_CONTAINER ? "[" + data->GetContainer()->GetString(CMD_SUBMENU_TITLE).GetUtf8() + "]"
                                                       : data->GetString().GetUtf8()));
  }
  return entries;
}

TEST_F(DocumentCommands, RendererCommandMakesTheRendererTheEngineOnce) {
  RenderData* renderData = doc->GetActiveRenderData();
  ASSERT_NE(renderData, nullptr);
  ASSERT_EQ(renderData->FindVideoPost(kRendererVideoPostId), nullptr);
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(Command(1039333)->Execute(doc, nullptr));
    EXPECT_EQ(renderData->GetDataInstance()->GetInt32(RDATA_RENDERENGINE), kRendererVideoPostId);
  }
  Int32 count = 0;
  // Counted by hand because FindVideoPost gives back one post and would not show that the second
  // run had added another.
  for (BaseVideoPost* post = renderData->GetFirstVideoPost(); post; post = post->GetNext())
    if (post->GetType() == kRendererVideoPostId) ++count;
  EXPECT_EQ(count, 1);
}

TEST_F(DocumentCommands, CameraTypesSetProjectionAndTagAsTheirSubIdsSay) {
  struct Case {
    Int32 subid;  // 0: the command itself
    Int32 projection;
    bool typeOnTag;
  };
  // 204996153 changes the projection and also stores a type on the tag; the cyl_camera hash stores
  // a type and leaves the projection at 0; 1559999735 ends up like the plain command.
  const Case cases[] = {{0, 0, false}, {204996153, 1, true}, {1559999735, 0, false}, {Hash("cyl_camera"), 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subid);
    CommandData* command = Command(1038645);
    ASSERT_TRUE(c.subid ? command->ExecuteSubID(doc, c.subid, nullptr) : command->Execute(doc, nullptr));
    // The commands leave what they made as the active object, which is how this and the next test
    // get hold of it.
    BaseObject* camera = doc->GetActiveObject();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetType(), Ocamera);
    EXPECT_EQ(camera->GetDataInstance()->GetInt32(1001), c.projection);
    BaseTag* tag = camera->GetTag(kOstrelObjectTagId);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(doc->GetActiveTag(), tag);
    const BaseContainer* data = tag->GetDataInstance();
    // The default of false makes a tag without the entry count as one that sets no type, so 101001
    // is compared just for the two cases that store it.
    EXPECT_EQ(data->GetBool(101002, false), c.typeOnTag);
    if (c.typeOnTag) { EXPECT_EQ(data->GetInt32(101001, 0), c.subid); }
  }
}

TEST_F(DocumentCommands, LightAndDriverCommandsMakeTheirTypes) {
  ASSERT_TRUE(Command(1035984)->Execute(doc, nullptr));
  BaseObject* light = doc->GetActiveObject();
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->GetDataInstance()->GetInt32(OSTREL_LIGHT_TYPE), Hash("point_light"));
  // The sub id is the type itself: the hash passed here is the value that ends up in
  // OSTREL_LIGHT_TYPE.
  ASSERT_TRUE(Command(1035984)->ExecuteSubID(doc, Hash("quad_light"), nullptr));
  EXPECT_EQ(doc->GetActiveObject()->GetDataInstance()->GetInt32(OSTREL_LIGHT_TYPE), Hash("quad_light"));

  ASSERT_TRUE(Command(1040909)->Execute(doc, nullptr));
  BaseObject* exr = doc->GetActiveObject();
  ASSERT_EQ(exr->GetType(), kOstrelDriverObjectId);
  EXPECT_EQ(exr->GetDataInstance()->GetInt32(DRIVER_TYPE), Hash("driver_exr"));
  ASSERT_NE(exr->GetDown(), nullptr);
  EXPECT_EQ(exr->GetDown()->GetName().GetUtf8(), "beauty");

  // 100 is a fixed entry id and no name hash; it gives a driver with its own name and denoising
  // switched on.
  ASSERT_TRUE(Command(1040909)->ExecuteSubID(doc, 100, nullptr));
  BaseObject* denoiser = doc->GetActiveObject();
  EXPECT_EQ(denoiser->GetName().GetUtf8(), "Ostrel denoiser driver");
  EXPECT_TRUE(denoiser->GetDataInstance()->GetBool(DRIVER_DENOISE));
  ASSERT_TRUE(Command(1040909)->ExecuteSubID(doc, Hash("driver_png"), nullptr));
  EXPECT_EQ(doc->GetActiveObject()->GetDataInstance()->GetInt32(DRIVER_TYPE), Hash("driver_png"));
}

TEST_F(DocumentCommands, UnusedLightGroupsGoAndOpenWindowsAreTold) {
  // One light in "used", one in "default"; "empty" has none.
  ASSERT_TRUE(Command(1035984)->Execute(doc, nullptr));
  ASSERT_TRUE(Command(1035984)->Execute(doc, nullptr));
  BaseObject* light = doc->GetActiveObject();
  light->SetName(String("used"));
  LightGroupTable table;
  table.Collect(doc);
  // The group takes the light's name, so the light has to be renamed before this call.
  ASSERT_NE(AssignLightOwnGroup(table, doc, light), nullptr);
  // Add changes the table in memory; the command works on the document, so it has nothing to
  // remove until Store.
  table.Add("empty");
  table.Store(doc);
  hosttest::ResetEvents();

  ASSERT_TRUE(Command(1058442)->Execute(doc, nullptr));
  // Read afresh from the document, since the first table still holds "empty".
  LightGroupTable after;
  after.Collect(doc);
  EXPECT_FALSE(after.Contains("empty"));
  EXPECT_TRUE(after.Contains("used"));
  const auto events = hosttest::PostedSpecialEvents();
  ASSERT_EQ(events.size(), 1u);
  // The event id is the one the light sub-menu lists for the Light Manager.
  EXPECT_EQ(events[0].id, 1039255);
  EXPECT_EQ(events[0].p1, 1067u);

  // Nothing unused: nothing written, nobody told.
  hosttest::ResetEvents();
  ASSERT_TRUE(Command(1058442)->Execute(doc, nullptr));
  EXPECT_TRUE(hosttest::PostedSpecialEvents().empty());
  EXPECT_EQ(hosttest::EventAddCount(), 0);
}

TEST_F(DocumentCommands, SubMenusListTheirEntriesInOrder) {
  const BaseContainer flush = SubMenuOf(Command(1034280), doc);
  EXPECT_EQ(flush.GetString(1).GetUtf8(), "Flush caches");
  EXPECT_EQ(Entries(flush), (std::vector<std::string>{"1000: Textures", "1001: Skydome lights", "1002: Quad lights",
                                                       "1003: All", "0: ", "1004: Substance texture cache"}));
  const BaseContainer help = SubMenuOf(Command(1034399), doc);
  EXPECT_EQ(Entries(help),
            (std::vector<std::string>{"1000: User Guide", "1001: Tutorials", "0: ", "1002: Ostrel Renderer website",
                                      "1003: Ostrel Community", "0: ", "1010: Quorvex...", "0: ",
                                      "1008: Release Notes", "1009: About Tamrik"}));
  const std::vector<std::string> light = Entries(SubMenuOf(Command(1035984), doc));
  // The light types are not compared here, just the two entries after them; the size check also
  // keeps size() - 2 from wrapping round, as it is unsigned.
  ASSERT_GE(light.size(), 3u);
  EXPECT_EQ(light[light.size() - 2], "0: ");
  EXPECT_EQ(light.back(), "1039255: Light Manager...");
  const std::vector<std::string> driver = Entries(SubMenuOf(Command(1040909), doc));
  EXPECT_EQ(driver.back(), "100: EXR driver for Ostrel denoiser");
  const std::vector<std::string> cameras = Entries(SubMenuOf(Command(1038645), doc));
  EXPECT_NE(std::find(cameras.begin(), cameras.end(), "204996153: Orthographic"), cameras.end());

  const BaseContainer utilities = SubMenuOf(Command(1041492), doc);
  EXPECT_EQ(Entries(utilities), (std::vector<std::string>{"1005: [Material]", "0: ", "1006: Flush Caches", "0: ",
                                                           "1000: Bake Texture...", "1001: Bake Geometry...",
                                                           "1002: Setup cryptomatte"}));
  const BaseContainer* material = utilities.GetContainerInstance(1005);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(Entries(*material), (std::vector<std::string>{"2021: Import...", "2020: Export...", "0: ",
                                                           "2100: [Convert]", "2101: [Script]"}));
  const std::vector<std::string> convert = Entries(*material->GetContainerInstance(2100));
  // Separators count among the 14, and the one at index 3 means three entries stand before it.
  EXPECT_EQ(convert.size(), 14u);
  EXPECT_EQ(convert[3], "0: ");
  // The string id is also the id of the command this entry runs: 2008 goes to 1058953, as the next
  // test checks.
  EXPECT_EQ(convert[4], "2008: " + GeLoadString(1058953).GetUtf8());
  EXPECT_EQ(convert.back(), "2004: " + GeLoadString(1039072).GetUtf8());

  // A Team Render process offers the flush alone.
  hosttest::SetVersionType(VERSIONTYPE_NET_CLIENT);
  EXPECT_EQ(Entries(SubMenuOf(Command(1041492), doc)), (std::vector<std::string>{"1006: Flush Caches", "0: "}));
}

TEST_F(DocumentCommands, UtilitiesAndHelpRunWhatTheirEntriesName) {
  std::vector<std::pair<Int32, Int32>> ran;
  // Records the command and sub id of each call. The lambda holds ran by reference, so it must be
  // taken out before ran goes out of scope.
  SetCommandHandler([&](BasePlugin* plugin, Int32 subid) {
    ran.emplace_back(plugin->GetID(), subid);
    return true;
  });
  // Commands of other areas are asked for by id: registered here as empty commands.
  for (const Int32 id : {1041323, 1051627, 1038816, 1039072, 1058941, 1058942, 1058943, 1063479, 1063480, 1051481,
                         1053547, 1039255})
    if (!FindPlugin(id, PLUGINTYPE_COMMAND)) RegisterCommandPlugin(id, String("other"), 0, nullptr, String(), std::make_unique<CommandData>().release());

  // The expected sub id is 0 except for 3000 and 3004, which name one cache: they run the flush
  // command with 1000 and 1004, its Textures and Substance entries.
  const std::pair<Int32, std::pair<Int32, Int32>> utilities[] = {
      {1000, {1041323, 0}}, {1001, {1051627, 0}}, {1006, {1034280, 0}}, {2000, {1036354, 0}}, {2003, {1038816, 0}},
      {2004, {1039072, 0}}, {2005, {1058941, 0}}, {2006, {1058942, 0}}, {2007, {1058943, 0}}, {2008, {1058953, 0}},
      {2009, {1035713, 0}}, {2010, {1035712, 0}}, {2011, {1063479, 0}}, {2012, {1063480, 0}}, {2020, {1051481, 0}},
      {2021, {1053547, 0}}, {3000, {1034280, 1000}}, {3004, {1034280, 1004}}};
  for (const auto& [subid, expected] : utilities) {
    SCOPED_TRACE(subid);
    ran.clear();
    EXPECT_TRUE(Command(1041492)->ExecuteSubID(doc, subid, nullptr));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0], expected);
  }
  ran.clear();
  // An unknown sub id still answers true and runs nothing.
  EXPECT_TRUE(Command(1041492)->ExecuteSubID(doc, 4242, nullptr));
  EXPECT_TRUE(ran.empty());

  // A script that is not installed is named in a warning.
  hosttest::ResetUserInterface();
  Command(1041492)->ExecuteSubID(doc, 1002, nullptr);
  ASSERT_EQ(hosttest::Dialogs().size(), 1u);
  EXPECT_NE(hosttest::Dialogs()[0].text.find("ostrel_setup_cryptomatte.py"), std::string::npos);

  EXPECT_TRUE(Command(1034399)->ExecuteSubID(doc, 1009, nullptr));
  EXPECT_EQ(ran.back(), (std::pair<Int32, Int32>{1033676, 0}));
  Command(1034399)->ExecuteSubID(doc, 1008, nullptr);
  // Runs after the release notes, yet their page stays the last address opened: this entry shows
  // the dialog in mode 2 instead.
  Command(1034399)->ExecuteSubID(doc, 1010, nullptr);
  ASSERT_FALSE(hosttest::OpenedAddresses().empty());
  EXPECT_EQ(hosttest::OpenedAddresses().back(), StringToStdString(HelpPageUrl("4.7.7.1")));
  EXPECT_EQ(OxTestingQMRDialogMode(), 2);
  Command(1035984)->ExecuteSubID(doc, 1039255, nullptr);
  EXPECT_EQ(ran.back(), (std::pair<Int32, Int32>{1039255, 0}));
  SetCommandHandler(nullptr);
}

}  // namespace

}  // namespace document_commands_test
