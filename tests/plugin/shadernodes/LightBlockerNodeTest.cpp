// The light blocker node and its geometry object: "use_geometry" makes and links one object,
// enabling follows the switch, older files move their ramp axis, and the object draws the
// blocker's shape.
#include "ShaderGraphNodeFixture.h"

#include <cmath>

#include "c4d_baseobject.h"
#include "host_testing_graphview.h"
#include "host_testing_views.h"
#include "plugin/shadernodes/OstrelLightBlockerShader.h"
#include "plugin/translators/framework/TranslatorHostIds.h"

namespace light_blocker_node_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Kind = hosttest::ViewDrawCall::Kind;

class LightBlocker : public ShaderGraphNodeTest {
protected:
  // The name matters to the tests, as the geometry object takes its own from it: "Blocker" gives
  // "Blocker_geo".
  GvNode* Blocker(const char* name = "Blocker") {
    GvNode* node = master->CreateNode(master->GetRoot(), kOstrelLightBlockerNodeId);
    EXPECT_NE(node, nullptr);
    if (node) node->SetName(String(name));
    return node;
  }
  // Walks the top level only; children of an object are not counted.
  static Int32 ObjectCount(BaseDocument* in) {
    Int32 count = 0;
    for (BaseObject* op = in->GetFirstObject(); op; op = op->GetNext()) ++count;
    return count;
  }
};

TEST_F(LightBlocker, UseGeometryMakesOneLinkedObjectOnTop) {
  // The cube gives the new object something to be placed above. Without it, being the first object
  // would prove nothing.
  doc->InsertObject(BaseObject::Alloc(Ocube), nullptr, nullptr);
  GvNode* node = Blocker();
  EXPECT_FALSE(Data(node).GetBool(LIGHT_BLOCKER_USE_GEOMETRY));
  SetByUser(node, LIGHT_BLOCKER_USE_GEOMETRY, GeData(true));
  BaseObject* geometry = doc->GetFirstObject();
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->GetType(), kOstrelLightBlockerGeoId);
  EXPECT_EQ(geometry->GetName(), String("Blocker_geo"));
  EXPECT_EQ(Data(node).GetLink(LIGHT_BLOCKER_GEOMETRY, doc), geometry);
  // The fallback of -1 tells a stored 0 from a value that was never written.
  EXPECT_EQ(geometry->GetDataInstance()->GetInt32(Id("light_blocker.geometry_type"), -1), 0) << "the entry's defaults";
  // Fatal, because reading the last step of an empty list would be undefined.
  ASSERT_FALSE(doc->GetUndoSteps().empty()) << "the new object can be undone";
  EXPECT_EQ(doc->GetUndoSteps().back().entries.back().element, geometry);

  // Turning the switch off keeps both object and link, so turning it on again finds the link and
  // makes nothing: the count stays at the cube plus one geometry object.
  SetByUser(node, LIGHT_BLOCKER_USE_GEOMETRY, GeData(false));
  SetByUser(node, LIGHT_BLOCKER_USE_GEOMETRY, GeData(true));
  EXPECT_EQ(ObjectCount(doc), 2) << "nothing new while one is linked";

  // The object is taken out of the document before it is freed. The link then no longer resolves,
  // so the next switch to on has to make a replacement, and the count is two once more. The switch
  // goes off first because it is still on from above.
  geometry->Remove();
  BaseObject::Free(geometry);
  SetByUser(node, LIGHT_BLOCKER_USE_GEOMETRY, GeData(false));
  SetByUser(node, LIGHT_BLOCKER_USE_GEOMETRY, GeData(true));
  EXPECT_EQ(ObjectCount(doc), 2);
  EXPECT_EQ(Data(node).GetLink(LIGHT_BLOCKER_GEOMETRY, doc), doc->GetFirstObject());
}

TEST_F(LightBlocker, TheSwitchEnablesEitherTheLinkOrTheShapeParameters) {
  GvNode* node = Blocker();
  const char* shape[] = {"light_blocker.geometry_type", "light_blocker.geometry_matrix", "light_blocker.shader",
                         "light_blocker.ramp",          "light_blocker.axis",            "light_blocker.height_edge",
                         "light_blocker.width_edge"};
  for (bool use : {false, true}) {
    // Written straight to the container, so no geometry object is linked in either round. The
    // enabled states have to follow the switch alone.
    Data(node).SetBool(LIGHT_BLOCKER_USE_GEOMETRY, use);
    EXPECT_EQ(Enabled(node, LIGHT_BLOCKER_GEOMETRY), use);
    EXPECT_EQ(Enabled(node, 307006835), !use);
    for (const char* name : shape) EXPECT_EQ(Enabled(node, Id(name)), !use) << name;
    EXPECT_TRUE(Enabled(node, Id("light_blocker.density"))) << "others as the base";
  }
}

TEST_F(LightBlocker, OlderFilesMoveTheRampAxis) {
  // The levels lie on either side of the change. At 1000007 the old ramp_axis value 2 replaces the
  // 1 in axis; at 1000008 the 1 stays. Two different values are stored so that the result tells
  // which one won.
  for (Int32 level : {1000007, 1000008}) {
    GvNode* node = Blocker();
    Data(node).SetInt32(Id("light_blocker.ramp_axis"), 2);
    Data(node).SetInt32(Id("light_blocker.axis"), 1);
    ASSERT_TRUE(host_testing::ReadGvNodeAtLevel(node, level));
    EXPECT_EQ(Data(node).GetInt32(Id("light_blocker.axis")), level == 1000007 ? 2 : 1) << level;
  }
}

TEST_F(LightBlocker, TheObjectDrawsItsShape) {
  BaseObject* geometry = BaseObject::Alloc(kOstrelLightBlockerGeoId);
  ASSERT_NE(geometry, nullptr);
  doc->InsertObject(geometry, nullptr, nullptr);
  Matrix placed;
  // An offset away from the origin, so that every draw call can be checked for carrying the
  // object's placement.
  placed.off = Vector(10, 0, 0);
  geometry->SetMg(placed);
  BaseDraw* bd = doc->GetActiveBaseDraw();
  ASSERT_NE(bd, nullptr);
  struct Case {
    Int32 type;
    int lines;
    int circles;
  };
  // Each row gives a type, its lines and its circles. Type 3, for instance, needs 8 lines and 2
  // circles. Type 7 draws nothing, yet the pass still has to answer OK and not SKIP.
  const Case cases[] = {{0, 12, 0}, {1, 0, 3}, {2, 4, 0}, {3, 8, 2}, {7, 0, 0}};
  for (const Case& c : cases) {
    geometry->GetDataInstance()->SetInt32(Id("light_blocker.geometry_type"), c.type);
    // The view keeps its recorded calls, so they are cleared before each pass; otherwise the
    // counts would add up from shape to shape.
    hosttest::ClearViewDrawCalls(bd);
    EXPECT_EQ(hosttest::DrawObjectPass(geometry, DRAWPASS_OBJECT, bd), DRAWRESULT_OK);
    int lines = 0, circles = 0;
    for (const auto& call : hosttest::ViewDrawCalls(bd)) {
      if (call.kind == Kind::Line) {
        ++lines;
        EXPECT_EQ(call.flags, NOCLIP_D);
      }
      if (call.kind == Kind::Circle) ++circles;
      EXPECT_EQ(call.matrix.off, Vector(10, 0, 0));
      EXPECT_EQ(call.pen, Vector(1.0)) << "white without a display colour";
    }
    EXPECT_EQ(lines, c.lines) << c.type;
    EXPECT_EQ(circles, c.circles) << c.type;
  }
  // The cylinder's lines at 45 degrees, and a red display colour.
  geometry->GetDataInstance()->SetInt32(Id("light_blocker.geometry_type"), 3);
  // The colour mode is set along with the colour, as the object's own colour counts only when the
  // mode asks for it.
  geometry->SetParameter(DescID(ID_BASEOBJECT_USECOLOR), GeData(Int32(ID_BASEOBJECT_USECOLOR_ALWAYS)), DESCFLAGS_SET_NONE);
  geometry->SetParameter(DescID(ID_BASEOBJECT_COLOR), GeData(Vector(1, 0, 0)), DESCFLAGS_SET_NONE);
  hosttest::ClearViewDrawCalls(bd);
  hosttest::DrawObjectPass(geometry, DRAWPASS_OBJECT, bd);
  const auto calls = hosttest::ViewDrawCalls(bd);
  // The 8 lines and 2 circles of the cylinder. Fatal, since the last call is read next.
  ASSERT_EQ(calls.size(), 10u);
  // 35.355 is 50 times the cosine of 45 degrees, so the line starts on a radius of 50 at height
  // -50. The object's offset of 10 is not in the point, as the placement travels separately in the
  // call's matrix.
  EXPECT_EQ(calls.back().points[0], Vector(-35.35533905029297, -50, 35.35533905029297));
  EXPECT_EQ(calls.back().pen, Vector(1, 0, 0));
  // Other passes and an object hidden in the editor draw nothing.
  EXPECT_EQ(hosttest::DrawObjectPass(geometry, DRAWPASS_HANDLES, bd), DRAWRESULT_SKIP);
  // Kept until last, because from here on even the object pass, which answered OK above, is
  // skipped.
  geometry->SetEditorMode(MODE_OFF);
  EXPECT_EQ(hosttest::DrawObjectPass(geometry, DRAWPASS_OBJECT, bd), DRAWRESULT_SKIP);
}

}  // namespace

}  // namespace light_blocker_node_test
