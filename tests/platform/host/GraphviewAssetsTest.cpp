// Graph-view networks, Substance assets and material-preview values of the host stand-in.
#include <gtest/gtest.h>
#include <vector>

#include "c4d.h"
#include "host_testing.h"

namespace graphview_assets_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kCountingOperator = 1999201;
constexpr Int32 kFixedPort = 7;

// Counts its initialisations and describes its input ports as floats, port 7 as fixed.
struct CountingOperator : GvOperatorData {
  // Shared by all instances and not reset between tests, so a test has to compare it with an
  // earlier reading.
  static inline int inits = 0;
  static NodeData* Alloc() { return NewObjClear<CountingOperator>(); }
  Bool Init(GeListNode*, Bool) override {
    ++inits;
    return true;
  }
  Bool GetPortDescription(GvNode*, GvPortIO io, Int32 id, GvPortDescription* pd) override {
    // Output ports have no description; callers asking for one get false and the struct is left
    // untouched.
    if (io != GV_PORT_INPUT) return false;
    pd->data_id = 19;
    // For other ids the flags stay as the caller passed them in; only port 7 adds the fixed mark.
    if (id == kFixedPort) pd->flags = GV_PORTDESCRIPTION_FIXED;
    return true;
  }
};

class GraphViewAndAssets : public ::testing::Test {
protected:
  void SetUp() override {
    doc = BaseDocument::Alloc();
    // The operator must be registered before a test creates nodes of it. A failed ASSERT here
    // skips the test body, while TearDown still runs.
    ASSERT_TRUE(GvRegisterOperatorPlugin(kCountingOperator, String("Counting"), 0, &CountingOperator::Alloc, String(), 0, 0, 0, 0, nullptr));
  }
  void TearDown() override {
    BaseDocument::Free(doc);
    HostTestResetRegistry();
    HostTestResetDocuments();
  }
  BaseDocument* doc = nullptr;
};

TEST_F(GraphViewAndAssets, NodesOfAMasterBelongToTheOwnersDocument) {
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  // From here the document owns the material, so the test frees only the master.
  doc->InsertMaterial(material);
  GvNodeMaster* master = GvNodeMaster::Alloc(material);
  EXPECT_EQ(master->GetOwner(), material);
  EXPECT_EQ(master->AllocNode(1999299), nullptr) << "unknown operator";
  // Without an allocator no node data could be made, so the registration is refused.
  EXPECT_FALSE(GvRegisterOperatorPlugin(1999202, String("NoData"), 0, nullptr, String(), 0, 0, 0, 0, nullptr));

  // A null parent puts the node directly below the master's root group.
  GvNode* first = master->CreateNode(nullptr, kCountingOperator);
  GvNode* second = master->CreateNode(nullptr, kCountingOperator);
  // The last argument names the sibling to follow. The third node therefore lands between the
  // first two, and the order becomes first, between, second although second was created earlier.
  GvNode* between = master->CreateNode(nullptr, kCountingOperator, first);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetUp(), master->GetRoot());
  EXPECT_EQ(first->GetNext(), between);
  EXPECT_EQ(between->GetNext(), second);
  // The node was never inserted into the document itself; it is found through the material that
  // owns the master.
  EXPECT_EQ(second->GetDocument(), doc);
  EXPECT_TRUE(second->IsInstanceOf(ID_GV_NODE));
  EXPECT_EQ(second->GetOperatorID(), kCountingOperator);
  EXPECT_NE(second->GetOperatorData(), nullptr);
  GvNodeMaster::Free(master);
}

TEST_F(GraphViewAndAssets, OnlyANodesOwnPortsThatAreNotFixedMayBeRemoved) {
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  GvNodeMaster* master = GvNodeMaster::Alloc(material);
  GvNode* node = master->CreateNode(nullptr, kCountingOperator);
  GvNode* other = master->CreateNode(nullptr, kCountingOperator);
  ASSERT_TRUE(node && other);
  GvPort* loose = node->AddPort(GV_PORT_INPUT, 3);
  GvPort* fixed = node->AddPort(GV_PORT_INPUT, kFixedPort);
  // It has the same direction and id as the loose port, so the refusal below must rest on which
  // node owns it and not on its number.
  GvPort* foreign = other->AddPort(GV_PORT_INPUT, 3);
  // It carries id 7 like the fixed port, but sits on the root group, which CountingOperator does
  // not describe.
  GvPort* groupPort = master->GetRoot()->AddPort(GV_PORT_OUTPUT, kFixedPort);
  ASSERT_TRUE(loose && fixed && foreign && groupPort);
  EXPECT_TRUE(node->RemovePortIsOK(loose));
  EXPECT_FALSE(node->RemovePortIsOK(fixed)) << "its operator describes it as fixed";
  EXPECT_FALSE(node->RemovePortIsOK(foreign)) << "another node's port";
  EXPECT_FALSE(node->RemovePortIsOK(nullptr));
  EXPECT_TRUE(master->GetRoot()->RemovePortIsOK(groupPort)) << "a group's ports are the user's";
  EXPECT_EQ(node->GetInPortCount(), 2) << "the check removes nothing";
  GvNodeMaster::Free(master);
}

TEST_F(GraphViewAndAssets, AFileWithoutAGraphLeavesTheGraphAndABrokenOneEmptiesIt) {
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  GvNodeMaster* master = GvNodeMaster::Alloc(material);
  ASSERT_NE(master->CreateNode(nullptr, kCountingOperator), nullptr);
  // An empty file holds no graph at all, which must be told apart from a damaged one: reading
  // fails, but the existing nodes are kept.
  HyperFile nothing;
  EXPECT_FALSE(master->ReadObject(&nothing));
  EXPECT_NE(master->GetRoot()->GetDown(), nullptr) << "no graph was stored: the nodes stay";

  HyperFile written;
  ASSERT_TRUE(master->WriteObject(&written));
  std::vector<unsigned char> bytes = written.GetBytes();
  // Cutting the bytes in half lets the stored graph begin but not end. The node seen two checks
  // earlier is still in the master at this point, so an empty root afterwards shows that the
  // failed read cleared it.
  bytes.resize(bytes.size() / 2);
  HyperFile broken(bytes);
  EXPECT_FALSE(master->ReadObject(&broken));
  EXPECT_EQ(master->GetRoot()->GetDown(), nullptr) << "a graph that breaks off leaves none";
  GvNodeMaster::Free(master);
}

TEST_F(GraphViewAndAssets, PortsAndTheirDescriptionsSurviveAClone) {
  GvNodeMaster* master = GvNodeMaster::Alloc(nullptr);
  GvNode* node = master->CreateNode(nullptr, kCountingOperator);
  // A port needs a direction; with an invalid one nothing is added, so the counts below start from
  // the two real ports.
  EXPECT_EQ(node->AddPort(GV_PORT_INVALID, 1), nullptr);
  GvPort* in = node->AddPort(GV_PORT_INPUT, 7);
  GvPort* out = node->AddPort(GV_PORT_OUTPUT, 0);
  ASSERT_NE(in, nullptr);
  // Sub-ids differ even between an input and an output of the same node, so a sub-id alone tells
  // the two apart.
  EXPECT_NE(in->GetSubID(), out->GetSubID());
  EXPECT_EQ(out->GetNode(), node);
  node->GetOpContainerInstance()->SetString(5, String("kept"));
  GvNode* child = master->CreateNode(node, kCountingOperator);
  // The link points from the node to its own child. Cloning copies both ends, so the copied link
  // has to be moved to the copied child instead of still naming the original.
  node->GetOpContainerInstance()->SetLink(201, child);

  GvPortDescription pd;
  EXPECT_TRUE(node->GetPortDescription(GV_PORT_INPUT, 7, &pd));
  EXPECT_EQ(pd.data_id, 19);
  EXPECT_FALSE(node->GetPortDescription(GV_PORT_OUTPUT, 0, &pd));
  EXPECT_FALSE(node->GetPortDescription(GV_PORT_INPUT, 7, nullptr));

  const int initsBefore = CountingOperator::inits;
  auto* copy = static_cast<GvNode*>(node->GetClone());
  ASSERT_NE(copy, nullptr);
  // Cloning initialises operator data once for the node and once for its child, hence two more
  // than before.
  EXPECT_EQ(CountingOperator::inits, initsBefore + 2);
  EXPECT_EQ(copy->GetOpContainerInstance()->GetString(5), String("kept"));
  ASSERT_NE(copy->GetDown(), nullptr);
  EXPECT_EQ(copy->GetOpContainerInstance()->GetLink(201, nullptr), copy->GetDown()) << "links follow the copies";
  ASSERT_EQ(copy->GetInPortCount(), 1);
  EXPECT_EQ(copy->GetInPort(0)->GetMainID(), 7);
  EXPECT_EQ(copy->GetInPort(0)->GetNode(), copy);
  EXPECT_EQ(copy->GetOutPortCount(), 1);

  // The copy's port has the same id 7 as the node's own, but a node removes only ports it holds
  // itself.
  EXPECT_FALSE(node->RemovePort(copy->GetInPort(0)));
  EXPECT_TRUE(node->RemovePort(in));
  EXPECT_EQ(node->GetInPortCount(), 0);
  EXPECT_EQ(node->GetInPort(0), nullptr);
  // Free takes a reference to a BaseList2D pointer, so the clone needs a variable of exactly that
  // type. It was never inserted below the master and is freed on its own.
  BaseList2D* element = copy;
  BaseList2D::Free(element);
  GvNodeMaster::Free(master);
}

TEST_F(GraphViewAndAssets, SubstanceAssetsLiveInTheirDocument) {
  BaseList2D* a = AllocSubstanceAsset();
  BaseList2D* b = AllocSubstanceAsset();
  ASSERT_NE(a, nullptr);
  // Once inserted, the assets go with the document that TearDown frees, so the test does not free
  // them.
  EXPECT_TRUE(InsertLastSubstance(doc, a));
  EXPECT_TRUE(InsertLastSubstance(doc, b));
  EXPECT_FALSE(InsertLastSubstance(doc, a)) << "already listed";
  BaseShader* shader = BaseShader::Alloc(Xsubstance);
  // The base pointer compiles as an argument, so the check for a real asset has to happen at run
  // time; a shader of the Substance type is still not an asset.
  BaseList2D* notAnAsset = shader;
  EXPECT_FALSE(InsertLastSubstance(doc, notAnAsset));
  BaseShader::Free(shader);

  EXPECT_EQ(GetFirstSubstance(doc), a);
  EXPECT_EQ(a->GetNext(), b);
  EXPECT_EQ(b->GetDocument(), doc);
  b->SetBit(BIT_ACTIVE);
  AtomArray selected;
  // The last argument limits the result to active elements. Both assets are listed but only b has
  // the bit set, so one is returned.
  GetSubstances(doc, &selected, true);
  ASSERT_EQ(selected.GetCount(), 1);
  EXPECT_EQ(selected.GetIndex(0), b);

  // Set before cloning, so that finding 42 in the copy shows the asset's data was copied along
  // with it.
  a->GetDataInstance()->SetInt32(1, 42);
  auto* copy = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_DOCUMENT));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(GetFirstSubstance(copy), nullptr);
  EXPECT_EQ(GetFirstSubstance(copy)->GetDataInstance()->GetInt32(1), 42);
  EXPECT_EQ(GetFirstSubstance(copy)->GetDocument(), copy);
  BaseDocument::Free(copy);
}

TEST_F(GraphViewAndAssets, MaterialPreviewValuesAreCustomData) {
  MaterialPreviewData preview;
  ASSERT_TRUE(preview.SetPreviewType(1050));
  ASSERT_TRUE(preview.SetUserScene(String("Studio")));
  BaseContainer bc;
  bc.SetData(MATERIAL_PREVIEW_SETTINGS, GeData(CUSTOMDATATYPE_MATPREVIEW, preview));
  // Read back from the container and not from the local preview value, so the checks below show
  // that type and scene survive being stored.
  auto* stored = bc.GetData(MATERIAL_PREVIEW_SETTINGS).GetCustomDataType<MaterialPreviewData>(CUSTOMDATATYPE_MATPREVIEW);
  ASSERT_NE(stored, nullptr);
  Int32 type = 0;
  String scene;
  EXPECT_TRUE(stored->GetPreviewType(type));
  EXPECT_TRUE(stored->GetUserScene(scene));
  EXPECT_EQ(type, 1050);
  EXPECT_EQ(scene, String("Studio"));

  // This switch is global to the process, so it has to be turned on again before the test ends.
  // The EXPECT checks between do not abort the test, so that line is reached even when they fail.
  host_testing::SetMaterialPreviewLibraryAvailable(false);
  EXPECT_FALSE(stored->SetPreviewType(1));
  EXPECT_FALSE(stored->GetPreviewType(type));
  host_testing::SetMaterialPreviewLibraryAvailable(true);
  EXPECT_TRUE(stored->GetPreviewType(type));
  // Still 1050: the attempt to set 1 while the library was away changed nothing.
  EXPECT_EQ(type, 1050);
}

}  // namespace

}  // namespace graphview_assets_test
