// Parameter export: host values onto renderer parameters by descriptor, with the unit,
// widget, visibility, array, list and link rules and their warnings.
#include <cmath>
#include <memory>

#include "support/TranslatorFixture.h"
#include "c4d_customdata.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/datatypes/OstrelFloatPerChannelData.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "plugin/translators/framework/TranslatorParamValues.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolderTree.h"

namespace translator_parameters_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Descriptors made by hand for one entry; shown when exportable, visible and typed.
class TestUtil : public TranslatorUtil {
public:
  // Both initialisers read the parameter, which hides the member of the same name.
  explicit TestUtil(const char* entry) : set(entry), entry(entry) {}
  // The comparison is by text, and the returned pointer refers to a member, so the util must
  // outlive its use by the export.
  C4DOxParamSet* GetEntryParameters(const char* name) override { return entry == name ? &set : nullptr; }
  bool IsParameterShown(const C4DOxParam* p) const override { return p->exportable && p->visible && p->hostDataType > 0; }
  C4DOxParamSet set;
  std::string entry;
};

// A shader translator that answers no classification test.
class SurfaceOnly : public TestTranslator {
public:
  using TestTranslator::TestTranslator;
  // With this answer a translator that has a perfectly good node is still refused wherever a
  // parameter asks for a classification.
  bool HasShaderClassification(Int32) override { return false; }
};

// Each test writes host values into settings, exports one descriptor through t and reads the
// result from node. The descriptors are made by hand, so a test controls the type and widget
// directly.
class TranslatorParametersTest : public TranslatorTest {
protected:
  // The order matters: the base fixture provides the document and context, the holder must exist
  // before the translator made for it, and the node comes last. settings points at the holder's
  // own container, so values written there are what the export reads.
  void SetUp() override {
    TranslatorTest::SetUp();
    RegisterCustomDataTypesAndGuis();
    holder = Add(Onull, "Holder");
    settings = holder->GetDataInstance();
    t.reset(Make(holder, "polymesh"));
    t->CreateNode();
    // This is a copy of the pointer; a test that calls RecreateNode must fetch the node again
    // before using it.
    node = t->GetNode();
  }
  void TearDown() override {
    // The translator goes before the base fixture takes down what it was built on.
    t.reset();
    TranslatorTest::TearDown();
  }

  // A descriptor for a user parameter of the node (declared with `declaration`).
  std::unique_ptr<C4DOxParam> Param(const char* name, Int32 type, Int32 gui, const char* declaration) {
    // Pass null for a parameter the node's entry already has, such as input1 of multiply; anything
    // else must be declared or the renderer has nowhere to store it.
    if (declaration) OxNodeDeclare(node, OtString(name), declaration);
    auto p = std::make_unique<C4DOxParam>();
    // The tests use hostId without assigning it, so they rely on the full name to give each
    // descriptor its own id.
    p->SetFullName("polymesh", name);
    p->name = OtString(name);
    p->type = type;
    p->guiKind = gui;
    // One host type serves all descriptors: the conversions tested here follow type and guiKind,
    // and TestUtil only asks for a value above 0.
    p->hostDataType = DTYPE_LONG;
    return p;
  }
  void Export(const C4DOxParam& p, Int32 key = 0) { t->ExportParameter(node, holder, &p, p.hostId, false, key, nullptr); }

  BaseObject* holder = nullptr;
  BaseContainer* settings = nullptr;
  std::unique_ptr<TestTranslator> t;
  OtNode* node = nullptr;
};

}  // namespace

TEST_F(TranslatorParametersTest, ValuesConvertByGuiKindAndType) {
  // A scale other than 1 tells scaled parameters from unscaled ones: lengths double, while the
  // angle and the matrix must not.
  context.SetUnitScale(2);
  auto angle = Param("angle", OX_TYPE_FLOAT, PARAM_GUI_DEGREE, "constant FLOAT");
  settings->SetFloat(angle->hostId, M_PI);
  Export(*angle);
  EXPECT_NEAR(OxNodeGetFlt(node, "angle"), 180.0f, 1e-4);

  auto length = Param("length", OX_TYPE_FLOAT, PARAM_GUI_METER, "constant FLOAT");
  settings->SetFloat(length->hostId, 1.5);
  Export(*length);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "length"), 3.0f);

  auto offset = Param("offset", OX_TYPE_VECTOR, PARAM_GUI_METER, "constant VECTOR");
  // A distance vector is scaled and its z mirrored: (1, 2, 3) becomes (2, 4, -6).
  settings->SetVector(offset->hostId, Vector(1, 2, 3));
  Export(*offset);
  const OtVector v = OxNodeGetVec(node, "offset");
  EXPECT_FLOAT_EQ(v.x, 2.0f);
  EXPECT_FLOAT_EQ(v.y, 4.0f);
  EXPECT_FLOAT_EQ(v.z, -6.0f);

  auto byte = Param("mask", OX_TYPE_BYTE, PARAM_GUI_NONE, "constant BYTE");
  // 0x1f3 does not fit a byte; only the low eight bits, 0xf3, are kept.
  settings->SetInt32(byte->hostId, 0x1f3);
  Export(*byte);
  EXPECT_EQ(OxNodeGetByte(node, "mask"), 0xf3);

  auto choice = Param("choice", OX_TYPE_INT, PARAM_GUI_COMBOBOX, "constant INT");
  // The value with only the top bit set, the lowest Int32, is exported as -1 rather than passed on
  // as it is.
  settings->SetInt32(choice->hostId, static_cast<Int32>(0x80000000u));
  Export(*choice);
  EXPECT_EQ(OxNodeGetInt(node, "choice"), -1);

  auto check = Param("check", OX_TYPE_FLOAT, PARAM_GUI_CHECKBOX, "constant FLOAT");
  settings->SetBool(check->hostId, true);
  Export(*check);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "check"), 1.0f);

  auto label = Param("label", OX_TYPE_STRING, PARAM_GUI_PARAM_NAME, "constant STRING");
  // The '#' is dropped and the space becomes an underscore, so the text can serve as a parameter
  // name.
  settings->SetString(label->hostId, String("my#param name"));
  Export(*label);
  EXPECT_STREQ(OxNodeGetStr(node, "label").c_str(), "myparam_name");

  auto transform = Param("transform", OX_TYPE_MATRIX, PARAM_GUI_NONE, "constant MATRIX");
  settings->SetMatrix(transform->hostId, Matrix(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  Export(*transform);
  EXPECT_FLOAT_EQ(OxNodeGetMatrix(node, "transform")[3][2], 3.0f);  // neither scaled nor mirrored

  // Single values are written at key 0 only.
  settings->SetFloat(length->hostId, 4.0);
  // Had key 1 been written, the value would be 4 * 2 = 8; it stays at the 3 from key 0.
  Export(*length, 1);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "length"), 3.0f);
}

TEST_F(TranslatorParametersTest, ColoursFromChannelsAndVertexColours) {
  auto perChannel = Param("tint", OX_TYPE_RGBA, PARAM_GUI_FLOAT_PER_CHANNEL, "constant RGBA");
  OstrelFloatPerChannelData data;
  // In uniform mode the one value fills red, green and blue, while alpha keeps its own field.
  data.mode = kFloatPerChannelUniform;
  data.value = 0.25;
  data.a = 0.5;
  settings->SetData(perChannel->hostId, GeData(kOstrelFloatPerChannelDataType, data));
  Export(*perChannel);
  const OtRGBA tint = OxNodeGetRGBA(node, "tint");
  EXPECT_FLOAT_EQ(tint.r, 0.25f);
  EXPECT_FLOAT_EQ(tint.b, 0.25f);
  EXPECT_FLOAT_EQ(tint.a, 0.5f);

  context.SetShaderGraphExport(true);
  auto vcolor = Param("paint", OX_TYPE_RGB, PARAM_GUI_VCOLOR, "constant RGB");
  OstrelVColorData paint;
  paint.mode = 2;
  paint.color = Vector(0.1, 0.2, 0.3);
  settings->SetData(vcolor->hostId, GeData(kVertexColorDataTypeId, paint));
  Export(*vcolor);
  EXPECT_FLOAT_EQ(OxNodeGetRGB(node, "paint").g, 0.2f);
  // The export also leaves the mode on the node in a user parameter, since the colour alone does
  // not tell which mode produced it.
  EXPECT_EQ(OxNodeGetInt(node, "c4d.vcolor_type_paint"), 2);
}

TEST_F(TranslatorParametersTest, VisibilityMasks) {
  auto shadows = Param("visibility", OX_TYPE_BYTE, PARAM_GUI_VISIBILITY, "constant BYTE");
  shadows->extension = std::make_unique<C4DOxParamVisibilityExtension>(OtString("visibility"));
  const auto* rays = static_cast<C4DOxParamVisibilityExtension*>(shadows->extension.get());
  // All host entries are on, so the 0x7F below shows that the plain widget leaves out the top bit
  // even when its entry is set; the SSS widget adds it and gives 0xFF.
  for (Int32 id : rays->rayIds) settings->SetBool(id, true);
  Export(*shadows);
  EXPECT_EQ(OxNodeGetByte(node, "visibility"), 0x7F);
  shadows->guiKind = PARAM_GUI_VISIBILITY_SSS;
  Export(*shadows);
  EXPECT_EQ(OxNodeGetByte(node, "visibility"), 0xFF);
  // Index and bit differ: the entry at index 1 owns bit 0, so clearing it turns 0xFF into 0xFE.
  settings->SetBool(rays->rayIds[1], false);  // primary
  Export(*shadows);
  EXPECT_EQ(OxNodeGetByte(node, "visibility"), 0xFE);

  // The bits go back into the host entries in the extension's order.
  BaseContainer imported;
  // The import uses the same mapping backwards: 0x02 is bit 1, which belongs to index 0, so that
  // entry is on and index 1 is off.
  ImportVisibilityBits(&imported, shadows.get(), 0x02);
  EXPECT_EQ(imported.GetInt32(rays->rayIds[0]), 1);
  EXPECT_EQ(imported.GetInt32(rays->rayIds[1]), 0);

  // rays points into the extension, so it must not be used after this reset.
  shadows->extension.reset();
  // Clearing the byte first proves that the 255 is written by the export, the result for a
  // descriptor without its extension.
  OxNodeSetByte(node, "visibility", 0);
  Export(*shadows);
  EXPECT_EQ(OxNodeGetByte(node, "visibility"), 255);
}

TEST_F(TranslatorParametersTest, ArraysWriteOnlyTheirKeysElements) {
  auto p = std::make_unique<C4DOxParamArray>();
  p->SetFullName("polymesh", "weights");
  p->name = OtString("weights");
  p->type = OX_TYPE_ARRAY;
  p->elementType = OX_TYPE_FLOAT;
  p->hostDataType = kOstrelArrayDataType;
  OxNodeDeclare(node, OtString("weights"), "constant ARRAY FLOAT");
  // Three elements for each of three keys lie in one run of nine, so key k starts at index 3 * k.
  OtArray* made = OxArrayAllocate(3, 3, OX_TYPE_FLOAT);
  for (uint32_t i = 0; i < 9; ++i) OxArraySetFlt(made, i, 0.0f);  // as its maker left it
  OxNodeSetArray(node, "weights", made);
  // The checks read through this pointer after several exports, so the export has to fill the
  // node's existing array rather than replace it.
  OtArray* array = OxNodeGetArray(node, "weights");

  OstrelArrayData values;
  // Two values too many on purpose: written without a limit, 4 and 5 would land in indices 3 and
  // 4, which belong to key 1.
  values.SetCount(5);
  for (Int32 i = 0; i < 5; ++i) values.values[i] = GeData(Float(i + 1));
  settings->SetData(p->hostId, GeData(kOstrelArrayDataType, values));
  Export(*p, 1);  // standard layout: key 0 only
  EXPECT_FLOAT_EQ(OxArrayGetFlt(array, 3), 0.0f);
  Export(*p, 0);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(array, 2), 3.0f);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(array, 3), 0.0f) << "the next key is left alone";
  // The count of 1 also shows that the skipped export at key 1 did not warn.
  EXPECT_EQ(RendererMessageCount("weights holds 5 values but the renderer array has 3 per key"), 1);

  // In this layout the host holds a single value, not a list, and each export writes it for its
  // own key: key 2 goes to index 2 * 3 = 6.
  p->arrayLayout = PARAM_LAYOUT_MOTION_BLUR;
  settings->SetFloat(p->hostId, 9.0);
  Export(*p, 2);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(array, 6), 9.0f);

  // Matrix elements: axes as rows, the offset in their fourth components.
  auto m = std::make_unique<C4DOxParamArray>();
  m->SetFullName("polymesh", "frames");
  m->name = OtString("frames");
  m->type = OX_TYPE_ARRAY;
  m->elementType = OX_TYPE_MATRIX;
  m->arrayLayout = PARAM_LAYOUT_MOTION_BLUR;
  OxNodeDeclare(node, OtString("frames"), "constant ARRAY MATRIX");
  OxNodeSetArray(node, "frames", OxArrayAllocate(1, 1, OX_TYPE_MATRIX));
  settings->SetMatrix(m->hostId, Matrix(Vector(7, 8, 9), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  Export(*m);
  const OtMatrix frame = OxArrayGetMtx(OxNodeGetArray(node, "frames"), 0);
  // This differs from a single matrix parameter, where the offset is in the last row: here x, y
  // and z sit in column 3 of rows 0 to 2.
  EXPECT_FLOAT_EQ(frame[0][3], 7.0f);
  EXPECT_FLOAT_EQ(frame[2][3], 9.0f);
  EXPECT_FLOAT_EQ(frame[3][3], 1.0f);
}

TEST_F(TranslatorParametersTest, NodeListsNameTheNodesAndRecordEachTranslator) {
  BaseObject* first = Add(Osphere, "First");
  BaseObject* unmade = Add(Osphere, "Unmade");
  BaseObject* nodeless = Add(Osphere, "Nodeless");
  auto* a = new TestTranslator(first, &context, "sphere");
  a->CreateNode();
  graph.AddTranslator(a);
  // Registered but without a node, so it can be recorded but has no name to give; unmade has no
  // translator at all.
  graph.AddTranslator(new TestTranslator(nodeless, &context, "sphere"));
  (void)unmade;

  auto p = Param("p", OX_TYPE_STRING, PARAM_GUI_OBJECT_LIST, "constant STRING");
  InExcludeData list;
  list.InsertObject(first, 0);
  list.InsertObject(unmade, 0);
  list.InsertObject(nodeless, 0);
  settings->SetData(p->hostId, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  // The capital P checks that old element records are found without regard to case.
  graph.RecordConnection(a, "", node, "P[7]", false);  // an old element record goes
  Export(*p);
  // Only first has a node to name, yet two records are kept. Their indices count translators, not
  // list positions: nodeless is third in the list but becomes p[1], because unmade is skipped.
  EXPECT_STREQ(OxNodeGetStr(node, "p").c_str(), "/First");
  EXPECT_NE(graph.FindConnection(node, "p[0]"), nullptr);
  EXPECT_NE(graph.FindConnection(node, "p[1]"), nullptr);
  EXPECT_EQ(graph.FindConnection(node, "P[7]"), nullptr);
  EXPECT_EQ(graph.ConnectionsInto(node).size(), 2u);

  auto wrong = Param("wrong", OX_TYPE_INT, PARAM_GUI_OBJECT_LIST, "constant INT");
  // No list is stored for this descriptor; the type alone is enough for the warning.
  Export(*wrong);
  EXPECT_EQ(RendererMessageCount("invalid parameter for node list gui: wrong"), 1);
}

TEST_F(TranslatorParametersTest, ElementLinksLinkRecordOrWarn) {
  BaseObject* shaderHost = Add(Onull, "Tex");
  auto* shader = new TestTranslator(shaderHost, &context, "image");
  shader->CreateNode();
  graph.AddTranslator(shader);

  // No declaration here, since input1 belongs to the multiply entry that the node is switched to
  // next.
  auto color = Param("input1", OX_TYPE_RGB, PARAM_GUI_SHADER_LINK, nullptr);
  t->entry = "multiply";
  t->RecreateNode();
  node = t->GetNode();
  settings->SetLink(color->hostId, shaderHost);
  Export(*color);
  EXPECT_EQ(OxNodeGetLink(node, "input1"), shader->GetNode());
  // A real renderer link is recorded as live; the by_name parameter below only carries the node's
  // name as text, so its record is not.
  EXPECT_TRUE(graph.FindConnection(node, "input1")->live);

  auto byName = Param("by_name", OX_TYPE_STRING, PARAM_GUI_OBJECT_LINK, "constant STRING");
  settings->SetLink(byName->hostId, shaderHost);
  Export(*byName);
  EXPECT_STREQ(OxNodeGetStr(node, "by_name").c_str(), OxNodeGetName(shader->GetNode()).c_str());
  EXPECT_FALSE(graph.FindConnection(node, "by_name")->live);

  // A linked shader without the classification the parameter asks for is refused.
  BaseObject* surfaceHost = Add(Onull, "Surface");
  auto* surface = new SurfaceOnly(surfaceHost, &context, "image");
  surface->CreateNode();
  graph.AddTranslator(surface);
  auto picky = Param("input2", OX_TYPE_RGB, PARAM_GUI_SHADER_LINK, nullptr);
  // Any value other than 0 would do, as SurfaceOnly refuses every classification.
  picky->requiredClassification = 64;
  settings->SetLink(picky->hostId, surfaceHost);
  Export(*picky);
  EXPECT_EQ(OxNodeGetLink(node, "input2"), nullptr);
  EXPECT_EQ(RendererMessageCount("Surface is not valid for Holder.input2"), 1);
}

TEST_F(TranslatorParametersTest, WidgetWarningsAndIntegerValues) {
  auto combo = Param("combo", OX_TYPE_FLOAT, PARAM_GUI_COMBOBOX, "constant FLOAT");
  // No host value is set: the widget is checked against the parameter type, whatever the settings
  // hold.
  Export(*combo);
  EXPECT_EQ(RendererMessageCount("combobox widget is supported only on integer or string type parameters, ignoring combo"),
            1);
  auto check = Param("flag", OX_TYPE_STRING, PARAM_GUI_CHECKBOX, "constant STRING");
  Export(*check);
  EXPECT_EQ(RendererMessageCount("checkbox widget is supported only on numeric parameters, ignoring flag"), 1);

  auto text = Param("text", OX_TYPE_STRING, PARAM_GUI_NONE, "constant STRING");
  OxNodeSetStr(node, "text", "abc");
  // Text is hashed from 5381 by h * 33 + character: 'a' gives 177670, 'b' 5863208 and 'c'
  // 193485963.
  EXPECT_EQ(GetIntegerValue(node, text.get()), 193485963);
  OxNodeSetStr(node, "text", "");
  EXPECT_EQ(GetIntegerValue(node, text.get()), 5381);

  // A string combobox takes the choice's text.
  auto named = Param("named", OX_TYPE_STRING, PARAM_GUI_COMBOBOX, "constant STRING");
  // The host stores the choice's id, 2, and the export looks up its text, so the renderer never
  // sees the number.
  named->choices.SetString(2, String("two"));
  settings->SetInt32(named->hostId, 2);
  Export(*named);
  EXPECT_STREQ(OxNodeGetStr(node, "named").c_str(), "two");
}

TEST_F(TranslatorParametersTest, SearchPathsExpandVariablesButKeepDoubledDollars) {
  ScopedEnvironment env("TAMRIK_XLATE_DIR", "/textures");
  // Cleared explicitly, so a variable of that name in the environment running the tests cannot
  // change the result.
  ScopedEnvironment unset("TAMRIK_XLATE_UNSET", nullptr);
  auto p = Param("searchpath", OX_TYPE_STRING, PARAM_GUI_SEARCHPATH, "constant STRING");
  context.SetPathSearch(false);
  // Three cases in one string: a set variable is replaced, a doubled dollar becomes a single one
  // with its name left unexpanded, and an unset variable stays as written.
  settings->SetString(p->hostId, String("$TAMRIK_XLATE_DIR;$$TAMRIK_XLATE_DIR;$TAMRIK_XLATE_UNSET"));
  Export(*p);
  EXPECT_STREQ(OxNodeGetStr(node, "searchpath").c_str(), "/textures;$TAMRIK_XLATE_DIR;$TAMRIK_XLATE_UNSET");
}

TEST_F(TranslatorParametersTest, EntryExportsTakeShownDescriptorsOnly) {
  TestUtil util("polymesh");
  auto shown = Param("shown", OX_TYPE_INT, PARAM_GUI_NONE, "constant INT");
  auto hidden = Param("hidden", OX_TYPE_INT, PARAM_GUI_NONE, "constant INT");
  hidden->visible = false;
  settings->SetInt32(shown->hostId, 5);
  settings->SetInt32(hidden->hostId, 6);
  // The id is saved now because the descriptor moves into the set below and leaves shown null.
  const Int32 shownId = shown->hostId;
  util.set.AddParam(std::move(shown));
  util.set.AddParam(std::move(hidden));
  t->ExportEntryParameters(&util, "polymesh", holder, 0);
  EXPECT_EQ(OxNodeGetInt(node, "shown"), 5);
  // The host value 6 must not arrive; 0 is what the parameter had after its declaration.
  EXPECT_EQ(OxNodeGetInt(node, "hidden"), 0);

  BaseContainer other;
  other.SetInt32(shownId, 8);
  // Without a settings container there is nothing to read, so the node keeps its 5.
  t->ExportEntryParametersTo(&util, node, nullptr, 0);
  EXPECT_EQ(OxNodeGetInt(node, "shown"), 5);
  // The given container is read in place of the holder's own, which still holds 5.
  t->ExportEntryParametersTo(&util, node, &other, 0);
  EXPECT_EQ(OxNodeGetInt(node, "shown"), 8);
}

TEST_F(TranslatorParametersTest, RendererShaderLinkRecordsTakeOnlyTextureShaders) {
  BaseObject* surfaceHost = Add(Onull, "Surface");
  // Both translators make the same kind of node, so the classification answer is the only thing
  // that can tell them apart.
  auto* surface = new SurfaceOnly(surfaceHost, &context, "image");
  surface->CreateNode();
  graph.AddTranslator(surface);
  BaseObject* textureHost = Add(Onull, "Texture");
  auto* texture = new TestTranslator(textureHost, &context, "image");
  texture->CreateNode();
  graph.AddTranslator(texture);
  t->entry = "multiply";
  t->RecreateNode();
  node = t->GetNode();

  auto p = Param("input1", OX_TYPE_RGB, PARAM_GUI_OSTREL_SHADER_LINK, nullptr);
  BaseContainer* record = GetObjectSubContainer(settings, p->hostId, true);
  // State 3 takes its source from the link at 104; state 2, in the next test, takes it from 103.
  record->SetInt32(101, 3);
  record->SetLink(104, surfaceHost);
  Export(*p);
  EXPECT_EQ(OxNodeGetLink(node, "input1"), nullptr);
  EXPECT_EQ(RendererMessageCount(
                "Surface is not valid for Holder.input1, only texture (T) type shaders are allowed"),
            1);

  record = GetObjectSubContainer(settings, p->hostId, false);
  record->SetLink(104, textureHost);
  // The same record with another link now succeeds, so the refusal above came from the shader and
  // not from the record.
  Export(*p);
  EXPECT_EQ(OxNodeGetLink(node, "input1"), texture->GetNode());
}

// The constant always reaches the renderer; the state decides what feeds the parameter, and
// without a state (a host light's colour) whatever feeds it stays.
TEST_F(TranslatorParametersTest, ShaderLinkParametersWriteTheirConstantAndFollowTheirState) {
  t->entry = "multiply";
  t->RecreateNode();
  node = t->GetNode();
  BaseObject* textureHost = Add(Onull, "Texture");
  auto* texture = new TestTranslator(textureHost, &context, "image");
  texture->CreateNode();
  graph.AddTranslator(texture);
  OtNode* earlier = OxNode(universe, "image", "earlier");
  // Linked directly in the renderer, without the graph, to stand for a connection the export did
  // not make.
  ASSERT_TRUE(OxNodeLink(earlier, "input1", node));

  auto p = Param("input1", OX_TYPE_RGB, PARAM_GUI_OSTREL_SHADER_LINK, nullptr);
  settings->SetVector(p->hostId, Vector(1, 0, 1));
  // node is captured by reference, and the getter returns the stored constant even while a link
  // feeds the parameter.
  const auto constant = [&] {
    const OtRGB rgb = OxNodeGetRGB(node, "input1");
    return Vector(rgb.r, rgb.g, rgb.b);
  };
  // There is no state container yet, so the constant is written and the earlier link is left
  // alone.
  Export(*p);
  EXPECT_EQ(constant(), Vector(1, 0, 1));
  EXPECT_EQ(OxNodeGetLink(node, "input1"), earlier);

  BaseContainer* state = GetObjectSubContainer(settings, p->hostId, true);
  state->SetInt32(101, 2);
  state->SetLink(103, textureHost);
  // The constant changes together with the link, which shows that it is written even when a shader
  // overrides it.
  settings->SetVector(p->hostId, Vector(0, 1, 0));
  Export(*p);
  EXPECT_EQ(OxNodeGetLink(node, "input1"), texture->GetNode());
  EXPECT_EQ(constant(), Vector(0, 1, 0));

  // Back to the constant: the link goes, the constant stands.
  state = GetObjectSubContainer(settings, p->hostId, false);
  // The texture is still stored at 103, so it is the state, not an empty link, that removes the
  // connection.
  state->SetInt32(101, 1);
  Export(*p);
  EXPECT_EQ(OxNodeGetLink(node, "input1"), nullptr);
  EXPECT_EQ(constant(), Vector(0, 1, 0));
}

TEST_F(TranslatorParametersTest, TextureFilesFoundInSearchFoldersAreRecorded) {
  TempFolderTree tree;
  const std::string folder = tree.AddFolder("textures");
  tree.AddFile("textures/wood.png");
  // The resolver gets just the temporary folder, so the relative name below can be found nowhere
  // else.
  context.GetPathResolver().InitWithFolders(doc, false, 0, {folder}, {});
  auto p = Param("filename", OX_TYPE_STRING, PARAM_GUI_TEXTURE, "constant STRING");
  settings->SetFilename(p->hostId, Filename(String("wood.png")));

  context.SetPathSearch(false);  // found and recorded, but the name stays
  Export(*p);
  EXPECT_STREQ(OxNodeGetStr(node, "filename").c_str(), "wood.png");
  // What is recorded is the folder holding the file, not the file's full path.
  EXPECT_EQ(context.GetTexturePaths().count(folder), 1u);

  context.SetPathSearch(true);
  Export(*p);
  EXPECT_STREQ(OxNodeGetStr(node, "filename").c_str(), (folder + "/wood.png").c_str());
}

// A texture path written with a leading "./" before a token is exported from the token on.
TEST_F(TranslatorParametersTest, ATexturePathLosesALeadingDotBeforeAToken) {
  auto p = Param("filename", OX_TYPE_STRING, PARAM_GUI_TEXTURE, "constant STRING");
  // Nothing is created on disk here, so the change comes from the text alone: the two characters
  // before the token go and the token itself is not expanded.
  settings->SetFilename(p->hostId, Filename(String("./[OUT]/wood.png")));
  Export(*p);
  EXPECT_STREQ(OxNodeGetStr(node, "filename").c_str(), "[OUT]/wood.png");
}

}  // namespace translator_parameters_test
