// A polygon mesh's reference pose on its "polymesh": "Pref" from a Stick Texture tag, and
// "Pref"/"Nref" from the pose recorded in the renderer object tag, in object or world space.
#include "RendererTagsFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "c4d_basetag.h"
#include "plugin/display/RenderContext.h"
#include "plugin/tag/OstrelTag.h"
#include "plugin/objects/ReferenceGeometry.h"
#include "plugin/translators/geometry/GeometryTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "support/NodeArrays.h"

namespace reference_pose_export_test {  // this file's helpers and tests, apart from its neighbours'

using namespace node_arrays;

namespace {

using namespace tag_fixture;

class ReferencePoseTest : public RendererTagsTest {
protected:
  void SetUp() override {
    RendererTagsTest::SetUp();
    BeginRendererSession(0, false, false, nullptr);
    universe = OxUniverse();
    context.SetDocument(doc);
    context.SetUniverse(universe);
    context.SetTranslationGraph(&graph);
    callback = OxMsgRegisterCallback(&ReferencePoseTest::Collect, OX_LOG_ALL, &messages);
  }
  void TearDown() override {
    OxMsgDeregisterCallback(callback);
    graph.Clear(true);
    OxUniverseDestroy(universe);
    RendererTagsTest::TearDown();
  }
  static void Collect(int, int, const char* message, OtParamValueMap*, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(message ? message : "");
  }
  int MessageCount(const std::string& text) const {
    int count = 0;
    for (const std::string& message : messages) count += message.find(text) != std::string::npos;
    return count;
  }

  // A unit quad {0, 1, 2, 3} in the plane z = 1, named "Quad".
  PolygonObject* Quad() {
    auto* mesh = static_cast<PolygonObject*>(AddObject(Opolygon));
    mesh->SetName(String("Quad"));
    mesh->ResizeObject(4, 1);
    const Vector points[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 4; ++i) mesh->GetPointW()[i] = points[i];
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    return mesh;
  }
  // The object tag with the recorded pose of `posed` and its export switches.
  BaseTag* PoseTag(PolygonObject* mesh, PolygonObject* posed, bool pref, bool nref, bool world) {
    BaseTag* tag = mesh->MakeTag(kOstrelObjectTagId);
    EXPECT_TRUE(RecordReferenceGeometry(posed, tag->GetNodeData<OstrelTag>()->GetReferenceGeometry()));
    BaseContainer* data = tag->GetDataInstance();
    data->SetBool(1106, pref);
    data->SetBool(1107, nref);
    data->SetInt32(1111, world ? 1 : 0);
    return tag;
  }
  OtNode* Translate(GeometryTranslator& translator) {
    translator.EnsureNode();
    OtNode* node = translator.GetNode();
    if (node) {
      translator.PrepareMotionKeys(1);
      translator.Export(0);
    }
    return node;
  }
  OtUniverse* universe = nullptr;
  TranslationGraph graph;
  RenderContext context;
  unsigned callback = 0;
  std::vector<std::string> messages;
};

TEST_F(ReferencePoseTest, TheFirstActiveStickTextureTagGivesPrefInObjectSpace) {
  struct Case {
    const char* label;
    std::vector<bool> active;         // Stick Texture tags in tag order
    std::vector<size_t> recordedSize; // points each tag holds
    int expectedFrom;                 // tag whose points become "Pref", -1 none
    int warnings;
  };
  const Case cases[] = {
      {"one active tag", {true}, {4}, 0, 0},
      {"an inactive tag is passed over", {false, true}, {4, 4}, 1, 0},
      {"wrong point count", {true}, {3}, -1, 1},
      {"no active tag", {false}, {4}, -1, 0},
  };
  context.SetUnitScale(2.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    messages.clear();
    PolygonObject* mesh = Quad();
    for (size_t t = 0; t < c.active.size(); ++t) {
      auto* stick = static_cast<StickTextureTag*>(mesh->MakeTag(Tsticktexture, mesh->GetLastTag()));
      ASSERT_NE(stick, nullptr);
      stick->GetDataInstance()->SetBool(STICKTEXTURETAG_ACTIVE, c.active[t]);
      // Tag t holds the points shifted by t + 1 along x.
      std::vector<Vector> rest;
      for (size_t i = 0; i < c.recordedSize[t]; ++i)
        rest.push_back(mesh->GetPointR()[i] + Vector(static_cast<Float>(t + 1), 0, 0));
      stick->SetRecordedPoints(rest);
    }
    GeometryTranslator translator(mesh, &context);
    OtNode* node = Translate(translator);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(MessageCount("Quad: Stick Texture Tag reference object has wrong point count (3 instead of 4)"),
              c.warnings);
    if (c.expectedFrom < 0) {
      EXPECT_EQ(OxNodeLookUpUserParameter(node, "Pref"), nullptr);
      continue;
    }
    ASSERT_NE(OxNodeLookUpUserParameter(node, "Pref"), nullptr);
    const auto pref = Vectors(node, "Pref");
    ASSERT_EQ(pref.size(), 4u);
    // Point 2 (1, 1, 1) of tag t: ((1 + t + 1) × 2, 2, −2); the matrix is not applied.
    const float x = static_cast<float>((2 + c.expectedFrom) * 2);
    EXPECT_EQ(pref[2], (OtVector{x, 2.0f, -2.0f}));
  }
}

TEST_F(ReferencePoseTest, TheRecordedPoseGivesPrefScaledAndNrefUnchanged) {
  context.SetUnitScale(2.0);
  PolygonObject* mesh = Quad();
  PolygonObject* rest = Quad();
  rest->GetPointW()[2] = Vector(3, 4, 5);
  PoseTag(mesh, rest, true, true, false);
  const ReferenceGeometry& record = mesh->GetTag(kOstrelObjectTagId)->GetNodeData<OstrelTag>()->GetReferenceGeometry();
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  const auto pref = Vectors(node, "Pref");
  ASSERT_EQ(pref.size(), 4u);
  EXPECT_EQ(pref[2], (OtVector{6.0f, 8.0f, -10.0f}));
  const auto nref = Vectors(node, "Nref");
  ASSERT_EQ(nref.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(nref[i], (OtVector{record.refNormals[i * 3], record.refNormals[i * 3 + 1], record.refNormals[i * 3 + 2]}));
  // One normal a corner, not a point: indexed, its indices running through the corners.
  EXPECT_EQ(OxUserParamGetCategory(OxNodeLookUpUserParameter(node, "Nref")), OX_USERDEF_INDEXED);
  const OtArray* nrefIndices = OxNodeGetArray(node, "Nrefidxs");
  ASSERT_NE(nrefIndices, nullptr);
  ASSERT_EQ(OxArrayGetNumElements(nrefIndices), 4u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(OxArrayGetUInt(nrefIndices, i), i);
  EXPECT_FALSE(translator.IsPrefInWorldSpace());
  EXPECT_TRUE(messages.empty());
}

TEST_F(ReferencePoseTest, CountsThatDoNotFitTheMeshAreRefusedWithOneWarning) {
  struct Case {
    const char* label;
    bool extraPoint;    // the mesh has one point more than the pose
    bool extraPolygon;  // the pose has a triangle more than the mesh
    bool expectPref, expectNref;
    const char* warning;
  };
  const Case cases[] = {
      {"point count", true, false, false, false, "Quad reference object has wrong point count: 4 (required 5)"},
      {"vertex count", false, true, true, false, "Quad reference object has wrong vertex count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    messages.clear();
    PolygonObject* mesh = Quad();
    PolygonObject* rest = Quad();
    if (c.extraPoint) {
      mesh->ResizeObject(5, 1);
      mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    }
    if (c.extraPolygon) {
      rest->ResizeObject(4, 2);
      rest->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
      rest->GetPolygonW()[1] = CPolygon(0, 1, 2);
    }
    PoseTag(mesh, rest, true, true, false);
    GeometryTranslator translator(mesh, &context);
    OtNode* node = Translate(translator);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(MessageCount(c.warning), 1);
    EXPECT_EQ(OxNodeLookUpUserParameter(node, "Pref") != nullptr, c.expectPref);
    EXPECT_EQ(OxNodeLookUpUserParameter(node, "Nref") != nullptr, c.expectNref);
  }
}

// An edit of a tag of the shape reaches the shape's translator as a change of its data, so
// an interactive render writes "Pref" again.
TEST_F(ReferencePoseTest, AnEditedStickTextureTagWritesPrefAgain) {
  struct Case {
    const char* label;
    std::function<void(StickTextureTag*, PolygonObject*)> edit;
    float expectedX;  // of point 2's "Pref"; 0 for none
  } cases[] = {
      {"points recorded again",
       [](StickTextureTag* stick, PolygonObject* mesh) {
         std::vector<Vector> rest;
         for (Int32 i = 0; i < mesh->GetPointCount(); ++i) rest.push_back(mesh->GetPointR()[i] + Vector(3, 0, 0));
         stick->SetRecordedPoints(rest);
       },
       4.0f},
      {"switched off",
       [](StickTextureTag* stick, PolygonObject*) {
         stick->SetParameter(DescID(STICKTEXTURETAG_ACTIVE), GeData(false), DESCFLAGS_SET_NONE);
       },
       0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PolygonObject* mesh = Quad();
    auto* stick = static_cast<StickTextureTag*>(mesh->MakeTag(Tsticktexture));
    ASSERT_NE(stick, nullptr);
    stick->GetDataInstance()->SetBool(STICKTEXTURETAG_ACTIVE, true);
    std::vector<Vector> rest(mesh->GetPointR(), mesh->GetPointR() + mesh->GetPointCount());
    stick->SetRecordedPoints(rest);
    GeometryTranslator translator(mesh, &context);
    OtNode* node = Translate(translator);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Vectors(node, "Pref")[2], (OtVector{1.0f, 1.0f, -1.0f}));
    translator.StoreDirtySnapshot();

    c.edit(stick, mesh);
    ASSERT_TRUE(translator.IsDirty());
    EXPECT_NE(translator.GetDirtyFlags() & kDirtyData, 0);
    translator.PropagateUpdateFlags();
    node = Translate(translator);  // a data change makes the mesh anew
    ASSERT_NE(node, nullptr);
    if (c.expectedX == 0.0f) {
      EXPECT_EQ(OxNodeLookUpUserParameter(node, "Pref"), nullptr);
    } else {
      EXPECT_EQ(Vectors(node, "Pref")[2], (OtVector{c.expectedX, 1.0f, -1.0f}));
    }
  }
}

// An object name is an argument of the warning, never its format.
TEST_F(ReferencePoseTest, ANameWithPercentSignsReachesTheWarningAsText) {
  PolygonObject* mesh = Quad();
  mesh->SetName(String("100%s %n"));
  auto* stick = static_cast<StickTextureTag*>(mesh->MakeTag(Tsticktexture));
  stick->SetRecordedPoints({Vector()});
  GeometryTranslator translator(mesh, &context);
  ASSERT_NE(Translate(translator), nullptr);
  EXPECT_EQ(MessageCount("100%s %n: Stick Texture Tag reference object has wrong point count (1 instead of 4)"), 1);
}

// World space: the object's placement is applied to "Pref" (not to "Nref"), and moving the
// object in an interactive render writes "Pref" again on the same node without a rebuild.
TEST_F(ReferencePoseTest, AWorldSpacePrefFollowsTheObject) {
  context.SetUnitScale(2.0);
  PolygonObject* mesh = Quad();
  PolygonObject* rest = Quad();
  PoseTag(mesh, rest, true, true, true);
  mesh->SetMg(MatrixMove(Vector(10, 0, 0)));
  GeometryTranslator translator(mesh, &context);
  OtNode* node = Translate(translator);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(translator.IsPrefInWorldSpace());
  // Point 2 (1, 1, 1): scaled (2, 2, −2), then moved by the scaled offset (20, 0, 0).
  EXPECT_EQ(Vectors(node, "Pref")[2], (OtVector{22.0f, 2.0f, -2.0f}));
  const auto nrefBefore = Vectors(node, "Nref");
  const OtArray* vlistBefore = OxNodeGetArray(node, "vlist");
  translator.StoreDirtySnapshot();

  mesh->SetMg(MatrixMove(Vector(0, 5, 0)));
  ASSERT_TRUE(translator.IsDirty());
  EXPECT_EQ(translator.GetDirtyFlags() & kDirtyData, 0);
  translator.PropagateUpdateFlags();
  EXPECT_EQ(Translate(translator), node);
  EXPECT_EQ(OxNodeGetArray(node, "vlist"), vlistBefore);  // not rebuilt
  EXPECT_EQ(Vectors(node, "Pref")[2], (OtVector{2.0f, 12.0f, -2.0f}));
  const auto nrefAfter = Vectors(node, "Nref");
  ASSERT_EQ(nrefAfter.size(), nrefBefore.size());
  for (size_t i = 0; i < nrefAfter.size(); ++i) EXPECT_EQ(nrefAfter[i], nrefBefore[i]);
}

}  // namespace

}  // namespace reference_pose_export_test
