// What the operator network editor does for particular kinds of operator nodes: each
// set_transform node gets its target null once, and a node's insert mode comes from its
// operator entry.
#include "OperatorEditorFixture.h"

#include "plugin/operator/OperatorGraphIds.h"
#include "plugin/registry/AbstractOxNodeEntries.h"

namespace operator_editor_test {
namespace {

class NodeKindsTest : public OperatorEditorTest {
protected:
  void SetUp() override {
    OperatorEditorTest::SetUp();
    editor = OpenEditor();
  }
  GvNode* AddOperator(const char* kind) {
    NodeTreeEntry entry;
    entry.name = String(kind);
    entry.nodeTypeId = ParamIdHash(kind);
    entry.gvOperatorId = kOstrelOperatorNodeId;
    return editor->CreateNodeFromEntry(&entry, 0, 0, false);
  }
  Int32 ChildObjects() {
    Int32 count = 0;
    for (BaseObject* child = op->GetDown(); child; child = child->GetNext()) ++count;
    return count;
  }
  OstrelOperatorNetworkEditor* editor = nullptr;
};

TEST_F(NodeKindsTest, ASetTransformNodeGetsItsTargetOnce) {
  GvNode* move = AddOperator("set_transform");
  ASSERT_NE(move, nullptr);
  move->GetOpContainerInstance()->SetBool(OPERATOR_NODE_TARGET_INITIALIZED, false);
  const Int32 before = ChildObjects();
  DocumentChanged();
  EXPECT_TRUE(move->GetOpContainerInstance()->GetBool(OPERATOR_NODE_TARGET_INITIALIZED));
  EXPECT_EQ(ChildObjects(), before + 1);
  EXPECT_NE(move->GetOpContainerInstance()->GetLink(OPERATOR_NODE_TARGET_OBJECT, doc), nullptr);
  DocumentChanged();  // a node that is set up stays as it is
  EXPECT_EQ(ChildObjects(), before + 1);
}

TEST_F(NodeKindsTest, TheInsertModeComesFromTheOperatorEntry) {
  GvNode* merge = AddOperator("merge");
  ASSERT_NE(merge, nullptr);
  EXPECT_EQ(editor->GetNodeInsertMode(merge), 2);  // the entry names none
  merge->GetOpContainerInstance()->SetInt32(OPERATOR_NODE_KIND, 12345);
  EXPECT_EQ(editor->GetNodeInsertMode(merge), 0);
  EXPECT_EQ(editor->GetNodeInsertMode(nullptr), 0);
}

}  // namespace
}  // namespace operator_editor_test
