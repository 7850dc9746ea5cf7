// The shader node interface: parameter keys, ports, curve handles and the host-object and
// graph-view kinds.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_customdata.h"
#include "c4d_graphview.h"
#include "c4d_hosttypes.h"
#include "host_testing.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "support/ShaderNetworkDoubles.h"

namespace shader_node_test {  // this file's helpers and tests, apart from its neighbours'

using namespace shader_doubles;
using Param = OstrelShaderParam;

namespace {

// Two keys match if they share an id other than -1 or a name that is not empty; two empty keys
// match as well. This equality is not transitive: (5, "A") equals (7, "A") by name, and (7, "A")
// equals (7, "B") by id, yet (5, "A") and (7, "B") differ. Code that groups keys by it must not
// rely on such chains.
TEST(ShaderParam, EqualityMatchesByIdThenByName) {
  struct Case {
    Param a, b;
    bool equal;
  };
  const Case cases[] = {
      {Param(5), Param(5, "A"), true},        {Param(5, "A"), Param(7, "A"), true},
      {Param(-1, "A"), Param(5, "A"), true},  {Param(5, "A"), Param(5, "B"), true},
      {Param(-1, "A"), Param(-1, "B"), false}, {Param(5, "A"), Param(7, "B"), false},
      {Param(3), Param(4), false},            {Param(), Param(), true},
      {Param(0), Param(0), true},             {Param(-1, "A"), Param(-1, "A"), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.id << " " << c.a.name.GetCString() << " / " << c.b.id << " " << c.b.name.GetCString();
}

// Ordering is stricter than equality: (5, "A") and (7, "A") are equal by name, but one still sorts
// before the other, so an ordered container keeps both. With equal ids an empty name comes first,
// and keys without an id (-1) come before id 0.
TEST(ShaderParam, OrderIsByIdThenName) {
  struct Case {
    Param a, b;
    bool less;
  };
  const Case cases[] = {
      {Param(3, "B"), Param(7, "A"), true}, {Param(7, "A"), Param(3, "B"), false},
      {Param(4, "A"), Param(4, "B"), true}, {Param(4, "B"), Param(4, "A"), false},
      {Param(4), Param(4, "A"), true},      {Param(4, "A"), Param(4), false},
      {Param(4), Param(4), false},          {Param(-1, "A"), Param(0), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a < c.b, c.less) << c.a.id << " / " << c.b.id;
}

TEST(ShaderParam, ValidityAndTextConstructors) {
  // A key is valid when it has an id or a name. Id 0 is a real id; only -1 stands for none.
  EXPECT_FALSE(Param().IsValid());
  EXPECT_TRUE(Param(0).IsValid());
  EXPECT_TRUE(Param(-1, "bump_height").IsValid());
  EXPECT_EQ(Param(maxon::Id("base")).id, -1);
  // The cast gives both list elements one type, without which the loop's list could not be
  // deduced. A null text and an empty one must behave alike: no name, and valid only through an
  // id.
  for (const char* text : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_TRUE(Param(text).name.IsEmpty());
    EXPECT_EQ(Param(text).id, -1);
    EXPECT_FALSE(Param(text).IsValid());
    EXPECT_TRUE(Param(12, text).IsValid());
  }
}

// A text the host cannot make an Id of (its memory is out): the name stays empty and the
// failure is logged once per key, with the host's out-of-memory error.
TEST(ShaderParam, ATextTheHostCannotMakeAnIdOfLeavesTheNameEmpty) {
  hosttest::ClearConsole();
  hosttest::FailIdTextAllocations(true);
  const Param byName("bump_height");
  const Param byBoth(12, "roughness");
  // Turned off before the checks, since the last one has to make an Id again and the switch acts
  // on the whole host.
  hosttest::FailIdTextAllocations(false);
  EXPECT_TRUE(byName.name.IsEmpty());
  EXPECT_FALSE(byName.IsValid());
  EXPECT_TRUE(byBoth.name.IsEmpty());
  EXPECT_EQ(byBoth.id, 12);
  // The whole console is compared, which proves the count and the order too: one line for each
  // key, naming the text that was lost.
  EXPECT_EQ(hosttest::ConsoleLines(),
            (std::vector<std::string>{"[tamrik] ERROR | Failed to setup OstrelShaderParam: bump_height: out of memory",
                                      "[tamrik] ERROR | Failed to setup OstrelShaderParam: roughness: out of memory"}));
  // The same text works once memory is back, so the earlier failure was not remembered.
  EXPECT_EQ(Param("bump_height").name, maxon::Id("bump_height"));
}

// A document with a shader-network material whose master holds nodes.
class ShaderNodes : public ::testing::Test {
protected:
  // The document takes ownership of the material on insertion, and the material holds the master
  // with its nodes. Freeing the document in TearDown therefore releases all of them, and the raw
  // pointers below must not be freed by a test.
  void SetUp() override {
    doc = BaseDocument::Alloc();
    material = AllocNetworkMaterial("Net");
    doc->InsertMaterial(material);
    master = OstrelShaderNetwork::GetNodeMaster(material);
    ASSERT_NE(master, nullptr);
    node = master->CreateNode(nullptr, kOstrelShaderNodeId);
    ASSERT_NE(node, nullptr);
  }
  void TearDown() override { BaseDocument::Free(doc); }

  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
  GvNode* node = nullptr;
};

TEST_F(ShaderNodes, PortsCloneOwnedNodesAndShareOthers) {
  // The cast selects the constructor taking a graph-view port. That constructor makes the node
  // wrapper itself, which is why the port owns it.
  OstrelShaderPort nullPort(node, static_cast<GvPort*>(nullptr));
  EXPECT_EQ(nullPort.param.id, 0) << "a null graph-view port counts as port 0";
  EXPECT_TRUE(nullPort.ownsNode);

  // Held by pointer so that the original can be destroyed in the middle of the test, while the
  // copy is still in use.
  auto owning = std::make_unique<OstrelShaderPort>(node, 7);
  OstrelShaderPort copy = *owning;
  EXPECT_NE(copy.node, owning->node);
  // The copy has another wrapper object around the same graph-view node: different pointers, equal
  // nodes.
  EXPECT_TRUE(copy.node->IsEqual(*owning->node));
  owning.reset();
  EXPECT_TRUE(copy.node->IsValid()) << "the copy's node is its own";
  EXPECT_EQ(copy.param.id, 7);

  OstrelGvShaderNode shared(node);
  // The wrapper lives on the stack, so ownership must be false; a port that owned it would delete
  // an object that was never allocated on the heap.
  OstrelShaderPort borrowed(&shared, Param(3), false);
  {
    OstrelShaderPort other = borrowed;
    EXPECT_EQ(other.node, &shared);
    // Assigning from an owning port switches this one from borrowing to owning a clone. The end of
    // the block then destroys that clone and must leave both shared and copy's node alone.
    other = copy;
    EXPECT_NE(other.node, copy.node);
  }
  EXPECT_TRUE(shared.IsValid());
  OstrelShaderPort empty;
  EXPECT_EQ(empty.node, nullptr);
  EXPECT_EQ(empty.param.id, -1);
}

TEST(OwnedCurves, CopiesOfOwningHandlesHoldTheirOwnData) {
  SplineData* spline = SplineData::Alloc();
  spline->InsertKnot(0.5, 0.25);
  // With true the handle takes over the spline, so the test does not free it. The pointer lets the
  // original go before the copy is read.
  auto original = std::make_unique<OwnedSpline>(spline, true);
  OwnedSpline copy = *original;
  ASSERT_NE(copy.data, nullptr);
  EXPECT_NE(copy.data, original->data);
  original.reset();
  EXPECT_EQ(copy.data->GetKnotCount(), 1) << "still readable after the original freed its data";

  Gradient gradient;
  // Borrowed data is a local variable here. Copying the handle shares the pointer and stays
  // non-owning, so neither destructor may free it.
  OwnedGradient borrowed(&gradient, false);
  OwnedGradient alias = borrowed;
  EXPECT_EQ(alias.data, &gradient);
  EXPECT_FALSE(alias.owned);
}

TEST_F(ShaderNodes, NullWrappersAnswerNeutralValues) {
  OstrelBaseShaderNode base(nullptr);
  OstrelGvShaderNode gv(nullptr);
  // Both kinds are driven through the base pointer, so overrides of the graph-view kind have to
  // handle a null node as well.
  for (OstrelBaseShaderNode* n : {&base, static_cast<OstrelBaseShaderNode*>(&gv)}) {
    const Param p(1000);
    EXPECT_FALSE(n->IsValid());
    EXPECT_EQ(n->GetHash(), 0u);
    // Asked a second time because the first call must not leave anything behind that changes the
    // answer.
    EXPECT_EQ(n->GetHash(), 0u);
    EXPECT_EQ(n->GetDocument(), nullptr);
    EXPECT_EQ(n->GetTypeId(), 0);
    EXPECT_FALSE(n->IsRootNode());
    EXPECT_FALSE(n->HasOutputPort(p));
    EXPECT_EQ(n->GetDataInstance(), nullptr);
    // The setters run before the getters: they must neither crash nor store a value somewhere that
    // the reads below could return.
    n->SetName(String("x"));
    n->SetFloat(p, 2.0);
    n->SetParameter(p, GeData(Int32(3)));
    n->TriggerUpdate();
    EXPECT_EQ(n->GetName(), String());
    EXPECT_FALSE(n->GetBool(p));
    EXPECT_EQ(n->GetInt32(p), 0);
    EXPECT_EQ(n->GetInt64(p), 0);
    EXPECT_EQ(n->GetFloat(p), 0.0);
    EXPECT_EQ(n->GetColor(p), Vector());
    EXPECT_EQ(n->GetVector2(p), (Vector2d{0.0, 0.0}));
    EXPECT_EQ(n->GetMatrix(p), Matrix());
    EXPECT_TRUE(n->GetString(p).IsEmpty());
    EXPECT_TRUE(n->GetFilename(p).GetString().IsEmpty());
    EXPECT_TRUE(n->GetUrl(p).IsEmpty());
    EXPECT_EQ(n->GetTime(p).Get(), 0.0);
    EXPECT_EQ(n->GetLink(p), nullptr);
    EXPECT_TRUE(n->GetLinkList(p).empty());
    EXPECT_EQ(n->GetSpline(p).data, nullptr);
    EXPECT_EQ(n->GetGradient(p).data, nullptr);
    EXPECT_TRUE(n->GetParameter(p).IsNil());
  }
}

TEST_F(ShaderNodes, EqualityHashesAndKinds) {
  OstrelGvShaderNode a(node), b(node);
  OstrelBaseShaderNode plain(node);
  EXPECT_TRUE(a.IsEqual(b));
  EXPECT_FALSE(a.IsNotEqual(b));
  // Both wrap the same graph-view node, yet they are not equal, because the kind of wrapper is
  // part of the comparison.
  EXPECT_FALSE(plain.IsEqual(a)) << "kinds differ";
  EXPECT_TRUE(plain.IsNotEqual(a));
  EXPECT_EQ(plain.GetKind(), OSTREL_NODE_KIND_OBJECT);
  EXPECT_EQ(a.GetKind(), OSTREL_NODE_KIND_GV);
  EXPECT_TRUE(a.IsLegacyNode());

  const uint32_t hash = a.GetHash();
  EXPECT_NE(hash, 0u);
  // The hash follows the wrapped node and not the wrapper object, so separate wrappers and clones
  // can find the same entry in a hashed container.
  EXPECT_EQ(b.GetHash(), hash);
  std::unique_ptr<OstrelShaderNode> clone(a.Clone());
  EXPECT_EQ(clone->GetKind(), OSTREL_NODE_KIND_GV);
  EXPECT_EQ(clone->GetHash(), hash);
  EXPECT_TRUE(clone->IsEqual(a));
  EXPECT_EQ(a.GetDocument(), doc);
}

TEST_F(ShaderNodes, TypeIdsAndRoots) {
  EXPECT_EQ(OstrelBaseShaderNode(material).GetTypeId(), 0) << "a material is no shader";
  BaseShader* bitmap = BaseShader::Alloc(Xbitmap);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(OstrelBaseShaderNode(bitmap).GetTypeId(), Xbitmap);
  BaseShader::Free(bitmap);

  // For a graph-view node the type id is read from a parameter in its operator container, not from
  // the type of the node object, which is the same for the shader nodes made here.
  node->GetOpContainerInstance()->SetInt32(OSTREL_SHADER_NODE_TYPE, EntryIds::kImage);
  EXPECT_EQ(OstrelGvShaderNode(node).GetTypeId(), EntryIds::kImage);
  EXPECT_TRUE(OstrelGvShaderNode(master->GetRoot()).IsRootNode());
  EXPECT_FALSE(OstrelGvShaderNode(node).IsRootNode());
  // Allocated but never inserted, so no master will free this node and the test has to do it.
  GvNode* loose = master->AllocNode(kOstrelShaderNodeId);
  EXPECT_FALSE(OstrelGvShaderNode(loose).IsRootNode()) << "outside any master";
  // Free takes a BaseList2D pointer by reference, so a variable of exactly that type is needed.
  BaseList2D* element = loose;
  BaseList2D::Free(element);
}

TEST_F(ShaderNodes, GraphViewValuesLiveInTheOperatorContainer) {
  OstrelGvShaderNode gv(node);
  const Param p(1234);
  gv.SetFloat(p, 0.5);
  EXPECT_EQ(node->GetOpContainerInstance()->GetFloat(1234), 0.5);
  EXPECT_EQ(gv.GetParameter(p).GetFloat(), 0.5);
  // Checks the other container too: the value must not be written to the node's own data as well,
  // or the two could drift apart.
  EXPECT_EQ(node->GetDataInstance()->GetType(1234), DA_NIL);

  // SetParameter goes through the node, which keeps its operator's parameters in the
  // operator container too.
  gv.SetParameter(Param(4321), GeData(Int32(9)));
  EXPECT_EQ(node->GetOpContainerInstance()->GetInt32(4321), 9) << "SetParameter acts on the node itself";
  EXPECT_EQ(node->GetDataInstance()->GetType(4321), DA_NIL);

  // A two-part vector is stored as a normal vector with z set to 0. Reading drops z, so the stored
  // (3, 4, 5) comes back as (3, 4).
  gv.SetVector2(p, Vector2d{1.0, 2.0});
  EXPECT_EQ(node->GetOpContainerInstance()->GetVector(1234), Vector(1.0, 2.0, 0.0));
  node->GetOpContainerInstance()->SetVector(1234, Vector(3.0, 4.0, 5.0));
  EXPECT_EQ(gv.GetVector2(p), (Vector2d{3.0, 4.0}));

  // Nothing was stored under 77. The time read is 0 over 1, so its denominator can still be
  // divided by.
  EXPECT_EQ(gv.GetTime(Param(77)).GetDenominator(), 1.0);
  EXPECT_EQ(gv.GetTime(Param(77)).GetNumerator(), 0.0);

  // File names and URLs share one stored form: what is set as one can be read as the other, and
  // this is tried in both directions.
  gv.SetFilename(Param(5), Filename("/tmp/a.png"));
  EXPECT_EQ(gv.GetUrl(Param(5)).GetUrl().GetUtf8(), maxon::Url(maxon::String("/tmp/a.png")).GetUrl().GetUtf8());
  gv.SetUrl(Param(6), maxon::Url(maxon::String("/tmp/b.png")));
  EXPECT_EQ(gv.GetFilename(Param(6)).GetString().GetUtf8(), maxon::Url(maxon::String("/tmp/b.png")).GetUrl().GetUtf8());
}

TEST_F(ShaderNodes, LinkListsSkipElementsThatAreGone) {
  BaseMaterial* kept1 = BaseMaterial::Alloc(Mmaterial);
  BaseMaterial* gone = BaseMaterial::Alloc(Mmaterial);
  BaseMaterial* kept2 = BaseMaterial::Alloc(Mmaterial);
  for (BaseMaterial* m : {kept2, gone, kept1}) doc->InsertMaterial(m);
  OstrelGvShaderNode gv(node);
  gv.SetLinkList(Param(50), {kept1, gone, kept2});
  // Taken out of the document before it is freed, so that the document does not keep a pointer to
  // it. The other two materials are freed with the document.
  gone->Remove();
  BaseMaterial::Free(gone);
  // The dead link leaves no null in the middle: three elements went in, two come back, in the
  // order they were given.
  EXPECT_EQ(gv.GetLinkList(Param(50)), (std::vector<BaseList2D*>{kept1, kept2}));
  gv.SetLink(Param(51), kept2);
  EXPECT_EQ(gv.GetLink(Param(51)), kept2);
  EXPECT_TRUE(gv.GetLinkList(Param(51)).empty()) << "a plain link is no list";
}

TEST_F(ShaderNodes, CurvesComeBackSortedAsOwnedCopies) {
  SplineData* spline = SplineData::Alloc();
  Int32 slot = 0;
  for (Float x : {0.8, 0.2, 0.5}) {
    CustomSplineKnot knot;
    knot.position = Vector(x, x * 2.0, 0.0);
    knot.tangentLeft = Vector(-x, 0.0, 0.0);
    // Flags, tangent and y are all derived from x, so each knot carries its own mark. If sorting
    // moved only the positions, the checks below would find values belonging to another knot.
    knot.flags = static_cast<Int32>(x * 10);
    knot.interpolation = CustomSplineKnotInterpolationCubic;
    // Inserted at 0, 1 and 2, each new knot lands at the end and its index equals slot. SetKnot
    // then replaces it, leaving x as 0.8, 0.2, 0.5 in the stored order.
    spline->InsertKnot(static_cast<Float>(slot), 0.0);
    spline->SetKnot(slot++, knot);  // stored out of order on purpose
  }
  OstrelGvShaderNode gv(node);
  gv.SetSpline(Param(60), spline);
  // Freed before reading back, so the node must have kept a copy of its own.
  SplineData::Free(spline);
  const OwnedSpline read = gv.GetSpline(Param(60));
  ASSERT_NE(read.data, nullptr);
  EXPECT_TRUE(read.owned);
  ASSERT_EQ(read.data->GetKnotCount(), 3);
  const Float expected[] = {0.2, 0.5, 0.8};
  for (Int32 i = 0; i < 3; ++i) {
    const CustomSplineKnot* knot = read.data->GetKnot(i);
    EXPECT_DOUBLE_EQ(knot->position.x, expected[i]);
    EXPECT_DOUBLE_EQ(knot->position.y, expected[i] * 2.0);
    EXPECT_DOUBLE_EQ(knot->tangentLeft.x, -expected[i]);
    EXPECT_EQ(knot->flags, static_cast<Int32>(expected[i] * 10));
    EXPECT_EQ(knot->interpolation, CustomSplineKnotInterpolationCubic);
  }

  Gradient* gradient = Gradient::Alloc();
  for (Float pos : {0.9, 0.1}) {
    GradientKnot knot;
    knot.pos = pos;
    // The colour repeats the position, so it shows whether each colour stayed with its knot when
    // 0.9 and 0.1 changed places.
    knot.col = Vector(pos);
    gradient->InsertKnot(knot);
  }
  gv.SetGradient(Param(61), gradient);
  Gradient::Free(gradient);
  const OwnedGradient colours = gv.GetGradient(Param(61));
  ASSERT_NE(colours.data, nullptr);
  ASSERT_EQ(colours.data->GetKnotCount(), 2);
  EXPECT_EQ(colours.data->GetKnot(0).pos, 0.1);
  EXPECT_EQ(colours.data->GetKnot(1).col, Vector(0.9));

  // Setting null clears the value but keeps its entry: the id is still found in the container,
  // with data of no type. A reader must therefore test the data and not just whether the id is
  // present.
  gv.SetSpline(Param(60), nullptr);
  EXPECT_TRUE(node->GetOpContainerInstance()->GetData(60).IsNil());
  EXPECT_NE(node->GetOpContainerInstance()->FindIndex(60), -1) << "an entry without type stays";
  const OwnedSpline none = gv.GetSpline(Param(60));
  EXPECT_EQ(none.data, nullptr);
  // With no data there is nothing to release, so the empty handle does not claim ownership.
  EXPECT_FALSE(none.owned);
}

}  // namespace

}  // namespace shader_node_test
