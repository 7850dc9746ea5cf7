// The attribute view of a node-material node: the element that stands for the node describes
// the input ports whose UI description names a registered UI conversion, shows their values
// through it and stores a set value back into the port.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_description.h"
#include "c4d_hosttypes.h"
#include "c4d_nodematerial.h"
#include "host_testing.h"
#include "maxon/datadescriptiondatabase.h"
#include "maxon/graph.h"
#include "maxon/nodespaces.h"
#include "maxon/uiconversions.h"

namespace node_attributes_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using host_testing::NodeTemplate;
using host_testing::NodeTemplatePort;

// Shows and sets a node's ports through the classic parameter calls of its element, with a
// description database and a UI conversion supplied by the test. The database ties port "space" to
// kTextUi, for which SetUp registers TextConversion, and ties "amount" to a type without a
// conversion. Reading a parameter goes from the port's value through ConvertToC4D, and setting one
// goes through ConvertToCore back into the port. Template, database and conversion are registered
// with the host before the node is made, and TearDown takes them out again.
const maxon::Id kSpace("test.attributes.space");
const maxon::Id kAsset("test.attributes.node");
const maxon::Id kTextUi("test.ui.text");
const maxon::Id kDatabase("test.attributes.descriptions");

// Builds one description entry: the port's id under the base identifier, which says whom the entry
// is about, plus a single attribute.
maxon::DataDictionary Entry(const char* port, const maxon::Id& key, const maxon::Data& value) {
  maxon::DataDictionary entry;
  entry.Set(maxon::DESCRIPTION_BASE_IDENTIFIER, maxon::Data(maxon::Id(port)));
  entry.Set(key, value);
  return entry;
}

// The node's "gui" section (port "space" shown by the test's text conversion, port "amount"
// by a GUI type nobody registered) and its strings.
class NodeDescriptions : public maxon::DataDescriptionDatabaseImpl {
 public:
  // Answers by node id alone; category and language are ignored.
  bool Contains(const maxon::Id&, const maxon::Id& node, const maxon::Id&, const maxon::LanguageRef&) const override {
    return node == kAsset;
  }
  // Gives the port entries for the GUI and string categories. Another category of the known node
  // yields an empty definition and no error, while an unknown node is an error. The language is
  // ignored, so the same strings serve every language.
  maxon::Result<maxon::DataDescriptionDefinition> LoadDescription(const maxon::Id& category, const maxon::LanguageRef&,
                                                                  const maxon::Id& node, const maxon::Id&,
                                                                  maxon::Id*) const override {
    maxon::DataDescriptionDefinition definition;
    if (!(node == kAsset)) return maxon::Error(maxon::String("none"));
    if (category == maxon::DATADESCRIPTION_CATEGORY_GUI) {
      (void)definition.AddEntry(Entry("space", maxon::DESCRIPTION_UI_BASE_GUITYPEID, maxon::Data(kTextUi)));
      (void)definition.AddEntry(Entry("amount", maxon::DESCRIPTION_UI_BASE_GUITYPEID, maxon::Data(maxon::Id("test.ui.none"))));
    } else if (category == maxon::DATADESCRIPTION_CATEGORY_STRING) {
      (void)definition.AddEntry(Entry("space", maxon::Id("net.maxon.description.string.base.translatedstring"),
                                      maxon::Data(maxon::String("Colour Space"))));
    }
    return definition;
  }
  maxon::Result<void> StoreDescription(const maxon::Id&, const maxon::LanguageRef&, const maxon::Id&,
                                       const maxon::DataDescriptionDefinition&) const override {
    return maxon::UnsupportedOperationError("test");
  }
  maxon::Result<void> DeleteDescription(const maxon::Id&, const maxon::LanguageRef&, const maxon::Id&) const override {
    return maxon::UnsupportedOperationError("test");
  }
  maxon::Result<std::vector<maxon::IdAndVersion>> GetRegisteredDescriptions(const maxon::Id&,
                                                                            const maxon::LanguageRef&) const override {
    // One description is listed, that of kAsset with an empty version id.
    return std::vector<maxon::IdAndVersion>{{kAsset, maxon::Id()}};
  }
  maxon::Result<std::vector<maxon::LanguageRef>> GetRegisteredLanguages(const maxon::Id&) const override {
    return std::vector<maxon::LanguageRef>();
  }
  maxon::Result<void> WriteDataBases() const override { return maxon::OK; }
  maxon::Result<void> RenameId(const maxon::Id&, const maxon::Id&, const maxon::Id&) const override {
    return maxon::UnsupportedOperationError("test");
  }
  maxon::Result<void> RenameAttribute(const maxon::Id&, const maxon::Id&, const maxon::Id&) const override {
    return maxon::UnsupportedOperationError("test");
  }
  bool CheckUniqueAttributeName(const maxon::Id&, const maxon::Id&) const override { return true; }
  maxon::Result<bool> UpdateDescriptions(const maxon::Id&, const maxon::Id&, const maxon::LanguageRef&) const override {
    return false;
  }
  bool IsWritableDatabase() const override { return false; }
  maxon::Int GetChangeCounts() const override { return 0; }
  maxon::Int GetUserChangeCount() const override { return 0; }
  maxon::Result<void> Write(const maxon::Id&, const maxon::LanguageRef&, const maxon::Id&) const override {
    return maxon::UnsupportedOperationError("test");
  }
  maxon::Result<void> WriteUserChangedDataBases() const override { return maxon::OK; }
};

// A String port shown as a classic String parameter, upper-cased on its way into the port so
// that the direction shows; a classic value that is no String is refused.
class TextConversion : public maxon::UiConversionInterface {
 public:
  maxon::Result<void> QuerySupportedDataTypes(std::vector<maxon::DataType>& types) const override {
    types.push_back(maxon::GetDataType<maxon::String>());
    return maxon::OK;
  }
  // Adds one String parameter to the classic description for the port and records in the context
  // which port it belongs to.
  maxon::Result<void> CreateC4DDescription(const maxon::DataType&, Description& description, const maxon::DataDictionary&,
                                           const maxon::DataDictionary& ui, const DescID& mainId, const DescID& group,
                                           const maxon::UiConversionSettingsCallback& settings,
                                           maxon::UiConversionContext& context,
                                           const std::vector<maxon::Id>&) const override {
    // The parameter id is the main id with one String level added, so main id 1000 gives (1000,
    // 1), the shape of kSpaceParameter below.
    DescID id = mainId;
    id.PushId(DescLevel(1, DTYPE_STRING, 0));
    BaseContainer container = GetCustomDataTypeDefault(DTYPE_STRING);
    // The callback gets the container before it is stored in the description, so what it writes
    // there becomes part of the parameter. If it fails, the parameter is not added.
    if (const maxon::Result<void> called = settings(container); !called) return called;
    description.SetParameter(id, container, group);
    maxon::UiConversionPortRecord record;
    // The path holds the single port id found in the UI entry. The record is filed under the same
    // DescID as the parameter, so the two have to stay equal for the parameter to lead back to its
    // port.
    record.path = {*ui.Find(maxon::DESCRIPTION_BASE_IDENTIFIER)->GetTypedPtr<maxon::Id>()};
    context.parameters[id] = record;
    return maxon::OK;
  }
  // Passes the text on without changing its case, so upper case in a shown value was put there by
  // ConvertToCore.
  maxon::Result<void> ConvertToC4D(GeData& classic, const maxon::DataType&, const maxon::Data& value) const override {
    const auto* text = value.GetTypedPtr<maxon::String>();
    if (!text) return maxon::Error(maxon::String("not a String"));
    classic = GeData(String(text->GetUtf8().c_str()));
    return maxon::OK;
  }
  maxon::Result<maxon::Data> ConvertToCore(const maxon::DataType&, const GeData& classic) const override {
    // Refusing other types here, before text is read, is what the test with a Float value relies
    // on.
    if (classic.GetType() != DA_STRING) return maxon::Error(maxon::String("not a String"));
    std::string text = classic.GetString().GetUtf8();
    // toupper is defined for EOF and values of unsigned char, so a char that may be negative, such
    // as a byte of a UTF-8 sequence, is cast first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return maxon::Data(maxon::String(text.c_str()));
  }
};

// Holds a document with one material, whose graph in kSpace has the single node "n" made from
// kAsset, and the element that stands for that node.
class NodeAttributes : public ::testing::Test {
 protected:
  // The order matters: the template must exist before AddChild can make a node of kAsset, the
  // material must have the node space before its graph is fetched, and the node is committed
  // before its element is asked for.
  void SetUp() override {
    NodeTemplate node;
    // "raw" is the port's default, which the tests see until something else is stored.
    node.inputs = {NodeTemplatePort{maxon::Id("space"), maxon::GetDataType<maxon::String>(), maxon::Data(maxon::String("raw")), {}, nullptr},
                   NodeTemplatePort{maxon::Id("amount"), maxon::GetDataType<Float64>(), maxon::Data(0.5), {}, nullptr}};
    host_testing::RegisterNodeTemplate(kAsset, node);
    ASSERT_TRUE(maxon::DataDescriptionDefinitionDatabaseInterface::RegisterDatabase(kDatabase, std::make_shared<NodeDescriptions>()));
    conversion = maxon::UiConversions::Register(kTextUi, [] { return std::make_unique<TextConversion>(); }).GetValue();
    doc = BaseDocument::Alloc();
    material = BaseMaterial::Alloc(Mmaterial);
    doc->InsertMaterial(material);
    ASSERT_TRUE(material->AddNodeSpace(kSpace));
    graph = material->GetGraph(kSpace).GetValue();
    maxon::GraphTransaction transaction = graph.BeginTransaction().GetValue();
    // The node handle is kept in the fixture so that a test can read its ports and remove it
    // later.
    node_ = graph.AddChild(maxon::Id("n"), kAsset).GetValue();
    ASSERT_TRUE(transaction.Commit());
    element = GetBaseListForNode(material, kSpace, node_.GetPath()).GetValue();
  }
  // The document, and with it the material and its graph, goes first, while the conversion,
  // database and template it was made with are still registered.
  void TearDown() override {
    BaseDocument::Free(doc);
    conversion.Release();
    (void)maxon::DataDescriptionDefinitionDatabaseInterface::UnregisterDatabase(kDatabase);
    host_testing::ClearNodeTemplates();
  }

  // Reads the port directly from the graph, past the conversion, so a test can compare what is
  // stored with what the element shows. The effective value falls back to the template's default
  // when nothing was set.
  maxon::Data PortValue(const char* port) const {
    const maxon::GraphNode found =
        node_.GetPortList(maxon::PORT_DIR::INPUT).FindChild(maxon::Id(port), maxon::NODE_KIND::INPORT).GetValue();
    return found.GetValue(maxon::graph_attributes::EFFECTIVE_VALUE).GetValue();
  }

  // Keeps the conversion registered until TearDown releases it.
  maxon::RegistrationHandle conversion;
  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  maxon::GraphModelRef graph;
  maxon::GraphNode node_;
  // Obtained from the host for the node's path; TearDown does not free it separately.
  BaseList2D* element = nullptr;
};

// The parameter of the first input port: main id 1000, then the conversion's own level.
const DescID kSpaceParameter(DescLevel(1000), DescLevel(1, DTYPE_STRING, 0));

TEST_F(NodeAttributes, APortOfARegisteredUiTypeIsShownAndSetThroughItsConversion) {
  Description description;
  ASSERT_TRUE(element->GetDescription(&description, DESCFLAGS_DESC_NONE));
  // The database describes two ports, but "amount" names a GUI type without a conversion, so only
  // "space" remains.
  ASSERT_EQ(description.GetCount(), 1) << "the port of an unregistered GUI type is left out";
  const BaseContainer* settings = description.GetParameterI(kSpaceParameter);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetString(DESC_NAME).GetUtf8(), "Colour Space") << "named after the port's string";

  GeData shown;
  ASSERT_TRUE(element->GetParameter(kSpaceParameter, shown, DESCFLAGS_GET_NONE));
  EXPECT_EQ(shown.GetString().GetUtf8(), "raw");

  ASSERT_TRUE(element->SetParameter(kSpaceParameter, GeData(String("acescg")), DESCFLAGS_SET_USERINTERACTION));
  // "acescg" went in and "ACESCG" is in the port, so the value cannot have been written past the
  // conversion.
  EXPECT_EQ(PortValue("space").GetTypedPtr<maxon::String>()->GetUtf8(), "ACESCG") << "stored through ConvertToCore";
  ASSERT_TRUE(element->GetParameter(kSpaceParameter, shown, DESCFLAGS_GET_NONE));
  EXPECT_EQ(shown.GetString().GetUtf8(), "ACESCG");
}

TEST_F(NodeAttributes, AValueTheConversionRefusesIsNotStored) {
  // A Float is not DA_STRING, so ConvertToCore returns an error, SetParameter fails and the port
  // keeps its default.
  EXPECT_FALSE(element->SetParameter(kSpaceParameter, GeData(Float(2.0)), DESCFLAGS_SET_USERINTERACTION));
  EXPECT_EQ(PortValue("space").GetTypedPtr<maxon::String>()->GetUtf8(), "raw");
  // A port that is gone leaves nothing to store into.
  maxon::GraphTransaction transaction = graph.BeginTransaction().GetValue();
  ASSERT_TRUE(node_.Remove());
  ASSERT_TRUE(transaction.Commit());
  // The text itself would convert; the call fails because the element's node was removed from the
  // graph.
  EXPECT_FALSE(element->SetParameter(kSpaceParameter, GeData(String("srgb")), DESCFLAGS_SET_USERINTERACTION));
}

}  // namespace

}  // namespace node_attributes_test
