// Queries that reach graph-view nodes, Substance assets and material-preview values.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <utility>

#include "support/DocFixture.h"
#include "c4d_baseshader.h"
#include "c4d_graphview.h"
#include "c4d_materialpreview.h"
#include "c4d_substance.h"
#include "host_testing_materials.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/documents/NodeParameters.h"

namespace graph_and_asset_queries_test {  // this file's helpers and tests, apart from its neighbours'

using namespace doc_fixture;

namespace {

constexpr Int32 kTestOperator = 1999101;
constexpr Int32 kFloatType = 19;
constexpr Int32 kVectorType = 23;

// An operator whose ports carry the value types of a fixed table; ports missing from the
// table have no description.
struct TypedPortsOperator : GvOperatorData {
  // Passed by address when the operator is registered, so it has to stay a plain static function
  // returning a new instance on each call.
  static NodeData* Alloc() { return NewObjClear<TypedPortsOperator>(); }
  Bool GetPortDescription(GvNode*, GvPortIO io, Int32 id, GvPortDescription* pd) override {
    // The key joins side and port id, because the id alone does not say which side is meant.
    // Inputs 11 and 12 share a type so that a search has two candidates to choose from.
    static const std::map<std::pair<Int32, Int32>, Int32> types = {
        {{GV_PORT_INPUT, 10}, kFloatType}, {{GV_PORT_INPUT, 11}, kVectorType}, {{GV_PORT_INPUT, 12}, kVectorType},
        {{GV_PORT_OUTPUT, 0}, kVectorType}, {{GV_PORT_OUTPUT, 1}, kFloatType}};
    const auto it = types.find({io, id});
    // Input 99 ends up here: the port exists on the node but reports no type, and the description
    // is left untouched.
    if (it == types.end()) return false;
    pd->data_id = it->second;
    return true;
  }
};

void RegisterTestOperator() {
  // SetUp runs before each test, but the plugin registration outlives a single test, so a second
  // attempt is skipped.
  if (FindPlugin(kTestOperator, PLUGINTYPE_GVOPERATOR)) return;
  ASSERT_TRUE(GvRegisterOperatorPlugin(kTestOperator, String("Typed"), 0, &TypedPortsOperator::Alloc, String(), 0, 0, 0, 0, nullptr));
}

}  // namespace

// Holds a graph built on a material, with one node of the test operator. The fixture allocates the
// master and frees it before the base class tears down the document side.
class GraphNodeQueriesTest : public DocTest {
protected:
  void SetUp() override {
    DocTest::SetUp();
    RegisterTestOperator();
    material = AddMaterial("Network");
    master = GvNodeMaster::Alloc(material);
    node = master->CreateNode(nullptr, kTestOperator);
    ASSERT_NE(node, nullptr);
    // Port 99 comes first on purpose: a search must step over a port without a description instead
    // of stopping there.
    for (Int32 id : {99, 10, 11, 12}) node->AddPort(GV_PORT_INPUT, id);
    for (Int32 id : {0, 1}) node->AddPort(GV_PORT_OUTPUT, id);
  }
  void TearDown() override {
    GvNodeMaster::Free(master);
    DocTest::TearDown();
  }

  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
  GvNode* node = nullptr;
};

TEST_F(GraphNodeQueriesTest, FindsTheFirstPortOfASideByItsValueType) {
  struct Case {
    GvPortIO side;
    Int32 dataId;
    Int32 expected;
  };
  // The results are port ids, not positions: the float input is 10 although it is the second input
  // added. Since 0 is a valid id, as the vector output shows, a miss has to be -1. The last two
  // rows ask for a type no port has and for an invalid side.
  const Case cases[] = {
      {GV_PORT_INPUT, kFloatType, 10},   {GV_PORT_INPUT, kVectorType, 11}, {GV_PORT_OUTPUT, kVectorType, 0},
      {GV_PORT_OUTPUT, kFloatType, 1},   {GV_PORT_INPUT, 130, -1},         {GV_PORT_INVALID, kFloatType, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindGvPortByDataId(node, c.side, c.dataId), c.expected) << c.side << " " << c.dataId;
  EXPECT_EQ(FindGvPortByDataId(nullptr, GV_PORT_INPUT, kFloatType), -1);
}

TEST_F(GraphNodeQueriesTest, NodeDataContainerOfAGraphNodeIsItsOperatorContainer) {
  node->GetOpContainerInstance()->SetInt32(200, 7);
  // Comparing pointers shows that the live container is returned, not a copy, so writes through it
  // reach the node. For the material below, the same query gives the ordinary data container.
  EXPECT_EQ(GetNodeDataContainer(node), node->GetOpContainerInstance());
  EXPECT_NE(GetNodeDataContainer(node), node->GetDataInstance());
  EXPECT_EQ(GetNodeDataContainer(node)->GetInt32(200), 7);
  EXPECT_EQ(GetNodeDataContainer(material), material->GetDataInstance());
  EXPECT_EQ(GetNodeDataContainer(nullptr), nullptr);

  // The editor layout stays in the node's own data container.
  SetGraphNodeBounds(node, 10, 20, 110, 80);
  Int32 x = 0, y = 0, right = 0, bottom = 0;
  GetGraphNodeBounds(node, x, y, right, bottom);
  EXPECT_EQ(std::make_tuple(x, y, right, bottom), std::make_tuple(10, 20, 110, 80));
  // GraphNodeLayoutTest.cpp finds the layout under 1001, so its absence here shows that the bounds
  // did not go into the operator's settings.
  EXPECT_EQ(node->GetOpContainerInstance()->FindIndex(1001), -1);
}

// Sets up two documents: the shader under test hangs on a material in doc, while other supplies
// assets that are foreign to it. Only other is freed here; doc belongs to the base fixture.
class SubstanceRelinkTest : public DocTest {
protected:
  void SetUp() override {
    DocTest::SetUp();
    other = BaseDocument::Alloc();
    BaseMaterial* material = AddMaterial("Mat");
    shader = BaseShader::Alloc(Xsubstance);
    ASSERT_NE(shader, nullptr);
    // Inserting the shader into the material is what places it in a document; the loose shader
    // further down shows that relinking does nothing without one.
    material->InsertShader(shader);
  }
  void TearDown() override {
    BaseDocument::Free(other);
    DocTest::TearDown();
  }

  // The value stored under 2000 decides whether two assets count as equal: tests pass the same
  // number for a reusable twin and different numbers for unrelated assets. The insertion is
  // checked with EXPECT because ASSERT macros cannot be used in a function that returns a value.
  static BaseList2D* AddAsset(BaseDocument* to, const char* name, Int32 setting) {
    BaseList2D* asset = AllocSubstanceAsset();
    asset->SetName(String(name));
    asset->GetDataInstance()->SetInt32(2000, setting);
    EXPECT_TRUE(InsertLastSubstance(to, asset));
    return asset;
  }
  static Int32 AssetCount(BaseDocument* in) {
    AtomArray assets;
    GetSubstances(in, &assets, false);
    return assets.GetCount();
  }
  // The link is read without naming a document, so it also yields an asset that lives in another
  // one.
  BaseList2D* LinkedAsset() const { return shader->GetDataInstance()->GetLink(SUBSTANCESHADER_ASSET, nullptr); }

  BaseDocument* other = nullptr;
  BaseShader* shader = nullptr;
};

TEST_F(SubstanceRelinkTest, AssetOfAnotherDocumentIsCopiedInOnceAndItsNameKept) {
  // Its setting differs from that of the foreign asset, so it cannot be reused, and it gives the
  // copy a predecessor by which its position can be checked.
  AddAsset(doc, "Unrelated", 1);
  BaseList2D* foreign = AddAsset(other, "Bricks", 5);
  shader->GetDataInstance()->SetLink(SUBSTANCESHADER_ASSET, foreign);

  RelinkSubstanceAsset(shader, true);
  BaseList2D* local = LinkedAsset();
  ASSERT_NE(local, nullptr);
  EXPECT_NE(local, foreign);
  EXPECT_EQ(local->GetDocument(), doc);
  EXPECT_EQ(local->GetName(), String("Bricks"));
  EXPECT_EQ(local->GetDataInstance()->GetInt32(2000), 5);
  EXPECT_EQ(local->GetPred()->GetName(), String("Unrelated")) << "inserted as the last asset";
  EXPECT_EQ(shader->GetDataInstance()->GetString(kSubstanceAssetNameEntry), String("Bricks"));
  // The original stays in its own document: the asset is copied, not moved.
  EXPECT_EQ(foreign->GetDocument(), other);

  // The link now points to a local asset, so a repeated call must keep it. The count of 2 is the
  // unrelated asset plus one copy.
  RelinkSubstanceAsset(shader, true);
  EXPECT_EQ(LinkedAsset(), local);
  EXPECT_EQ(AssetCount(doc), 2);
}

TEST_F(SubstanceRelinkTest, AssetWithEqualSettingsInTheDocumentIsReused) {
  // Same setting, different name: equality rests on the settings, and the name does not prevent
  // reuse.
  BaseList2D* twin = AddAsset(doc, "Twin", 5);
  BaseList2D* foreign = AddAsset(other, "Bricks", 5);
  shader->GetDataInstance()->SetLink(SUBSTANCESHADER_ASSET, foreign);

  RelinkSubstanceAsset(shader, false);
  EXPECT_EQ(LinkedAsset(), twin);
  EXPECT_EQ(AssetCount(doc), 1);
  // With false as the second argument the asset's name is not recorded in the shader, even though
  // the link has changed.
  EXPECT_EQ(shader->GetDataInstance()->FindIndex(kSubstanceAssetNameEntry), -1);
}

TEST_F(SubstanceRelinkTest, NothingChangesWhenTheAssetIsLocalOrTheShaderCannotBeRelinked) {
  BaseList2D* local = AddAsset(doc, "Local", 1);
  shader->GetDataInstance()->SetLink(SUBSTANCESHADER_ASSET, local);
  // A copy of the whole container, so the comparison would also reveal a name entry written
  // despite the true flag.
  const BaseContainer before = *shader->GetDataInstance();
  RelinkSubstanceAsset(shader, true);
  EXPECT_EQ(*shader->GetDataInstance(), before);
  EXPECT_EQ(AssetCount(doc), 1);

  // A shader outside any document, a shader of another type, and a shader without a link.
  BaseList2D* foreign = AddAsset(other, "Bricks", 5);
  BaseShader* loose = BaseShader::Alloc(Xsubstance);
  loose->GetDataInstance()->SetLink(SUBSTANCESHADER_ASSET, foreign);
  RelinkSubstanceAsset(loose, true);
  EXPECT_EQ(loose->GetDataInstance()->GetLink(SUBSTANCESHADER_ASSET, nullptr), foreign);
  // This shader was never inserted anywhere, so the test has to free it; the bitmap shader below
  // passes to the material instead.
  BaseShader::Free(loose);

  BaseShader* bitmap = BaseShader::Alloc(Xbitmap);
  doc->GetFirstMaterial()->InsertShader(bitmap);
  bitmap->GetDataInstance()->SetLink(SUBSTANCESHADER_ASSET, foreign);
  RelinkSubstanceAsset(bitmap, true);
  EXPECT_EQ(bitmap->GetDataInstance()->GetLink(SUBSTANCESHADER_ASSET, nullptr), foreign);

  // Without a link there is nothing to relink, and a null shader is accepted too. The single asset
  // counted afterwards is "Local", so none of these calls copied "Bricks".
  shader->GetDataInstance()->RemoveData(SUBSTANCESHADER_ASSET);
  RelinkSubstanceAsset(shader, true);
  RelinkSubstanceAsset(nullptr, true);
  EXPECT_EQ(AssetCount(doc), 1);
}

// Fills the source with chosen settings and leaves the target as constructed, so a copy has
// something to change.
class MaterialPreviewCopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    source.SetObjectRotation(0.5, -0.25);
    source.SetLightRotation(1.5, 2.5);
    source.SetCameraOffset(-3.0, 4.0);
    source.SetPreviewType(1050);
    source.SetZoom(2.0);
    source.SetAnimated(true);
    source.SetFrameRate(24);
    source.SetQuality(2);
    source.SetBackground(false);
    source.SetUserScene(String("Ostrel Sphere"));
    source.SetUpdateMode(1);
  }
  // The availability switch is shared by the whole process. It is restored here as well, so that a
  // test ending early cannot leave later ones without the library.
  void TearDown() override { host_testing::SetMaterialPreviewLibraryAvailable(true); }

  MaterialPreviewData source;
  MaterialPreviewData target;
};

TEST_F(MaterialPreviewCopyTest, CopiesEverySetting) {
  ASSERT_FALSE(target == source);
  EXPECT_TRUE(CopyMaterialPreviewData(source, target));
  EXPECT_TRUE(target == source);
  Float64 x = 0, y = 0;
  // Reading single values back keeps the test from resting on operator== alone.
  ASSERT_TRUE(target.GetCameraOffset(x, y));
  EXPECT_EQ(x, -3.0);
  EXPECT_EQ(y, 4.0);
  String scene;
  ASSERT_TRUE(target.GetUserScene(scene));
  EXPECT_EQ(scene, String("Ostrel Sphere"));
}

TEST_F(MaterialPreviewCopyTest, FailsAndLeavesTheTargetWithoutTheLibrary) {
  host_testing::SetMaterialPreviewLibraryAvailable(false);
  EXPECT_FALSE(CopyMaterialPreviewData(source, target));
  // The library is back before the comparison, so only the copy runs without it. The target must
  // still equal a freshly constructed object.
  host_testing::SetMaterialPreviewLibraryAvailable(true);
  EXPECT_TRUE(target == MaterialPreviewData());
}

}  // namespace graph_and_asset_queries_test
