// Shading of shapes: materials from texture tags (precedence, selections, sides, coverage),
// layer stacks and two-sided shading, tag shaders (custom AOV, object mask), light links and
// vertex maps.
#include <functional>
#include <string>
#include <vector>

#include "c4d_customdata.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/translators/lights/AbstractLightTranslator.h"
#include "plugin/translators/framework/AbstractMaterialTranslator.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/translators/materials/MaterialStackTranslator.h"
#include "plugin/translators/tags/OstrelBkgObjectMaskTagTranslator.h"
#include "plugin/translators/tags/OstrelCustomAOVTagTranslator.h"
#include "plugin/translators/tags/OstrelObjectMaskTagTranslator.h"
#include "plugin/translators/tags/TextureTagTranslator.h"
#include "plugin/translators/materials/TwoSidedMatTranslator.h"
#include "plugin/util/ids/HashName.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TranslatorFixture.h"

namespace geometry_shading_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// A light whose link mode and list the test sets.
class LinkedLight : public AbstractLightTranslator {
public:
  LinkedLight(BaseList2D* element, RenderContext* context) : AbstractLightTranslator("LinkedLight", element, context) {}
  const char* GetNodeEntryName() override { return "point_light"; }
  Int32 GetLightLinkMode() override { return mode; }
  // Null tells the caller that the light has no list, so a test must set hasList as well as fill
  // the list.
  InExcludeData* GetLightLinkList() override { return hasList ? &list : nullptr; }

  // In the tests below 1 excludes the listed objects and 0 includes them.
  Int32 mode = 1;
  bool hasList = false;
  InExcludeData list;
};

// A shader translator of a given classification (surface 2, volume 128).
class ClassifiedShader : public TestTranslator {
public:
  ClassifiedShader(BaseList2D* element, RenderContext* context, Int32 classification)
      : TestTranslator(element, context, "lambert"), classification(classification) {}
  // True when at least one of the asked bits is present. A volume shader asked for surface gives
  // 128 & 2 = 0, so it is refused.
  bool HasShaderClassification(Int32 bits) override { return (classification & bits) != 0; }
  Int32 classification;
};

OtNode* LinkedNode(OtNode* node, const char* input) { return OxNodeGetLink(node, input); }

// Tests build meshes, tags and materials in the document first and call Render last, because it
// exports whatever the graph holds at that moment. Nodes are then compared by pointer with those
// of the materials.
class ShadingTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // The renderer's AOV tags, bare: only their settings are read here.
    for (Int32 type : {kOstrelCustomAovTagId, kOstrelObjectMaskTagId})
      if (!FindPlugin(type)) RegisterTagPlugin(type, String("AOV tag"), TAG_VISIBLE, &BareTag::Alloc, String(), nullptr, 0);
  }
  // One triangle per polygon, all on the same three points.
  PolygonObject* Mesh(const char* name, Int32 polygons = 1, BaseObject* parent = nullptr) {
    auto* mesh = static_cast<PolygonObject*>(Add(Opolygon, name, parent));
    mesh->ResizeObject(3, polygons);
    mesh->GetPointW()[1] = Vector(1, 0, 0);
    mesh->GetPointW()[2] = Vector(0, 1, 0);
    for (Int32 i = 0; i < polygons; ++i) mesh->GetPolygonW()[i] = CPolygon(0, 1, 2);
    return mesh;
  }
  // Passing the last tag as predecessor keeps tags in the order of the calls. That order carries
  // meaning here: a later texture tag is layered over the earlier ones.
  BaseTag* AppendTag(BaseObject* object, Int32 type, const char* name = nullptr) {
    BaseTag* tag = object->MakeTag(type, object->GetLastTag());
    if (name) tag->SetName(String(name));
    return tag;
  }
  // The numbers are polygon indices. The name is what a texture tag's restriction is matched
  // against.
  void AddSelection(BaseObject* object, const char* name, std::vector<Int32> polygons) {
    auto* tag = static_cast<SelectionTag*>(AppendTag(object, Tpolygonselection, name));
    for (Int32 p : polygons) tag->GetBaseSelect()->Select(p);
  }
  // A material with a translator of its own node (a "lambert" named after it) of the given
  // shader classification.
  BaseMaterial* Material(const char* name, Int32 classification = 2) {
    BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
    material->SetName(String(name));
    doc->InsertMaterial(material);
    auto* translator = new ClassifiedShader(material, &context, classification);
    graph.AddTranslator(translator);
    // The node is made at once, so MaterialNode can already be read before Render runs.
    translator->EnsureNode();
    return material;
  }
  // The material may be null, for tests that care just about the tag's place on its object.
  TextureTag* Texture(BaseObject* object, BaseMaterial* material, const char* restriction = "") {
    auto* tag = static_cast<TextureTag*>(AppendTag(object, Ttexture));
    tag->SetMaterial(material);
    tag->GetDataInstance()->SetString(TEXTURETAG_RESTRICTION, String(restriction));
    return tag;
  }
  // Needs a material whose translator is already in the graph, as Material() arranges.
  OtNode* MaterialNode(BaseMaterial* material) { return context.FindTranslator(material)->GetNode(); }

  // Init, registration and one export of every translator of the graph, as a render job does.
  GeometryTranslator* Render(PolygonObject* mesh) {
    auto* shape = new GeometryTranslator(mesh, &context);
    shape->Init();
    graph.AddTranslator(shape);
    // The size is read again on each pass, so translators added to the graph while nodes are being
    // made get their turn too. One motion key is prepared, which is why step 0 is the sole export.
    for (size_t i = 0; i < graph.Size(); ++i) {
      graph.At(i)->EnsureNode();
      graph.At(i)->PrepareMotionKeys(1);
    }
    // A loop of its own, so that the nodes prepared above exist before the first export links to
    // one of them. A second Render in the same test exports the earlier shapes again.
    for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->Export(0);
    return shape;
  }
  // Entry 0 is the shape's main shader and the following entries belong to its selections in tag
  // order. A node without the array gives an empty list.
  std::vector<OtNode*> ShaderArray(OtNode* node) {
    std::vector<OtNode*> nodes;
    const OtArray* array = OxNodeGetArray(node, "shader");
    for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i)
      nodes.push_back(static_cast<OtNode*>(OxArrayGetPtr(array, i)));
    return nodes;
  }
  OtNode* DefaultShader() { return OxNodeLookUpByName(universe, "default_shader"); }
};

TEST_F(ShadingTest, APlainMaterialTagShadesTheShapeWithTheMaterialsNode) {
  BaseMaterial* red = Material("Red");
  PolygonObject* mesh = Mesh("Cube");
  Texture(mesh, red);
  GeometryTranslator* shape = Render(mesh);
  ASSERT_NE(shape->GetNode(), nullptr);
  EXPECT_EQ(OxNodeGetPtr(shape->GetNode(), "shader"), MaterialNode(red));
  // Tags without a selection name are recorded apart from the restricted ones, which go into
  // restrictedMaterials.
  EXPECT_EQ(shape->GetMaterialAssignment().unrestrictedMaterials, std::vector<BaseList2D*>{red});
}

TEST_F(ShadingTest, WithoutMaterialsTheShapeGetsTheDefaultShader) {
  PolygonObject* mesh = Mesh("Bare");
  GeometryTranslator* shape = Render(mesh);
  // Checked first, because a missing node would make the comparison below null against null.
  ASSERT_NE(DefaultShader(), nullptr);
  EXPECT_EQ(OxNodeGetPtr(shape->GetNode(), "shader"), DefaultShader());
}

TEST_F(ShadingTest, AParentsMaterialAppliesAndItsRestrictedTagOnlyWithThatSelection) {
  BaseMaterial* blue = Material("Blue");
  BaseMaterial* green = Material("Green");
  BaseObject* group = Add(Onull, "Group");
  Texture(group, blue);
  Texture(group, green, "Top");
  PolygonObject* plain = Mesh("Plain", 2, group);
  PolygonObject* selected = Mesh("Selected", 2, group);
  // Only this mesh has a selection called "Top", so the green tag counts here and is passed over
  // for Plain, which keeps blue as a single shader.
  AddSelection(selected, "Top", {1});

  OtNode* plainNode = Render(plain)->GetNode();
  EXPECT_EQ(OxNodeGetPtr(plainNode, "shader"), MaterialNode(blue));
  // The selection's shading layers its own tag over the tags before it.
  const std::vector<OtNode*> shaders = ShaderArray(Render(selected)->GetNode());
  ASSERT_EQ(shaders.size(), 2u);
  EXPECT_EQ(shaders[0], MaterialNode(blue));
  ASSERT_TRUE(OxNodeIs(shaders[1], "layer_shader"));
  EXPECT_EQ(LinkedNode(shaders[1], "input1"), MaterialNode(blue));
  EXPECT_EQ(LinkedNode(shaders[1], "input2"), MaterialNode(green));
}

TEST_F(ShadingTest, ARestrictedClipGeometryMaterialLeavesItsSelectionsShadingAlone) {
  BaseMaterial* red = Material("Red");
  // Made without Material(), because the clip shader has to be a node in the material's own
  // network, wired to the root's shader port.
  BaseMaterial* cut = shader_doubles::AllocNetworkMaterial("Cut");
  doc->InsertMaterial(cut);
  GvNode* clip = OstrelShaderNetwork::CreateGvShaderNode(OstrelShaderNetwork::GetNodeMaster(cut), kOstrelShaderNodeId,
                                                         EntryIds::kClipGeo, 0, 0, nullptr);
  OstrelShaderNetwork::ConnectToGvRoot(clip, 0, OSTREL_ROOT_PORT_SHADER);
  // Classified as a surface shader so that the material is not refused for its type; the selection
  // must be left alone because of the clip geometry.
  auto* cutShader = new ClassifiedShader(cut, &context, 2);
  graph.AddTranslator(cutShader);
  cutShader->EnsureNode();
  PolygonObject* mesh = Mesh("Sel", 2);
  AddSelection(mesh, "Hole", {1});
  Texture(mesh, red);
  // With an ordinary material this tag would give the selection a layer_shader of both, as the
  // restricted green tag does in the test before.
  Texture(mesh, cut, "Hole");
  GeometryTranslator* shape = Render(mesh);
  // The hole's selection keeps the shape's own shading; the material is still listed.
  EXPECT_EQ(ShaderArray(shape->GetNode()), (std::vector<OtNode*>{MaterialNode(red), MaterialNode(red)}));
  EXPECT_EQ(shape->GetMaterialAssignment().restrictedMaterials, std::vector<BaseList2D*>{cut});
}

TEST_F(ShadingTest, SelectionsWithoutTheirOwnMaterialRepeatTheMainShader) {
  BaseMaterial* red = Material("Red");
  BaseMaterial* gold = Material("Gold");
  PolygonObject* mesh = Mesh("Sel", 3);
  AddSelection(mesh, "A", {0});
  AddSelection(mesh, "B", {1});
  AddSelection(mesh, "C", {2});
  Texture(mesh, red);
  Texture(mesh, gold, "B");
  Texture(mesh, gold, "Missing");  // names no selection: used by no polygon
  const std::vector<OtNode*> shaders = ShaderArray(Render(mesh)->GetNode());
  // One entry for the shape plus one for each of A, B and C; the "Missing" tag adds none.
  ASSERT_EQ(shaders.size(), 4u);
  EXPECT_EQ(shaders[0], MaterialNode(red));
  EXPECT_EQ(shaders[1], MaterialNode(red));
  ASSERT_TRUE(OxNodeIs(shaders[2], "layer_shader"));
  EXPECT_EQ(LinkedNode(shaders[2], "input2"), MaterialNode(gold));
  EXPECT_EQ(shaders[3], MaterialNode(red));
}

TEST_F(ShadingTest, PartialTagsLayerOverTheDefaultShaderUnlessOneTilesEndlessly) {
  // The field inputs counts the layers in use: default shader, A and B make 3. Once B tiles
  // endlessly nothing shows beneath the stack, the default shader is dropped and 2 remain.
  struct Case {
    const char* label;
    bool endless;
    size_t inputs;
  };
  for (const Case& c : {Case{"partial tags", false, 3}, Case{"one endless tiling", true, 2}}) {
    SCOPED_TRACE(c.label);
    BaseMaterial* a = Material("A");
    BaseMaterial* b = Material("B");
    PolygonObject* mesh = Mesh("Layers");
    for (BaseMaterial* material : {a, b}) {
      BaseContainer* data = Texture(mesh, material)->GetDataInstance();
      // No tiling and half the length both ways leave part of the surface uncovered, so something
      // has to shade the rest.
      data->SetBool(TEXTURETAG_TILE, false);
      data->SetFloat(TEXTURETAG_LENGTHX, 0.5);
      data->SetFloat(TEXTURETAG_LENGTHY, 0.5);
      data->SetInt32(TEXTURETAG_PROJECTION, 3);
    }
    if (c.endless) {
      // Index 1 is the upper tag, B. With tiling on, tile counts of 0 set no limit, so B covers
      // the whole surface in spite of its half lengths.
      BaseContainer* data = mesh->GetTag(Ttexture, 1)->GetDataInstance();
      data->SetBool(TEXTURETAG_TILE, true);
      data->SetFloat(TEXTURETAG_TILESX, 0.0);
      data->SetFloat(TEXTURETAG_TILESY, 0.0);
    }
    GeometryTranslator* shape = Render(mesh);
    OtNode* stack = static_cast<OtNode*>(OxNodeGetPtr(shape->GetNode(), "shader"));
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(OxNodeIs(stack, "layer_shader"));
    // Without a texture-tag translator in this job the tags shade with their materials.
    EXPECT_EQ(LinkedNode(stack, "input1"), c.inputs == 3 ? DefaultShader() : MaterialNode(a));
    EXPECT_EQ(LinkedNode(stack, ("input" + std::to_string(c.inputs)).c_str()), MaterialNode(b));
    // Runs past the layers in use up to the shader's last one: with 2 inputs, mix1 and mix2 are 1
    // and the mixes from mix3 on must be 0, so that unused layers add nothing.
    for (size_t n = 1; n <= MaterialStackTranslator::kMaxLayers; ++n) {
      const std::string mix = "mix" + std::to_string(n);
      EXPECT_FLOAT_EQ(OxNodeGetFlt(stack, mix.c_str()), n <= c.inputs ? 1.0f : 0.0f) << mix;
    }
    // Keeps the next case's Render from exporting this case's shape and materials again.
    graph.Clear(true);
  }
}

TEST_F(ShadingTest, TagsForEachSideMakeATwoSidedShader) {
  BaseMaterial* front = Material("Front");
  BaseMaterial* back = Material("Back");
  PolygonObject* mesh = Mesh("Leaf");
  // Side 1 ends up on the "front" link and side 2 on "back". Neither tag alone shades the whole
  // shape, which is why a helper shader joins them.
  Texture(mesh, front)->GetDataInstance()->SetInt32(TEXTURETAG_SIDE, 1);
  Texture(mesh, back)->GetDataInstance()->SetInt32(TEXTURETAG_SIDE, 2);
  GeometryTranslator* shape = Render(mesh);
  OtNode* twoSided = static_cast<OtNode*>(OxNodeGetPtr(shape->GetNode(), "shader"));
  ASSERT_NE(twoSided, nullptr);
  EXPECT_TRUE(OxNodeIs(twoSided, "two_sided"));
  EXPECT_EQ(LinkedNode(twoSided, "front"), MaterialNode(front));
  EXPECT_EQ(LinkedNode(twoSided, "back"), MaterialNode(back));

  // A second build finds the same helper among the links instead of making another.
  AbstractTranslator* helper = shape->GetMaterialAssignment().shader;
  MaterialAssignment again;
  shape->BuildMaterialAssignment(again, false, false);
  EXPECT_EQ(again.shader, helper);
}

// An edited side reaches the shape as any edited shader does: through the helper's
// shading bit, which marks the shape's main shading.
TEST_F(ShadingTest, AnEditedSideMarksTheTwoSidedShaderAndTheShapesShading) {
  BaseMaterial* front = Material("Front");
  BaseMaterial* back = Material("Back");
  PolygonObject* mesh = Mesh("Leaf");
  Texture(mesh, front)->GetDataInstance()->SetInt32(TEXTURETAG_SIDE, 1);
  Texture(mesh, back)->GetDataInstance()->SetInt32(TEXTURETAG_SIDE, 2);
  GeometryTranslator* shape = Render(mesh);
  AbstractTranslator* helper = shape->GetMaterialAssignment().shader;
  ASSERT_NE(helper, nullptr);
  for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->StoreDirtySnapshot();
  // Done for the helper directly as well, so the test does not depend on the graph holding it.
  helper->StoreDirtySnapshot();
  EXPECT_FALSE(shape->IsDirty());
  front->SetDirty(DIRTYFLAGS_DATA);
  // The edit travels from the material's translator to the helper and from there to the shape. All
  // three are invalidated, in that order, so that none answers from before the edit.
  context.FindTranslator(front)->Invalidate();
  helper->Invalidate();
  shape->Invalidate();
  EXPECT_TRUE(helper->IsDirtyFor(kDirtySelection));
  ASSERT_TRUE(shape->IsDirty());
  EXPECT_NE(shape->GetDirtyFlags() & kGeometryDirtyMainShading, 0);
}

TEST_F(ShadingTest, AChangedMaterialListMarksTheMainShading) {
  BaseMaterial* red = Material("Red");
  BaseMaterial* blue = Material("Blue");
  PolygonObject* mesh = Mesh("Swap");
  TextureTag* tag = Texture(mesh, red);
  GeometryTranslator* shape = Render(mesh);
  for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->StoreDirtySnapshot();
  // Shows that the snapshot is current, so the change found below can come from the swapped
  // material alone.
  EXPECT_FALSE(shape->IsDirty());
  tag->SetMaterial(blue);
  // Invalidating the shape is enough: the link in its own tag has changed, while neither material
  // was edited.
  shape->Invalidate();
  ASSERT_TRUE(shape->IsDirty());
  EXPECT_NE(shape->GetDirtyFlags() & kGeometryDirtyMainShading, 0);
}

// A change scan keeps what it read of each texture tag and whether its material displaces
// for the next scan: an edit between two scans is seen in the second, whichever of the tag's,
// the material's and the document's counts it raises.
TEST_F(ShadingTest, AnEditBetweenTwoChangeScansIsSeenInTheSecond) {
  struct Case {
    const char* edit;
    // Before the first scan, then between the two: the material, its tag and a second material.
    std::function<void(BaseMaterial*, TextureTag*)> prepare;
    std::function<void(BaseMaterial*, TextureTag*, BaseMaterial*)> apply;
    // The flag the edit must raise: selection shading for the displacement edits, main shading for
    // the edits of the tag.
    Int32 bit;
  };
  // Inserts the shader and links it as displacement but leaves the channel off, so the material
  // does not displace yet. The unused tag parameter lets the lambda serve as a prepare step.
  auto linkShader = [](BaseMaterial* material, TextureTag*) {
    BaseShader* shader = BaseShader::Alloc(Xbitmap);
    material->InsertShader(shader);
    material->GetDataInstance()->SetLink(MATERIAL_DISPLACEMENT_SHADER, shader);
  };
  // The two displacement cases end in the same state by different routes. In the first, shader and
  // switch arrive together between the scans; in the second the shader is there from the start and
  // the switch is written straight into the settings.
  const Case cases[] = {
      {"displacement switched on", nullptr,
       [&](BaseMaterial* material, TextureTag* tag, BaseMaterial*) {
         linkShader(material, tag);
         // The leading :: picks the host's class; inside the fixture, plain Material names the
         // helper method.
         static_cast<::Material*>(material)->SetChannelState(CHANNEL_DISPLACEMENT, true);
       },
       kGeometryDirtySelectionShading},
      {"displacement switched on in the material's settings alone", linkShader,
       [](BaseMaterial* material, TextureTag*, BaseMaterial*) {
         // Where the host keeps the channel's switch, written without the material's change.
         const Int32 channelSwitch = static_cast<Int32>(MATERIAL_USE_COLOR) + CHANNEL_DISPLACEMENT;
         material->GetDataInstance()->SetBool(channelSwitch, true);
       },
       kGeometryDirtySelectionShading},
      {"the tag's material replaced", nullptr,
       [](BaseMaterial*, TextureTag* tag, BaseMaterial* other) { tag->SetMaterial(other); }, kGeometryDirtyMainShading},
      {"the tag restricted to a selection", nullptr,
       [](BaseMaterial*, TextureTag* tag, BaseMaterial*) {
         // The mesh has no selection called "Top", so after this edit the tag applies to no
         // polygon and the shape loses its material.
         tag->GetDataInstance()->SetString(TEXTURETAG_RESTRICTION, String("Top"));
       },
       kGeometryDirtyMainShading},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    // The graph is not cleared between cases, so numbered names keep the objects of the cases
    // apart.
    const std::string n = std::to_string(index++);
    BaseMaterial* material = Material(("Rough" + n).c_str());
    BaseMaterial* other = Material(("Smooth" + n).c_str());
    PolygonObject* mesh = Mesh(("Ground" + n).c_str());
    TextureTag* tag = Texture(mesh, material);
    if (c.prepare) c.prepare(material, tag);
    GeometryTranslator* shape = Render(mesh);
    for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->StoreDirtySnapshot();
    // Invalidates the whole graph first, so that the scan cannot reuse an old answer. The question
    // is asked between BeginChangeScan and EndChangeScan, and its result is kept so that the scan
    // is closed before returning.
    auto scan = [&] {
      for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->Invalidate();
      context.BeginChangeScan();
      const bool dirty = shape->IsDirty();
      context.EndChangeScan();
      return dirty;
    };
    // Two quiet scans: the first reads the tags and materials, the second can work from what the
    // first kept. Both must find nothing before the edit, or the third result would prove little.
    EXPECT_FALSE(scan());
    EXPECT_FALSE(scan());
    c.apply(material, tag, other);
    ASSERT_TRUE(scan());
    EXPECT_NE(shape->GetDirtyFlags() & c.bit, 0);
  }
}

TEST_F(ShadingTest, SurfaceShadersOnlyAndOneWarningNamingShapeAndShader) {
  // 128 shares no bit with the surface bit 2, so the shader is refused and the shape falls back to
  // the default shader.
  BaseMaterial* volume = Material("Fog", 128);
  PolygonObject* mesh = Mesh("Box");
  Texture(mesh, volume);
  GeometryTranslator* shape = Render(mesh);
  EXPECT_EQ(OxNodeGetPtr(shape->GetNode(), "shader"), DefaultShader());
  EXPECT_EQ(RendererMessageCount("Box.Fog is not a valid surface shader"), 1);
}

// A material whose displacement shader the test names.
class DisplacingMaterial : public AbstractMaterialTranslator {
public:
  DisplacingMaterial(BaseList2D* material, RenderContext* context, AbstractTranslator* displacement)
      : AbstractMaterialTranslator("DisplacingMaterial", material, context) {
    // Set directly, so the test gets a displacement shader without building a material network.
    _rootShaderTranslator = displacement;
  }
  const char* GetNodeEntryName() override { return "lambert"; }
};

TEST_F(ShadingTest, TheMaterialsDisplacementBecomesDispMapAndIsRemembered) {
  // Allocated by hand, because Material() would also register a ClassifiedShader for it beside the
  // translator this test needs.
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  material->SetName(String("Rough"));
  doc->InsertMaterial(material);
  // A null object that merely gives the displacement translator an element to belong to.
  BaseObject* holder = Add(Onull, "DisplacementShader");
  TestTranslator* displacement = Make(holder, "lambert");
  graph.AddTranslator(displacement);
  displacement->EnsureNode();
  auto* translator = new DisplacingMaterial(material, &context, displacement);
  graph.AddTranslator(translator);
  translator->EnsureNode();
  PolygonObject* mesh = Mesh("Ground");
  Texture(mesh, material);
  GeometryTranslator* shape = Render(mesh);
  EXPECT_EQ(OxNodeGetPtr(shape->GetNode(), "disp_map"), displacement->GetNode());
  // The context remembers the displacement by its node, not by the translator.
  EXPECT_EQ(context.GetDisplacementShaders().count(displacement->GetNode()), 1u);
}

// ---- Tag shaders ----

TEST_F(ShadingTest, ACustomAovTagWrapsTheShaderAndWritesTheLinkedNode) {
  BaseMaterial* red = Material("Red");
  BaseMaterial* source = Material("Source");
  PolygonObject* mesh = Mesh("Cube");
  Texture(mesh, red);
  BaseTag* aov = AppendTag(mesh, kOstrelCustomAovTagId);
  BaseContainer* data = aov->GetDataInstance();
  // Entry 2100 comes back as aov_name and the link in 2102 as aov_input; with 6 in entry 2101 the
  // writer is an aov_write_rgba node.
  data->SetString(2100, String("depth"));
  data->SetInt32(2101, 6);
  data->SetLink(2102, source);
  GeometryTranslator* shape = Render(mesh);
  auto* wrapper = static_cast<OtNode*>(OxNodeGetPtr(shape->GetNode(), "shader"));
  ASSERT_NE(wrapper, nullptr);
  EXPECT_TRUE(OxNodeIs(wrapper, "aov_write_rgba"));
  // The writer takes the shape's shader link and passes the former shader through, so the surface
  // still looks red.
  EXPECT_EQ(LinkedNode(wrapper, "passthrough"), MaterialNode(red));
  EXPECT_EQ(LinkedNode(wrapper, "aov_input"), MaterialNode(source));
  EXPECT_EQ(std::string(OxNodeGetStr(wrapper, "aov_name").c_str()), "depth");
  // The name joins the object's path "/Cube" with the AOV's name.
  EXPECT_EQ(std::string(OxNodeGetName(wrapper).c_str()), "/Cube/depth");
}

// The interactive view writes tag AOVs only when it shows an output beside the beauty: no
// view, or a view of RGBA alone, leaves the shape's shader unwrapped.
TEST_F(ShadingTest, TheInteractiveRenderWrapsTagAovsOnlyWhenItsViewShowsMoreThanRgba) {
  IPRImageArea area;
  // The shared display data outlives this test, while area does not. The destructor clears the
  // pointer even when an ASSERT leaves early, and since this object is declared after area it is
  // destroyed before it.
  struct ForgetArea {
    ~ForgetArea() { RenderContext::GetSharedDisplayData()->imageArea = nullptr; }
  } forgetArea;
  context.SetRenderKind(RenderContext::kIpr);
  BaseMaterial* red = Material("Red");
  BaseMaterial* source = Material("Source");
  struct Case {
    const char* shape;
    bool view;
    bool depthShown;
    bool wrapped;
  };
  // The rows share one area, and buffers selected in one row stay selected in the next. The row
  // with RGBA alone therefore has to come before the one that adds depth.
  const Case cases[] = {{"NoView", false, false, false}, {"RgbaOnly", true, false, false}, {"WithDepth", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    if (c.view) area.SelectBuffer("RGBA", IPRImageArea::RgbaId());
    // The view knows the buffer by the hash of its name, so this must be the same "depth" that the
    // tag writes below.
    if (c.depthShown) area.SelectBuffer("depth", static_cast<Int32>(HashName("depth")));
    // Must be in place before Render, during which the choice to wrap the shader is made.
    RenderContext::GetSharedDisplayData()->imageArea = c.view ? &area : nullptr;
    PolygonObject* mesh = Mesh(c.shape);
    Texture(mesh, red);
    BaseContainer* data = AppendTag(mesh, kOstrelCustomAovTagId)->GetDataInstance();
    data->SetString(2100, String("depth"));
    data->SetInt32(2101, 6);
    data->SetLink(2102, source);
    auto* shader = static_cast<OtNode*>(OxNodeGetPtr(Render(mesh)->GetNode(), "shader"));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(OxNodeIs(shader, "aov_write_rgba"), c.wrapped);
  }
}

TEST_F(ShadingTest, ObjectMaskTagsWriteTheirConstantByMaskType) {
  struct Case {
    Int32 type;
    std::vector<bool> channels;  // red, green, blue, alpha
    const char* entry;
    std::vector<float> expected;
  };
  // Type 0 writes 1 even with the channel switches off. Types 1 and 2 turn each switch into 0 or
  // 1, so green alone gives (0, 1, 0), and type 2 adds alpha.
  const Case cases[] = {
      {0, {false, false, false, false}, "aov_write_float", {1.0f}},
      {1, {false, true, false, false}, "aov_write_rgb", {0, 1, 0}},
      {2, {true, true, true, true}, "aov_write_rgba", {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    PolygonObject* mesh = Mesh("Masked");
    BaseTag* tag = AppendTag(mesh, kOstrelObjectMaskTagId);
    tag->GetDataInstance()->SetInt32(2102, c.type);
    // Entries 2103 to 2106 hold the switches for red, green, blue and alpha, in the order of the
    // channels vector.
    for (Int32 i = 0; i < 4; ++i) tag->GetDataInstance()->SetBool(2103 + i, c.channels[static_cast<size_t>(i)]);
    OstrelObjectMaskTagTranslator mask(tag, &context);
    mask.EnsureNode();
    mask.Export(0);
    OtNode* node = mask.GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(OxNodeIs(node, c.entry));
    // The type of aov_input differs with the node, so each mask type needs its own getter.
    // Collecting the parts in a vector lets one comparison serve the three.
    std::vector<float> value;
    if (c.type == 0) value = {OxNodeGetFlt(node, "aov_input")};
    if (c.type == 1) {
      const OtRGB rgb = OxNodeGetRGB(node, "aov_input");
      value = {rgb.r, rgb.g, rgb.b};
    }
    if (c.type == 2) {
      const OtRGBA rgba = OxNodeGetRGBA(node, "aov_input");
      value = {rgba.r, rgba.g, rgba.b, rgba.a};
    }
    EXPECT_EQ(value, c.expected);
  }
}

TEST_F(ShadingTest, BackgroundMaskKeepsOneStateAndCompareNode) {
  BaseObject* sky = Add(Onull, "Sky");
  BaseTag* tag = AppendTag(sky, kOstrelObjectMaskTagId);
  OstrelBkgObjectMaskTagTranslator mask(tag, &context);
  mask.EnsureNode();
  OtNode* compare = mask.GetCompareNode();
  // EnsureNode has already built the nodes. Creating again must reuse the compare node, or links
  // to the first one would point at a node no longer in use.
  mask.CreateNode();
  EXPECT_EQ(mask.GetCompareNode(), compare);
  mask.Export(0);
  ASSERT_NE(compare, nullptr);
  EXPECT_EQ(LinkedNode(mask.GetNode(), "aov_input"), compare);
  // The chain runs from the state node through the compare node's input1 to the mask's aov_input.
  EXPECT_EQ(LinkedNode(compare, "input1"), mask.GetStateNode());
  // Disconnecting gives up the state node, so GetStateNode returns null until it is made again.
  mask.DisconnectNode();
  EXPECT_EQ(mask.GetStateNode(), nullptr);
}

TEST_F(ShadingTest, ATagTranslatorFindsItsTagAgainOnAReplacedOwner) {
  // Tags of other types before it do not shift its place among the texture tags.
  PolygonObject* mesh = Mesh("Owner");
  AppendTag(mesh, Tphong);
  Texture(mesh, nullptr);
  TextureTag* second = Texture(mesh, nullptr);
  TextureTagTranslator translator(second, &context);
  // Counted among texture tags alone: the first is 0, this one is 1, and the Phong tag does not
  // count.
  ASSERT_EQ(translator.GetTagIndex(), 1);

  // The host replaces the object by a copy (as undo does): links move to the copy.
  auto* replacement = static_cast<PolygonObject*>(mesh->GetClone(COPYFLAGS_NONE));
  doc->InsertObject(replacement, nullptr, mesh);
  // Has to happen while the old object still exists, since its links are handed on to the copy
  // here.
  mesh->TransferGoal(replacement, false);
  // Free takes a reference to a BaseObject pointer, to which the PolygonObject pointer mesh cannot
  // bind.
  BaseObject* old = mesh;
  BaseObject::Free(old);
  // The tag the translator was made for is gone with its owner. It is found again through the link
  // to the owner, now the copy, and index 1 among the texture tags.
  EXPECT_TRUE(translator.RefreshElement());
  EXPECT_EQ(translator.GetElement(), replacement->GetTag(Ttexture, 1));
  EXPECT_EQ(translator.GetOwnerObject(), replacement);
}

// ---- Light links ----

TEST_F(ShadingTest, LightGroupsOnlyWhenALightLeavesTheShapeOut) {
  PolygonObject* mesh = Mesh("Lit");
  BaseObject* lamp = Add(Onull, "Lamp");
  auto* light = new LinkedLight(lamp, &context);
  graph.AddTranslator(light);
  light->EnsureNode();
  // Light links are worked out from this list, so the light is entered here as well as in the
  // graph.
  context.GetLightTranslators().push_back(light);

  GeometryTranslator* shape = Render(mesh);
  // The light has no list and is in exclude mode, so it leaves nothing out and neither group is
  // needed.
  EXPECT_FALSE(OxNodeGetBool(shape->GetNode(), "use_light_group"));
  EXPECT_FALSE(OxNodeGetBool(shape->GetNode(), "use_shadow_group"));

  // Exclude mode with the object listed for illumination only: lit no longer, still shadowed.
  light->hasList = true;
  light->list.InsertObject(mesh, 0x1);
  LightLinkRecord record;
  shape->ComputeLightLinks(record);
  // The light still counts as linked though it no longer lights the shape: the light group is
  // empty while the shadow group holds it.
  EXPECT_EQ(record.linkedLightCount, 1u);
  EXPECT_TRUE(record.lightGroup.empty());
  EXPECT_EQ(record.shadowGroup.size(), 1u);
  // Tells the next Export to write the light links again.
  shape->AddUpdateFlags(kGeometryDirtyLightLinks);
  shape->Export(0);
  EXPECT_TRUE(OxNodeGetBool(shape->GetNode(), "use_light_group"));
  EXPECT_FALSE(OxNodeGetBool(shape->GetNode(), "use_shadow_group"));
  // An empty group with its switch on means that no light reaches the shape. With the switch off,
  // as in the first export, the shape is not restricted at all.
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(shape->GetNode(), "light_group")), 0u);

  // Include mode forces both groups; the listed light is in them.
  light->mode = 0;
  // The flags grow from 0x1 to 0x5. The added bit 0x4 makes the entry count for shadows too, so
  // the light belongs in both groups.
  light->list.SetFlags(0, 0x5);
  shape->AddUpdateFlags(kGeometryDirtyLightLinks);
  shape->Export(0);
  EXPECT_TRUE(OxNodeGetBool(shape->GetNode(), "use_shadow_group"));
  const OtArray* group = OxNodeGetArray(shape->GetNode(), "light_group");
  ASSERT_EQ(OxArrayGetNumElements(group), 1u);
  EXPECT_EQ(OxArrayGetPtr(group, 0), light->GetNode());
}

TEST_F(ShadingTest, IncludeListsReachChildrenAndSelectionMembers) {
  BaseObject* group = Add(Onull, "Group");
  PolygonObject* child = Mesh("Child", 1, group);
  PolygonObject* member = Mesh("Member");
  BaseObject* lamp = Add(Onull, "Lamp");
  // Stays out of the graph and gets no node, because GetLightLinkFlags is asked directly and
  // nothing is exported.
  LinkedLight light(lamp, &context);
  light.mode = 0;
  light.hasList = true;
  struct Case {
    const char* label;
    BaseObject* listed;
    Int32 flags;
    PolygonObject* shape;
    bool found;
  };
  BaseObject* selection = Add(Oselection, "Set");
  InExcludeData members;
  members.InsertObject(member, 0);
  // The selection object keeps its members in a list of its own under id 1000. The light lists
  // just the selection, so the member can be found only by looking inside it.
  selection->GetDataInstance()->SetData(1000, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, members));
  // 0x5 and 0xd differ in bit 0x8, which extends an entry to the children of the listed object.
  // Without it, listing Group does not reach Child.
  const Case cases[] = {
      {"parent without children flag", group, 0x5, child, false},
      {"parent with children flag", group, 0xd, child, true},
      {"selection member", selection, 0x5, member, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // An entry left from the row before could match this row's shape.
    light.list.Flush();
    light.list.InsertObject(c.listed, c.flags);
    GeometryTranslator shape(c.shape, &context);
    bool lit = false, shadowed = false, forced = false;
    EXPECT_EQ(shape.GetLightLinkFlags(&light, lit, shadowed, forced), c.found);
    EXPECT_EQ(lit, c.found);
    EXPECT_EQ(shadowed, c.found);
    // Include mode forces the groups even for a shape that is not found: missing from the list
    // means being left out, and that has to be written.
    EXPECT_TRUE(forced);
  }
}

// ---- Vertex maps ----

TEST_F(ShadingTest, VertexMapsBecomeUserDataAndCaseTwinsAreSkippedWithAWarning) {
  PolygonObject* mesh = Mesh("Weights");
  // The user data name is the tag's name in lower case with "vmap_" in front, so both tags would
  // become "vmap_weight". The first one takes the name.
  for (const char* name : {"Weight", "WEIGHT"}) {
    auto* tag = static_cast<VariableTag*>(AppendTag(mesh, Tvertexmap, name));
    // The map gets one value per point of the mesh. Point 2 alone is set, to 0.25, and is read
    // back below.
    tag->Resize(3);
    static_cast<Float32*>(tag->GetLowlevelDataAddressW())[2] = 0.25f;
  }
  GeometryTranslator* shape = Render(mesh);
  const OtArray* weights = OxNodeGetArray(shape->GetNode(), "vmap_weight");
  ASSERT_NE(weights, nullptr);
  EXPECT_EQ(OxArrayGetNumElements(weights), 3u);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(weights, 2), 0.25f);
  // The warning names the skipped second tag as it was written, not in lower case.
  EXPECT_EQ(RendererMessageCount("Vertex map name is not unique: WEIGHT"), 1);
}

}  // namespace

}  // namespace geometry_shading_test
