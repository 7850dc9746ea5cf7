// The vertex-map shader's user-data lookup and its auxiliary nodes for each kind of map.
#include <memory>
#include <string>

#include "c4d_baseshader.h"
#include "c4d_hosttypes.h"
#include "plugin/translators/shaders/VertexMapShaderTranslator.h"
#include "plugin/util/core/OxNodeNames.h"
#include "support/TranslatorFixture.h"

namespace vertex_map_shader_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Links a shader to a vertex tag on a polygon object, exports it and walks the nodes backwards
// from the translator's output. That output is the lookup itself for plain vertex colours, and
// otherwise a float_to_rgba node fed by the lookup directly or through a complement. Link() has to
// run before Exported(), because the tag's type and the invert switch decide which nodes are made.
class VertexMapShader : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    object = Add(Opolygon, "Mesh");
    material = BaseMaterial::Alloc(Mmaterial);
    doc->InsertMaterial(material);
    shader = BaseShader::Alloc(Xvertexmap);
    material->InsertShader(shader);
  }
  // Parameter 1001 holds the tag and 1002 the invert switch. Each call makes another tag and moves
  // the link to it; earlier tags stay on the object but are no longer read.
  void Link(Int32 tagType, const char* name, bool invert) {
    BaseTag* tag = object->MakeTag(tagType);
    ASSERT_NE(tag, nullptr);
    tag->SetName(String(name));
    shader->GetDataInstance()->SetLink(1001, tag);
    shader->GetDataInstance()->SetBool(1002, invert);
  }
  std::unique_ptr<VertexMapShaderTranslator> Exported() {
    auto translator = std::make_unique<VertexMapShaderTranslator>(shader, &context);
    translator->Init();
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    translator->Export(0);
    return translator;
  }
  // A null node gives an empty name, so a missing node fails a comparison instead of crashing the
  // test.
  static std::string Name(const OtNode* node) { return node ? OxNodeGetName(node).str() : ""; }
  static std::string Entry(const OtNode* node) {
    return node ? OxNodeEntryGetName(OxNodeGetNodeEntry(node)).str() : "";
  }
  // Goes one step upstream and gives null when nothing is linked to the input.
  static const OtNode* Source(const OtNode* node, const char* input) {
    return OxNodeGetLink(node, OtString(input), nullptr);
  }

  BaseObject* object = nullptr;
  BaseMaterial* material = nullptr;
  BaseShader* shader = nullptr;
};

TEST_F(VertexMapShader, WeightMapBecomesAColour) {
  Link(Tvertexmap, "Weight.Map 1", false);
  auto translator = Exported();
  OtNode* convert = translator->GetNode();
  ASSERT_NE(convert, nullptr);
  EXPECT_EQ(Entry(convert), "float_to_rgba");
  const OtNode* lookup = Source(convert, "r");
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(Entry(lookup), "user_data_float");
  EXPECT_EQ(Name(convert), Name(lookup) + "_convert");
  // The attribute is the tag's name in lower case after "vmap_", with the dot and the space turned
  // into underscores. Geometry and shader must agree on it, or the lookup finds no data.
  EXPECT_EQ(std::string(OxNodeGetStr(lookup, OtString("attribute")).c_str()), "vmap_weight_map_1");
  EXPECT_EQ(VertexMapChannelName("Weight.Map 1"), "vmap_weight_map_1");  // the geometry's name for it
  // One lookup feeds r, g and b, which makes the weight a grey; alpha is the constant 1.
  EXPECT_EQ(Source(convert, "g"), lookup);
  EXPECT_EQ(Source(convert, "b"), lookup);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(convert, OtString("a")), 1.0f);
}

TEST_F(VertexMapShader, InvertedMapsPassThroughAComplement) {
  // A weight map has no alpha to hand on. Vertex colours do, and theirs is linked straight from
  // the lookup, so inverting changes the colour and leaves alpha alone.
  struct Case {
    Int32 tagType;
    const char* lookupEntry;
    bool alphaLinked;
  };
  for (const Case& c : {Case{Tvertexmap, "user_data_float", false}, Case{Tvertexcolor, "user_data_rgba", true}}) {
    Link(c.tagType, "Map", true);
    auto translator = Exported();
    OtNode* convert = translator->GetNode();
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(Entry(convert), "float_to_rgba");
    const OtNode* complement = Source(convert, "r");
    ASSERT_NE(complement, nullptr);
    EXPECT_EQ(Entry(complement), "complement");
    const OtNode* lookup = Source(complement, "input");
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(Entry(lookup), c.lookupEntry);
    EXPECT_EQ(Name(complement), Name(lookup) + "_invert");
    EXPECT_EQ(Source(convert, "a") == lookup, c.alphaLinked) << c.lookupEntry;
  }
}

TEST_F(VertexMapShader, PlainVertexColoursNeedNoAuxiliaryNode) {
  Link(Tvertexcolor, "Paint", false);
  auto translator = Exported();
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Entry(node), "user_data_rgba");
  EXPECT_EQ(std::string(OxNodeGetStr(node, OtString("attribute")).c_str()), "vmap_paint");
}

TEST_F(VertexMapShader, NoTagNoNode) {
  // The shader's tag link was never set. That is an ordinary state, so no node is made and no
  // error is reported.
  auto translator = Exported();
  EXPECT_EQ(translator->GetNode(), nullptr);
  EXPECT_EQ(RendererMessageCount("ERROR"), 0);
}

TEST_F(VertexMapShader, RenameAndInvertSwitchMakeItDirty) {
  Link(Tvertexmap, "Map", false);
  auto translator = Exported();
  translator->StoreDirtySnapshot();
  // Flags left from the export are dropped, so whatever is set afterwards comes from comparing
  // with the snapshot.
  translator->SetDirtyFlags(0);
  translator->ComputeDirtyFlags();
  EXPECT_EQ(translator->GetDirtyFlags() & (kDirtyData | kDirtySelection), 0);

  // The tag's name is part of the attribute name, so a rename alone, with its weights untouched,
  // has to count as changed data.
  shader->GetDataInstance()->GetLink(1001, doc)->SetName(String("Renamed"));
  translator->ComputeDirtyFlags();
  EXPECT_NE(translator->GetDirtyFlags() & kDirtyData, 0);

  // The rename's flags are cleared first, so the selection flag below is newly set for the invert
  // switch.
  translator->SetDirtyFlags(0);
  shader->GetDataInstance()->SetBool(1002, true);
  translator->ComputeDirtyFlags();
  EXPECT_NE(translator->GetDirtyFlags() & kDirtySelection, 0);
}

}  // namespace

}  // namespace vertex_map_shader_translator_test
