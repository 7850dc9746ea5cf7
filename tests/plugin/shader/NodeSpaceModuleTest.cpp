// The node space's module initialisation and free, as the host runs them around the plug-in:
// the material end node a new node material starts with, its description, the node space's
// data, the description callbacks, and a module free that leaves no registration behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "c4d_basematerial.h"
#include "host_testing_app.h"
#include "host_testing_nodes.h"
#include "maxon/datadescriptiondatabase.h"
#include "maxon/nodeslib.h"
#include "maxon/nodespaces.h"
#include "maxon/uiconversions.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/node/NodeSpaceCallbacks.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/OstrelDescriptionDatabase.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "support/NodeSpaceModule.h"

namespace node_space_module_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace dk = DescriptionKeys;
namespace dbi = maxon::DataDescriptionDefinitionDatabaseInterface;

// Adds one for a console line that holds the text, however often the text occurs in it, since the
// comparison yields 0 or 1. It serves both for messages expected a set number of times and for
// words such as "failed" that must be absent.
int ConsoleCount(const std::string& text) {
  int count = 0;
  for (const std::string& line : hosttest::ConsoleLines()) count += line.find(text) != std::string::npos;
  return count;
}

// The language is looked up under dk::STRINGS, the same id that names the string section. GetValue
// is read without a check, so the lookup relies on the host knowing that language.
maxon::LanguageRef English() { return maxon::FindLanguage(dk::STRINGS).GetValue(); }

// The entry of a description section with that identifier; empty when none.
maxon::DataDictionary Entry(const maxon::DataDescriptionDefinition& section, const char* id) {
  for (maxon::Int i = 0; i < section.GetEntryCount(); ++i) {
    // Find gives null for an entry without an identifier, which is then passed over. The first
    // match ends the search.
    const maxon::Data* identifier = section.GetEntry(i).Find(maxon::DESCRIPTION_BASE_IDENTIFIER);
    if (identifier && *identifier == maxon::Data(maxon::Id(id))) return section.GetEntry(i);
  }
  return {};
}

// Two cases fold into T(): the key is absent, or it holds a value of another type. Where a test
// has to tell an absent key from a default value, it calls Find itself and compares with nullptr.
template <class T>
T Value(const maxon::DataDictionary& entry, const maxon::Id& key) {
  const maxon::Data* value = entry.Find(key);
  const T* typed = value ? value->GetTypedPtr<T>() : nullptr;
  return typed ? *typed : T();
}

// Node templates, the console and the refusal switch are shared by the whole test program, so the
// fixture resets them around a test. It does not start the module: a test that needs it creates a
// NodeSpaceModule, whose constructor runs the initialisation and whose destructor runs the free.
class NodeSpaceModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    host_testing::ClearNodeTemplates();
    hosttest::ClearConsole();
  }
  void TearDown() override {
    // Lifted here too, because a failed ASSERT leaves a test early and the next module's free
    // would then still be refused.
    host_testing::RefuseDatabaseUnregister(false);
    // Taking the updates also discards them, so a later test that expects none does not see these.
    host_testing::TakeDescriptionUpdates();
    hosttest::ClearConsole();
  }
  // EXPECT rather than ASSERT, so one leftover does not hide the others. The node space's own
  // count has to reach zero along with the host's lists.
  static void ExpectEveryRegistryEmpty() {
    EXPECT_EQ(maxon::GetBuiltinNodeCount(), 0);
    EXPECT_TRUE(dbi::GetRegisteredDatabases().empty());
    EXPECT_EQ(maxon::MaterialNodeSpaces::GetCount(), 0);
    EXPECT_EQ(maxon::DescriptionFinalizers::GetCount(), 0);
    EXPECT_EQ(OstrelNodeSpace::GetInstance()->GetRegistrationCount(), 0);
  }
};

TEST_F(NodeSpaceModuleTest, ANewNodeMaterialHoldsTheEndNodeWithItsFourRootPortsAndPreviewSettings) {
  // Declared first and therefore destroyed last: the material is freed at the end of the test
  // while the node space is still registered.
  const NodeSpaceModule module;
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  // Adding the node space builds the graph. The calls below read their results without a check and
  // depend on this one having succeeded.
  ASSERT_TRUE(material->AddNodeSpace(NodeSpaceIds::NODESPACE));
  const maxon::GraphModelRef graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  const maxon::GraphNode end = graph.GetRoot().FindChild(maxon::Id("material"), maxon::NODE_KIND::NODE).GetValue();
  ASSERT_TRUE(end.IsValid());
  // The asset id is compared together with an empty version, so the end node has to be created
  // without one.
  EXPECT_EQ(end.GetValue(maxon::graph_attributes::ASSET_ID).GetValue(),
            maxon::Data(maxon::AssetIdWithVersion{NodeSpaceIds::MATERIAL, maxon::Id()}));

  std::vector<maxon::GraphNode> inputs;
  ASSERT_TRUE(end.GetPortList(maxon::PORT_DIR::INPUT).GetChildren(inputs, maxon::NODE_KIND::INPORT));
  const maxon::Id closure = NodeSpaceIds::DATATYPE_CLOSURE;
  const maxon::Id rgba = maxon::GetDataType<maxon::ColorA>().GetId();
  const std::vector<std::pair<std::string, maxon::Id>> expected = {
      {"shader", closure}, {"displacement", rgba}, {"viewport", closure}, {"alpha", rgba}};
  // The sizes must agree first, because the loop uses the position of an input as the index into
  // expected. The order of the ports is thus part of the check: "alpha" has to be the fourth.
  ASSERT_EQ(inputs.size(), expected.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(inputs[i].GetId().ToString().GetUtf8(), expected[i].first);
    EXPECT_EQ(inputs[i].GetValue(maxon::graph_attributes::FIXED_TYPE).GetValue(), maxon::Data(expected[i].second))
        << expected[i].first;
  }
  // Index 3 is "alpha", which starts as black with an alpha of 1. Index 0 is "shader", a closure
  // port, and that one carries no value.
  EXPECT_EQ(inputs[3].GetValue(maxon::graph_attributes::EFFECTIVE_VALUE).GetValue(),
            maxon::Data(maxon::ColorA{0.0, 0.0, 0.0, 1.0}));
  EXPECT_TRUE(inputs[0].GetValue(maxon::graph_attributes::EFFECTIVE_VALUE).GetValue().IsEmpty());
  std::vector<maxon::GraphNode> outputs;
  ASSERT_TRUE(end.GetPortList(maxon::PORT_DIR::OUTPUT).GetChildren(outputs, maxon::NODE_KIND::OUTPORT));
  EXPECT_TRUE(outputs.empty()) << "the end node has no output";
  // The preview settings are the node's own attributes, from their described defaults; the
  // ports and the settings group are not.
  struct Attribute {
    const char* id;
    maxon::Data value;
  };
  // A row with an empty Data expects that reading the id from the node succeeds but yields
  // nothing.
  for (const Attribute& attribute : {Attribute{"render_preview", maxon::Data(true)},
                                     Attribute{"render_shader_previews", maxon::Data(true)},
                                     Attribute{"viewport_preview", maxon::Data(true)},
                                     Attribute{"preview_scale", maxon::Data(Float64(1.0))},
                                     Attribute{"settings_group", maxon::Data()}, Attribute{"shader", maxon::Data()},
                                     Attribute{"alpha", maxon::Data()}})
    EXPECT_EQ(end.GetValue(maxon::Id(attribute.id)).GetValue(), attribute.value) << attribute.id;
  EXPECT_EQ(ConsoleCount("failed"), 0);
  BaseMaterial::Free(material);
}

// The description is read in three sections: strings under the language id, then the user
// interface, then the data. The same identifier joins their entries, so "preview_scale" has its
// default in the data section and its group in the user interface section.
TEST_F(NodeSpaceModuleTest, TheEndNodesDescriptionNamesItsPortsAndPreviewSettings) {
  const NodeSpaceModule module;
  const auto strings = dbi::LoadDescription(maxon::Id("en-US"), English(), NodeSpaceIds::MATERIAL).GetValue();
  EXPECT_EQ(Value<maxon::String>(Entry(strings, "net.maxon.object.base.name"), dk::TRANSLATEDSTRING),
            maxon::String("Ostrel Material"));
  EXPECT_EQ(Value<maxon::String>(Entry(strings, "alpha"), dk::TRANSLATEDSTRING), maxon::String("alpha (stacking)"));
  EXPECT_EQ(Value<maxon::String>(Entry(strings, "settings_group"), dk::TRANSLATEDSTRING), maxon::String("Ostrel"));

  const auto gui = dbi::LoadDescription(maxon::DATADESCRIPTION_CATEGORY_GUI, English(), NodeSpaceIds::MATERIAL).GetValue();
  EXPECT_EQ(Value<maxon::Id>(gui.GetInfo(), dk::INFO_MENUCATEGORY), maxon::Id("com.quandrel.ostrel.category.material"));
  for (const char* port : {"shader", "viewport"})
    EXPECT_EQ(Value<maxon::Id>(Entry(gui, port), maxon::DESCRIPTION_UI_BASE_GUITYPEID), NodeSpaceIds::HOST_UI_LINKEDPORT) << port;
  EXPECT_EQ(Value<maxon::Id>(Entry(gui, "alpha"), maxon::DESCRIPTION_UI_BASE_GUITYPEID), NodeSpaceIds::HOST_UI_COLORALPHA);
  const maxon::DataDictionary group = Entry(gui, "settings_group");
  EXPECT_EQ(Value<maxon::Int>(group, dk::GROUPCOLUMNS), 1);
  EXPECT_FALSE(Value<bool>(group, dk::GROUPDEFAULTOPEN));
  EXPECT_TRUE(Value<bool>(group, dk::SHOWGROUPINPORTLIST));

  const auto data = dbi::LoadDescription(maxon::DATADESCRIPTION_CATEGORY_DATA, English(), NodeSpaceIds::MATERIAL).GetValue();
  struct Setting {
    const char* id;
    maxon::Data value;
  };
  for (const Setting& setting : {Setting{"render_preview", maxon::Data(true)},
                                 Setting{"render_shader_previews", maxon::Data(true)},
                                 Setting{"viewport_preview", maxon::Data(true)},
                                 Setting{"preview_scale", maxon::Data(Float64(1.0))}}) {
    const maxon::DataDictionary entry = Entry(data, setting.id);
    // Find is used directly because the settings mix bool and Float64, while Value needs one type.
    // The ASSERT guards the dereference in the next line.
    ASSERT_NE(entry.Find(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE), nullptr) << setting.id;
    EXPECT_EQ(*entry.Find(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE), setting.value) << setting.id;
    // The group id has to equal the identifier of the group's own entry, "settings_group", for the
    // setting to refer to it.
    EXPECT_EQ(Value<maxon::Id>(Entry(gui, setting.id), maxon::DESCRIPTION_UI_BASE_GROUPID), maxon::Id("settings_group")) << setting.id;
    // A null result means the description gives no lower limit, and that includes the scale.
    EXPECT_EQ(entry.Find(maxon::DESCRIPTION_DATA_BASE_MINVALUE), nullptr) << setting.id;
  }
  for (const char* port : {"shader", "displacement", "viewport", "alpha"})
    EXPECT_EQ(Value<bool>(Entry(data, port), dk::CONSTANTPARAMETER), false) << port;
}

TEST_F(NodeSpaceModuleTest, TheNodeSpaceDescribesItsEndNodeRendererAndImageNode) {
  const NodeSpaceModule module;
  const auto space = maxon::MaterialNodeSpaces::Find(NodeSpaceIds::NODESPACE);
  ASSERT_NE(space, nullptr);
  const maxon::DataDictionary& data = space->data;
  EXPECT_EQ(Value<std::vector<maxon::Id>>(data, maxon::NODESPACE_MATERIALENDNODEIDS),
            std::vector<maxon::Id>{NodeSpaceIds::MATERIAL});
  EXPECT_EQ(Value<std::vector<maxon::Id>>(data, maxon::NODESPACE_MATERIALPREVIEWIDS),
            std::vector<maxon::Id>{NodeSpaceIds::MATERIAL});
  // The renderers are a vector of Data that hold an Int, unlike the vectors of Id above. Value
  // needs the exact element type, otherwise it returns an empty list.
  EXPECT_EQ(Value<std::vector<maxon::Data>>(data, maxon::NODESPACE_RENDERERS),
            std::vector<maxon::Data>{maxon::Data(maxon::Int(1029988))});
  EXPECT_EQ(Value<maxon::Id>(data, maxon::NODESPACE_IMAGENODEASSETID), NodeSpaceIds::SHADER_IMAGE);
  // The order counts: the output port, the file name, then the start and the end of the range.
  EXPECT_EQ(Value<std::vector<maxon::String>>(data, maxon::NODESPACE_IMAGENODEPORTS),
            (std::vector<maxon::String>{maxon::String("output"), maxon::String("filename"),
                                        maxon::String("timing_rangefrom"), maxon::String("timing_rangeto")}));
  // Both callbacks have to be set; they are not called here.
  EXPECT_TRUE(space->createMaterialGraph && space->configurePreviewImageRequest);
}

// Two lifetimes of the module in one test. The inner braces destroy the first one, so its free has
// run before the registries are checked. Counts of 1, 1 and 2 after the second start show that the
// registrations are made anew and not doubled.
TEST_F(NodeSpaceModuleTest, ModuleFreeEmptiesEveryRegistryAndTheModuleStartsAgain) {
  { const NodeSpaceModule module; }
  ExpectEveryRegistryEmpty();
  {
    const NodeSpaceModule again;
    EXPECT_EQ(maxon::GetBuiltinNodeCount(), 1);
    EXPECT_EQ(maxon::MaterialNodeSpaces::GetCount(), 1);
    EXPECT_EQ(maxon::DescriptionFinalizers::GetCount(), 2) << "the two ramps' finalizers";
  }
  EXPECT_EQ(ConsoleCount("failed"), 0);
}

// The refusal is switched on after the initialisation, so it meets the free that the destructor
// runs at the closing brace. The expectations fix the order of that free: the node space first,
// then the databases, and the node templates stay while a database is still registered.
TEST_F(NodeSpaceModuleTest, AFailedUnregisterGoesToTheDiagnosticOutputAndLeavesTheRegistrationsInPlace) {
  {
    const NodeSpaceModule module;
    host_testing::RefuseDatabaseUnregister();
  }
  // Lifted before the first ASSERT, so that the databases can be unregistered at the end of the
  // test.
  host_testing::RefuseDatabaseUnregister(false);
  const std::vector<std::string> diagnostics = hosttest::DiagnosticLines();
  ASSERT_EQ(diagnostics.size(), 1u);
  // The text looked for is the beginning of both database ids, so it matches whichever of the two
  // the line names.
  EXPECT_NE(diagnostics[0].find("com.quandrel.ostrel"), std::string::npos) << diagnostics[0];
  EXPECT_EQ(ConsoleCount("ERROR"), 0) << "the developers' channel, not the log";
  EXPECT_EQ(maxon::MaterialNodeSpaces::GetCount(), 0) << "the node space goes before the database";
  EXPECT_EQ(maxon::GetBuiltinNodeCount(), 1) << "the end node stays beside the database still registered";
  // The node space still counts what it registered, which is what ReleaseRegistrations gives up
  // below.
  EXPECT_GT(OstrelNodeSpace::GetInstance()->GetRegistrationCount(), 0);
  // What the refused free left behind goes now, as a second free would.
  OstrelNodeSpace::GetInstance()->ReleaseRegistrations();
  (void)dbi::UnregisterDatabase(maxon::Id("com.quandrel.ostrel"));
  (void)dbi::UnregisterDatabase(maxon::Id("com.quandrel.ostrel.endnodes"));
  ExpectEveryRegistryEmpty();
}

// The host's initialisation is called directly, since its result, false here, is part of the
// check. The matching free then has to be called by hand as well.
TEST_F(NodeSpaceModuleTest, WithoutTheResourceDescriptionsTheEndNodeStaysButNoNodeSpaceIsRegistered) {
  // The module folder is a global setting, so it is kept here and put back at the end; otherwise
  // later module starts would look in the empty folder.
  const std::string previous = GeGetPluginPath().GetString().GetUtf8();
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "tamrik_no_resources";
  // An existing folder is no error for create_directories, so one left by an earlier run does not
  // disturb the test.
  std::filesystem::create_directories(empty);
  hosttest::SetModuleFolder(empty.string());
  EXPECT_FALSE(host_testing::RunModuleInitializations());
  EXPECT_EQ(ConsoleCount("LoadResources failed"), 1);
  EXPECT_EQ(hosttest::DiagnosticLines().size(), 1u) << "the error also goes to the developers' channel";
  EXPECT_EQ(maxon::GetBuiltinNodeCount(), 1);
  // The end node's database does not depend on the resource folder, so it is registered although
  // the one filled from the resources is not.
  EXPECT_EQ(dbi::GetRegisteredDatabases(), std::vector<maxon::Id>{maxon::Id("com.quandrel.ostrel.endnodes")});
  EXPECT_EQ(maxon::MaterialNodeSpaces::GetCount(), 0);
  host_testing::FreeModuleInitializations();
  hosttest::SetModuleFolder(previous);
  ExpectEveryRegistryEmpty();
}

TEST_F(NodeSpaceModuleTest, WithoutTheEndNodeANewGraphStaysEmptyAndTheErrorIsReturned) {
  const NodeSpaceModule module;
  const auto space = maxon::MaterialNodeSpaces::Find(NodeSpaceIds::NODESPACE);
  OstrelNodeSpace::GetInstance()->ReleaseRegistrations();  // the end node's template goes
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  // The node space itself is still registered, so the call gets as far as creating the end node
  // and fails there. The error names that node's id, and it is read after the ASSERT because it
  // exists just for a failed result.
  const maxon::Result<void> added = material->AddNodeSpace(NodeSpaceIds::NODESPACE);
  ASSERT_FALSE(added);
  EXPECT_NE(added.GetError().GetMessage().GetUtf8().find("com.quandrel.ostrel.material"), std::string::npos);
  EXPECT_FALSE(material->HasNodeSpace(NodeSpaceIds::NODESPACE)) << "no half-made graph";
  BaseMaterial::Free(material);
}

TEST_F(NodeSpaceModuleTest, PreviewRequestsPickTheGradientOrTheShaderProvider) {
  // The cases are the two gradient intents, another intent, a request without an intent, and an
  // intent of the wrong type. The shader provider is the fallback for whatever is not recognised
  // as a gradient intent.
  struct Case {
    maxon::Data intent;
    const char* provider;
  };
  const Case cases[] = {
      {maxon::Data(maxon::Id("net.maxon.nodes.previewimagerequest.intent_gradientbar")),
       "com.quandrel.ostrel.gradientpreviewprovider"},
      {maxon::Data(maxon::Id("net.maxon.nodes.previewimagerequest.intent_gradientaverage")),
       "com.quandrel.ostrel.gradientpreviewprovider"},
      {maxon::Data(maxon::Id("net.maxon.nodes.previewimagerequest.intent_node2d")),
       "com.quandrel.ostrel.shaderpreviewprovider"},
      {maxon::Data(), "com.quandrel.ostrel.shaderpreviewprovider"},
      {maxon::Data(maxon::String("net.maxon.nodes.previewimagerequest.intent_gradientbar")),
       "com.quandrel.ostrel.shaderpreviewprovider"},  // not an Id: the node preview intent
  };
  for (const Case& c : cases) {
    maxon::DataDictionary request;
    // An empty Data is left out of the request, so the fourth case runs without the intent key
    // rather than with an empty value.
    if (c.intent.IsPopulated()) request.Set(maxon::PREVIEWIMAGEREQUEST_INTENT, c.intent);
    ASSERT_TRUE(ConfigurePreviewImageRequest(&request));
    EXPECT_EQ(Value<maxon::Id>(request, maxon::PREVIEWIMAGEREQUEST_PROVIDER), maxon::Id(c.provider));
  }
  // A null request is answered with false and nothing is written.
  EXPECT_FALSE(ConfigurePreviewImageRequest(nullptr));
}

TEST_F(NodeSpaceModuleTest, TheDescriptionDatabaseAnswersWhatItHolds) {
  // A local database that is not registered with the host, so no module has to be started. The
  // sections stored below are uneven on purpose of the checks: lambert gets data, user interface
  // and strings, image just the user interface.
  OstrelDescriptionDatabase database(maxon::Id("com.quandrel.ostrel.nodes"));
  const maxon::Id lambert("com.quandrel.ostrel.shader.lambert");
  const maxon::Id image("com.quandrel.ostrel.shader.image");
  // A category with nothing stored gives a valid result with an empty list, not an error.
  EXPECT_TRUE(database.GetRegisteredLanguages(maxon::DATADESCRIPTION_CATEGORY_DATA).GetValue().empty());
  ASSERT_TRUE(database.StoreSection(maxon::DATADESCRIPTION_CATEGORY_DATA, lambert, maxon::Id(), {}));
  ASSERT_TRUE(database.StoreSection(maxon::DATADESCRIPTION_CATEGORY_GUI, lambert, maxon::Id(), {}));
  ASSERT_TRUE(database.StoreSection(dk::STRINGS, lambert, maxon::Id(), {}));
  ASSERT_TRUE(database.StoreSection(maxon::DATADESCRIPTION_CATEGORY_GUI, image, maxon::Id(), {}));
  ASSERT_TRUE(database.StoreSection(maxon::DATADESCRIPTION_CATEGORY_GUI, image, maxon::Id(), {}));  // replaced, not added

  // The strings are stored under dk::STRINGS but asked for under the category "string" together
  // with a language. English finds them, an empty language counts as the default, and German finds
  // nothing.
  const maxon::Id string("string");
  EXPECT_TRUE(database.Contains(maxon::DATADESCRIPTION_CATEGORY_DATA, lambert, maxon::Id(), English()));
  EXPECT_TRUE(database.Contains(string, lambert, maxon::Id(), English()));
  EXPECT_TRUE(database.Contains(string, lambert, maxon::Id(), maxon::LanguageRef())) << "the default language";
  EXPECT_FALSE(database.Contains(string, lambert, maxon::Id(), maxon::LanguageRef{maxon::Id("de-DE")}));
  EXPECT_FALSE(database.Contains(maxon::DATADESCRIPTION_CATEGORY_DATA, image, maxon::Id(), English()));

  // The ids come back in the order they were first stored, and image appears once although it was
  // stored twice.
  EXPECT_EQ(database.GetRegisteredDescriptions(maxon::DATADESCRIPTION_CATEGORY_GUI, English()).GetValue(),
            (std::vector<maxon::IdAndVersion>{{lambert, maxon::Id()}, {image, maxon::Id()}}));
  EXPECT_EQ(database.GetRegisteredLanguages(maxon::DATADESCRIPTION_CATEGORY_GUI).GetValue(), std::vector<maxon::LanguageRef>{English()});

  // Asking for a description that is not held is no error: the result is valid and its value is
  // false.
  EXPECT_FALSE(database.UpdateDescriptions(maxon::DATADESCRIPTION_CATEGORY_DATA, image, English()).GetValue());
  EXPECT_TRUE(host_testing::TakeDescriptionUpdates().empty()) << "the host is not asked for what is not held";
  EXPECT_TRUE(database.UpdateDescriptions(maxon::DATADESCRIPTION_CATEGORY_GUI, image, English()).GetValue());
  const auto updates = host_testing::TakeDescriptionUpdates();
  ASSERT_EQ(updates.size(), 1u);
  // The request to the host carries the id given to the database's constructor and the id of the
  // description.
  EXPECT_EQ(updates[0].databaseId, maxon::Id("com.quandrel.ostrel.nodes"));
  EXPECT_EQ(updates[0].dataTypeId, image);
}

TEST_F(NodeSpaceModuleTest, TheRegisteredDatabasesAreReadOnlyAndWriteNothing) {
  const NodeSpaceModule module;
  const maxon::Id end = NodeSpaceIds::MATERIAL;
  for (const maxon::Id& id : {NodeSpaceRegistrationIds::ENDNODES_DATABASE}) {
    const std::shared_ptr<const maxon::DataDescriptionDatabaseImpl> database = dbi::FindDatabase(id);
    ASSERT_NE(database, nullptr) << id.ToString().GetUtf8();
    EXPECT_FALSE(database->IsWritableDatabase());
    EXPECT_TRUE(database->CheckUniqueAttributeName(end, maxon::Id("any.attribute")));
    EXPECT_EQ(database->GetChangeCounts(), 0);
    EXPECT_EQ(database->GetUserChangeCount(), 0);
    // Writing whole databases succeeds with nothing to do, in contrast to Write for a single
    // description, which is refused below.
    EXPECT_TRUE(database->WriteDataBases());
    EXPECT_TRUE(database->WriteUserChangedDataBases());
    // The five changing calls are made before their results are looked at, so a failed check on
    // one does not keep a later call from running.
    const maxon::Result<void> refused[] = {
        database->StoreDescription(maxon::DATADESCRIPTION_CATEGORY_DATA, English(), end, maxon::DataDescriptionDefinition()),
        database->DeleteDescription(maxon::DATADESCRIPTION_CATEGORY_DATA, English(), end),
        database->RenameId(maxon::DATADESCRIPTION_CATEGORY_DATA, end, maxon::Id("com.quandrel.ostrel.other")),
        database->RenameAttribute(end, maxon::Id("shader"), maxon::Id("surface")),
        database->Write(maxon::DATADESCRIPTION_CATEGORY_DATA, English(), end),
    };
    for (const maxon::Result<void>& result : refused) {
      // The error can be read just from a failed result, hence the ASSERT first.
      ASSERT_FALSE(result);
      EXPECT_NE(result.GetError().GetMessage().GetUtf8().find("net.maxon.error.unsupportedoperation"), std::string::npos);
    }
    // Nothing was stored or taken away by the refused calls.
    EXPECT_TRUE(database->Contains(maxon::DATADESCRIPTION_CATEGORY_DATA, end, maxon::Id(), English()));
  }
  // The host writes the user's changes of every database when it ends: nothing to do here.
  EXPECT_TRUE(dbi::WriteUserChangedDataBases());
}

}  // namespace

}  // namespace node_space_module_test
