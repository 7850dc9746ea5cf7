// The shader graph node base through the generic renderer shader node: defaults of a new
// node, identity, title and colour, the upgrade every node shares, the description with its
// help button, and the private requests.
#include "ShaderGraphNodeFixture.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "c4d_basedocument.h"

#include "plugin/datatypes/OstrelImgPreviewData.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/ids/PluginIds.h"

namespace graph_node_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using GraphNode = ShaderGraphNodeTest;

TEST_F(GraphNode, NewNodeIsAChoosableStandardSurfaceWithEveryShadersDefaults) {
  GvNode* node = master->CreateNode(master->GetRoot(), kOstrelShaderNodeId);
  ASSERT_NE(node, nullptr);
  const BaseContainer& data = Data(node);
  // This is the id of standard_surface, the entry named below. Flag 201 keeps the type choice
  // visible, and 999 is set together with the defaults: a node made without them lacks it.
  EXPECT_EQ(data.GetInt32(200), 314733630);
  EXPECT_TRUE(data.GetBool(201));
  EXPECT_TRUE(data.GetBool(999));
  EXPECT_EQ(Op(node)->GetNodeEntryName(node), String("standard_surface"));
  EXPECT_NEAR(data.GetFloat(Id("standard_surface.base")), 0.8, 1e-6) << "its own entry's defaults";
  EXPECT_NEAR(data.GetFloat(Id("openpbr_surface.coat_ior")), 1.6, 1e-6) << "and every other shader's";
  // Three writes meet in this value: the entries' defaults, then the fixed (10, 10, 10), then the
  // node's own entry once more. The last one wins, so 276268506 is missing from the table of fixed
  // values below.
  EXPECT_EQ(data.GetVector(276268506), Vector(1.0)) << "its own entry's default comes after the fixed (10, 10, 10)";
  // A search that may match only at position 0 is a test for the beginning of the text, so the
  // rest of the message can change without breaking this.
  EXPECT_TRUE(data.GetString(912992304).GetUtf8().rfind("There's no guarantee that the look is preserved in all", 0) == 0);
  EXPECT_TRUE(data.GetString(2089207683).GetUtf8().rfind("It is not possible to directly map hair", 0) == 0);
  EXPECT_TRUE(data.GetString(788124556).GetUtf8().find("multiple layer skin controls.") != std::string::npos);
  // The cast relies on the data type id passed to the call, 1037732, and the pointer is checked
  // before it is used.
  const auto* preview = static_cast<const OstrelImgPreviewData*>(GetContainerCustomData(data, 581942520, 1037732));
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->file.GetString().IsEmpty());

  // The fixed defaults written after the entries' own.
  struct Fixed {
    Int32 id;
    GeData value;
  };
  const Fixed fixed[] = {
      {13000, GeData(Vector(0.0))},        {13001, GeData(Vector(1.0))},         {59289820, GeData(Vector(10.0))},
      {410634883, GeData(true)},           {830926123, GeData(true)},
      {1630484996, GeData(Int32(1))},      {749466294, GeData(Int32(0))},        {922591039, GeData(Int32(1))},
      {406638633, GeData(Int32(0))},       {1523816759, GeData(Int32(0))},       {922439192, GeData(true)},
      {1261035337, GeData(true)},          {1936725447, GeData(true)},           {595700309, GeData(Vector(1.0))},
      {959914880, GeData(true)},           {1119996931, GeData(true)},           {682337404, GeData(false)},
      {1466813474, GeData(Int32(0))},      {100797179, GeData(Int32(1))},        {1466565553, GeData(Int32(0))},
      {1527657856, GeData(Int32(0))},      {1126913402, GeData(Float(30.0))},    {1159030922, GeData(Int32(0))},
      {99887767, GeData(true)},
  };
  for (const Fixed& row : fixed) EXPECT_EQ(data.GetData(row.id), row.value) << row.id;
  EXPECT_DOUBLE_EQ(data.GetTime(1746960354).Get(), 0.0);
  // The value is 150 frames at 30 per second, which gives 5 seconds. The denominator is checked
  // separately, since the seconds alone would not tell 150/30 from 5/1.
  EXPECT_DOUBLE_EQ(data.GetTime(1926253907).Get(), 5.0);
  EXPECT_EQ(data.GetTime(1926253907).GetDenominator(), 30.0);
}

// Every node of a document takes the same defaults: what one write gives is what each entry
// writes in the registry's order with the fixed values after them, into a new container as
// into one that holds values of its own (kept where they are, the shader links merged), and
// the colours follow the active document's working profile when it changes.
TEST_F(GraphNode, AllShadersDefaultsAreWhatEachEntryWritesInTurn) {
  GVShaderTranslatorUtil* util = SharedGVShaderTranslatorUtil();
  // This is the slow, plain way to the same result, against which WriteAllShaderDefaults is
  // measured. It takes the container by value, so the caller's stays as it was and can be given to
  // both ways.
  const auto inTurn = [&](BaseContainer container) {
    std::vector<std::string> shaders;
    // The names are collected first and the defaults written after the walk, so SetEntryDefaults
    // does not run inside the registry's ForEach. Entries that are not shaders are skipped.
    C4DOxNodeEntries::GetInstance(true)->ForEach([&](const NodeEntryInfo* info) {
      if (info->nodeType == OX_NODE_SHADER) shaders.push_back(info->name);
    });
    for (const std::string& name : shaders) util->SetEntryDefaults(&container, name.c_str());
    // Here 276268506 is part of the list with (10, 10, 10), because no node's own entry is written
    // after the fixed values.
    const std::pair<Int32, GeData> fixed[] = {
        {13000, GeData(Vector(0.0))},         {13001, GeData(Vector(1.0))},       {59289820, GeData(Vector(10.0))},
        {410634883, GeData(true)},            {276268506, GeData(Vector(10.0))},  {830926123, GeData(true)},
        {1630484996, GeData(Int32(1))},       {749466294, GeData(Int32(0))},      {922591039, GeData(Int32(1))},
        {406638633, GeData(Int32(0))},        {1523816759, GeData(Int32(0))},     {922439192, GeData(true)},
        {1261035337, GeData(true)},           {1936725447, GeData(true)},         {595700309, GeData(Vector(1.0))},
        {959914880, GeData(true)},            {1119996931, GeData(true)},         {682337404, GeData(false)},
        {1466813474, GeData(Int32(0))},       {100797179, GeData(Int32(1))},      {1466565553, GeData(Int32(0))},
        {1527657856, GeData(Int32(0))},       {1126913402, GeData(Float(30.0))},  {1746960354, GeData(BaseTime(0, 30))},
        {1926253907, GeData(BaseTime(150, 30))}, {1159030922, GeData(Int32(0))},  {99887767, GeData(true)},
    };
    // Written last, these replace whatever an entry has put under the same id.
    for (const auto& [id, value] : fixed) container.SetData(id, value);
    return container;
  };
  const auto written = [&](BaseContainer container) {
    WriteAllShaderDefaults(container, *util);
    return container;
  };
  const BaseContainer fresh = written(BaseContainer());
  // Two empty containers would be equal too, so the size is checked before the comparison.
  EXPECT_GT(fresh.GetCount(), 100);
  EXPECT_TRUE(fresh == inTurn(BaseContainer()));
  EXPECT_TRUE(written(BaseContainer()) == fresh) << "written again";

  // The container holds one value that no shader knows, one that a default will overwrite, and
  // links that must survive next to the defaults' own.
  BaseContainer own;
  own.SetString(12345, String("mine"));
  own.SetVector(Id("standard_surface.base_color"), Vector(0.25));
  BaseContainer links;
  links.SetInt32(777, 5);
  own.SetContainer(kShaderLinkContainerId, links);
  const BaseContainer held = written(own);
  EXPECT_TRUE(held == inTurn(own));
  // The foreign value was set first and must still be first: the defaults go in around what is
  // there and do not rebuild the container.
  EXPECT_EQ(held.GetIndexId(0), 12345);
  EXPECT_EQ(held.GetString(12345), String("mine"));
  // Kept in place means the position, not the value: a default replaces the 0.25 set before.
  EXPECT_NE(held.GetVector(Id("standard_surface.base_color")), Vector(0.25));
  ASSERT_NE(held.GetContainerInstance(kShaderLinkContainerId), nullptr);
  EXPECT_EQ(held.GetContainerInstance(kShaderLinkContainerId)->GetInt32(777), 5);
  const BaseContainer* freshLinks = fresh.GetContainerInstance(kShaderLinkContainerId);
  // The one is the link 777 set above. Were the link container replaced and not merged, the count
  // would fall short by it; the defaults may also bring no links at all, hence the null check.
  EXPECT_EQ(held.GetContainerInstance(kShaderLinkContainerId)->GetCount(), 1 + (freshLinks ? freshLinks->GetCount() : 0));

  // A node's container made from the defaults and changed since: a value set, an entry added
  // after them, one taken out between them (the rest then sit one index earlier).
  const Int32 baseColor = Id("standard_surface.base_color");
  BaseContainer made = fresh;
  made.SetVector(baseColor, Vector(0.25));
  made.SetString(12345, String("mine"));
  const BaseContainer changed = written(made);
  EXPECT_TRUE(changed == inTurn(made));
  EXPECT_NE(changed.GetVector(baseColor), Vector(0.25));
  EXPECT_EQ(changed.GetString(12345), String("mine"));
  // Only 12345 adds to the count, since base_color had its place among the defaults already.
  EXPECT_EQ(changed.GetCount(), fresh.GetCount() + 1);
  // Taking the entry in the middle leaves defaults before and after the gap, so a write that
  // trusts the old positions would go wrong in the second half.
  const Int32 between = fresh.GetIndexId(fresh.GetCount() / 2);
  made.RemoveData(between);
  const BaseContainer refilled = written(made);
  EXPECT_TRUE(refilled == inTurn(made));
  EXPECT_TRUE(*refilled.GetDataPointer(between) == *fresh.GetDataPointer(between));
  // The count is the same as before the removal: the missing default is back and 12345 is still
  // the only extra entry.
  EXPECT_EQ(refilled.GetCount(), fresh.GetCount() + 1);

  BaseContainer* settings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  const Int32 linear = settings->GetInt32(DOCUMENT_LINEARWORKFLOW, 0);
  // A 1 becomes 0 and any other value becomes 1, so the setting differs from before in either
  // case.
  settings->SetInt32(DOCUMENT_LINEARWORKFLOW, linear == 1 ? 0 : 1);
  const BaseContainer other = written(BaseContainer());
  EXPECT_TRUE(other == inTurn(BaseContainer()));
  EXPECT_FALSE(other == fresh) << "the colours are written in the other profile";
  settings->SetInt32(DOCUMENT_LINEARWORKFLOW, linear);
  // With the old setting back, the first result must come back too; values written for the other
  // profile may not linger.
  EXPECT_TRUE(written(BaseContainer()) == fresh);
}

// A util with a table of its own: clearing it leaves the plug-in's records as they are.
class OwnTableUtil : public GVShaderTranslatorUtil {
public:
  // The table and its mutex are replaced as a pair, so the lock taken always belongs to the
  // records it guards.
  TranslatorUtilEntryTable& GetEntryTable() override { return ownTable; }
  std::mutex& GetEntryMutex() override { return ownMutex; }

private:
  TranslatorUtilEntryTable ownTable;
  std::mutex ownMutex;
};

// The counts are compared with a first write of the same util, so each step shows exactly which
// parameters came or went.
TEST_F(GraphNode, AllShadersDefaultsFollowTheRecordsAsTheyAreNow) {
  // A record that gains a parameter, and records made anew once the table is cleared (the
  // renderer's reload): the defaults are those of the records as they are now.
  OwnTableUtil util;
  // Adds one number parameter with a default to standard_surface, writes all defaults and returns
  // them, so the caller can compare the counts.
  const auto gained = [&](Int32 id, Float value) {
    std::unique_ptr<C4DOxParam> param = TranslatorUtil::CreateParameterDescriptor(nullptr, OX_TYPE_FLOAT);
    param->hostId = id;
    param->hostDataType = DA_REAL;
    param->defaultValue = GeData(value);
    // The util takes ownership of the parameter here, so everything has to be set on it before
    // this call.
    util.AddEntryParameter("standard_surface", std::move(param), false);
    BaseContainer written;
    WriteAllShaderDefaults(written, util);
    // The fallback of -1 is none of the defaults used here, so a parameter that was not written
    // cannot pass for one that was.
    EXPECT_EQ(written.GetFloat(id, -1.0), value);
    return written;
  };
  BaseContainer before;
  // This write comes before the parameter is added, so a result remembered from it would lack
  // 12346 and fail the check that follows.
  WriteAllShaderDefaults(before, util);
  EXPECT_GT(before.GetCount(), 100);
  EXPECT_EQ(gained(12346, 0.5).GetCount(), before.GetCount() + 1);
  util.ClearEntries();
  // The cleared record is made again by this call, with 12347 but without 12346. The count is
  // therefore one above the first write, not two.
  const BaseContainer anew = gained(12347, 0.25);
  EXPECT_EQ(anew.GetFloat(12346, -1.0), -1.0) << "the cleared record's parameter is gone";
  EXPECT_EQ(anew.GetCount(), before.GetCount() + 1);
}

TEST_F(GraphNode, NodesMadeWhileTheNetworkIsCopiedGetNoDefaults) {
  GVShaderTranslatorUtil* util = SharedGVShaderTranslatorUtil();
  util->SetApplyDefaults(false);
  GvNode* copy = master->CreateNode(master->GetRoot(), kOstrelShaderNodeId);
  // The switch sits on the shared util, so it is turned back before the assertion, which could
  // leave the test early and let later nodes go without defaults.
  util->SetApplyDefaults(true);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(Data(copy).GetBool(999));
  // A null pointer shows that the value is absent, which reading it as a number could not tell
  // from zero.
  EXPECT_EQ(Data(copy).GetDataPointer(Id("standard_surface.base")), nullptr);
}

// A copy, a render's copy of the document among them, holds what its source holds and no
// more: the values set on it, a value it gave up, and no defaults for a node made without them.
TEST_F(GraphNode, ACopyHoldsExactlyItsSourcesValues) {
  // The two sources are opposites: one has all defaults with one value changed and one removed,
  // the other no defaults and a single value set.
  GvNode* node = master->CreateNode(master->GetRoot(), kOstrelShaderNodeId);
  GVShaderTranslatorUtil* util = SharedGVShaderTranslatorUtil();
  util->SetApplyDefaults(false);
  GvNode* bare = master->CreateNode(master->GetRoot(), kOstrelShaderNodeId);
  util->SetApplyDefaults(true);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(bare, nullptr);
  Data(node).SetFloat(Id("standard_surface.base"), 0.25);
  // The assertion makes sure that there was a default to remove, as its absence in the copy would
  // otherwise prove nothing.
  ASSERT_TRUE(Data(node).RemoveData(Id("openpbr_surface.coat_ior")));
  Data(bare).SetFloat(Id("noise.octaves"), 3.0);
  for (GvNode* source : {node, bare}) {
    SCOPED_TRACE(source == node ? "with defaults" : "without");
    // The clone belongs to no document, so the test owns it and frees it at the end of the pass.
    auto* copy = static_cast<GvNode*>(source->GetClone(COPYFLAGS_NONE, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(Data(copy) == Data(source));
    EXPECT_EQ(Data(copy).GetBool(999), source == node);
    // This holds for both sources, for one because the value was removed and for the other because
    // it never had it. A copy that filled in defaults of its own would bring the value back.
    EXPECT_EQ(Data(copy).GetDataPointer(Id("openpbr_surface.coat_ior")), nullptr);
    BaseList2D* element = copy;
    // Free takes the pointer by reference as a BaseList2D, hence the extra variable.
    BaseList2D::Free(element);
  }
}

TEST_F(GraphNode, RendererTypeCodesMapToPortDataTypes) {
  // Codes that have no type of their own, such as 17, 255 and -1, are expected to fall back to 23.
  const std::pair<Int32, Int32> cases[] = {
      {0, 15}, {1, 15}, {2, 15}, {3, 400006001}, {4, 19}, {5, 23}, {6, 23}, {7, 23}, {8, 23}, {9, 23},
      {10, 130}, {11, 23}, {12, 23}, {13, 23}, {14, 25}, {15, 15}, {16, 1038804}, {17, 23}, {255, 23}, {-1, 23},
  };
  for (const auto& [code, type] : cases) EXPECT_EQ(RendererTypeToPortDataType(code), type) << code;
  EXPECT_EQ(Op(Node("image"))->GetOutputDataType(Node("image")), 23);
  EXPECT_EQ(Op(Node("standard_surface"))->GetOutputDataType(Node("standard_surface")), 1038804);
  GvNode* unknown = Node("no_such_shader");
  // An entry that cannot be found reports code 255, which the table above maps to 23. That is why
  // such a node still has a usable main output.
  EXPECT_EQ(Op(unknown)->GetOutputType(unknown), 255);
  EXPECT_EQ(Op(unknown)->GetOutputDataType(unknown), 23);
}

TEST_F(GraphNode, TitleNamesTheEntryByItsMenuName) {
  struct Case {
    const char* entry;
    const char* name;
    const char* title;
  };
  // The title is the node's name with the entry's menu name in brackets; the rows cover an entry
  // with a label, one without, a missing entry and a missing name.
  const Case cases[] = {
      {"noise", "Bricks", "Bricks (Noise)"},               // the label stands in for the name
      {"image", "Photo", "Photo (image)"},
      {"no_such_shader", "Bricks", "Bricks"},              // no entry: the name alone
      {"image", "", "Ostrel Shader (image)"},              // no name: the type name
  };
  for (const Case& c : cases) {
    GvNode* node = Node(c.entry, c.name);
    EXPECT_EQ(Op(node)->GetTitle(node).GetUtf8(), c.title) << c.entry;
  }
  GvNode* image = Node("image");
  EXPECT_EQ(Op(image)->GetText(image), String("Ostrel Shader"));
  EXPECT_EQ(Op(image)->GetShaderName(image), String("image"));
  EXPECT_EQ(Op(image)->GetShaderTypeId(image), 262700200);
}

TEST_F(GraphNode, ColourComesFromTheEntryOrIsTheFixedGrey) {
  GvNode* unknown = Node("no_such_shader");
  GeData colour;
  // The colour is read as a parameter, the way the host asks for it, and not through the node's
  // own method.
  ASSERT_TRUE(unknown->GetParameter(DescID(GV_NODE_COLOR), colour));
  EXPECT_EQ(colour.GetVector(), Vector(97.0 / 255.0, 98.0 / 255.0, 100.0 / 255.0)) << "request 1074 colours the node";
  GvNode* image = Node("image");
  ASSERT_TRUE(image->GetParameter(DescID(GV_NODE_COLOR), colour));
  // Only the agreement of the two ways is checked, so the colour of the entry can change without
  // touching this test.
  EXPECT_EQ(colour.GetVector(), Op(image)->GetNodeColor(image));
}

TEST_F(GraphNode, ReadOfOldFilesNamesEmptyAovsAndMarksUniqueIds) {
  GvNode* node = Node("legacy_aov_shader");
  Data(node).SetString(Id("legacy_aov_shader.AOV_diffuse"), String("mine"));
  // Reading at level 1000011 runs the upgrade, while 1000012 below no longer does, so the two
  // nodes mark the boundary. An empty AOV parameter gets the part of its name after the prefix:
  // aov_specular becomes "specular".
  ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(node, 1000011));
  EXPECT_EQ(Data(node).GetString(Id("legacy_aov_shader.aov_specular")), String("specular"));
  EXPECT_EQ(Data(node).GetString(Id("legacy_aov_shader.AOV_diffuse")), String("mine")) << "a value stays";
  EXPECT_EQ(Data(node).GetString(Id("legacy_aov_shader.aov_unknown_thing")), String()) << "no such AOV";

  GvNode* later = Node("legacy_aov_shader");
  ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(later, 1000012));
  EXPECT_EQ(Data(later).GetString(Id("legacy_aov_shader.aov_specular")), String());

  // The mark is set for levels 1000123 to 1000125; the neighbours on both sides, 1000122 and
  // 1000126, must stay without it.
  for (const auto& [level, marked] : {std::pair{1000122, false}, {1000123, true}, {1000125, true}, {1000126, false}}) {
    GvNode* stored = Node("image");
    ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(stored, level));
    EXPECT_EQ(Data(stored).GetInt32(1041639), marked ? 1 : 0) << level;
  }
}

TEST_F(GraphNode, HelpButtonOpensOnlyWebAddresses) {
  GvNode* image = Node("image");
  // One description is filled again for each of the three nodes. The last check relies on this:
  // the help group of the node before must be gone from it.
  OwnedDescription description;
  ASSERT_TRUE(image->GetDescription(description, DESCFLAGS_DESC_NONE));
  const BaseContainer* group = description->GetParameterI(DescID(198));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetString(DESC_NAME), String("Help"));
  const BaseContainer* button = description->GetParameterI(DescID(199));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetId(), 1001053);
  EXPECT_TRUE(button->GetBool(1651864692));
  EXPECT_EQ(button->GetInt32(1768124209), 1039067);
  EXPECT_EQ(button->GetInt32(1936292453), 32);
  EXPECT_TRUE(button->GetBool(32));
  Press(image, 199);
  // The list grows over the whole test, so a size that stays at 1 below means that nothing more
  // was opened.
  EXPECT_EQ(hosttest::OpenedAddresses(), std::vector<std::string>{"https://example.org/image"});

  // An address that is no web address is not handed to the system.
  GvNode* flat = Node("flat");
  ASSERT_TRUE(flat->GetDescription(description, DESCFLAGS_DESC_NONE));
  // The button is there for this address too, so the refusal happens when it is pressed and not
  // when the node is described.
  ASSERT_NE(description->GetParameterI(DescID(199)), nullptr);
  Press(flat, 199);
  EXPECT_EQ(hosttest::OpenedAddresses().size(), 1u);

  GvNode* noise = Node("noise");
  ASSERT_TRUE(noise->GetDescription(description, DESCFLAGS_DESC_NONE));
  EXPECT_EQ(description->GetParameterI(DescID(198)), nullptr) << "no address, no help group";
  // The press is sent although the description has no such button, which shows that the handler
  // copes with a missing address on its own.
  Press(noise, 199);
  EXPECT_EQ(hosttest::OpenedAddresses().size(), 1u);
}

TEST_F(GraphNode, DescriptionShowsTheEntryAndTheTypeChoiceWhileItMayBeChosen) {
  GvNode* node = master->CreateNode(master->GetRoot(), kOstrelShaderNodeId);
  OwnedDescription description;
  ASSERT_TRUE(node->GetDescription(description, DESCFLAGS_DESC_NONE));
  EXPECT_NE(description->GetParameterI(DescID(Id("standard_surface.base_color"))), nullptr);
  const BaseContainer* type = description->GetParameterI(DescID(200));
  ASSERT_NE(type, nullptr);
  EXPECT_FALSE(type->GetBool(DESC_HIDE));
  // The choice maps the id of each type to its name, the same id that is stored under 200.
  EXPECT_EQ(type->GetContainer(DESC_CYCLE).GetString(262700200), String("image"));

  GvNode* chosen = Node("image");
  EXPECT_FALSE(Data(chosen).GetBool(201)) << "a node made for a type keeps it";
  ASSERT_TRUE(chosen->GetDescription(description, DESCFLAGS_DESC_NONE));
  // The parameter stays in the description and is only hidden, so its value can still be looked up
  // there.
  EXPECT_TRUE(description->GetParameterI(DescID(200))->GetBool(DESC_HIDE));
  EXPECT_NE(description->GetParameterI(DescID(Id("image.filename"))), nullptr);
  EXPECT_EQ(description->GetParameterI(DescID(Id("standard_surface.base_color"))), nullptr);
}

// Nodes of one kind are described alike, and what differs between two nodes shows in each
// one's description alone: a connected port hides its parameter, a shown type its choice, and
// a change made to one description's settings stays in it.
TEST_F(GraphNode, NodesOfOneKindAreDescribedAlikeUntilTheyDiffer) {
  const auto described = [](GvNode* node) {
    auto description = std::make_unique<OwnedDescription>();
    EXPECT_TRUE(node->GetDescription(*description, DESCFLAGS_DESC_NONE));
    return description;
  };
  // A parameter that is missing counts as not hidden, so the tests make sure that the colour
  // exists before they rely on a false answer.
  const auto hidden = [](const OwnedDescription& description, Int32 id) {
    const BaseContainer* settings = static_cast<const Description*>(description)->GetParameterI(DescID(id));
    return settings && settings->GetBool(DESC_HIDE);
  };
  GvNode* first = Node("flat");
  GvNode* second = Node("flat");
  const Int32 color = Id("flat.color");
  const auto one = described(first);
  const auto two = described(second);
  ASSERT_EQ((*one)->GetCount(), (*two)->GetCount());
  ASSERT_NE((*one)->GetParameterI(DescID(color)), nullptr);
  EXPECT_FALSE(hidden(*one, color));
  EXPECT_TRUE(*(*one)->GetParameterI(DescID(color)) == *(*two)->GetParameterI(DescID(color)));

  // The descriptions taken earlier do not follow the change, so both nodes are described anew
  // after it.
  Connect(Node("image"), second, color);
  EXPECT_TRUE(hidden(*described(second), color)) << "its connected port";
  EXPECT_FALSE(hidden(*described(first), color));
  Data(first).SetBool(201, true);
  EXPECT_FALSE(hidden(*described(first), 200)) << "its type shown";
  // A third node of the same kind still hides its type: the flag set on the first one may not
  // spread to others.
  EXPECT_TRUE(hidden(*described(Node("flat")), 200));

  (*one)->GetParameterI(DescID(color))->SetString(DESC_NAME, String("Changed"));
  // If descriptions shared their settings, the name written into the first one would turn up here,
  // in a node made and described afterwards.
  EXPECT_NE(described(Node("flat"))->operator->()->GetParameterI(DescID(color))->GetString(DESC_NAME), String("Changed"));
}

TEST_F(GraphNode, EachParameterChangeTellsTheMaterialOnce) {
  GvNode* node = Node("image");
  // The counter runs on across the tests, so only the difference to this value counts.
  const int before = shader_doubles::NodeChangedRequests();
  const UInt32 dirty = node->GetDirty(DIRTYFLAGS_DESCRIPTION);
  SetByUser(node, Id("image.sscale"), GeData(2.0));
  EXPECT_EQ(shader_doubles::NodeChangedRequests(), before + 1);
  EXPECT_GT(node->GetDirty(DIRTYFLAGS_DESCRIPTION), dirty);

  // Outside a network there is nobody to tell.
  GvNode* loose = master->AllocNode(kOstrelShaderNodeId);
  ASSERT_NE(loose, nullptr);
  SetByUser(loose, Id("image.sscale"), GeData(2.0));
  EXPECT_EQ(shader_doubles::NodeChangedRequests(), before + 1);
  BaseList2D* element = loose;
  BaseList2D::Free(element);
}

TEST_F(GraphNode, AnswersTheNetworkRequests) {
  GvNode* node = Node("standard_surface", "Skin");
  BaseContainer answer = Request(node, OSTREL_REQUEST_SHADER_TYPE);
  EXPECT_EQ(answer.GetInt32(OSTREL_REQUEST_ANSWER1), 314733630);
  EXPECT_EQ(answer.GetString(OSTREL_REQUEST_ANSWER2), String("standard_surface"));
  EXPECT_EQ(Request(node, OSTREL_REQUEST_RESOLVE_NODE).GetLink(OSTREL_REQUEST_ANSWER1, nullptr), node);
  EXPECT_EQ(Request(node, OSTREL_REQUEST_NODE_OBJECT).GetLink(OSTREL_REQUEST_ANSWER1, nullptr), node);
  EXPECT_EQ(OstrelShaderNetwork::ResolveGvReference(node), node);

  // The answer starts as a container with just the request's code in it; a count of 1 means that
  // the node added nothing.
  BaseContainer unknown = Request(node, 1004);
  EXPECT_EQ(unknown.GetCount(), 1) << "only the code: another request is left alone";

  // The input menu for a closure value: non-closure inputs are offered disabled.
  BaseContainer arguments;
  arguments.SetBool(OSTREL_REQUEST_ARG1, true);
  arguments.SetInt32(OSTREL_REQUEST_ARG2, kClosureDataTypeId);
  const BaseContainer menu = Request(node, OSTREL_REQUEST_INPUT_MENU, arguments).GetContainer(OSTREL_REQUEST_ANSWER1);
  EXPECT_EQ(menu.GetString(2), String("<select Skin input>"));
  // A missing item would read as an empty string as well, so its presence is checked before its
  // text.
  ASSERT_NE(menu.GetDataPointer(0), nullptr);
  EXPECT_EQ(menu.GetString(0), String());
  bool found = false;
  // The input may stand at the top level or inside a group, so the search looks into each sub-menu
  // one level deep. A hit is kept through the remaining items.
  for (Int32 i = 0; i < menu.GetCount(); ++i) {
    const GeData* item = menu.GetIndexData(i);
    if (item->GetType() == DA_CONTAINER)
      found |= item->GetContainer()->GetString(Id("standard_surface.base_color")) == String("Base color&d&");
    else
      found |= menu.GetIndexId(i) == Id("standard_surface.base_color") && item->GetString() == String("Base color&d&");
  }
  EXPECT_TRUE(found) << "base_color listed under its port id, marked disabled";

  // A new image shader on an input, connected to it.
  BaseContainer image;
  // The first argument names the input port to connect, the second the file for the new shader.
  image.SetInt32(OSTREL_REQUEST_ARG1, Id("standard_surface.base_color"));
  image.SetFilename(OSTREL_REQUEST_ARG2, Filename("/textures/wood.png"));
  BaseList2D* created = Request(node, OSTREL_REQUEST_CREATE_IMAGE_NODE, image).GetLink(OSTREL_REQUEST_ANSWER1, doc);
  ASSERT_NE(created, nullptr);
  GvNode* source = nullptr;
  GvPort* port = nullptr;
  // The node is looked up through the input's connection, so creating it without connecting it
  // would fail. Both pointers start as null, which cannot match the created node.
  OstrelShaderNetwork::GetGvInputSource(node, Id("standard_surface.base_color"), source, port);
  EXPECT_EQ(source, created);
}

}  // namespace

}  // namespace graph_node_test
