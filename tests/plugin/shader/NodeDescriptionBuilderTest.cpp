// Node descriptions assembled entry by entry and stored in the node space's database.
#include <gtest/gtest.h>

#include "support/DescriptionDump.h"
#include "host_testing_nodes.h"
#include "maxon/uiconversions.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/node/OstrelDescriptionDatabase.h"
#include "plugin/shader/node/OstrelNodeBuilder.h"

namespace node_description_builder_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace dk = DescriptionKeys;

// Builds node descriptions through a builder and checks what its database gives back. StartNode
// opens a node, the add and set calls fill its entries, Finalize keeps a port or parameter entry,
// and StoreNodeDescriptions writes the result to the database as separate data, gui and string
// sections. The tests then load a section by its Id and node and compare it as dumped text or key
// by key. The builder writes to the database it was given, so both live together in the fixture.
const maxon::Id kNode("com.quandrel.ostrel.shader.test");

// A failed load comes back as text starting with "missing: ", so a comparison fails with the
// reason in its output instead of ending the test.
std::string Stored(const OstrelDescriptionDatabase& database, const char* section, const maxon::Id& node = kNode) {
  maxon::Result<maxon::DataDescriptionDefinition> found =
      database.LoadDescription(maxon::Id(section), maxon::LanguageRef{maxon::Id("en-US")}, node, maxon::Id(), nullptr);
  return found ? DumpDefinition(found.GetValue()) : "missing: " + found.GetError().GetMessage().GetUtf8();
}

// ASSERT_TRUE returns from this helper only: after a failed step the calling test is marked as
// failed but goes on.
void Ok(const maxon::Result<void>& result) { ASSERT_TRUE(result) << result.GetError().GetMessage().GetUtf8(); }

// The database is declared first because the builder takes its address; members are destroyed in
// reverse, so the builder goes before it.
class NodeDescriptionBuilder : public ::testing::Test {
protected:
  OstrelDescriptionDatabase database{maxon::Id("com.quandrel.ostrel.nodes")};
  OstrelNodeBuilder builder{&database};
};

// One small node through every entry operation, stored and read back section by section.
TEST_F(NodeDescriptionBuilder, StoresTheSectionsOfANode) {
  builder.StartNode(kNode);
  // Asks for a preview port. In the expected data the first output, "output", has
  // ispreviewport=true and output.r has false, so one port uses the request up.
  builder.previewPortPending = true;
  Ok(builder.SetExportedString(maxon::String("Test")));
  Ok(builder.SetMenuCategory(maxon::Id("net.maxon.nodecategory.utility")));
  // The null parent Id appears as groupid <null>, and the empty title is still stored as an empty
  // translated string.
  Ok(builder.AddGroup(maxon::Id("main_group"), maxon::String(), maxon::Id(), maxon::CString(), maxon::CString(), 2, true,
                      true, true));
  // The enable condition "mode == 1" ends up in the gui entry, while the empty show condition is
  // left out there. A group differs: it writes both conditions even when they are empty.
  Ok(builder.DescribeParameter(maxon::Id("amount"), maxon::String("Amount"), maxon::Id("float64"),
                               maxon::Id("net.maxon.ui.number"), maxon::Id("main_group"), maxon::Id("folder"), true,
                               maxon::CString("mode == 1"), maxon::CString(), maxon::Data(0.5), false, false));
  // Keeps the parameter's entry. The command, separator and outputs added after it reach the
  // database without such a call from the test.
  Ok(builder.Finalize());
  Ok(builder.AddCommand(maxon::Id("reload"), maxon::String("Reload"), maxon::Id("main_group"), maxon::CString(),
                        maxon::CString()));
  Ok(builder.AddSeparator(maxon::Id("group_7"), maxon::Id("main_group")));
  Ok(builder.AddDefaultedOutputPort(maxon::Id("output"), maxon::String("Output"), maxon::Id("float64"),
                                    maxon::Data(0.0), true));
  // No default is passed for this port, yet the data section is expected to hold 0 for it. It is
  // also the one port hidden in the node graph.
  Ok(AddOutputPort(builder, maxon::Id("output.r"), maxon::String("R"), maxon::Id("float64"), false));
  Ok(builder.StoreNodeDescriptions());

  // Ports and parameters in the order they were added, after the include of the base node. The
  // group, command and separator have no place in this section.
  EXPECT_EQ(Stored(database, "data"),
            "info: data.info.classification=id node\n"
            "base.command=id include base.identifier=id net.maxon.node.base data.base.include=id net.maxon.node.base\n"
            "base.command=id attribute base.identifier=id amount data.base.classification=id input "
            "data.base.datatype=id float64 data.base.defaultvalue=f64 0.5 constantparameter=true "
            "hideportinnodegraph=false isconverterport=false\n"
            "base.command=id attribute base.identifier=id output data.base.classification=id output "
            "data.base.datatype=id float64 data.base.defaultvalue=f64 0 constantparameter=false "
            "hideportinnodegraph=false isconverterport=true ispreviewport=true\n"
            "base.command=id attribute base.identifier=id output.r data.base.classification=id output "
            "data.base.datatype=id float64 data.base.defaultvalue=f64 0 constantparameter=false "
            "hideportinnodegraph=true isconverterport=false ispreviewport=false\n");
  // The menu category goes to the info line. Groups, commands and separators appear here, but the
  // outputs do not.
  EXPECT_EQ(Stored(database, "gui"),
            "info: ui.info.menucategory=id net.maxon.nodecategory.utility\n"
            "base.command=id include base.identifier=id net.maxon.node.base data.base.include=id net.maxon.node.base\n"
            "base.command=id group base.identifier=id main_group data.base.classification=id data "
            "ui.base.enable='' ui.base.groupcolumns=i64 2 ui.base.groupdefaultopen=true ui.base.groupid=id <null> "
            "ui.base.grouptitlebar=false ui.base.show='' ui.base.showgroupinportlist=true\n"
            "base.command=id attribute base.identifier=id amount data.base.classification=id input "
            "ui.base.enable='mode == 1' ui.base.groupid=id main_group ui.base.guitypeid=id net.maxon.ui.number "
            "ui.base.parentfolderid=id folder ui.base.parentfolderiddefaultopen=false\n"
            "base.command=id command base.identifier=id reload data.base.classification=id data "
            "ui.base.commandtype=id button ui.base.groupid=id main_group\n"
            "base.command=id separator base.identifier=id group_7 data.base.classification=id data "
            "ui.base.groupid=id main_group\n");
  // Holds an entry for whatever has a label, outputs included. The separator has none and is
  // absent, and the exported name appears in this section alone.
  EXPECT_EQ(Stored(database, "string"),
            "info: \n"
            "base.command=id include base.identifier=id net.maxon.node.base data.base.include=id net.maxon.node.base\n"
            "base.command=id exportedstring base.identifier=id net.maxon.object.base.name "
            "string.base.translatedstring=\"Test\"\n"
            "base.command=id group base.identifier=id main_group data.base.classification=id data "
            "string.base.translatedstring=\"\"\n"
            "base.command=id attribute base.identifier=id amount data.base.classification=id input "
            "string.base.translatedstring=\"Amount\"\n"
            "base.command=id command base.identifier=id reload data.base.classification=id data "
            "string.base.translatedstring=\"Reload\"\n"
            "base.command=id attribute base.identifier=id output data.base.classification=id output "
            "string.base.translatedstring=\"Output\"\n"
            "base.command=id attribute base.identifier=id output.r data.base.classification=id output "
            "string.base.translatedstring=\"R\"\n");
}

// Starting a second port before the first was finalized discards the first one, without an error
// from either call.
TEST_F(NodeDescriptionBuilder, EntriesKeepOnlyWhatWasFinalized) {
  builder.StartNode(kNode);
  Ok(builder.AddPort(kPortKindInput, maxon::Id("dropped"), maxon::String("Dropped"), maxon::Id("bool"), true));
  Ok(builder.AddPort(kPortKindInput, maxon::Id("kept"), maxon::String("Kept"), maxon::Id("bool"), true));
  // Set twice on the open entry, first 50 and then 80; the second call overwrites and does not
  // fail.
  Ok(builder.SetNamedInt(maxon::DATADESCRIPTION_CATEGORY_GUI, "com.quandrel.ostrel.ui.multiline.height", 50));
  Ok(builder.SetNamedInt(maxon::DATADESCRIPTION_CATEGORY_GUI, "com.quandrel.ostrel.ui.multiline.height", 80));
  Ok(builder.SetNamedBool(maxon::DATADESCRIPTION_CATEGORY_GUI, "", true));
  // Points into the entry still being built, so it is read before Finalize closes that entry.
  maxon::Result<maxon::DataDictionary*> gui = builder.GuiSection();
  ASSERT_TRUE(gui);
  // The comparison covers the type as well as the number: the value must have been stored as an
  // Int32.
  EXPECT_EQ(*gui.GetValue()->Find(maxon::Id("com.quandrel.ostrel.ui.multiline.height")), maxon::Data(Int32(80)))
      << "the last value of an attribute holds";
  EXPECT_EQ(*gui.GetValue()->Find(maxon::Id()), maxon::Data(true)) << "an empty key text is the null Id";
  Ok(builder.Finalize());
  Ok(builder.StoreNodeDescriptions());

  maxon::Result<maxon::DataDescriptionDefinition> data =
      database.LoadDescription(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::LanguageRef{}, kNode, maxon::Id(), nullptr);
  ASSERT_TRUE(data);
  ASSERT_EQ(data.GetValue().GetEntryCount(), 2) << "the include and the finalized port; the unfinished one left nothing";
  // Entry 0 is the include of the base node, so the port is entry 1.
  const maxon::DataDictionary& kept = data.GetValue().GetEntry(1);
  EXPECT_EQ(*kept.Find(maxon::DESCRIPTION_BASE_IDENTIFIER), maxon::Data(maxon::Id("kept")));
  EXPECT_EQ(*kept.Find(dk::CONSTANTPARAMETER), maxon::Data(false)) << "a connectable input is not constant";
}

TEST_F(NodeDescriptionBuilder, DatabaseReplacesNodesAndKnowsItsLanguage) {
  for (const char* label : {"First", "Second"}) {
    builder.StartNode(kNode);
    Ok(builder.SetExportedString(maxon::String(label)));
    Ok(builder.StoreNodeDescriptions());
  }
  // An exported string was all that was set, so one section is stored per node and no data or gui
  // section comes with it.
  EXPECT_EQ(database.GetSectionCount(), 1) << "the second store replaced the first";
  // The strings are found under the language's Id here, and under "string" in the first test.
  EXPECT_NE(Stored(database, "en-US").find("\"Second\""), std::string::npos);
  ASSERT_EQ(database.GetLanguages().size(), 1u);
  EXPECT_EQ(database.GetLanguages()[0].identifier, maxon::Id("en-US"));

  // A section Id that is neither data nor gui counts as strings, even a made-up one.
  Ok(database.StoreSection(maxon::Id("anything"), kNode, maxon::Id(), maxon::DataDescriptionDefinition()));
  EXPECT_EQ(database.GetLanguages().size(), 1u) << "any string section records en-US, once";
  // An empty definition is stored all the same, and the load below must find it.
  Ok(database.StoreSection(maxon::DATADESCRIPTION_CATEGORY_GUI, kNode, maxon::Id(), maxon::DataDescriptionDefinition()));

  maxon::Id found;
  EXPECT_TRUE(database.LoadDescription(maxon::DATADESCRIPTION_CATEGORY_GUI, maxon::LanguageRef{}, kNode, maxon::Id(), &found));
  // The last argument of a load receives the Id of the database that had the description, here the
  // one given in the fixture.
  EXPECT_EQ(found, maxon::Id("com.quandrel.ostrel.nodes"));
  EXPECT_FALSE(database.LoadDescription(maxon::DATADESCRIPTION_CATEGORY_DATA, maxon::LanguageRef{}, kNode, maxon::Id(), nullptr))
      << "no data section was stored";
  // The gui section exists for kNode, but a lookup must match the node as well as the section.
  EXPECT_FALSE(database.LoadDescription(maxon::DATADESCRIPTION_CATEGORY_GUI, maxon::LanguageRef{}, maxon::Id("other"), maxon::Id(), nullptr));
}

// One call has two effects: the group and its buttons go into the description, and the three
// preset commands go into the host's command registry for the current node.
TEST_F(NodeDescriptionBuilder, PresetsGroupRegistersItsCommands) {
  builder.StartNode(maxon::Id("com.quandrel.ostrel.shader.standard_surface"));
  Ok(builder.AddPresetsGroup("standard_surface"));
  Ok(builder.StoreNodeDescriptions());
  const std::string gui = Stored(database, "gui", maxon::Id("com.quandrel.ostrel.shader.standard_surface"));
  // The group is expected with three columns, closed at first and with a title bar. The text has
  // to match the dump's key order exactly.
  EXPECT_NE(gui.find("base.identifier=id presets_group data.base.classification=id data ui.base.enable='' "
                     "ui.base.groupcolumns=i64 3 ui.base.groupdefaultopen=false ui.base.groupid=id <null> "
                     "ui.base.grouptitlebar=true ui.base.show='' ui.base.showgroupinportlist=false"),
            std::string::npos)
      << gui;
  for (const char* command : {"load_preset", "save_preset", "delete_preset"}) {
    EXPECT_NE(gui.find(std::string("base.identifier=id ") + command), std::string::npos) << command;
    // The lookup uses the Id given to StartNode, so the commands must have been registered on that
    // node.
    EXPECT_TRUE(host_testing::FindNodeCommand(maxon::Id("com.quandrel.ostrel.shader.standard_surface"), maxon::Id(command)))
        << command;
  }
}

}  // namespace

}  // namespace node_description_builder_test
