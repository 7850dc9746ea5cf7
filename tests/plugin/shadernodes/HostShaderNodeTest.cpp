// The host-shader graph node: the host shader it wraps, its type choice and groups, its
// ports from the table's parameter map, its colour, its stored colour spaces and requests.
#include "ShaderGraphNodeFixture.h"

#include <algorithm>
#include <vector>

#include "c4d_baseshader.h"
#include "c4d_hosttypes.h"
#include "c4d_render.h"
#include "c4d_renderdata.h"
#include "c4d_substance.h"
#include "host_testing_graphview.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/shader/C4DShaderColorSpace.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shadernodes/C4DShaderGvOperator.h"

namespace host_shader_node_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Helpers shared by the tests below. Each test makes its nodes in the graph master of the base
// fixture and reads them back through the node's data, its description or a request.
class HostShaderNode : public ShaderGraphNodeTest {
protected:
  // The base set-up has to run first. The fatal check then ends a test before its body when the
  // operator is not registered, so a missing registration shows as one clear failure and not as
  // null nodes further on.
  void SetUp() override {
    ShaderGraphNodeTest::SetUp();
    ASSERT_NE(FindPlugin(ID_C4D_SHADER_GV_OPERATOR, PLUGINTYPE_GVOPERATOR), nullptr);
  }
  // EXPECT and not ASSERT, since a fatal gtest check cannot be used in a function that returns a
  // value. After a failure null is returned and the caller still uses it.
  GvNode* Blank() {
    GvNode* node = master->CreateNode(master->GetRoot(), ID_C4D_SHADER_GV_OPERATOR);
    EXPECT_NE(node, nullptr);
    return node;
  }
  // As the network layer makes a node for a host shader type (request 1074).
  GvNode* ForType(Int32 type) {
    GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(master, ID_C4D_SHADER_GV_OPERATOR, type, 0, 0, nullptr);
    EXPECT_NE(node, nullptr);
    return node;
  }
  // The returned container belongs to the description, so the caller passes the description in and
  // must keep it alive for as long as it reads the settings.
  static const BaseContainer* Described(GvNode* node, Int32 id, OwnedDescription& description) {
    DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
    EXPECT_TRUE(node->GetNodeData()->GetDDescription(node, description, flags));
    return description->GetParameterI(DescID(id));
  }
  // A parameter missing from the description counts as hidden too. An expectation of "not hidden"
  // therefore also proves that the parameter is described at all.
  static bool Hidden(GvNode* node, Int32 id) {
    OwnedDescription description;
    const BaseContainer* settings = Described(node, id, description);
    return !settings || settings->GetBool(DESC_HIDE);
  }
  // The copy's own Substance shader, as pasting gives it one.
  static bool SetGvC4DShaderForTest(GvNode* node) {
    OstrelShaderNetwork::SetGvC4DShader(node, Xsubstance, true);
    return node->GetFirstShader() != nullptr;
  }
  // Asks the operator which ports it offers, not the node which ports it has at the moment.
  static std::vector<Int32> InputPorts(GvNode* node) {
    std::vector<Int32> ids;
    node->GetNodeData<GvOperatorData>()->GetPortList(node, GV_PORT_INPUT, ids);
    return ids;
  }
};

TEST_F(HostShaderNode, ABlankNodeGetsItsShaderWhenTheUserChoosesAType) {
  GvNode* node = Blank();
  node->SetName(String("Tex"));
  // A reference to the node's own container, so the reads further down see what the node has
  // changed in the meantime.
  BaseContainer& data = Data(node);
  EXPECT_EQ(data.GetInt32(200), 0);
  EXPECT_EQ(node->GetFirstShader(), nullptr);
  EXPECT_TRUE(data.GetBool(202));
  EXPECT_EQ(data.GetString(10001), String("auto"));
  EXPECT_EQ(data.GetString(10101), String("auto"));
  EXPECT_FALSE(data.GetBool(10102));
  EXPECT_EQ(node->GetNodeData<C4DShaderGvOperator>()->GetTitle(node), String("Tex"));
  {
    // The block ends the description's life before the type changes; the pointer taken from it
    // must not be used afterwards.
    OwnedDescription description;
    const BaseContainer* type = Described(node, 200, description);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetContainer(DESC_CYCLE).GetString(Xbitmap), String("Bitmap"));
    EXPECT_EQ(type->GetContainer(DESC_CYCLE).GetString(Xnoise), String("C4D Noise"));
    EXPECT_FALSE(type->GetBool(DESC_HIDE));
  }

  // The choice has to create the shader, put it into the node's shader list and link it under 201.
  // The checks below want the same object in both places.
  SetByUser(node, 200, GeData(Int32(Xbitmap)));
  BaseShader* bitmap = node->GetFirstShader();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetType(), Xbitmap);
  EXPECT_EQ(data.GetLink(201, doc), bitmap);
  // Each type shows its own group: 10100 for a bitmap, 10000 for Substance. The next test checks
  // the opposite pair.
  EXPECT_FALSE(Hidden(node, 10100));
  EXPECT_TRUE(Hidden(node, 10000));
  EXPECT_FALSE(Hidden(node, 200)) << "the choice stays";
  EXPECT_EQ(node->GetNodeData<C4DShaderGvOperator>()->GetTitle(node), String("Tex (Bitmap)"));

  // The 2 only marks this shader. Choosing the same type again must give a fresh one, where 2017
  // reads 0, and the missing next shader shows that the marked one has left the list. The old
  // pointer is not used from here on.
  bitmap->GetDataInstance()->SetInt32(2017, 2);
  SetByUser(node, 200, GeData(Int32(Xbitmap)));
  ASSERT_NE(node->GetFirstShader(), nullptr);
  EXPECT_EQ(node->GetFirstShader()->GetDataInstance()->GetInt32(2017), 0) << "a new shader, nothing carried over";
  EXPECT_EQ(node->GetFirstShader()->GetNext(), nullptr);

  // The colour-space override is only editable while it is switched on.
  EXPECT_FALSE(Enabled(node, 10101));
  // Written straight to the container: the enabled state has to follow the stored switch at the
  // time of the question, with no user edit in between.
  data.SetBool(10102, true);
  EXPECT_TRUE(Enabled(node, 10101));
}

TEST_F(HostShaderNode, ANodeMadeForATypeKeepsItAndReportsItsColourSpace) {
  GvNode* substance = ForType(Xsubstance);
  // The counterpart of the blank node, where 202 is on and the type choice 200 is visible. Here
  // the type came with the creation, so both are turned round.
  EXPECT_FALSE(Data(substance).GetBool(202));
  EXPECT_TRUE(Hidden(substance, 200));
  EXPECT_FALSE(Hidden(substance, 10000));
  EXPECT_TRUE(Hidden(substance, 10100));

  GvNode* bitmap = ForType(Xbitmap);
  BaseShader* held = bitmap->GetFirstShader();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(Request(bitmap, OSTREL_REQUEST_NODE_OBJECT).GetLink(OSTREL_REQUEST_ANSWER1, nullptr), held)
      << "the node stands for its shader";
  // The override goes into the node's data, while the query below is given only the shader. The
  // answer therefore has to lead from the shader back to its node.
  Data(bitmap).SetBool(10102, true);
  Data(bitmap).SetString(10101, String("ACEScg"));
  EXPECT_EQ(GetC4DShaderColorSpace(held), String("ACEScg"));
}

TEST_F(HostShaderNode, OnlyMappedParametersOfTheWrappedShaderBecomePorts) {
  EXPECT_TRUE(InputPorts(ForType(Xbitmap)).empty());
  EXPECT_TRUE(InputPorts(ForType(Xvertexmap)).empty());
  // A C4D Noise node maps its parameters to the renderer's (the host's noise description
  // gives the ports): mapped ids are ports under the renderer id, others are not.
  GvNode* noise = ForType(Xnoise);
  auto* op = noise->GetNodeData<C4DShaderGvOperator>();
  const C4DShaderEntry entry = op->GetC4DShaderEntry(noise);
  EXPECT_EQ(entry.params.size(), 14u);
  for (const auto& [hostId, param] : entry.params) {
    // Both start at values that would fail the checks, so a call that leaves its outputs untouched
    // cannot pass. The unmapped id below starts from the opposite values, true and 7, to prove
    // that they are reset.
    bool isPort = false;
    Int32 portId = 0;
    op->IsPortParameter(noise, DescID(hostId), BaseContainer(), isPort, portId);
    EXPECT_TRUE(isPort) << hostId;
    // The port id comes from the renderer's node and parameter name, not from the host id that was
    // asked about.
    EXPECT_EQ(portId, Id("c4d_noise." + param.name)) << hostId;
  }
  bool isPort = true;
  Int32 portId = 7;
  op->IsPortParameter(noise, DescID(4242), BaseContainer(), isPort, portId);
  EXPECT_FALSE(isPort);
  EXPECT_EQ(portId, 0);

  // A type the table lacks: no name, no ports, the empty entry.
  GvNode* other = Blank();
  Data(other).SetInt32(200, 424242);
  const C4DShaderEntry empty = other->GetNodeData<C4DShaderGvOperator>()->GetC4DShaderEntry(other);
  // The entry does not echo the type asked for: 424242 goes in and the fixed fallback values come
  // out.
  EXPECT_EQ(empty.typeId, 5381);
  EXPECT_EQ(empty.flags, 256);
  EXPECT_EQ(empty.editorValue, 2);
  EXPECT_TRUE(empty.params.empty());
  EXPECT_TRUE(other->GetNodeData<C4DShaderGvOperator>()->GetShaderName(other).IsEmpty());
}

TEST_F(HostShaderNode, ColourFollowsThePreferencesAndOldColourSpaceNamesAreUpgraded) {
  GvNode* node = Blank();
  auto* op = node->GetNodeData<C4DShaderGvOperator>();
  const Vector grey(97.0 / 255.0, 98.0 / 255.0, 100.0 / 255.0);
  BaseContainer* world = GetWorldContainerInstance();
  // The world container is shared by the whole process. Removing the preferences first makes the
  // grey a true fallback, and removing them again at the end keeps this test's colour out of later
  // tests.
  world->RemoveData(ID_OSTREL_PREFERENCES);
  EXPECT_EQ(op->GetNodeColor(node), grey);
  BaseContainer colours;
  // The colour lies two levels down: its own key inside container 3000, which is inside the
  // preferences container.
  colours.SetVector(1406076246, Vector(0.1, 0.2, 0.3));
  BaseContainer preferences;
  preferences.SetContainer(3000, colours);
  world->SetContainer(ID_OSTREL_PREFERENCES, preferences);
  EXPECT_EQ(op->GetNodeColor(node), Vector(0.1, 0.2, 0.3));
  world->RemoveData(ID_OSTREL_PREFERENCES);

  struct Case {
    Int32 level;
    const char* expected;
  };
  // The two levels sit on either side of the change: a file of 1000150 gets "linear" rewritten to
  // "linear sRGB" in both settings, while from 1000151 on "linear" is kept as it is stored.
  for (const Case& c : {Case{1000150, "linear sRGB"}, Case{1000151, "linear"}}) {
    GvNode* stored = Blank();
    Data(stored).SetString(10001, String("linear"));
    Data(stored).SetString(10101, String("linear"));
    ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(stored, c.level));
    EXPECT_EQ(Data(stored).GetString(10001), String(c.expected)) << c.level;
    EXPECT_EQ(Data(stored).GetString(10101), String(c.expected)) << c.level;
  }
}

// Pasted nodes take a copy of their source's shader; a copied Substance node carries its
// asset, which the copy's shader takes over.
TEST_F(HostShaderNode, CopiesTakeTheSourcesShaderAndCarryTheSubstanceAsset) {
  GvNode* source = ForType(Xbitmap);
  source->GetFirstShader()->GetDataInstance()->SetInt32(2017, 2);
  GvNode* pasted = Blank();
  BaseContainer arguments;
  // The source travels as a bare pointer, so it has to stay alive until the request has been
  // answered.
  arguments.SetVoid(OSTREL_REQUEST_ARG1, source);
  Request(pasted, OSTREL_REQUEST_COPY_NODE, arguments);
  ASSERT_NE(pasted->GetFirstShader(), nullptr);
  EXPECT_NE(pasted->GetFirstShader(), source->GetFirstShader());
  EXPECT_EQ(pasted->GetFirstShader()->GetDataInstance()->GetInt32(2017), 2);
  // The link must point at the pasted node's own shader; a plain copy of the data would still name
  // the source's.
  EXPECT_EQ(Data(pasted).GetLink(201, doc), pasted->GetFirstShader());

  BaseList2D* asset = AllocSubstanceAsset();
  ASSERT_TRUE(InsertLastSubstance(doc, asset));
  GvNode* substance = ForType(Xsubstance);
  substance->GetFirstShader()->GetDataInstance()->SetLink(1000, asset);
  GvNode* copy = Blank();
  // The copy has no shader at this point, so the asset has to travel in the node's own data, under
  // 11400.
  ASSERT_TRUE(substance->GetNodeData()->CopyTo(copy->GetNodeData(), substance, copy, COPYFLAGS_NONE, nullptr));
  EXPECT_EQ(Data(copy).GetLink(11400, nullptr), asset) << "the copy carries the asset";
  ASSERT_TRUE(SetGvC4DShaderForTest(copy));
  // The order matters: only once the copy has a shader can this request move the link from the
  // node's 11400 to the shader's 1000 and clear the first.
  Request(copy, 1072);
  EXPECT_EQ(Data(copy).GetLink(11400, nullptr), nullptr) << "the shader took it over";
  EXPECT_EQ(copy->GetFirstShader()->GetDataInstance()->GetLink(1000, doc), asset);
}

// A render of the document tells the material's nodes it starts: a Substance node whose asset
// link no longer resolves finds the document's asset of the name it recorded (the first of
// that name); a node whose link holds, or that recorded no name, keeps what it has.
TEST_F(HostShaderNode, ARenderRelinksASubstanceNodeToTheAssetOfItsRecordedName) {
  // The order of insertion is part of the test. "Tiles" comes first, so taking just any first
  // asset fails, and two are called "Bricks", so taking the last match fails too.
  BaseList2D* other = AllocSubstanceAsset();
  BaseList2D* bricks = AllocSubstanceAsset();
  BaseList2D* second = AllocSubstanceAsset();
  other->SetName(String("Tiles"));
  bricks->SetName(String("Bricks"));
  second->SetName(String("Bricks"));
  for (BaseList2D* asset : {other, bricks, second}) ASSERT_TRUE(InsertLastSubstance(doc, asset));
  GvNode* lost = ForType(Xsubstance);
  GvNode* linked = ForType(Xsubstance);
  GvNode* unnamed = ForType(Xsubstance);
  lost->GetFirstShader()->GetDataInstance()->SetString(9988000, String("Bricks"));
  linked->GetFirstShader()->GetDataInstance()->SetString(9988000, String("Bricks"));
  // The recorded name and the link disagree on purpose: the name says "Bricks", the link says
  // "Tiles". Relinking by name without looking at the link first would show here.
  linked->GetFirstShader()->GetDataInstance()->SetLink(1000, other);

  BaseContainer settings;
  // The picture is kept tiny because only the start of the render matters; its pixels are never
  // looked at.
  settings.SetFloat(RDATA_XRES, 8.0);
  settings.SetFloat(RDATA_YRES, 8.0);
  BaseBitmap* picture = BaseBitmap::Alloc();
  // Without a document clone the render works on this very document, so the new link lands in the
  // nodes held here. With a clone it would be made in the copy and the checks would see no change.
  ASSERT_EQ(RenderDocument(doc, settings, nullptr, nullptr, picture, RENDERFLAGS_NODOCUMENTCLONE, nullptr), RENDERRESULT_OK);
  BaseBitmap::Free(picture);
  EXPECT_EQ(lost->GetFirstShader()->GetDataInstance()->GetLink(1000, doc), bricks);
  EXPECT_EQ(linked->GetFirstShader()->GetDataInstance()->GetLink(1000, doc), other) << "its link holds";
  EXPECT_EQ(unnamed->GetFirstShader()->GetDataInstance()->GetLink(1000, doc), nullptr) << "no name recorded";
}

}  // namespace

}  // namespace host_shader_node_test
