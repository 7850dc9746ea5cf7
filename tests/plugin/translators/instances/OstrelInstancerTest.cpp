// Instancer objects of other plug-ins and the instancer they drive: prototypes gathered once
// into private clones with their records and entries, the "instancer" node with its nodes,
// indices, matrices per key and "instance_" user data, lifetime collapsing, instance loops,
// the request protocol with its ownership hand-over and short answers, and the dirty bits.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/TranslatorFixture.h"
#include "c4d_hosttypes.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/instances/DefaultInstancerTranslator.h"
#include "plugin/translators/geometry/OstrelInstanceProperties.h"
#include "plugin/translators/geometry/OstrelInstancer.h"
#include "plugin/translators/geometry/ShapeAttributes.h"
#include "plugin/util/core/ValueConversions.h"

namespace ostrel_instancer_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Plug-in id for registering the test's own object type. Marker() creates its objects with this id
// and SetUp() looks it up before registering.
constexpr Int32 kMarkerInstancer = 1999411;
// Marker() stores kMarkerValue under kMarkerId in the data container of each object it creates.
constexpr Int32 kMarkerId = 900000000;
constexpr Int32 kMarkerValue = 128974629;

// What the marker object answers; one record for the running test.
struct MarkerAnswers {
  std::vector<BaseObject*> prototypes;
  std::vector<Matrix> matrices;        // per instance
  std::vector<Vector> colors;          // per instance; none when empty
  Int32 dataCount = -1;                // the count answered to 1060; -1: the matrices' count
  // Counters raised by MarkerInstancer::Message, one per answered 1059 and one per answered 1060.
  // Tests read them to prove how often an export asked, not only what it got.
  int prototypeArrays = 0, dataRequests = 0;
};
// Points at the running fixture's answers from SetUp() to TearDown(). Host code creates the
// objects through Alloc(), so they have no other way to reach the test. While it is null,
// Message() leaves every request unanswered.
MarkerAnswers* g_answers = nullptr;

// An object of another plug-in that answers the instancer requests with buffers made by the
// array form of new, as such plug-ins must.
struct MarkerInstancer : ObjectData {
  static NodeData* Alloc() { return NewObjClear<MarkerInstancer>(); }
  Bool Message(GeListNode*, Int32 type, void* data) override {
    // The type is tested before data is cast, since only an OSTREL request is known here to carry
    // a BaseContainer.
    if (type != MSG_OSTREL_REQUEST || !g_answers) return true;
    auto* request = static_cast<BaseContainer*>(data);
    const Int32 n = static_cast<Int32>(g_answers->prototypes.size());
    // Three codes make up the protocol: 1058 answers the instance count, 1059 the prototype of
    // each instance, 1060 the values per instance. An unknown code leaves the container as it was.
    switch (request->GetInt32(OSTREL_REQUEST_CODE)) {
      case 1058: request->SetInt32(OSTREL_REQUEST_ANSWER1, n); break;
      case 1059: {
        // Ownership passes to whoever sent the request, so nothing here frees the array. An entry
        // may be null or repeat an earlier one: the array has one slot per instance, not per
        // distinct prototype.
        auto* array = new BaseObject*[static_cast<size_t>(n)];
        for (Int32 i = 0; i < n; ++i) array[i] = g_answers->prototypes[static_cast<size_t>(i)];
        request->SetVoid(OSTREL_REQUEST_ANSWER2, array);
        ++g_answers->prototypeArrays;
        break;
      }
      case 1060: {
        ++g_answers->dataRequests;
        const Int32 k = static_cast<Int32>(g_answers->matrices.size());
        // The buffer below has k elements whatever count is announced. With dataCount at -1 and
        // two matrices the answer is 2, even if three prototypes were named, which is how a short
        // answer is produced.
        const Int32 count = g_answers->dataCount >= 0 ? g_answers->dataCount : k;
        BaseContainer buffers;
        auto* matrices = new Matrix[static_cast<size_t>(k)];
        for (Int32 i = 0; i < k; ++i) matrices[i] = g_answers->matrices[static_cast<size_t>(i)];
        buffers.SetVoid(1, matrices);
        // Slot 6 stays unset when a test gives no colours, so the receiver must cope with a
        // container that holds only the matrices of slot 1.
        if (!g_answers->colors.empty()) {
          auto* colors = new Vector[g_answers->colors.size()];
          for (size_t i = 0; i < g_answers->colors.size(); ++i) colors[i] = g_answers->colors[i];
          buffers.SetVoid(6, colors);
        }
        request->SetInt32(OSTREL_REQUEST_ANSWER1, count);
        request->SetContainer(OSTREL_REQUEST_ANSWER2, buffers);
        break;
      }
      default: break;
    }
    return true;
  }
};

// Expected matrices are composed in the host's type and converted last, so tests can state them as
// plain products of host matrices.
OtMatrix Converted(const Matrix& m) {
  OtMatrix out;
  ConvertMatrixToOx(m, out, true, 1.0);
  return out;
}

// Compares cell by cell within 1e-5, because the values pass through floating-point products and a
// conversion. A failure prints the row and column.
void ExpectMatrixNear(const OtMatrix& got, const OtMatrix& want) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.data[r][c], want.data[r][c], 1e-5) << r << "," << c;
}

// Sets up what an export needs: the marker plug-in, a module with the built-in translators, and
// the answers the marker gives. Tests fill the scene and the answers first, call ExportDocument(),
// then inspect translators and nodes.
class InstancerTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    doc_fixture::RegisterTestGenerators();
    // Registration lasts longer than one test, so later tests in the same process find the plug-in
    // there and must not register it again.
    if (!FindPlugin(kMarkerInstancer))
      RegisterObjectPlugin(kMarkerInstancer, String("Marker"), OBJECT_GENERATOR, &MarkerInstancer::Alloc, String(),
                           nullptr, 0);
    // release() hands the module to the manager, which is emptied again in TearDown(). The factory
    // must be in place before ExportDocument() asks for translators.
    auto module = std::make_unique<Module>(maxon::String("builtin"));
    module->SetTranslatorFactory(BuiltinTranslatorFactory, nullptr);
    ModuleManager::GetInstance().Add(module.release());
    g_answers = &answers;
  }
  void TearDown() override {
    // The graph is emptied first, while the answers, the module and the base fixture's scene still
    // exist. g_answers is cleared before the fixture dies, so it never outlives the object it
    // points to.
    graph.Clear(true);
    g_answers = nullptr;
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }
  // Builds a unit square in the XY plane as one polygon. Children go in last, so siblings keep
  // their order of creation; tests that step through clones with GetDown() and GetNext() depend on
  // that.
  PolygonObject* Quad(const char* name, BaseObject* parent) {
    PolygonObject* mesh = PolygonObject::Alloc(4, 1);
    mesh->SetName(String(name));
    const Vector points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (Int32 i = 0; i < 4; ++i) mesh->GetPointW()[i] = points[i];
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    if (parent)
      mesh->InsertUnderLast(parent);
    else
      doc->InsertObject(mesh, nullptr, nullptr);
    return mesh;
  }
  BaseObject* Marker(const char* name) {
    BaseObject* marker = Add(kMarkerInstancer, name);
    marker->GetDataInstance()->SetInt32(kMarkerId, kMarkerValue);
    return marker;
  }
  // As the render job: translators of the top level, every node ensured, then the keys.
  void ExportDocument(Int32 keys = 1) {
    // The key count is set before any translator is created, so that all of them are created and
    // prepared under the same count.
    context.SetMotionKeyCount(keys);
    // Only top-level objects are walked here. Objects the context already has a translator for are
    // left alone, and a null from CreateTranslator() means the object has none and is skipped.
    for (BaseObject* o = doc->GetFirstObject(); o; o = o->GetNext())
      if (!context.FindTranslator(o))
        if (AbstractTranslator* t = CreateTranslator(o, &context, true)) graph.AddTranslator(t);
    graph.OrderByDependencies();
    // Every node is ensured before anything is exported, because an export may refer to the node
    // of another translator. Size() is read again on each turn, so translators that join the graph
    // meanwhile are visited too.
    for (size_t i = 0; i < graph.Size(); ++i) {
      graph.At(i)->EnsureNode();
      graph.At(i)->PrepareMotionKeys(keys);
    }
    // Keys form the outer loop: key 0 is written for the whole graph before key 1 begins.
    for (Int32 key = 0; key < keys; ++key)
      for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->Export(key);
    // The snapshot comes last, so that later dirty checks measure changes against the state just
    // exported.
    for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->StoreDirtySnapshot();
  }
  // Null both when the object has no translator and when it has one of another class.
  DefaultInstancerTranslator* TranslatorOf(BaseObject* marker) {
    return dynamic_cast<DefaultInstancerTranslator*>(context.FindTranslator(marker));
  }
  // Null covers two cases, no translator at all and a translator without a node. Tests use it to
  // say that an object renders nothing itself.
  OtNode* NodeOf(BaseObject* object) {
    AbstractTranslator* t = context.FindTranslator(object);
    return t ? t->GetNode() : nullptr;
  }

  // A member, so each test starts with empty answers and zero counters.
  MarkerAnswers answers;
};

// Three instances naming A, B, A (A a group of two meshes, B one mesh).
struct AbaScene {
  BaseObject* marker;
  BaseObject* a;
  PolygonObject* a1;
  PolygonObject* a2;
  PolygonObject* b;
};

class InstancerAbaTest : public InstancerTest {
protected:
  // Fills the scene and the answers but exports nothing. Instances 0, 1 and 2 sit at x = 0, 10 and
  // 20. A holds two meshes and B one, so the export should give 2 + 1 + 2 = 5 entries over only 3
  // distinct records.
  AbaScene Build() {
    AbaScene s;
    s.marker = Marker("Scatter");
    s.a = Add(Onull, "A", s.marker);
    s.a1 = Quad("A1", s.a);
    s.a2 = Quad("A2", s.a);
    s.a2->SetRelPos(Vector(0, 2, 0));
    s.b = Quad("B", s.marker);
    answers.prototypes = {s.a, s.b, s.a};
    for (int i = 0; i < 3; ++i) answers.matrices.push_back(MatrixMove(Vector(10.0 * i, 0, 0)));
    return s;
  }
};

TEST_F(InstancerAbaTest, PrototypesAreClonedOnceAndRecordedByAddress) {
  AbaScene s = Build();
  ExportDocument();
  DefaultInstancerTranslator* t = TranslatorOf(s.marker);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->IsA("AbstractInstancerTranslator"));
  EXPECT_EQ(t->GetNode(), nullptr);  // the renderer node is the instancer's
  OstrelInstancer* instancer = t->GetInstancer();
  // A is named twice but counted once among records (A1, A2, B) and clones (A, B). Entries are
  // counted per instance.
  ASSERT_EQ(instancer->GetRecords().size(), 3u);
  ASSERT_EQ(instancer->GetEntries().size(), 5u);
  EXPECT_EQ(instancer->GetCloneObjects().size(), 2u);
  EXPECT_EQ(answers.prototypeArrays, 1);

  // Records: A's two meshes and B's mesh, grouped in the address order of A and B.
  BaseObject* cloneA = instancer->GetClone(s.a);
  BaseObject* cloneB = instancer->GetClone(s.b);
  ASSERT_TRUE(cloneA && cloneB);
  EXPECT_EQ(cloneA->GetName().GetUtf8(), "Scatter|A");
  // Records follow the addresses of the prototypes, which depend on the allocator and differ
  // between runs. The expected order is therefore worked out here instead of being written down.
  const bool aFirst = s.a < static_cast<BaseObject*>(s.b);
  const std::vector<BaseList2D*> expected =
      aFirst ? std::vector<BaseList2D*>{cloneA->GetDown(), cloneA->GetDown()->GetNext(), cloneB}
             : std::vector<BaseList2D*>{cloneB, cloneA->GetDown(), cloneA->GetDown()->GetNext()};
  for (size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(instancer->GetRecords()[r].translator->GetElement(), expected[r]) << r;
    EXPECT_EQ(instancer->GetRecords()[r].index, r);
  }
  // With A first the records are A1, A2, B, so A starts at 0 and B is 2. With B first they are B,
  // A1, A2, so A starts at 1 and B is 0.
  const UInt32 a0 = aFirst ? 0 : 1, bIndex = aFirst ? 2 : 0;
  // Pairs of instance and record. Entries run in instance order whatever the record order, and
  // both entries of an A instance carry the same instance number.
  const std::vector<std::pair<UInt32, UInt32>> entries = {{0, a0}, {0, a0 + 1}, {1, bIndex}, {2, a0}, {2, a0 + 1}};
  for (size_t k = 0; k < entries.size(); ++k) {
    EXPECT_EQ(instancer->GetEntries()[k].instance, entries[k].first) << k;
    EXPECT_EQ(instancer->GetEntries()[k].record, entries[k].second) << k;
  }

  OtNode* node = instancer->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "instancer"));
  // The "nodes" array runs parallel to the records: element r is the node of record r's
  // translator. The indices checked below rely on this.
  const OtArray* nodes = OxNodeGetArray(node, "nodes");
  ASSERT_EQ(OxArrayGetNumElements(nodes), 3u);
  for (UInt32 r = 0; r < 3; ++r) {
    OtNode* recorded = instancer->GetRecords()[r].translator->GetNode();
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(OxArrayGetPtr(nodes, r), recorded);
    EXPECT_EQ(OxNodeGetByte(recorded, "visibility"), 0);  // only its instances render
  }
  // One index into "nodes" for each entry. With A first the array reads 0, 1, 2, 0, 1.
  const OtArray* indices = OxNodeGetArray(node, "node_idxs");
  ASSERT_EQ(OxArrayGetNumElements(indices), 5u);
  for (UInt32 k = 0; k < 5; ++k) EXPECT_EQ(OxArrayGetUInt(indices, k), entries[k].second);

  // Entry k: the instance's matrix times the record's place below its prototype.
  const OtArray* matrices = OxNodeGetArray(node, "instance_matrix");
  ASSERT_EQ(OxArrayGetNumElements(matrices), 5u);
  // Entry 4 is A2 in instance 2. Its instance matrix moves by x = 20 and A2 lies at y = 2 below A,
  // so the result is at (20, 2, 0).
  ExpectMatrixNear(OxArrayGetMtx(matrices, 4), Converted(answers.matrices[2] * s.a2->GetMl()));
  ExpectMatrixNear(OxArrayGetMtx(matrices, 2), Converted(answers.matrices[1]));

  // The prototypes' own translators render nothing: the marker's children are instanced only.
  EXPECT_EQ(NodeOf(s.a1), nullptr);
  EXPECT_EQ(NodeOf(s.b), nullptr);
  // One visibility for all: every shape was visible.
  EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "instance_visibility")), 1u);
}

TEST_F(InstancerAbaTest, ListsOfStringsGoToEveryEntryOfTheirInstance) {
  AbaScene s = Build();
  ExportDocument();
  OstrelInstancer* instancer = TranslatorOf(s.marker)->GetInstancer();
  OstrelInstanceProperties properties;
  // Properties are sized by instances, here 3, not by the 5 entries. The instancer spreads them
  // over the entries during Export().
  properties.InitMatrices(3);
  // AddArray() returns untyped storage, so the cast has to match the property type passed in. The
  // lists are filled in place through this pointer, without a call to store them.
  auto* lists = static_cast<std::vector<std::string>*>(
      properties.AddArray("trace_sets", 3, InstancePropertyType::StringList));
  lists[0] = {"glass"};
  lists[1] = {"fog", ""};
  instancer->Export(0, properties);
  OtNode* node = instancer->GetNode();
  const OtUserParamEntry* declared = OxNodeLookUpUserParameter(node, OtString("instance_trace_sets"));
  ASSERT_NE(declared, nullptr);
  // The element type is itself an array: each entry carries its own list of names.
  EXPECT_EQ(OxUserParamGetArrayType(declared), OX_TYPE_ARRAY);
  const OtArray* exported = OxNodeGetArray(node, "instance_trace_sets");
  const auto& entries = instancer->GetEntries();
  ASSERT_EQ(OxArrayGetNumElements(exported), entries.size());
  // Entries 0 and 1 both expect {"glass"}, entry 2 expects "fog" and a null string, and entries 3
  // and 4 expect empty lists, since lists[2] was never filled. An empty name still takes up its
  // position in the list.
  for (size_t k = 0; k < entries.size(); ++k) {
    const std::vector<std::string>& list = lists[entries[k].instance];
    const OtArray* names = OxArrayGetArray(exported, static_cast<uint32_t>(k));
    ASSERT_EQ(OxArrayGetNumElements(names), list.size()) << k;
    for (size_t j = 0; j < list.size(); ++j) {
      const OtString name = OxArrayGetStr(names, static_cast<uint32_t>(j));
      if (list[j].empty())
        EXPECT_TRUE(name.IsNull()) << k;  // an empty name is no name
      else
        EXPECT_STREQ(name.c_str(), list[j].c_str()) << k;
    }
  }
}

TEST_F(InstancerAbaTest, GatheringAgainWithoutResetSkipsKnownPrototypes) {
  AbaScene s = Build();
  ExportDocument();
  OstrelInstancer* instancer = TranslatorOf(s.marker)->GetInstancer();
  BaseObject* const again[] = {s.a, nullptr, s.b};
  // Both prototypes still have clones from the export, so this pass adds nothing, and the earlier
  // records and entries are gone as well. A caller that wants a full gathering must call Reset()
  // first.
  instancer->CollectInstanceNodes(3, again);
  EXPECT_TRUE(instancer->GetRecords().empty());
  EXPECT_TRUE(instancer->GetEntries().empty());

  // Dropping the clones is what makes the prototypes unknown again, so the next gathering can pick
  // them up.
  instancer->Reset(false);
  EXPECT_NE(instancer->GetNode(), nullptr);  // Reset(false) keeps the node
  EXPECT_TRUE(instancer->GetCloneObjects().empty());
  instancer->CollectInstanceNodes(3, again);
  graph.RegisterLinked(TranslatorOf(s.marker));  // as the job does after an Init
  // The null prototype gets no entry; the others keep their instance indices.
  ASSERT_EQ(instancer->GetEntries().size(), 3u);
  // A gives entries 0 and 1 for instance 0, the null at position 1 gives none, and B gives entry
  // 2. Its instance number stays 2, so values given per instance still line up.
  EXPECT_EQ(instancer->GetEntries()[2].instance, 2u);
  instancer->Reset(true);
  EXPECT_EQ(instancer->GetNode(), nullptr);
}

TEST_F(InstancerAbaTest, AMotionKeyAfterTheFirstRewritesOnlyItsMatrices) {
  AbaScene s = Build();
  ExportDocument(2);
  OtNode* node = TranslatorOf(s.marker)->GetInstancer()->GetNode();
  const OtArray* matrices = OxNodeGetArray(node, "instance_matrix");
  // Elements lie key after key, five entries each. Entry 2 of key 1 is therefore element 1 * 5 + 2
  // = 7.
  ASSERT_EQ(OxArrayGetNumKeys(matrices), 2);
  // Key 1 holds entry 2 (instance 1, B) at its own place.
  ExpectMatrixNear(OxArrayGetMtx(matrices, 5 + 2), Converted(answers.matrices[1]));
}

TEST_F(InstancerAbaTest, ADisabledOwnerGathersNothingAndItsChildrenRenderThemselves) {
  AbaScene s = Build();
  // The flag is cleared before the export, so the instancer never gathers. The test after next
  // clears it on an owner that has already been exported.
  s.marker->GetDataInstance()->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, false);
  ExportDocument();
  DefaultInstancerTranslator* t = TranslatorOf(s.marker);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetInstancer()->GetInstanceCount(), 0);
  EXPECT_TRUE(t->GetInstancer()->GetEntries().empty());
  // With no instances to draw them, the children must be allowed their own export or they would
  // vanish from the render.
  EXPECT_TRUE(t->ShouldExportChild(s.b));
  EXPECT_EQ(t->GetInstancer()->GetNode(), nullptr);
}

// Switched off in the interactive render, the owner's instancer goes: its children render
// themselves then, and must not render a second time as instances.
TEST_F(InstancerAbaTest, SwitchingTheOwnerOffRemovesItsInstancer) {
  AbaScene s = Build();
  ExportDocument();
  DefaultInstancerTranslator* t = TranslatorOf(s.marker);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->GetInstancer()->GetNode(), nullptr);
  s.marker->GetDataInstance()->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, false);
  // EnsureNode() is the step that reads the generator flag again. Changing the flag alone does
  // nothing to the node; a second call after switching on brings the instancer back.
  t->EnsureNode();
  EXPECT_EQ(t->GetInstancer()->GetNode(), nullptr);
  s.marker->GetDataInstance()->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
  t->EnsureNode();
  EXPECT_NE(t->GetInstancer()->GetNode(), nullptr);
}

TEST_F(InstancerTest, PropertiesFollowInstancesEvenWhenCountsMatchEntries) {
  // A null prototype and a prototype of two meshes: two instances, two entries, but entry 1
  // belongs to instance 1 as entry 0 does.
  BaseObject* marker = Marker("Marker");
  BaseObject* group = Add(Onull, "G", marker);
  Quad("G1", group);
  Quad("G2", group);
  answers.prototypes = {nullptr, group};
  answers.matrices = {Matrix(), Matrix()};
  // Red belongs to instance 0, which has no entries, and blue to instance 1, which has both.
  answers.colors = {Vector(1, 0, 0), Vector(0, 0, 1)};
  ExportDocument();
  OtNode* node = TranslatorOf(marker)->GetInstancer()->GetNode();
  ASSERT_NE(node, nullptr);
  const OtUserParamEntry* declared = OxNodeLookUpUserParameter(node, OtString("instance_display_color"));
  ASSERT_NE(declared, nullptr);
  const OtArray* colors = OxNodeGetArray(node, "instance_display_color");
  ASSERT_EQ(OxArrayGetNumElements(colors), 2u);
  // Both entries must be blue. Matching colours to entries by position would make entry 0 red, and
  // the equal counts of two would hide the mistake.
  for (UInt32 k = 0; k < 2; ++k) EXPECT_NEAR(OxArrayGetRGB(colors, k).b, 1.0f, 1e-4) << k;
}

TEST_F(InstancerTest, ColoursAsManyAsEntriesAreStillReadByInstance) {
  // One instance of a group of two meshes, answered with two colours: the entries' count, but
  // colours are not copied entry by entry, so both entries take the instance's colour.
  BaseObject* marker = Marker("Marker");
  BaseObject* group = Add(Onull, "G", marker);
  Quad("G1", group);
  Quad("G2", group);
  answers.prototypes = {group};
  // Two values for one instance: an answer longer than needed is accepted and the surplus ignored,
  // unlike one that is too short.
  answers.matrices = {Matrix(), Matrix()};
  answers.colors = {Vector(1, 0, 0), Vector(0, 0, 1)};
  ExportDocument();
  OtNode* node = TranslatorOf(marker)->GetInstancer()->GetNode();
  ASSERT_NE(node, nullptr);
  const OtArray* colors = OxNodeGetArray(node, "instance_display_color");
  ASSERT_NE(colors, nullptr);
  ASSERT_EQ(OxArrayGetNumElements(colors), 2u);
  // Both entries belong to instance 0 and must be red. The blue of the second colour must not show
  // up anywhere.
  for (UInt32 k = 0; k < 2; ++k) {
    EXPECT_NEAR(OxArrayGetRGB(colors, k).r, 1.0f, 1e-4) << k;
    EXPECT_NEAR(OxArrayGetRGB(colors, k).b, 0.0f, 1e-4) << k;
  }
}

TEST_F(InstancerTest, AShortAnswerIsNeverReadPastItsEnd) {
  BaseObject* marker = Marker("Short");
  PolygonObject* shape = Quad("S", marker);
  answers.prototypes = {shape, shape, shape};
  answers.matrices = {Matrix(), Matrix()};  // two values for three instances
  answers.colors = {Vector(1, 1, 1), Vector(1, 1, 1)};
  ExportDocument(2);
  // The message names the owner, the key and both counts, so the scene's author can find the
  // object that answered too little.
  EXPECT_EQ(RendererMessageCount("Short: instance data of key 0 holds 2 values for 3 instances, key skipped"), 1);
  // This shorter text would also match a message about key 1. One match therefore shows that the
  // second key, though asked for, was skipped silently.
  EXPECT_EQ(RendererMessageCount("instance data of key"), 1);  // once per export
  EXPECT_EQ(answers.dataRequests, 2);
  OtNode* node = TranslatorOf(marker)->GetInstancer()->GetNode();
  // The colours came with the short answer, so they are dropped together with its matrices instead
  // of being exported in part.
  EXPECT_EQ(OxNodeGetArray(node, "instance_display_color"), nullptr);
}

TEST_F(InstancerTest, WhatTheOwnerGivesBeatsWhatIsReadFromTheNodes) {
  BaseObject* marker = Marker("Marker");
  PolygonObject* shape = Quad("S", marker);
  answers.prototypes = {shape, shape};
  answers.matrices = {Matrix(), Matrix()};
  ExportDocument();
  DefaultInstancerTranslator* t = TranslatorOf(marker);
  OstrelInstancer* instancer = t->GetInstancer();
  OtNode* node = instancer->GetNode();

  // A second set of values is exported by hand onto the node that ExportDocument() has already
  // filled, so each value here has to win over what is there.
  OstrelInstanceProperties properties;
  properties.InitMatrices(2);
  *static_cast<UChar*>(properties.AddValue("visibility", InstancePropertyType::Byte)) = 7;
  auto* weights = static_cast<Float32*>(properties.AddArray("weight", 2, InstancePropertyType::Float));
  weights[0] = 0.25f;
  weights[1] = 0.75f;
  ShapeAttributes attributes;
  // The flags say which fields are set. A field without its flag counts as not given.
  attributes.flags = ShapeAttributes::kMatte;
  attributes.matte = true;
  properties.AddShapeAttributes(attributes);
  instancer->Export(0, properties);
  // AddValue() holds one value for all instances, so it is read at element 0. The 7 replaces the
  // visibility read from the prototypes' nodes.
  EXPECT_EQ(OxArrayGetByte(OxNodeGetArray(node, "instance_visibility"), 0), 7);
  EXPECT_EQ(OxNodeLookUpUserParameter(node, OtString("instance_visibility")), nullptr);  // built in
  const OtArray* weight = OxNodeGetArray(node, "instance_weight");
  ASSERT_EQ(OxArrayGetNumElements(weight), 2u);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(weight, 1), 0.75f);
  EXPECT_TRUE(OxArrayGetBool(OxNodeGetArray(node, "instance_matte"), 0));
  // Exported again in the interactive renderer, the existing user data is not declared anew.
  context.SetRenderKind(RenderContext::kIpr);
  // Messages of the earlier exports are dropped, so that only the repeated export is judged.
  rendererMessages.clear();
  instancer->Export(0, properties);
  // front() is evaluated only when the expectation fails, and then the list has at least one
  // message.
  EXPECT_TRUE(rendererMessages.empty()) << rendererMessages.front();
}

TEST_F(InstancerTest, InstancedLightsKeepTheirOwnIntensities) {
  BaseObject* marker = Marker("Lights");
  BaseObject* group = Add(Onull, "G", marker);
  BaseObject* dim = Add(Olight, "Dim", group);
  BaseObject* bright = Add(Olight, "Bright", group);
  Quad("Q", group);
  // Two clearly different brightnesses, so that a value swapped or shared between the lights would
  // be noticed.
  dim->GetDataInstance()->SetFloat(LIGHT_BRIGHTNESS, 0.25);
  bright->GetDataInstance()->SetFloat(LIGHT_BRIGHTNESS, 2.0);
  answers.prototypes = {group};
  answers.matrices = {Matrix()};
  ExportDocument();
  OstrelInstancer* instancer = TranslatorOf(marker)->GetInstancer();
  // Intensities of the light records by object name. names has one element for each record in
  // record order, so an entry's record number can index it below.
  std::map<std::string, Float32> read;
  std::vector<std::string> names;
  for (const InstanceNodeRecord& record : instancer->GetRecords()) {
    names.push_back(static_cast<BaseObject*>(record.translator->GetElement())->GetName().GetUtf8());
    if (record.isLight) read[names.back()] = record.intensity;
  }
  ASSERT_EQ(read.size(), 2u);
  OtNode* node = instancer->GetNode();
  const OtArray* intensity = OxNodeGetArray(node, "instance_intensity");
  ASSERT_NE(intensity, nullptr);
  // Only the difference is tested. How a host brightness turns into a renderer intensity is left
  // to the light translators.
  EXPECT_NE(read["Dim"], read["Bright"]);
  ASSERT_EQ(OxArrayGetNumElements(intensity), 3u);
  // One value per entry, each looked up through its record. The mesh Q has no intensity of its own
  // and gets the neutral 1.
  for (UInt32 k = 0; k < 3; ++k) {
    const std::string& name = names[instancer->GetEntries()[k].record];
    EXPECT_FLOAT_EQ(OxArrayGetFlt(intensity, k), name == "Q" ? 1.0f : read[name]) << name;
  }
  // The instanced lights themselves are switched off.
  for (const InstanceNodeRecord& record : instancer->GetRecords()) {
    if (record.isLight) {
      // The lights are sources for instances only; left on, they would shine a second time from
      // their own place. The real intensity lives in the record and in "instance_intensity".
      EXPECT_EQ(OxNodeGetFlt(record.translator->GetNode(), "intensity"), 0.0f);
    }
  }
}

TEST_F(InstancerTest, LifetimesCollapseTheKeysOutsideALife) {
  BaseObject* marker = Marker("Life");
  PolygonObject* shape = Quad("S", marker);
  answers.prototypes = {shape, shape, shape, shape};
  // One single-mesh prototype per instance, so entry numbers and instance numbers coincide here.
  for (int i = 0; i < 4; ++i) answers.matrices.push_back(MatrixMove(Vector(i, 0, 0)));
  ExportDocument(3);
  OstrelInstancer* instancer = TranslatorOf(marker)->GetInstancer();
  OtNode* node = instancer->GetNode();
  // Give every key its own offsets so that the collapsed keys show where they came from.
  OtArray* matrices = OxNodeGetArray(node, "instance_matrix");
  // Three keys of four entries, element key * 4 + k. Row 3 holds the translation, and its y
  // component is set to the key number as a mark of origin.
  for (UInt32 key = 0; key < 3; ++key)
    for (UInt32 k = 0; k < 4; ++k) {
      OtMatrix m = OxArrayGetMtx(matrices, key * 4 + k);
      m[3][1] = static_cast<float>(key);
      OxArraySetMtx(matrices, key * 4 + k, m);
    }
  // (first, last) per instance: born before key 1; died after key 1; whole life; never seen.
  EXPECT_EQ(instancer->ApplyLifetimeKeys({{1, 3}, {0, 2}, {0, 3}, {-1, -1}}), 3);
  // fromKey is the key whose place the matrix must show after the lifetimes are applied, read back
  // from the y mark.
  struct Case {
    UInt32 key, entry;
    bool collapsed;
    float fromKey;
  };
  // The end of a life is exclusive. Instance 0 with {1, 3} is collapsed at key 0 and takes its
  // place from key 1. Instance 1 with {0, 2} is collapsed at key 2 and keeps the place of key 1,
  // its last living key.
  const Case cases[] = {{0, 0, true, 1}, {1, 0, false, 1}, {2, 0, false, 2}, {1, 1, false, 1},
                        {2, 1, true, 1}, {0, 2, false, 0}, {2, 2, false, 2}};
  for (const Case& c : cases) {
    const OtMatrix m = OxArrayGetMtx(matrices, c.key * 4 + c.entry);
    // A zero in the first cell stands for a scale of zero. The translation survives the collapse,
    // so an instance grows or shrinks on the spot instead of streaking in from the origin.
    EXPECT_EQ(m[0][0] == 0.0f, c.collapsed) << c.key << "/" << c.entry;
    EXPECT_EQ(m[3][1], c.fromKey) << c.key << "/" << c.entry;
  }
  // Visibility must now be given per entry, because instance 3 with {-1, -1} is never seen and is
  // hidden while the others stay at 255.
  const OtArray* visibility = OxNodeGetArray(node, "instance_visibility");
  ASSERT_EQ(OxArrayGetNumElements(visibility), 4u);
  EXPECT_EQ(OxArrayGetByte(visibility, 3), 0);
  EXPECT_EQ(OxArrayGetByte(visibility, 0), 255);
}

TEST_F(InstancerTest, AnInstanceLoopInsideAPrototypeIsCutWithOneWarning) {
  BaseObject* marker = Marker("Loop");
  BaseObject* group = Add(Onull, "G", marker);
  Quad("Q", group);
  BaseObject* first = Add(Oinstance, "First", group);
  BaseObject* second = Add(Oinstance, "Second");
  // First, inside the prototype, links to Second at the top level, which links back to First.
  // Following the links without a check would never end.
  first->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, second);
  second->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, first);
  answers.prototypes = {group};
  answers.matrices = {Matrix()};
  ExportDocument();
  EXPECT_EQ(RendererMessageCount("Loop: instance loop through"), 1);
  // Cutting the loop must not throw away the prototype: the remaining content, such as the mesh Q,
  // is still recorded.
  EXPECT_FALSE(TranslatorOf(marker)->GetInstancer()->GetRecords().empty());
}

TEST_F(InstancerTest, ChangesThatGatherAgain) {
  BaseObject* marker = Marker("Dirty");
  PolygonObject* shape = Quad("S", marker);
  answers.prototypes = {shape, shape};
  answers.matrices = {Matrix(), Matrix()};
  ExportDocument();
  DefaultInstancerTranslator* t = TranslatorOf(marker);
  OstrelInstancer* instancer = t->GetInstancer();
  struct Case {
    const char* change;
    std::function<void()> apply;
    // Bits that must be set after the change. Others may be set as well, since the check masks
    // them out.
    Int32 bits;
  };
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  const Case cases[] = {
      {"instance count", [&] { answers.prototypes.push_back(shape); }, 0x4000},
      {"texture tag", [&] { static_cast<TextureTag*>(marker->MakeTag(Ttexture))->SetMaterial(material); }, 0x4008},
  };
  // No snapshot is taken between the cases, so the changes add up: the second case runs while the
  // count is still three instead of two.
  for (const Case& c : cases) {
    c.apply();
    Int32 dirty = 0;
    instancer->ComputeDirtyFlags(dirty, t->GetInstanceCount());
    EXPECT_EQ(dirty & c.bits, c.bits) << c.change;
  }
  // Unchanged: nothing.
  answers.prototypes.pop_back();
  // The texture tag is the only tag the marker was given here. It is taken off the object before
  // it is freed, so the object keeps no pointer to it.
  BaseTag* textureTag = marker->GetFirstTag();
  textureTag->Remove();
  BaseTag::Free(textureTag);
  // Undoing both changes gives zero again, although ComputeDirtyFlags() ran in between. Asking
  // does not move the state that changes are measured against.
  Int32 dirty = 0;
  instancer->ComputeDirtyFlags(dirty, t->GetInstanceCount());
  EXPECT_EQ(dirty, 0);
}

// The instances are drawn from copies of the prototypes: an edit of a prototype's data, or a
// move of an object inside it, gathers again; a prototype that only moved, or nothing, does not.
TEST_F(InstancerTest, PrototypeEditsGatherAgainAndAMoveAloneDoesNot) {
  BaseObject* marker = Marker("Edit");
  PolygonObject* shape = Quad("S", marker);
  PolygonObject* part = Quad("P", shape);
  answers.prototypes = {shape};
  answers.matrices = {Matrix()};
  ExportDocument();
  DefaultInstancerTranslator* t = TranslatorOf(marker);
  OstrelInstancer* instancer = t->GetInstancer();
  // The prototype and its part need translators even though they render nothing themselves,
  // because dirtyAfter() takes its snapshots by walking the graph.
  ASSERT_NE(context.FindTranslator(shape), nullptr);
  ASSERT_NE(context.FindTranslator(part), nullptr);
  // Takes a fresh snapshot of the whole graph before each change, so a result shows that change
  // alone. The edits themselves stay in the scene from one call to the next.
  auto dirtyAfter = [&](const std::function<void()>& change) {
    for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->StoreDirtySnapshot();
    change();
    Int32 dirty = 0;
    instancer->ComputeDirtyFlags(dirty, t->GetInstanceCount());
    return dirty;
  };
  Matrix moved;
  moved.off = Vector(10, 0, 0);
  EXPECT_EQ(dirtyAfter([] {}), 0);
  // Where the prototype itself stands is not part of an instance's place, so moving it raises the
  // matrix bit but keeps the clones.
  const Int32 prototypeMoved = dirtyAfter([&] { shape->SetMg(moved); });
  EXPECT_EQ(prototypeMoved & OstrelInstancer::kRebuildInstances, 0);
  EXPECT_EQ(prototypeMoved & kDirtyMatrix, kDirtyMatrix);
  EXPECT_EQ(dirtyAfter([&] { shape->SetDirty(DIRTYFLAGS_DATA); }) & OstrelInstancer::kRebuildInstances,
            OstrelInstancer::kRebuildInstances)
      << "an edit of the prototype's points";
  // The part's place below the prototype goes into each entry's matrix, as A2's does in the first
  // test, so this move makes the gathered entries stale.
  EXPECT_EQ(dirtyAfter([&] { part->SetMl(moved); }) & OstrelInstancer::kRebuildInstances,
            OstrelInstancer::kRebuildInstances)
      << "a move inside the prototype";
  EXPECT_EQ(dirtyAfter([&] { Quad("N", shape); }) & OstrelInstancer::kRebuildInstances,
            OstrelInstancer::kRebuildInstances)
      << "a child added to the prototype";
  EXPECT_EQ(dirtyAfter([&] { shape->MakeTag(Tphong); }) & OstrelInstancer::kRebuildInstances,
            OstrelInstancer::kRebuildInstances)
      << "a tag added to the prototype";
}

TEST(InstanceProperties, KindsDeclareTheirRendererTypes) {
  struct Case {
    Int32 type;
    const char* declaration;
    // What IsPlainType() must answer. The host point and colour kinds declare VECTOR and RGB yet
    // are not plain, and neither are strings.
    bool plain;
  };
  const Case cases[] = {
      {InstancePropertyType::Bool, "constant ARRAY BOOL", true},
      {InstancePropertyType::Byte, "constant ARRAY BYTE", true},
      {InstancePropertyType::Float, "constant ARRAY FLOAT", true},
      {InstancePropertyType::Matrix, "constant ARRAY MATRIX", true},
      {InstancePropertyType::String, "constant ARRAY STRING", false},
      {InstancePropertyType::HostPoint, "constant ARRAY VECTOR", false},
      {InstancePropertyType::HostColor, "constant ARRAY RGB", false},
  };
  for (const Case& c : cases) {
    InstancePropertyArray property;
    property.Allocate("p", 2, c.type);
    EXPECT_EQ(property.GetDeclaration(), c.declaration) << c.type;
    EXPECT_EQ(property.IsPlainType(), c.plain) << c.type;
    EXPECT_NE(property.data, nullptr);
  }
  InstancePropertyArray none;
  // Type 0 names no kind: the property gets no storage and -1 as its renderer type. Callers have
  // to expect null data after Allocate() with such a type.
  none.Allocate("none", 2, 0);
  EXPECT_EQ(none.GetOxType(), -1);
  EXPECT_EQ(none.data, nullptr);
}

TEST(ShapeAttributesText, ListsTheSetFlagsInOrder) {
  ShapeAttributes attributes;
  EXPECT_EQ(ShapeAttributesText(attributes), "");
  // The flags are combined in one order and the text must come out in its own fixed order, one
  // line per set flag, with the names of the trace sets indented and quoted below their count.
  attributes.flags = ShapeAttributes::kVisibility | ShapeAttributes::kMatte | ShapeAttributes::kTraceSets;
  attributes.visibility = 3;
  attributes.matte = true;
  attributes.traceSets = {"a", "b"};
  EXPECT_EQ(ShapeAttributesText(attributes),
            "visibility 3\nmatte 1\ntrace_sets 2 1 STRING\n \"a\"\n \"b\"\n");
  // A set flag without names writes no trace-set line, as the override text has none for an empty list.
  attributes.traceSets.clear();
  EXPECT_EQ(ShapeAttributesText(attributes), "visibility 3\nmatte 1\n");
}

}  // namespace

}  // namespace ostrel_instancer_test
