// The plug-in's general commands, status icons and element commands as the start registers
// them: ids, info flags, icons, names, and the state every command reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/commands/OstrelMaterialBrowserCommand.h"
#include "support/StartedPluginFixture.h"

namespace command_registration_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using CommandRegistration = StartedPluginTest;

struct CommandCase {
  Int32 id;
  Int32 info;
  bool icon;
};

// Commands of this area in their rows (name: the string resource of the id, empty help).
const CommandCase kCommands[] = {
    {1034280, 536870912, true},  {1041492, 268435456, true},  {1034399, 268435456, true},
    {1038578, 536870912, false}, {1038645, 268435456, true},  {1039333, 268435456, true},
    {1058442, 268435456, true},  {1040909, 268435456, true},  {1035984, 268435456, true},
    {1058953, 268435456, false}, {1035713, 268435456, false}, {1035712, 268435456, false},
    {1036354, 268435456, false}, {1033676, 268435456, true},  {1063479, 268435456, false},
    {1063480, 268435456, false}, {1039072, 268435456, false}, {1058941, 268435456, false},
    {1058942, 268435456, false}, {1058943, 268435456, false}, {1058944, 268435456, false},
    {1058945, 268435456, false}, {1039255, 268435456, true},  {1038816, 268435456, false},
    {1050719, 268435456, true},
    // Scene export and its dialog, the texture manager; the material import has no icon.
    {1029993, 268435456, true},  {1032533, 268435456, true},  {1034460, 268435456, true},
    {1053547, 268435456, false},
    // The interactive-render window and the two network editors with their commands.
    {1032195, 268435456, true},  {1033989, 268435456, false}, {1039772, 268435456, false},
    {1036619, 268435456, false}, {1035620, 268435456, false}, {1039770, 268435456, false},
    {1039771, 268435456, false}, {1035633, 268435456, false}, {1037823, 268435456, false},
    {1038078, 268435456, false}, {1039812, 268435456, false}, {1053625, 268435456, false},
    {1060654, 268435456, false}, {1054350, 268435456, false}, {1040797, 268435456, false},
    {1040801, 268435456, false}, {1040802, 268435456, false}, {1040803, 268435456, false},
    {1053626, 268435456, false}, {1060655, 268435456, false}, {1041536, 268435456, false},
    {1041537, 268435456, false},
};

TEST_F(CommandRegistration, EveryRowIsRegisteredWithItsInfoIconAndResourceName) {
  BaseDocument* other = BaseDocument::Alloc();
  for (const CommandCase& row : kCommands) {
    SCOPED_TRACE(row.id);
    const BasePlugin* plugin = FindPlugin(row.id, PLUGINTYPE_COMMAND);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetInfo(), row.info);
    EXPECT_EQ(plugin->GetRegistration().icon != nullptr, row.icon);
    EXPECT_EQ(plugin->GetName().GetUtf8(), GeLoadString(row.id).GetUtf8());
    EXPECT_FALSE(plugin->GetName().GetUtf8().empty());
    EXPECT_TRUE(plugin->GetRegistration().help.GetUtf8().empty());
    // Never disabled, ticked or hidden, whatever the document.
    EXPECT_EQ(Command(row.id)->GetState(doc, nullptr), CMD_ENABLED);
    EXPECT_EQ(Command(row.id)->GetState(other, nullptr), CMD_ENABLED);
  }
  BaseDocument::Free(other);
}

TEST_F(CommandRegistration, StatusIconsAreTheFilesAndTheirSmallCopies) {
  const std::pair<Int32, Int32> icons[] = {{1038707, 16}, {1039067, 0}, {1054549, 16}, {1055777, 0},
                                           {1055778, 16}, {1056815, 0}, {1056816, 16}};
  for (const auto& [id, size] : icons) {
    SCOPED_TRACE(id);
    const IconRegistration* icon = FindIcon(id);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->bitmap, nullptr);
    if (size) {
      EXPECT_EQ(icon->bitmap->GetBw(), size);
      EXPECT_EQ(icon->bitmap->GetBh(), size);
      EXPECT_EQ(icon->bitmap->GetBt(), 24);
    } else {
      EXPECT_GT(icon->bitmap->GetBw(), 16) << "the file at full size";
    }
  }
}

TEST_F(CommandRegistration, DriverAndLightCommandsComeBeforeTheirObjects) {
  std::vector<std::pair<Int32, PLUGINTYPE>> order;
  for (BasePlugin* plugin = GetFirstPlugin(); plugin; plugin = plugin->GetNext())
    order.emplace_back(plugin->GetID(), plugin->GetPluginType());
  auto at = [&](Int32 id, PLUGINTYPE type) {
    return std::find(order.begin(), order.end(), std::pair{id, type}) - order.begin();
  };
  EXPECT_LT(at(1040909, PLUGINTYPE_COMMAND), at(1030141, PLUGINTYPE_OBJECT));
  EXPECT_LT(at(1035984, PLUGINTYPE_COMMAND), at(1030424, PLUGINTYPE_OBJECT));
  // The general commands follow the volume object.
  EXPECT_LT(at(1033693, PLUGINTYPE_OBJECT), at(1034280, PLUGINTYPE_COMMAND));
  EXPECT_LT(at(1034280, PLUGINTYPE_COMMAND), at(1058442, PLUGINTYPE_COMMAND));
  // The material conversions come with the graph-view nodes: after the scatter object, in
  // their own order.
  const Int32 conversions[] = {1058941, 1058942, 1058943, 1063479, 1063480, 1058944, 1058945};
  EXPECT_LT(at(1055097, PLUGINTYPE_OBJECT), at(conversions[0], PLUGINTYPE_COMMAND));
  for (size_t i = 1; i < std::size(conversions); ++i)
    EXPECT_LT(at(conversions[i - 1], PLUGINTYPE_COMMAND), at(conversions[i], PLUGINTYPE_COMMAND)) << conversions[i];
}

}  // namespace

}  // namespace command_registration_test
