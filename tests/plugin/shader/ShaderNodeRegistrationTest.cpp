// The shader nodes registered at plug-in start: one per visible renderer shader, in the menu
// categories kept as category assets of the user's preferences, with their output ports,
// and the reference node; a failed pass leaves no node behind.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "c4d_basematerial.h"
#include "hostapp/host.h"
#include "host_testing_app.h"
#include "host_testing_nodes.h"
#include "maxon/assets.h"
#include "maxon/datadescriptiondatabase.h"
#include "maxon/nodeslib.h"
#include "maxon/uiconversions.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/node/NodeDescriptionKeys.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/OstrelDescriptionDatabase.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shadernodes/OwnShaderEntries.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "support/NodeSpaceModule.h"
#include "support/RegistryFixture.h"
#include "support/TempFolderTree.h"

namespace shader_node_registration_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace dk = DescriptionKeys;
namespace dbi = maxon::DataDescriptionDefinitionDatabaseInterface;

// Expects the short entry name, such as "image", and puts the prefix shared by the shader nodes in
// front of it.
maxon::Id Node(const char* entry) { return maxon::Id(maxon::String(std::string("com.quandrel.ostrel.shader.") + entry)); }

// A description that cannot be loaded comes back as an empty definition. NodeName then finds no
// entries and answers with an empty text, which is how the tests recognise a node that is not
// registered.
maxon::DataDescriptionDefinition Section(const maxon::Id& section, const maxon::Id& node) {
  maxon::Result<maxon::DataDescriptionDefinition> loaded =
      dbi::LoadDescription(section, maxon::FindLanguage(dk::STRINGS).GetValue(), node);
  return loaded ? loaded.GetValue() : maxon::DataDescriptionDefinition();
}

// The display name is not stored under a key of the section itself: it is the translated string of
// the one entry whose identifier is OBJECT_NAME, so the entries are searched for it.
std::string NodeName(const maxon::Id& node) {
  const maxon::DataDescriptionDefinition strings = Section(dk::STRINGS, node);
  for (maxon::Int i = 0; i < strings.GetEntryCount(); ++i)
    if (*strings.GetEntry(i).Find(maxon::DESCRIPTION_BASE_IDENTIFIER) == maxon::Data(dk::OBJECT_NAME))
      return strings.GetEntry(i).Find(dk::TRANSLATEDSTRING)->GetTypedPtr<maxon::String>()->GetUtf8();
  return "";
}

std::string MenuCategory(const maxon::Id& node) {
  const maxon::Data* category = Section(maxon::DATADESCRIPTION_CATEGORY_GUI, node).GetInfo().Find(dk::INFO_MENUCATEGORY);
  return category ? category->GetTypedPtr<maxon::Id>()->ToString().GetUtf8() : "";
}

bool IsRegistered(const char* entry) { return static_cast<bool>(maxon::LoadTemplate(maxon::Id(), Node(entry))); }

// Puts a small registry with known metadata under a temporary host folder. SetUp stops short of
// registering the nodes, so a test can change the language, the build callbacks or the taken
// database ids first and then call Register.
class ShaderNodeRegistration : public RegistryTest {
protected:
  void SetUp() override {
    // Set before the base class's SetUp runs, so that everything after it already works below the
    // temporary folder.
    hosttest::SetHostFolderRoot(hostFolders.Path("host"));
    RegistryTest::SetUp();
    // Each entry stands for one menu rule: "surface" maps to a category of the host, "TEXTURE"
    // tests upper case, "texture/my ramps" a nested path with a space, flat a deprecated shader
    // without a menu, and curvature a shader hidden from the editor whose menu path is still used.
    AddMetadata(R"(
node lambert
c4d_menu STRING "surface"
node image
c4d_menu STRING "TEXTURE"
node ramp_rgb
c4d_menu STRING "texture/my ramps"
node flat
deprecated BOOL true
node curvature
c4d_menu STRING "hidden/inner"
c4d_visible_in_editor BOOL false
)");
    // Comes after the metadata so that the registry does not go on with entries read before it was
    // added. The console is cleared after that, leaving only lines from the module and the test.
    C4DOxShaders::GetInstance(false)->Reset();
    host_testing::ClearNodeTemplates();
    hosttest::ClearConsole();
    module.emplace();
  }
  void TearDown() override {
    // The module was created last and goes first, while the registry and the host folder it was
    // set up with are still in place.
    module.reset();
    // The language is a setting of the whole host, and one test switches it to German; without
    // this line later tests would read and store German names.
    hostapp::SetCurrentLanguage("en-US");
    C4DOxShaders::GetInstance(false)->Reset();
    RegistryTest::TearDown();
    hosttest::SetHostFolderRoot("");
  }
  maxon::Result<void> Register() {
    return OstrelNodeSpace::RegisterShaderNodes(OstrelNodeSpace::GetInstance()->GetNodeSystemClass());
  }
  // Looks in the user's preferences repository only. If nothing is found the description is empty,
  // so the name and parent helpers give an empty text instead of failing.
  static maxon::AssetDescription Category(const std::string& id) {
    auto found = maxon::GetUserPrefsRepository().FindAssets(maxon::ASSETTYPE_CATEGORY, maxon::Id(maxon::String(id)),
                                                           maxon::String(), maxon::ASSET_FIND_MODE_ALL);
    return found && !found.GetValue().empty() ? found.GetValue().front() : maxon::AssetDescription();
  }
  // Asks for one language without a default, which lets a test show that a name is absent in that
  // language.
  static std::string CategoryName(const std::string& id, const char* language = "en-US") {
    return Category(id).GetMetaString(maxon::ASSETMETA_NAME, maxon::String(language)).GetUtf8();
  }
  // An empty text means a top-level category. Metadata of another kind than an id counts as no
  // parent too.
  static std::string CategoryParent(const std::string& id) {
    auto parent = Category(id).GetMetaData(maxon::ASSETMETA_CATEGORY);
    return parent && parent.GetValue().GetKind() == maxon::AssetMetaValue::kId ? parent.GetValue().GetText().GetUtf8() : "";
  }

  TempFolderTree hostFolders;
  std::optional<NodeSpaceModule> module;
};

TEST_F(ShaderNodeRegistration, ShadersBecomeNodesInTheirMenuCategories) {
  ASSERT_TRUE(Register());
  struct Case {
    const char* entry;
    bool registered;
    const char* name;
    const char* category;
  };
  // The metadata above gives the expected ids: "texture/my ramps" becomes "texture.my_ramps" below
  // the plug-in's prefix, while "surface" uses the host's own category. The deprecated shader is
  // filed by its state, and its name gets a suffix.
  const Case cases[] = {
      {"lambert", true, "lambert", "net.maxon.nodecategory.surface"},
      {"image", true, "image", "com.quandrel.ostrel.category.texture"},
      {"ramp_rgb", true, "ramp_rgb", "com.quandrel.ostrel.category.texture.my_ramps"},
      {"flat", true, "flat (deprecated)", "com.quandrel.ostrel.category.deprecated"},
      {"multiply", true, "multiply", "com.quandrel.ostrel.category.undefined"},  // no label, no menu
      {"curvature", false, "", ""},
      // The host shaders' nodes, but the bitmap's.
      {"c4d_noise", true, "C4D Noise", "com.quandrel.ostrel.category.texture"},
      {"c4d_vertex_map", true, "Vertex Map", "net.maxon.nodecategory.utility"},
      {"c4d_substance_shader", true, "Substance Shader", "com.quandrel.ostrel.category.texture"},
      {"c4d_bitmap", false, "", ""},
  };
  for (const Case& c : cases) {
    // For entries that must not be registered the name and category are expected empty, so a
    // description left behind without a template would show up as well.
    EXPECT_EQ(IsRegistered(c.entry), c.registered) << c.entry;
    EXPECT_EQ(NodeName(Node(c.entry)), c.name) << c.entry;
    EXPECT_EQ(MenuCategory(Node(c.entry)), c.category) << c.entry;
  }
  // The missing first letter lets one search match both "Failed" and "failed".
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("ailed"), std::string::npos) << line;
}

TEST_F(ShaderNodeRegistration, ThePluginsOwnShadersGetNodesToo) {
  // Node materials made from legacy networks hold the plug-in's own shaders: the displacement
  // node above all, which the registry knows only from the plug-in.
  C4DOxShaders* shaders = C4DOxShaders::GetInstance(false);
  // Leaves the plug-in's own shader entries as the only callback, whatever was added before; Reset
  // then makes the registry build again with it.
  shaders->ClearBuildCallbacks();
  shaders->AddBuildCallback(AddOwnShaderInfos);
  shaders->Reset();
  const maxon::Result<void> registered = Register();
  // The callbacks are put back before the ASSERT, which would leave the test on failure and hand
  // the changed list to later tests. The plug-in's callback returns only if its displacement node
  // is registered with the host.
  shaders->ClearBuildCallbacks();
  if (FindPlugin(kOstrelDisplacementNodeId, PLUGINTYPE_GVOPERATOR)) shaders->AddBuildCallback(AddOwnShaderInfos);
  ASSERT_TRUE(registered);
  // The cast gives null both for a shader that is absent and for one of another class, so the
  // ASSERT below covers both.
  const auto* displacement = dynamic_cast<C4DOxShaderInfo*>(shaders->FindByName("displacement", false));
  ASSERT_NE(displacement, nullptr);
  EXPECT_TRUE(displacement->isCustom);
  for (const char* own : {"value", "object", "xparticles", "displacement"}) {
    EXPECT_TRUE(IsRegistered(own)) << own;
    EXPECT_EQ(NodeName(Node(own)), own);
  }
  EXPECT_EQ(MenuCategory(Node("displacement")), "com.quandrel.ostrel.category.displacement");
  for (const std::string& line : hosttest::ConsoleLines()) EXPECT_EQ(line.find("ailed"), std::string::npos) << line;
}

// The categories are named in the host's language: a host running in German stores German
// names only (the plug-in's names are the same words in every language).
TEST_F(ShaderNodeRegistration, MenuPathsBecomeCategoryAssetsOnce) {
  // A category the user's repository holds already is left as it is.
  auto kept = maxon::GetUserPrefsRepository().StoreAsset(maxon::Id("com.quandrel.ostrel.category.deprecated"),
                                                         maxon::ASSETTYPE_CATEGORY);
  ASSERT_TRUE(kept);
  // Stored under the English name only, so a German name found on this category later could only
  // have come from the registration pass.
  ASSERT_TRUE(kept.GetValue().StoreMetaString(maxon::ASSETMETA_NAME, maxon::String("Old"), maxon::String("en-US")));
  // Has to come before Register, because the pass names new categories in the language the host is
  // running in at that moment.
  ASSERT_TRUE(hostapp::SetCurrentLanguage("de-DE"));
  ASSERT_TRUE(Register());
  struct Case {
    const char* id;
    const char* name;
    const char* parent;
  };
  // One menu path can make several assets. "texture/my ramps" gives "texture" with the name
  // "Texture", and "texture.my_ramps" with the name "My Ramps" and the first as its parent: ids
  // take lower case and underscores, names take capitals and keep the space.
  const Case cases[] = {
      {"com.quandrel.ostrel.category.material", "Material", ""},
      {"com.quandrel.ostrel.category.texture", "Texture", ""},
      {"com.quandrel.ostrel.category.texture.my_ramps", "My Ramps", "com.quandrel.ostrel.category.texture"},
      {"com.quandrel.ostrel.category.hidden", "Hidden", ""},  // a hidden shader still has its categories
      {"com.quandrel.ostrel.category.hidden.inner", "Inner", "com.quandrel.ostrel.category.hidden"},
      {"com.quandrel.ostrel.category.undefined", "Undefined", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CategoryName(c.id, "de-DE"), c.name) << c.id;
    EXPECT_EQ(CategoryName(c.id, "en-US"), "") << c.id << ": no English name";
    EXPECT_EQ(CategoryParent(c.id), c.parent) << c.id;
  }
  EXPECT_EQ(CategoryName("com.quandrel.ostrel.category.deprecated", "en-US"), "Old");
  // The German request finds the stored English "Old" before it gets to the default "none". Had
  // the pass added a German name, that name would appear here instead.
  EXPECT_EQ(Category("com.quandrel.ostrel.category.deprecated").GetMetaString(maxon::ASSETMETA_NAME, maxon::String("de-DE"),
                                                                               maxon::String("none")).GetUtf8(),
            "Old")
      << "the kept category got no German name";
  // The metadata spells the menu "TEXTURE", but the id is made in lower case, so both spellings
  // share one category and no second asset appears.
  EXPECT_TRUE(Category("com.quandrel.ostrel.category.TEXTURE").IsEmpty());
}

TEST_F(ShaderNodeRegistration, ANodeHasItsOutputAndComponentPortsOnlyOutputShown) {
  ASSERT_TRUE(Register());
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  ASSERT_TRUE(material->AddNodeSpace(NodeSpaceIds::NODESPACE));
  const maxon::GraphModelRef graph = material->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  // The node is added only to look at its ports. The transaction stays open while they are read
  // and is rolled back at the end.
  maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
  const maxon::Result<maxon::GraphNode> image = graph.AddChild(maxon::Id("image"), Node("image"));
  ASSERT_TRUE(image) << image.GetError().GetMessage().GetUtf8();
  std::vector<maxon::GraphNode> outputs;
  ASSERT_TRUE(image.GetValue().GetPortList(maxon::PORT_DIR::OUTPUT).GetChildren(outputs, maxon::NODE_KIND::OUTPORT));
  std::vector<std::string> ids;
  for (const maxon::GraphNode& port : outputs) ids.push_back(port.GetId().ToString().GetUtf8());
  // The order is compared as well: the whole output comes first, then its components from r to a.
  EXPECT_EQ(ids, (std::vector<std::string>{"output", "output.r", "output.g", "output.b", "output.a"}));
  std::vector<maxon::GraphNode> inputs;
  ASSERT_TRUE(image.GetValue().GetPortList(maxon::PORT_DIR::INPUT).GetChildren(inputs, maxon::NODE_KIND::INPORT));
  EXPECT_FALSE(inputs.empty()) << "the entry's parameters are inputs";
  EXPECT_TRUE(image.GetValue().GetPortList(maxon::PORT_DIR::INPUT).FindChild(maxon::Id("filename"), maxon::NODE_KIND::INPORT).GetValue().IsValid());

  const maxon::DataDescriptionDefinition data = Section(maxon::DATADESCRIPTION_CATEGORY_DATA, Node("image"));
  int previews = 0, shown = 0;
  for (maxon::Int i = 0; i < data.GetEntryCount(); ++i) {
    const maxon::DataDictionary& entry = data.GetEntry(i);
    // A key that is absent counts as no match for either value. A port without the hide flag is
    // therefore not counted as shown; the flag has to be there and be false.
    auto is = [&](const maxon::Id& key, const maxon::Data& value) {
      const maxon::Data* found = entry.Find(key);
      return found && *found == value;
    };
    // The data section describes inputs and outputs together, so anything not classed as an output
    // is passed over.
    if (!is(dk::CLASSIFICATION, maxon::Data(dk::CLASS_OUTPUT))) continue;
    const bool preview = is(dk::ISPREVIEWPORT, maxon::Data(true));
    previews += preview;
    shown += is(dk::HIDEPORTINNODEGRAPH, maxon::Data(false));
    if (preview) {
      EXPECT_TRUE(is(maxon::DESCRIPTION_BASE_IDENTIFIER, maxon::Data(maxon::Id("output"))));
    }
  }
  // Of the five output ports one is the preview port, and the check in the loop ties it to
  // "output". The component ports stay available but hidden.
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(shown, 1);
  // Done before the material is freed, as the transaction belongs to the graph that the material
  // holds.
  edit.Rollback();
  BaseMaterial::Free(material);
}

TEST_F(ShaderNodeRegistration, TheReferenceNodeLinksAMaterialAndOffersBothRoots) {
  ASSERT_TRUE(Register());
  EXPECT_EQ(NodeName(Node("reference")), "reference");
  EXPECT_EQ(MenuCategory(Node("reference")), "net.maxon.nodecategory.utility");
  const maxon::NodeTemplate reference = maxon::LoadTemplate(maxon::Id(), Node("reference")).GetValue().Get().GetValue();
  // The size is asserted before indexing, so a template without ports ends the test instead of
  // reading past the end.
  ASSERT_EQ(reference.inputs.size(), 1u);
  EXPECT_EQ(reference.inputs[0].id, maxon::Id("ref"));
  ASSERT_EQ(reference.outputs.size(), 2u);
  EXPECT_EQ(reference.outputs[0].id, maxon::Id("shader"));
  EXPECT_EQ(reference.outputs[1].id, maxon::Id("displacement"));
}

TEST_F(ShaderNodeRegistration, AFailedPassIsLoggedAndLeavesNoShaderNode) {
  // The nodes' database id is taken: the pass fails at its end.
  auto squatter = std::make_shared<OstrelDescriptionDatabase>(maxon::Id("com.quandrel.ostrel.nodes"));
  ASSERT_TRUE(dbi::RegisterDatabase(maxon::Id("com.quandrel.ostrel.nodes"), squatter));
  const maxon::Int before = OstrelNodeSpace::GetInstance()->GetRegistrationCount();
  EXPECT_FALSE(Register());
  int failures = 0;
  // Exactly one line is wanted: a pass that reported the same failure at several levels would be
  // counted more than once.
  for (const std::string& line : hosttest::ConsoleLines()) failures += line.find("Ostrel node registration failed") != std::string::npos;
  EXPECT_EQ(failures, 1);
  // One renderer shader and the separate reference node are checked, so both ways of making a node
  // are seen to leave nothing behind.
  EXPECT_FALSE(IsRegistered("lambert"));
  EXPECT_FALSE(IsRegistered("reference"));
  EXPECT_EQ(OstrelNodeSpace::GetInstance()->GetRegistrationCount(), before);
  // Databases are registered for the whole process. If this one stayed, the registration in later
  // tests would fail in the same way.
  ASSERT_TRUE(dbi::UnregisterDatabase(maxon::Id("com.quandrel.ostrel.nodes")));
}

}  // namespace

}  // namespace shader_node_registration_test
