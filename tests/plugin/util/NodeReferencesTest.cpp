/*
 * Checks text references to document nodes and the dirty stamps that reveal object changes. A
 * reference is made from a live node and resolved again after a rename, with a wrong type number
 * or without a usable id, so both the lookup by id and the fallback by type and name are covered.
 * The stamp test compares snapshots taken around a parameter change.
 */
#include <gtest/gtest.h>

#include "support/DocFixture.h"
#include "plugin/util/documents/NodeReferences.h"

namespace node_references_test {  // this file's helpers and tests, apart from its neighbours'

using namespace doc_fixture;

class NodeReferencesTest : public DocTest {};

TEST_F(NodeReferencesTest, MakeAndFindObjects) {
  BaseObject* root = Add(Onull, "Root");
  BaseObject* box = Add(Opolygon, "Box", root);
  const std::string reference = MakeNodeReference(box);
  // Two type numbers, the name and then the id. The id cannot be known in advance, so the check
  // stops at the prefix.
  EXPECT_EQ(reference.rfind("5155;5100;Box;", 0), 0u) << reference;
  EXPECT_EQ(MakeNodeReference(box), reference);
  EXPECT_EQ(MakeNodeReference(nullptr), "");
  EXPECT_EQ(FindNodeByReference(doc, reference), box);

  box->SetName(String("Renamed"));
  EXPECT_EQ(FindNodeByReference(doc, reference), box);  // the unique id decides

  // Without the id, the first object of the type and name in preorder.
  const std::string byName = "5155;5100;Renamed;0";
  EXPECT_EQ(FindNodeByReference(doc, byName), box);
  // These two calls change one type number each; the name alone must not be enough for a match.
  EXPECT_EQ(FindNodeByReference(doc, "5155;5140;Renamed;0"), nullptr);
  EXPECT_EQ(FindNodeByReference(doc, "5694;5100;Renamed;0"), nullptr);
  EXPECT_EQ(FindNodeByReference(nullptr, reference), nullptr);
  EXPECT_EQ(FindNodeByReference(doc, ""), nullptr);
}

TEST_F(NodeReferencesTest, NamesWithoutOrWithSeparators) {
  BaseObject* unnamed = Add(Opolygon, "");
  const std::string reference = MakeNodeReference(unnamed);
  EXPECT_EQ(reference.rfind("5155;5100;;", 0), 0u);
  EXPECT_EQ(FindNodeByReference(doc, "5155;5100"), unnamed);  // empty name and id

  BaseObject* odd = Add(Opolygon, "a;b");
  const std::string oddReference = MakeNodeReference(odd);
  odd->SetName(String("changed"));
  // The name no longer matches, so success shows that the id was split off correctly although the
  // name itself holds a semicolon.
  EXPECT_EQ(FindNodeByReference(doc, oddReference), odd);
  odd->GetDataInstance();  // keeps the id
  // "nope" is no id, so the name decides. It must be read as "a;b", up to the last semicolon, and
  // no object has that name until the rename below.
  EXPECT_EQ(FindNodeByReference(doc, "5155;5100;a;b;nope"), nullptr);
  odd->SetName(String("a;b"));
  EXPECT_EQ(FindNodeByReference(doc, "5155;5100;a;b;nope"), odd);
}

TEST_F(NodeReferencesTest, Materials) {
  BaseMaterial* first = AddMaterial("Red");
  BaseMaterial* second = AddMaterial("Blue");
  const std::string reference = MakeNodeReference(second);
  EXPECT_EQ(reference.rfind("5702;5703;Blue;", 0), 0u);
  EXPECT_EQ(FindNodeByReference(doc, reference), second);
  EXPECT_EQ(FindNodeByReference(doc, "5702;5703;Red;1"), first);
  EXPECT_EQ(FindNodeByReference(doc, "5155;5703;Red;1"), nullptr);
}

TEST_F(NodeReferencesTest, DirtyStamps) {
  BaseObject* op = Add(Opolygon, "Op");
  Add(Onull, "Child", op);
  ObjectDirtyStamp before, after, none, none2;
  before.Set(op);
  EXPECT_TRUE(before.Equals(before));
  op->SetParameter(DescID(1234), GeData(Int32(5)));
  after.Set(op);
  EXPECT_TRUE(before.Differs(after));
  none.Set(nullptr);
  // none2 was never set, so a stamp taken from a null object equals a fresh one.
  EXPECT_TRUE(none.Equals(none2));
  after.Reset();
  EXPECT_TRUE(after.Equals(none));

  std::vector<ObjectDirtyStamp> stamps;
  CollectObjectDirtyStamps(op, stamps);
  ASSERT_EQ(stamps.size(), 2u);
  EXPECT_EQ(stamps[0].object, op);
  EXPECT_EQ(stamps[1].object, op->GetDown());
  // Taken before the move, since the sum must also react to a changed matrix and not only to
  // parameters.
  const UInt32 sum = GetObjectDirtySum(op);
  op->SetMg(MatrixMove(Vector(1, 2, 3)));
  EXPECT_NE(GetObjectDirtySum(op), sum);
  EXPECT_EQ(GetObjectDirtySum(nullptr), 0u);
}

}  // namespace node_references_test
