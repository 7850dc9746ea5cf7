// The reference node: links that would make a cycle are refused, accepted ones register a
// back-link; its body is grey; copies carry a clone of the referenced material that a
// document without it receives; the host's material marking keeps the referenced material.
#include "ShaderGraphNodeFixture.h"

#include "host_testing_objects.h"
#include "plugin/shadernodes/OstrelReferenceShader.h"

namespace reference_shader_node_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Forward links are read from a node's operator container, back-links from the referenced
// material's own container, so a test can check both ends of a reference separately. A link set
// through Reference() passes the node's check; a write to Data(node) goes round it.
class ReferenceNode : public ShaderGraphNodeTest {
protected:
  // The document takes the material over, so the tests don't free one made here. Without `into` it
  // goes to the fixture's document.
  BaseMaterial* AddMaterial(const char* name, BaseDocument* into = nullptr) {
    BaseMaterial* made = shader_doubles::AllocNetworkMaterial(name);
    (into ? into : doc)->InsertMaterial(made);
    return made;
  }
  // Sets the target as a user would, once the node exists, so the cycle check and the back-link
  // registration run; without a target the link stays empty. EXPECT is used because ASSERT can't
  // leave a function that returns a value.
  static GvNode* Reference(BaseMaterial* in, BaseList2D* target = nullptr) {
    GvNodeMaster* network = OstrelShaderNetwork::GetNodeMaster(in);
    GvNode* node = network->CreateNode(network->GetRoot(), kReferenceGvOperatorId);
    EXPECT_NE(node, nullptr);
    if (node && target) SetByUser(node, REFERENCE_NODE_MATERIAL, GeData(target));
    return node;
  }
  static BaseList2D* Linked(GvNode* node) { return Data(node).GetLink(REFERENCE_NODE_MATERIAL, node->GetDocument()); }
  static Int32 BackLinks(BaseList2D* material) { return material->GetDataInstance()->GetInt32(REFERENCE_LIST_COUNT); }
  // i counts from 0 and must stay below BackLinks(material), as the entries sit at consecutive
  // ids.
  static BaseList2D* BackLink(BaseList2D* material, Int32 i) {
    return material->GetDataInstance()->GetLink(REFERENCE_LIST_FIRST + i, material->GetDocument());
  }
  static BaseContainer SetUpRequest(void* element) {
    BaseContainer arguments;
    arguments.SetVoid(OSTREL_REQUEST_ARG3, element);
    return arguments;
  }
};

TEST_F(ReferenceNode, LinksThatWouldMakeACycleAreCleared) {
  EXPECT_EQ(Linked(Reference(material, material)), nullptr) << "a material referencing itself";

  BaseMaterial* b = AddMaterial("B");
  BaseMaterial* c = AddMaterial("C");
  GvNode* aToB = Reference(material, b);
  EXPECT_EQ(Linked(aToB), b);
  EXPECT_EQ(BackLinks(b), 1);
  EXPECT_EQ(BackLink(b, 0), aToB);

  EXPECT_EQ(Linked(Reference(b, material)), nullptr) << "B referencing A, which references B";
  GvNode* bToC = Reference(b, c);
  EXPECT_EQ(Linked(bToC), c);
  // The chain is now material -> B -> C, and this link would close it. C itself references nothing
  // yet, so the check has to follow the links onwards from the target.
  EXPECT_EQ(Linked(Reference(c, material)), nullptr) << "through two reference nodes";

  // A second path to C is no cycle: its count goes from 1 (bToC) to 2.
  Reference(material, c);
  EXPECT_EQ(BackLinks(c), 2) << "every accepted link appends";
  EXPECT_EQ(aToB->GetNodeData<OstrelReferenceShader>()->GetTitle(aToB), String("reference (B)"));
}

TEST_F(ReferenceNode, TheCreatorsElementIsTakenOnlyWhenItIsAMaterialAndChecked) {
  BaseMaterial* b = AddMaterial("B");
  BaseObject* object = BaseObject::Alloc(Ocube);
  doc->InsertObject(object, nullptr, nullptr);
  struct Case {
    void* element;
    BaseList2D* linked;
  };
  // In order: another material, the node's own material (a cycle of one), an element that is no
  // material, and no element.
  const Case cases[] = {{b, b}, {material, nullptr}, {object, nullptr}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    // A new node for each case, so a link taken in one can't show up in the next.
    GvNode* node = Reference(material);
    Request(node, OSTREL_REQUEST_SETUP_NODE, SetUpRequest(c.element));
    EXPECT_EQ(Linked(node), c.linked);
  }
  EXPECT_EQ(BackLinks(b), 1);
}

TEST_F(ReferenceNode, HasNoInputsAndMarksTheReferencedMaterialAsUsed) {
  BaseMaterial* gold = AddMaterial("Gold");
  GvNode* node = Reference(material, gold);
  std::vector<Int32> inputs;
  node->GetNodeData<OstrelShaderGvOperatorData>()->GetPortList(node, GV_PORT_INPUT, inputs);
  EXPECT_TRUE(inputs.empty());
  BaseContainer menu = Request(node, OSTREL_REQUEST_INPUT_MENU).GetContainer(OSTREL_REQUEST_ANSWER1);
  EXPECT_EQ(menu.GetCount(), 0);
  EXPECT_EQ(node->GetNodeData<OstrelReferenceShader>()->GetTitle(node), String("reference (Gold)"));
  EXPECT_EQ(node->GetNodeData<OstrelReferenceShader>()->GetReferencedElement(node), gold);
  Vector body;
  ASSERT_TRUE(node->GetNodeData<GvOperatorData>()->GetBodyColor(node, &body));
  EXPECT_EQ(body, Vector(0.6, 0.6, 0.6));

  // Checked clear first, so the set bit below is known to come from the marking.
  EXPECT_FALSE(gold->GetBit(BIT_MATMARK));
  hosttest::MarkDocumentMaterials(doc);
  EXPECT_TRUE(gold->GetBit(BIT_MATMARK));
}

TEST_F(ReferenceNode, ACopyBringsItsMaterialIntoADocumentWithoutIt) {
  BaseMaterial* gold = AddMaterial("Gold");
  Reference(material, gold);
  auto* copy = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, nullptr));
  ASSERT_NE(copy, nullptr);
  BaseDocument* other = BaseDocument::Alloc();
  other->InsertMaterial(copy);
  GvNode* copied = nullptr;
  for (GvNode* n = OstrelShaderNetwork::GetNodeMaster(copy)->GetRoot()->GetDown(); n; n = n->GetNext())
    if (n->GetOperatorID() == kReferenceGvOperatorId) copied = n;
  ASSERT_NE(copied, nullptr);
  // Resolved without a document, this link still leads to the original, which lives in another
  // document than the copy.
  EXPECT_EQ(Data(copied).GetLink(REFERENCE_COPIED_MATERIAL, nullptr), gold);
  ASSERT_NE(copied->GetNodeData<OstrelReferenceShader>()->GetPendingMaterial(), nullptr);

  // Before this request the clone is only held by the node; after it the clone must be in the
  // node's document and linked.
  Request(copied, 1072);
  BaseList2D* inserted = Linked(copied);
  ASSERT_NE(inserted, nullptr);
  EXPECT_NE(inserted, gold);
  EXPECT_EQ(inserted->GetName(), String("Gold"));
  EXPECT_EQ(other->GetFirstMaterial(), inserted);
  // Gold already had a back-link from the original node; its clone must list the copied node
  // alone.
  EXPECT_EQ(BackLinks(inserted), 1);
  EXPECT_EQ(BackLink(inserted, 0), copied);
  Request(copied, 1072);
  EXPECT_EQ(other->GetFirstMaterial(), inserted) << "inserted once";
  // Frees the copied material and the inserted clone too, so `copied` and `inserted` must not be
  // used from here on.
  BaseDocument::Free(other);

  // Where the referenced material is, the clone stays pending and nothing is inserted.
  auto* back = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, nullptr));
  doc->InsertMaterial(back);
  // Taken after `back` went in. A new material would become the first, as `inserted` did above, so
  // an unchanged first one shows that nothing was added.
  const BaseMaterial* first = doc->GetFirstMaterial();
  for (GvNode* n = OstrelShaderNetwork::GetNodeMaster(back)->GetRoot()->GetDown(); n; n = n->GetNext())
    if (n->GetOperatorID() == kReferenceGvOperatorId) {
      Request(n, 1072);
      EXPECT_EQ(Linked(n), gold);
    }
  EXPECT_EQ(doc->GetFirstMaterial(), first);
}

TEST_F(ReferenceNode, CopyingMaterialsThatReferenceEachOtherEnds) {
  BaseMaterial* b = AddMaterial("B");
  Reference(material, b);
  // B -> A written past the check, as an older scene could hold it.
  GvNode* back = Reference(b);
  // SetByUser would have the link refused, as material already references B.
  Data(back).SetLink(REFERENCE_NODE_MATERIAL, material);
  auto* copy = static_cast<BaseMaterial*>(material->GetClone(COPYFLAGS_NONE, nullptr));
  ASSERT_NE(copy, nullptr);
  // The copy's reference carries a clone of B; B's reference inside that clone stops at A.
  for (GvNode* n = OstrelShaderNetwork::GetNodeMaster(copy)->GetRoot()->GetDown(); n; n = n->GetNext())
    if (n->GetOperatorID() == kReferenceGvOperatorId) {
      const BaseMaterial* pendingB = n->GetNodeData<OstrelReferenceShader>()->GetPendingMaterial();
      ASSERT_NE(pendingB, nullptr);
      for (GvNode* m = OstrelShaderNetwork::GetNodeMaster(const_cast<BaseMaterial*>(pendingB))->GetRoot()->GetDown(); m;
           m = m->GetNext()) {
        if (m->GetOperatorID() == kReferenceGvOperatorId) {
          EXPECT_EQ(m->GetNodeData<OstrelReferenceShader>()->GetPendingMaterial(), nullptr);
        }
      }
    }
  // The copy was never put into a document, so the test still owns it.
  BaseMaterial::Free(copy);
}

}  // namespace

}  // namespace reference_shader_node_test
