// Texture tags as projection shaders: enabling, the shader that feeds "color", the projection
// parameters, the texture matrix (floors turned a quarter), names and dirty tests.
#include <memory>
#include <string>

#include "support/ShaderNetworkDoubles.h"
#include "support/TranslatorFixture.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/translators/tags/TextureTagTranslator.h"

namespace texture_tag_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Builds objects with texture tags, makes translators for the tags and checks the nodes they
// export. A tag's translator depends on the material's translator being in the graph, so
// Registered() sets that up before any tag is translated. Translate() runs the export order on an
// enabled translator, and the dirty tests take snapshots after it, change the tag's material and
// ask again. Translators of tags live on the test's stack and are not added to the graph.
class TextureTagTest : public TranslatorTest {
protected:
  BaseMaterial* Material(const char* name) { return Registered(BaseMaterial::Alloc(Mmaterial), name); }
  // A shader-network material whose surface root is a node of the renderer entry typeId.
  BaseMaterial* NetworkMaterial(const char* name, Int32 typeId) {
    // The material is registered first and gets its root afterwards. The tag's translator looks at
    // this root when it decides whether to project.
    BaseMaterial* material = Registered(shader_doubles::AllocNetworkMaterial(name), name);
    GvNode* root = OstrelShaderNetwork::CreateGvShaderNode(OstrelShaderNetwork::GetNodeMaster(material),
                                                           kOstrelShaderNodeId, typeId, 0, 0, nullptr);
    OstrelShaderNetwork::ConnectToGvRoot(root, 0, OSTREL_ROOT_PORT_SHADER);
    return material;
  }
  BaseMaterial* Registered(BaseMaterial* material, const char* name) {
    material->SetName(String(name));
    doc->InsertMaterial(material);
    // The material's translator, registered as the job has it (a lambert node).
    TestTranslator* shader = Make(material, "lambert");
    // The tag's translator finds the material's node through the graph, so the entry must be
    // there, with its node made, before the tag is exported.
    graph.AddTranslator(shader);
    shader->EnsureNode();
    return material;
  }
  // The default length of 0.5 makes the mapping differ from plain UV, which needs no projection.
  // Passing 1.0 gives the plain case.
  TextureTag* Tag(BaseObject* object, BaseMaterial* material, Float lengthX = 0.5) {
    auto* tag = static_cast<TextureTag*>(object->MakeTag(Ttexture));
    tag->SetMaterial(material);
    tag->GetDataInstance()->SetFloat(TEXTURETAG_LENGTHX, lengthX);
    return tag;
  }
  // Returns null when no node was made and leaves out the motion keys and the export in that case.
  OtNode* Translate(TextureTagTranslator& translator) {
    translator.Init();
    translator.EnsureNode();
    OtNode* node = translator.GetNode();
    if (node) {
      translator.PrepareMotionKeys(1);
      translator.Export(0);
    }
    return node;
  }
  // Translated, then the job's snapshot: the material's translator and the tag's.
  void TranslateAndSnapshot(TextureTagTranslator& translator) {
    Translate(translator);
    for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->StoreDirtySnapshot();
    translator.StoreDirtySnapshot();
  }
};

TEST_F(TextureTagTest, AProjectionFeedsTheMaterialIntoItsNode) {
  BaseObject* group = Add(Onull, "Group");
  BaseObject* plane = Add(Opolygon, "Plane", group);
  BaseMaterial* wood = Material("Wood");
  TextureTag* tag = Tag(plane, wood);
  tag->SetName(String("Tex Tag"));
  tag->GetDataInstance()->SetInt32(TEXTURETAG_SIDE, 2);
  TextureTagTranslator translator(tag, &context);
  // The path runs through the parents to the tag and ends with the material; the space in the
  // tag's name becomes an underscore. It is available before Init().
  EXPECT_EQ(translator.GetElementPath().GetUtf8(), "Group/Plane/Tex_Tag/Wood");
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "c4d_texture_tag"));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "lenx"), 0.5f);
  // Just the x length was set on the tag, so leny shows the default of 1.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "leny"), 1.0f);
  EXPECT_EQ(OxNodeGetInt(node, "proj"), TEXTURETAG_PROJECTION_UVW);
  EXPECT_EQ(OxNodeGetInt(node, "side"), 2);
  EXPECT_EQ(OxNodeGetLink(node, "color"), context.FindTranslator(wood)->GetNode());

  // Mask mode: plain white whatever the material.
  translator.SetMaskMode(true);
  // Exports onto the same node, so mask mode has to remove the link made by the first export as
  // well as set the colour; a link left behind would hide the white.
  translator.Export(0);
  EXPECT_EQ(OxNodeGetLink(node, "color"), nullptr);
  const OtRGBA white = OxNodeGetRGBA(node, "color");
  // With no component above 1, a sum of 4 means that all four are 1.
  EXPECT_EQ(white.r + white.g + white.b + white.a, 4.0f);
}

TEST_F(TextureTagTest, PlainUvMappingOrNoMaterialTranslatorDisables) {
  BaseObject* plane = Add(Opolygon, "Plane");
  BaseMaterial* wood = Material("Wood");
  // Length 1 with the default projection is plain UV mapping, which the geometry's own coordinates
  // already give.
  TextureTagTranslator plain(Tag(plane, wood, 1.0), &context);
  EXPECT_FALSE(plain.IsEnabled());
  // Inserted into the document but not registered in the graph. The tag keeps the length of 0.5,
  // so the missing translator is the sole reason for being disabled.
  BaseMaterial* orphan = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(orphan);
  TextureTagTranslator untranslated(Tag(plane, orphan), &context);
  EXPECT_FALSE(untranslated.IsEnabled());
  // The counterpart: the same length with a registered material enables the translator, so neither
  // result above comes from the object.
  TextureTagTranslator projected(Tag(plane, wood), &context);
  EXPECT_TRUE(projected.IsEnabled());
}

TEST_F(TextureTagTest, AClipGeometryMaterialMakesNoProjection) {
  BaseObject* plane = Add(Opolygon, "Plane");
  // The length of 0.5 would enable a projection, so the clip geometry root alone turns it off.
  TextureTagTranslator clipping(Tag(plane, NetworkMaterial("Cut", EntryIds::kClipGeo)), &context);
  EXPECT_FALSE(clipping.IsEnabled());
  // Any other surface root projects as a material does.
  TextureTagTranslator shading(Tag(plane, NetworkMaterial("Flat", EntryIds::kImage)), &context);
  EXPECT_TRUE(shading.IsEnabled());
  EXPECT_NE(Translate(shading), nullptr);
}

TEST_F(TextureTagTest, FloorTurnsTheTextureMatrixAndUnitsScaleIt) {
  context.SetUnitScale(0.01);
  BaseObject* floor = Add(Ofloor, "Floor");
  TextureTag* tag = Tag(floor, Material("Tiles"));
  TextureTagTranslator translator(tag, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  const OtMatrix m = OxNodeGetMatrix(node, "m");
  // Rows: first axis, second axis, third axis, offset.
  EXPECT_FLOAT_EQ(m.data[0][0], 0.01f);
  EXPECT_FLOAT_EQ(m.data[1][2], -0.01f);
  EXPECT_FLOAT_EQ(m.data[1][1], 0.0f);
  EXPECT_FLOAT_EQ(m.data[2][1], 0.01f);
}

TEST_F(TextureTagTest, CameraMappingWithoutCameraAndRgbaEntry) {
  BaseObject* plane = Add(Opolygon, "Plane");
  TextureTag* tag = Tag(plane, Material("Wood"));
  tag->GetDataInstance()->SetInt32(TEXTURETAG_PROJECTION, 8);
  TextureTagTranslator translator(tag, &context);
  // Set before the node is made, since it decides the entry: false gives c4d_texture_tag_rgba,
  // while the default gives c4d_texture_tag.
  translator.SetRgbaOutput(false);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "c4d_texture_tag_rgba"));
  // Camera mapping with no camera linked still makes its node, with a null camera pointer.
  EXPECT_EQ(OxNodeGetPtr(node, "camera"), nullptr);
}

TEST_F(TextureTagTest, AnotherMaterialMarksTheTag) {
  BaseObject* plane = Add(Opolygon, "Plane");
  TextureTag* tag = Tag(plane, Material("Wood"));
  TextureTagTranslator translator(tag, &context);
  TranslateAndSnapshot(translator);
  // Nothing has changed since the snapshot, so a dirty state found later is due to the new
  // material.
  EXPECT_FALSE(translator.ProbeDirty()) << translator.GetDirtyFlags();
  tag->SetMaterial(Material("Stone"));
  // Drops the state left by the probe above, so that IsDirty() looks at the tag again.
  translator.InvalidateDirtyState();
  EXPECT_TRUE(translator.IsDirty());
  // A change of material is reported through the matrix flag, not through a flag of its own.
  EXPECT_NE(translator.GetDirtyFlags() & kDirtyMatrix, 0);
}

// The interactive render's change scans: what one scan read of the tag is not what the next
// one finds after the user gave the tag another material.
TEST_F(TextureTagTest, AnotherMaterialBetweenChangeScansMarksTheTag) {
  BaseObject* plane = Add(Opolygon, "Plane");
  TextureTag* tag = Tag(plane, Material("Wood"));
  TextureTagTranslator translator(tag, &context);
  TranslateAndSnapshot(translator);
  context.BeginChangeScan();
  EXPECT_FALSE(translator.IsDirty()) << translator.GetDirtyFlags();
  // Reads the tag inside the scan as well, so the first scan has seen the old material before it
  // is replaced.
  EXPECT_TRUE(translator.IsEnabled());
  context.EndChangeScan();
  // The change falls between two scans: the first is closed and the translator's state dropped
  // before the tag gets its new material. The second scan must read the tag afresh.
  translator.InvalidateDirtyState();
  tag->SetMaterial(Material("Stone"));
  context.BeginChangeScan();
  EXPECT_TRUE(translator.IsDirty());
  EXPECT_NE(translator.GetDirtyFlags() & kDirtyMatrix, 0);
  context.EndChangeScan();
}

}  // namespace

}  // namespace texture_tag_translator_test
