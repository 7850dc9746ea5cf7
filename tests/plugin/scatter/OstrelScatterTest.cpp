// The scatter object as the started plug-in registers it: its defaults and description, the
// point counts of every mode with their caps and the Max Points notice, placement and
// orientation, shapes, request 1901, the effector strengths, and generation from a second
// thread while the main thread draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_customdata.h"
#include "c4d_description.h"
#include "c4d_mograph.h"
#include "host_testing_app.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/scatter/OstrelScatter.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/scatter/ScatterPointData.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/StartedPluginFixture.h"
#include "ScatterTestFixture.h"

namespace ostrel_scatter_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace scatter_fixture;

// An effector that switches off every second point, paints the others red and gives each
// point the clone value of its place; it records the strength it was called with.
constexpr Int32 kTestEffectorId = 1999681;
struct TestEffector : ObjectData {
  static NodeData* Alloc() { return NewObjClear<TestEffector>(); }
  // Claims only the effector base type; this is how code that asks for an effector recognises the
  // object.
  Bool IsInstanceOf(const GeListNode*, Int32 type) const override { return type == Obaseeffector; }
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    // Everything except the execute message keeps the base class behaviour.
    if (type != MSG_EXECUTE_EFFECTOR) return ObjectData::Message(node, type, data);
    auto* message = static_cast<EffectorMessage*>(data);
    ++calls;
    strength = message->strength;
    MoData* mo = message->data;
    auto* flags = static_cast<Int32*>(mo->GetArray(MODATA_FLAGS));
    auto* colors = static_cast<Vector*>(mo->GetArray(MODATA_COLOR));
    // The clone array may be absent and is tested before each write; flags and colours are written
    // without a test, so the caller has to supply both.
    auto* clones = static_cast<Float*>(mo->GetArray(MODATA_CLONE));
    for (Int32 i = 0; i < mo->GetCount(); ++i) {
      // Clears only the on bit of odd points and leaves their other flags as they were.
      if (i % 2) flags[i] &= ~MOGENFLAG_CLONE_ON;
      colors[i] = Vector(1, 0, 0);
      // The values stay below 1: eight points get 0, 0.125 and so on up to 0.875.
      if (clones) clones[i] = static_cast<Float>(i) / mo->GetCount();
    }
    return true;
  }
  // Kept per instance, so a test with two effectors can tell which of them ran.
  int calls = 0;
  Float strength = 0.0;
};

}  // namespace

TEST_F(OstrelScatterTest, NewObjectHasTheDefaults) {
  EXPECT_EQ(scatter->GetInfo(), 268435468);
  const BaseContainer* bc = Data();
  const struct {
    Int32 id;
    Int32 value;
  } ints[] = {{SCATTER_MODE, 3}, {SCATTER_SEED, 1}, {SCATTER_EDGE_COUNT, 10}, {SCATTER_COUNT_MODE, 1},
              {SCATTER_MAX_POINTS, 10000}, {SCATTER_COUNT, 1000}, {SCATTER_UP_MODE, 1}, {SCATTER_UP_AXIS, 2},
              {SCATTER_FACE_MODE, 0}, {SCATTER_FACE_AXIS, 5}, {SCATTER_VARIATION_SEED, 1},
              {SCATTER_DISPLAY_MODE, 1}, {SCATTER_DISPLAY_COLOR_MODE, 2}, {SCATTER_OVERLAP_MODE, 0},
              {SCATTER_OVERLAP_SCALE_MODE, 0}, {SCATTER_PIVOT, 0}, {152074603, 101}};
  // The fallback of -99 makes a missing entry fail, even where the expected default is 0.
  for (const auto& c : ints) EXPECT_EQ(bc->GetInt32(c.id, -99), c.value) << c.id;
  const struct {
    Int32 id;
    Float value;
  } floats[] = {{SCATTER_DENSITY, 1.0}, {SCATTER_OVERLAP_RADIUS, 10.0}, {SCATTER_DISPLAY_FRACTION, 1.0},
                {SCATTER_DISPLAY_AXIS_SIZE, 10.0}, {SCATTER_OVERLAP_SCALE_FACTOR, 1.0}};
  for (const auto& c : floats) EXPECT_EQ(bc->GetFloat(c.id, -99.0), c.value) << c.id;
  EXPECT_EQ(bc->GetVector(SCATTER_SCALE), Vector(1, 1, 1));
  EXPECT_TRUE(bc->GetBool(SCATTER_SCALE_UNIFORM));
  // Here the fallback is true, so a flag that was never stored fails as well.
  EXPECT_FALSE(bc->GetBool(SCATTER_NOTICE_SHOWN, true));
  const auto* unit = static_cast<const UnitScaleData*>(bc->GetCustomDataType(SCATTER_DENSITY_UNIT, CUSTOMDATATYPE_UNITSCALE));
  ASSERT_NE(unit, nullptr);
  // Both variables start with values other than the expected ones, so the checks pass only if the
  // call writes them.
  Float scale = 0;
  DOCUMENT_UNIT u = DOCUMENT_UNIT_M;
  unit->GetUnitScale(scale, u);
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(u, DOCUMENT_UNIT_CM);
}

TEST_F(OstrelScatterTest, DensityCountsAreCappedByMaxPointsWithANotice) {
  PolygonObject* plane = SetSurface(100.0);
  Data()->SetInt32(SCATTER_COUNT_MODE, 0);
  // 100 x 100 square centimetres at density 1 give exactly 10000 points. Reaching the cap is not
  // exceeding it, so no notice appears.
  EXPECT_EQ(Request1901(scatter)->count, 10000u);
  EXPECT_FALSE(Data()->GetBool(SCATTER_NOTICE_SHOWN));

  // A side of 101 gives 101 * 101 = 10201 points, just over the cap.
  const Float side = 101.0 * 0.5;
  plane->GetPointW()[0] = Vector(-side, 0, -side);
  plane->GetPointW()[1] = Vector(-side, 0, side);
  plane->GetPointW()[2] = Vector(side, 0, side);
  plane->GetPointW()[3] = Vector(side, 0, -side);
  // The points were edited in place; the dirty flag tells the scatter that samplers built from the
  // old ones are out of date.
  plane->SetDirty(DIRTYFLAGS_DATA);
  EXPECT_EQ(Request1901(scatter)->count, 10000u);
  EXPECT_TRUE(Data()->GetBool(SCATTER_NOTICE_SHOWN));
  EXPECT_EQ(Data()->GetString(SCATTER_NOTICE).GetUtf8(),
            "[NOTE] Number of points generated (10201)  exceeds Max Points");

  // Max Points 0 lifts the cap and clears the notice.
  Data()->SetInt32(SCATTER_MAX_POINTS, 0);
  EXPECT_EQ(Request1901(scatter)->count, 10201u);
  EXPECT_FALSE(Data()->GetBool(SCATTER_NOTICE_SHOWN));
  EXPECT_EQ(Data()->GetString(SCATTER_NOTICE).GetUtf8(), "");

  // A count past 32 bits is reported whole, not wrapped.
  Data()->SetInt32(SCATTER_MAX_POINTS, 10000);
  // 10201 * 1,000,000 = 10,201,000,000, more than the 4,294,967,295 that 32 unsigned bits can
  // hold. The generated count is still cut to 10000.
  Data()->SetFloat(SCATTER_DENSITY, 1.0e6);
  EXPECT_EQ(Request1901(scatter)->count, 10000u);
  EXPECT_EQ(Data()->GetString(SCATTER_NOTICE).GetUtf8(),
            "[NOTE] Number of points generated (10201000000)  exceeds Max Points");
}

TEST_F(OstrelScatterTest, DensityCountsInTheDocumentsUnit) {
  // One point per square centimetre over a plane of 2 x 2 square units: the document's unit
  // decides how many square centimetres that is.
  const struct {
    DOCUMENT_UNIT documentUnit;
    // The side is given in document units and is 2 cm long in each row, as 20 mm and 0.02 m are.
    // At density 1 that makes 2 * 2 = 4 points.
    Float side;
    UInt32 expected;
  } cases[] = {
      {DOCUMENT_UNIT_CM, 2.0, 4},
      {DOCUMENT_UNIT_MM, 20.0, 4},
      {DOCUMENT_UNIT_M, 0.02, 4},
  };
  Data()->SetInt32(SCATTER_COUNT_MODE, 0);
  for (const auto& c : cases) {
    SetDocumentUnit(c.documentUnit);
    BaseObject* plane = SetSurface(c.side);
    EXPECT_EQ(Request1901(scatter)->count, c.expected) << c.documentUnit;
    // The document owns the plane while it is inserted, so it has to be unlinked before it is
    // freed. The next row then starts with a plane of its own.
    plane->Remove();
    BaseObject::Free(plane);
  }
}

TEST_F(OstrelScatterTest, CountsThatGiveNoPoints) {
  SetSurface(100.0);
  // Count mode 1 takes the count as it stands and 0 multiplies density by area. Invalid input
  // gives zero points, not an error. In the last row 10000 * 0.000001 = 0.01 rounds down to
  // nothing.
  const struct {
    const char* what;
    Int32 countMode;
    Int32 count;
    Float density;
    Int32 maxPoints;
    UInt32 expected;
  } cases[] = {
      {"count mode ignores Max Points", 1, 20000, 1.0, 10000, 20000},
      {"negative count", 1, -5, 1.0, 10000, 0},
      {"negative density", 0, 1000, -1.0, 10000, 0},
      {"negative Max Points", 0, 1000, 1.0, -1, 0},
      {"unknown count mode", 7, 1000, 1.0, 10000, 0},
      {"density below half a point", 0, 1000, 1.0e-6, 10000, 0},
  };
  // Every row sets all four parameters, so none inherits a value from the row before.
  for (const auto& c : cases) {
    Data()->SetInt32(SCATTER_COUNT_MODE, c.countMode);
    Data()->SetInt32(SCATTER_COUNT, c.count);
    Data()->SetFloat(SCATTER_DENSITY, c.density);
    Data()->SetInt32(SCATTER_MAX_POINTS, c.maxPoints);
    EXPECT_EQ(Request1901(scatter)->count, c.expected) << c.what;
  }
  // Without a surface the answer is an empty record the caller still frees.
  Data()->SetLink(SCATTER_SURFACE, nullptr);
  std::unique_ptr<ScatterPointData> none = Request1901(scatter);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->count, 0u);
  // The samplers of the earlier surface must go as well, or a scatter without a link could still
  // place points on it.
  EXPECT_TRUE(Object()->GetSamplers().empty());
}

TEST_F(OstrelScatterTest, EveryModePlacesItsPointsOnThePlane) {
  PolygonObject* plane = SetSurface(2.0);
  // Lifts the plane to y = 5 without turning it. Points left in the plane's local space would show
  // up at y = 0.
  plane->SetMg(Matrix(Vector(0, 5, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
  Data()->SetInt32(SCATTER_EDGE_COUNT, 3);
  const struct {
    Int32 mode;
    // The quad has 4 corners, 4 edges with 3 points each, and 1 polygon; surface mode uses the
    // default count of 1000.
    UInt32 count;
  } cases[] = {{kScatterVertices, 4}, {kScatterEdges, 12}, {kScatterPolygons, 1}, {kScatterSurface, 1000}};
  for (const auto& c : cases) {
    Data()->SetInt32(SCATTER_MODE, c.mode);
    std::unique_ptr<ScatterPointData> points = Request1901(scatter);
    // Stops the test on a wrong count, before the loop relies on the matrices.
    ASSERT_EQ(points->count, c.count) << c.mode;
    for (UInt32 i = 0; i < points->count; ++i) {
      const Matrix& m = points->matrices[i];
      EXPECT_DOUBLE_EQ(m.off.y, 5.0) << c.mode;
      EXPECT_LE(std::fabs(m.off.x), 1.0) << c.mode;
      EXPECT_LE(std::fabs(m.off.z), 1.0) << c.mode;
      EXPECT_EQ(m.v2, Vector(0, 1, 0)) << c.mode;  // up along the plane's normal
    }
  }
  std::unique_ptr<ScatterPointData> vertices;
  Data()->SetInt32(SCATTER_MODE, kScatterVertices);
  vertices = Request1901(scatter);
  // Vertex mode keeps the order of the mesh points: entry 2 is the corner (1, 0, 1) raised by 5.
  EXPECT_EQ(vertices->matrices[2].off, Vector(1, 5, 1));
}

TEST_F(OstrelScatterTest, TheSeedDecidesThePoints) {
  SetSurface(10.0);
  Data()->SetInt32(SCATTER_COUNT, 50);
  // Two separate requests with unchanged settings must give the same points. Each result is a
  // record of its own, so both outlive the later change of seed.
  std::unique_ptr<ScatterPointData> a = Request1901(scatter), b = Request1901(scatter);
  Data()->SetInt32(SCATTER_SEED, 2);
  std::unique_ptr<ScatterPointData> c = Request1901(scatter);
  ASSERT_EQ(a->count, 50u);
  int same = 0, differ = 0;
  for (UInt32 i = 0; i < 50; ++i) {
    // Each comparison adds 0 or 1, so the sums count matching and differing points.
    same += a->matrices[i].off == b->matrices[i].off;
    differ += a->matrices[i].off != c->matrices[i].off;
  }
  EXPECT_EQ(same, 50);
  // A new seed has to move all 50 points; sharing even one position with the old set fails.
  EXPECT_EQ(differ, 50);
}

TEST_F(OstrelScatterTest, PointsFaceTheChosenAxis) {
  SetSurface(2.0);
  Data()->SetInt32(SCATTER_COUNT, 3);
  const struct {
    Int32 upMode, faceMode, faceAxis;
    // The expected axes, with z = x × y in each row. In the first two rows z points away from the
    // faced direction: facing +X gives z = (-1, 0, 0). In the third, facing and up are parallel
    // and cannot span a frame, so another direction has to stand in.
    Vector x, y, z;
  } cases[] = {
      {1, 0, 4, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  // normal up, facing +Z
      {0, 0, 0, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},   // +Y up (axis 2), facing +X
      {2, 0, 2, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  // no up target: world Y; face along it: Y × -Z
  };
  for (const auto& c : cases) {
    Data()->SetInt32(SCATTER_UP_MODE, c.upMode);
    Data()->SetInt32(SCATTER_FACE_MODE, c.faceMode);
    Data()->SetInt32(SCATTER_FACE_AXIS, c.faceAxis);
    std::unique_ptr<ScatterPointData> points = Request1901(scatter);
    ASSERT_GT(points->count, 0u);
    // The plane is flat and its normal is the same everywhere, so the first point is enough.
    const Matrix& m = points->matrices[0];
    // Pairs each axis with its expected value; the tolerance absorbs rounding from normalising and
    // cross products.
    for (const auto& [got, want] : {std::pair{m.v1, c.x}, std::pair{m.v2, c.y}, std::pair{m.v3, c.z}}) {
      EXPECT_NEAR(got.x, want.x, 1e-12) << c.upMode << c.faceAxis;
      EXPECT_NEAR(got.y, want.y, 1e-12) << c.upMode << c.faceAxis;
      EXPECT_NEAR(got.z, want.z, 1e-12) << c.upMode << c.faceAxis;
    }
  }
}

TEST_F(OstrelScatterTest, ChildrenAreTheShapes) {
  SetSurface(2.0);
  Data()->SetInt32(SCATTER_COUNT, 4);
  // Taken before any child exists: without shapes, points carry index -1 and a black colour.
  std::unique_ptr<ScatterPointData> bare = Request1901(scatter);
  for (UInt32 i = 0; i < bare->count; ++i) {
    EXPECT_EQ(bare->shapeIndices[i], -1);
    EXPECT_EQ(bare->colors[i], Vector());
  }
  for (const char* name : {"A", "B"}) {
    BaseObject* cube = BaseObject::Alloc(Ocube);
    cube->SetName(String(name));
    // A null predecessor inserts at the front, so B ends up before A. The checks use only indices
    // and the number of colours, which do not depend on that order.
    doc->InsertObject(cube, scatter, nullptr);
  }
  std::unique_ptr<ScatterPointData> shaped = Request1901(scatter);
  // Copied into a vector so the whole sequence is compared and printed at once.
  std::vector<Int32> indices(shaped->shapeIndices, shaped->shapeIndices + shaped->count);
  EXPECT_EQ(indices, (std::vector<Int32>{0, 1, 0, 1}));  // cyclic by default
  EXPECT_EQ(shaped->shapeColors.size(), 2u);
}

// A pivot sets the shape on the point by its bottom, centre or top: the shape's bounds, or the
// size it declares in its user data.
TEST_F(OstrelScatterTest, PivotsPlaceTheShapeByItsBoundsOrTheSizeItDeclares) {
  SetSurface(2.0);
  Data()->SetInt32(SCATTER_COUNT, 4);
  // A quad standing upright from y = -1 to y = 3: its bounds' centre lies 1 above its origin.
  PolygonObject* shape = PolygonObject::Alloc(4, 1);
  const Vector corners[] = {{0, -1, 0}, {1, -1, 0}, {1, 3, 0}, {0, 3, 0}};
  std::copy(std::begin(corners), std::end(corners), shape->GetPointW());
  shape->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
  doc->InsertObject(shape, scatter, nullptr);
  // The bounds have their centre at y = 1 and a half height of 2. The bottom is therefore 2 - 1 =
  // 1 below the origin, and the shape has to rise by that much to stand on the point.
  const Float rise = shape->GetRad().y - shape->GetMp().y;
  ASSERT_EQ(rise, 1.0);
  // The reference is taken with the default pivot 0, before the lambda changes the setting.
  const std::unique_ptr<ScatterPointData> resting = Request1901(scatter);
  // Returns how far a pivot moves point 0 along y. The seed is unchanged, so the point stays in
  // place and the difference comes from the pivot alone. The pivot stays set afterwards.
  const auto lift = [&](Int32 pivot) {
    Data()->SetInt32(SCATTER_PIVOT, pivot);
    const std::unique_ptr<ScatterPointData> moved = Request1901(scatter);
    return moved->matrices[0].off.y - resting->matrices[0].off.y;
  };
  EXPECT_NEAR(lift(1), rise, 1e-9);
  // Pivot 2 puts the centre on the point, a shift of -1.
  EXPECT_NEAR(lift(2), -shape->GetMp().y, 1e-9);
  // Pivot 3 puts the top on the point: -(1 + 2) = -3.
  EXPECT_NEAR(lift(3), -(shape->GetMp().y + shape->GetRad().y), 1e-9);

  BaseContainer settings = GetCustomDataTypeDefault(DTYPE_VECTOR);
  // The declared size is recognised by this name, so the text has to match the one the scatter
  // looks for.
  settings.SetString(DESC_NAME, String("Ostrel Scatter Bounds"));
  const DescID id = shape->GetDynamicDescription()->Alloc(settings);
  BaseContainer values;
  // User data values are stored under the last level of their description ID, not under the full
  // path.
  values.SetVector(id[id.GetDepth() - 1].id, Vector(2, 4, 6));
  shape->GetDataInstance()->SetContainer(ID_USERDATA, values);
  // Half the declared height of 4 takes the place of the bounds' half height: 2 - 1 = 1.
  EXPECT_NEAR(lift(1), 2.0 - shape->GetMp().y, 1e-9);
}

TEST_F(OstrelScatterTest, ScaleVariationScalesTheAxes) {
  SetSurface(2.0);
  Data()->SetInt32(SCATTER_COUNT, 20);
  // Written straight into the container, without the message that follows an edit, so the uniform
  // lock, which is on by default, does not level the three values.
  Data()->SetVector(SCATTER_SCALE, Vector(2, 3, 4));
  std::unique_ptr<ScatterPointData> points = Request1901(scatter);
  // The axes have unit length before scaling, so each length equals its scale component.
  EXPECT_NEAR(points->matrices[0].v1.GetLength(), 2.0, 1e-12);
  EXPECT_NEAR(points->matrices[0].v2.GetLength(), 3.0, 1e-12);
  EXPECT_NEAR(points->matrices[0].v3.GetLength(), 4.0, 1e-12);
  // A random reduction shrinks each point by up to the amount, the same with the same seed.
  Data()->SetFloat(SCATTER_SCALE_RANDOM, 0.5);
  std::unique_ptr<ScatterPointData> a = Request1901(scatter), b = Request1901(scatter);
  for (UInt32 i = 0; i < a->count; ++i) {
    const Float length = a->matrices[i].v1.GetLength();
    // A reduction of at most 0.5 keeps the length between 2 * (1 - 0.5) = 1 and 2; the small slack
    // allows for rounding at the lower end.
    EXPECT_GT(length, 1.0 - 1e-12);
    EXPECT_LE(length, 2.0);
    EXPECT_EQ(length, b->matrices[i].v1.GetLength());
  }
}

TEST_F(OstrelScatterTest, EffectorStrengthsFollowTheirEffectors) {
  BaseObject* effectors[3];
  for (int i = 0; i < 3; ++i) {
    effectors[i] = BaseObject::Alloc(Onull);
    doc->InsertObject(effectors[i], nullptr, nullptr);
  }
  // Repeats what an edit by the user does: set the parameter, then send the message that follows
  // it. The message is what makes the scatter line up strengths with the new list.
  auto setList = [&](std::vector<BaseObject*> order) {
    InExcludeData list;
    for (BaseObject* e : order) list.InsertObject(e, 1);
    scatter->SetParameter(DescID(SCATTER_EFFECTORS), GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list), DESCFLAGS_SET_NONE);
    DescID id(SCATTER_EFFECTORS);
    DescriptionPostSetValue set{&id, nullptr, DESCFLAGS_SET_NONE};
    scatter->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &set);
  };
  setList({effectors[0], effectors[1]});
  EXPECT_EQ(Data()->GetFloat(SCATTER_EFFECTOR_STRENGTH + 1), 1.0);
  Data()->SetFloat(SCATTER_EFFECTOR_STRENGTH + 0, 0.25);
  Data()->SetFloat(SCATTER_EFFECTOR_STRENGTH + 1, 0.75);
  // Effector 1 keeps slot 1, effector 0 moves from slot 0 to slot 2 and takes its 0.25 along, and
  // slot 0 goes to the newcomer.
  setList({effectors[2], effectors[1], effectors[0]});
  EXPECT_EQ(Data()->GetFloat(SCATTER_EFFECTOR_STRENGTH + 0), 1.0);  // new: full strength
  EXPECT_EQ(Data()->GetFloat(SCATTER_EFFECTOR_STRENGTH + 1), 0.75);
  EXPECT_EQ(Data()->GetFloat(SCATTER_EFFECTOR_STRENGTH + 2), 0.25);
  // The table records which effector holds which slot; it has to follow the new order for
  // strengths to be matched at the next change.
  const BaseContainer table = Data()->GetContainer(SCATTER_EFFECTOR_TABLE);
  EXPECT_EQ(table.GetInt32(SCATTER_EFFECTOR_TABLE_COUNT), 3);
  EXPECT_EQ(table.GetLink(SCATTER_EFFECTOR_TABLE_LINK + 2, doc), effectors[0]);
  setList({});
  // The fallback of -1 tells a stored count of 0 from a missing one.
  EXPECT_EQ(Data()->GetContainer(SCATTER_EFFECTOR_TABLE).GetInt32(SCATTER_EFFECTOR_TABLE_COUNT, -1), 0);

  // The scale stays uniform while the lock is on.
  Data()->SetVector(SCATTER_SCALE, Vector(2, 1, 1));
  DescID scaleId(SCATTER_SCALE);
  DescriptionPostSetValue set{&scaleId, nullptr, DESCFLAGS_SET_NONE};
  scatter->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &set);
  EXPECT_EQ(Data()->GetVector(SCATTER_SCALE), Vector(2, 2, 2));
}

TEST_F(OstrelScatterTest, DescriptionHidesWhatTheModesDoNotUse) {
  const struct {
    Int32 mode, countMode, overlap, display;
    // Mode 1 brings up the edge group and mode 3 the surface settings. Count mode 0 swaps the
    // count for density and Max Points; overlap 1 needs a radius and overlap 2 a scale.
    std::vector<Int32> hidden, shown;
  } cases[] = {
      {1, 1, 0, 1, {SCATTER_GROUP_SURFACE, SCATTER_OVERLAP_RADIUS, SCATTER_DISPLAY_AXIS_SIZE}, {SCATTER_GROUP_EDGES, SCATTER_SEED}},
      {0, 1, 0, 2, {SCATTER_SEED, SCATTER_GROUP_EDGES}, {SCATTER_DISPLAY_AXIS_SIZE}},
      {3, 0, 1, 1, {SCATTER_COUNT, SCATTER_NOTICE}, {SCATTER_DENSITY, SCATTER_MAX_POINTS, SCATTER_OVERLAP_RADIUS}},
      {3, 1, 2, 1, {SCATTER_DENSITY, SCATTER_MAX_POINTS, SCATTER_OVERLAP_RADIUS}, {SCATTER_COUNT, SCATTER_OVERLAP_SCALE}},
  };
  for (const auto& c : cases) {
    Data()->SetInt32(SCATTER_MODE, c.mode);
    Data()->SetInt32(SCATTER_COUNT_MODE, c.countMode);
    Data()->SetInt32(SCATTER_OVERLAP_MODE, c.overlap);
    Data()->SetInt32(SCATTER_DISPLAY_MODE, c.display);
    // A description comes from its own Alloc and has to go back through Free, hence the custom
    // deleter.
    std::unique_ptr<Description, void (*)(Description*)> description(Description::Alloc(),
                                                                     [](Description* d) { Description::Free(d); });
    DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
    ASSERT_TRUE(scatter->GetDescription(description.get(), flags));
    (void)flags;
    for (Int32 id : c.hidden) {
      const BaseContainer* item = description->GetParameterI(DescID(id));
      // Hidden parameters stay in the description and carry the hide flag, so a missing entry is a
      // failure and not another way of hiding.
      ASSERT_NE(item, nullptr) << id;
      EXPECT_TRUE(item->GetBool(DESC_HIDE)) << c.mode << " " << id;
    }
    for (Int32 id : c.shown) {
      const BaseContainer* item = description->GetParameterI(DescID(id));
      ASSERT_NE(item, nullptr) << id;
      EXPECT_FALSE(item->GetBool(DESC_HIDE)) << c.mode << " " << id;
    }
  }
}

TEST_F(OstrelScatterTest, ARenderThreadGeneratesWhileTheViewportDoes) {
  // 101 * 101 = 10201 points exceed the default cap of 10000, so each run is cut and has a notice
  // to report.
  PolygonObject* plane = SetSurface(101.0);
  Data()->SetInt32(SCATTER_COUNT_MODE, 0);
  std::thread render([&] {
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Request1901(scatter)->count, 10000u);
  });
  for (int i = 0; i < 20; ++i) {
    ScatterPointData points;
    // The main thread calls the generator directly while the other goes through the request, so
    // both paths use the same object at once.
    Object()->GeneratePoints(scatter, points, Vector(), 1.0);
    EXPECT_EQ(points.count, 10000u);
    plane->SetDirty(DIRTYFLAGS_DATA);  // makes the next run rebuild its samplers
  }
  // Has to come before the final checks and before the thread object is destroyed, since
  // destroying a joinable thread ends the program.
  render.join();
  // The render thread leaves its notice to the main thread.
  scatter->Message(MSG_DESCRIPTION_POSTSETPARAMETER, nullptr);
  EXPECT_TRUE(Data()->GetBool(SCATTER_NOTICE_SHOWN));
}

TEST_F(OstrelScatterTest, EffectorsActOnThePoints) {
  // Registration outlasts a single test, so a repeated run in the same process must not register
  // the ID again.
  if (!FindPlugin(kTestEffectorId))
    RegisterObjectPlugin(kTestEffectorId, String("Effector"), 0, &TestEffector::Alloc, String(), nullptr, 0);
  SetSurface(2.0);
  Data()->SetInt32(SCATTER_COUNT, 8);
  for (int i = 0; i < 2; ++i) doc->InsertObject(BaseObject::Alloc(Ocube), scatter, nullptr);
  BaseObject* on = BaseObject::Alloc(kTestEffectorId);
  BaseObject* off = BaseObject::Alloc(kTestEffectorId);
  doc->InsertObject(on, nullptr, nullptr);
  doc->InsertObject(off, nullptr, nullptr);
  InExcludeData list;
  list.InsertObject(on, 1);
  list.InsertObject(off, 0);  // switched off in the list
  scatter->SetParameter(DescID(SCATTER_EFFECTORS), GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list), DESCFLAGS_SET_NONE);
  // The offset from the strength ID is the position in the list, so this sets the strength of the
  // first effector.
  Data()->SetFloat(SCATTER_EFFECTOR_STRENGTH, 0.4);

  std::unique_ptr<ScatterPointData> points = Request1901(scatter);
  auto* effector = on->GetNodeData<TestEffector>();
  // One request runs an enabled effector exactly once, and the disabled one not at all.
  EXPECT_EQ(effector->calls, 1);
  EXPECT_EQ(effector->strength, 0.4);
  EXPECT_EQ(off->GetNodeData<TestEffector>()->calls, 0);
  // The four odd points are dropped from the record, while the requested count still tells how
  // many there were before.
  ASSERT_EQ(points->count, 4u);
  EXPECT_EQ(points->requestedCount, 8u);
  EXPECT_TRUE(points->hasColors);
  EXPECT_EQ(points->colors[3], Vector(1, 0, 0));
  std::vector<Int32> cyclic(points->shapeIndices, points->shapeIndices + points->count);
  // Shapes are assigned by a point's original place, before the dropped ones are removed.
  // Numbering the survivors afresh would give 0, 1, 0, 1.
  EXPECT_EQ(cyclic, (std::vector<Int32>{0, 0, 0, 0}));  // points 0, 2, 4, 6 of the cycle 0, 1

  // Shape choice 4: the effectors' clone values pick the shapes.
  Data()->SetInt32(POINT_SHAPE_PICK_MODE, 4);
  points = Request1901(scatter);
  std::vector<Int32> cloned(points->shapeIndices, points->shapeIndices + points->count);
  // With two shapes the clone value is scaled by 2 and cut to a whole number: 0, 0.5, 1 and 1.5
  // become 0, 0, 1, 1.
  EXPECT_EQ(cloned, (std::vector<Int32>{0, 0, 1, 1}));  // clone values 0, 0.25, 0.5, 0.75
}

TEST_F(OstrelScatterTest, SplinesTakePointsInEveryMode) {
  // An open spline of five points along x, and a plane far away, both under one null.
  BaseObject* root = BaseObject::Alloc(Onull);
  doc->InsertObject(root, nullptr, nullptr);
  auto* spline = static_cast<SplineObject*>(BaseObject::Alloc(Ospline));
  spline->ResizePoints(5);
  for (Int32 i = 0; i < 5; ++i) spline->GetPointW()[i] = Vector(i, 0, 0);
  doc->InsertObject(spline, root, nullptr);
  // The link points at the null, which has no geometry itself, so the points must come from the
  // objects below it.
  Data()->SetLink(SCATTER_SURFACE, root);
  Data()->SetInt32(SCATTER_EDGE_COUNT, 2);
  Data()->SetInt32(SCATTER_COUNT, 40);
  const struct {
    Int32 mode;
    UInt32 count;
  } cases[] = {{kScatterVertices, 5}, {kScatterEdges, 8}, {kScatterPolygons, 1}, {kScatterSurface, 40}};
  for (const auto& c : cases) {
    Data()->SetInt32(SCATTER_MODE, c.mode);
    std::unique_ptr<ScatterPointData> points = Request1901(scatter);
    ASSERT_EQ(points->count, c.count) << c.mode;
    for (UInt32 i = 0; i < points->count; ++i) {
      const Vector& p = points->matrices[i].off;
      // The spline runs along x from 0 to 4, so a point with any other y or z has left the curve.
      EXPECT_TRUE(p.y == 0.0 && p.z == 0.0 && p.x >= 0.0 && p.x <= 4.0) << c.mode << " " << i;
      EXPECT_DOUBLE_EQ(points->u[i], points->v[i]) << c.mode;  // the curve parameter
    }
  }
  // With a plane beside it, each kind of surface gets its share of the surface points.
  PolygonObject* plane = Plane(2.0);
  // The height of 100 marks the origin of a point: spline points stay at y = 0. The loop's last
  // row has left surface mode set.
  plane->SetMg(MatrixMove(Vector(0, 100, 0)));
  doc->InsertObject(plane, root, nullptr);
  std::unique_ptr<ScatterPointData> points = Request1901(scatter);
  ASSERT_EQ(points->count, 40u);
  UInt32 onPlane = 0;
  for (UInt32 i = 0; i < points->count; ++i) onPlane += points->matrices[i].off.y == 100.0;
  EXPECT_GT(onPlane, 0u);
  // Both bounds are strict, so neither the spline nor the plane may take all 40 points.
  EXPECT_LT(onPlane, 40u);
}

TEST_F(OstrelScatterTest, EveryListedEffectorGetsAStrengthSlider) {
  BaseObject* first = BaseObject::Alloc(Onull);
  first->SetName(String("Push"));
  doc->InsertObject(first, nullptr, nullptr);
  BaseObject* gone = BaseObject::Alloc(Onull);  // never in the document: does not resolve
  InExcludeData list;
  list.InsertObject(gone, 1);
  list.InsertObject(first, 1);
  // Goes straight into the container without the message after an edit, so the description has to
  // work from the list alone.
  Data()->SetData(SCATTER_EFFECTORS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  std::unique_ptr<Description, void (*)(Description*)> description(Description::Alloc(),
                                                                   [](Description* d) { Description::Free(d); });
  DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
  ASSERT_TRUE(scatter->GetDescription(description.get(), flags));
  // An entry that does not resolve gets no slider but keeps its number; the next effector stays at
  // offset 1, in step with its strength.
  EXPECT_EQ(description->GetParameterI(DescID(SCATTER_EFFECTOR_STRENGTH + 0)), nullptr);
  const BaseContainer* slider = description->GetParameterI(DescID(SCATTER_EFFECTOR_STRENGTH + 1));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetString(DESC_NAME).GetUtf8(), "Push");
  // The minimum is expected to be 0, so the fallback of -1 shows up a missing entry.
  EXPECT_EQ(slider->GetFloat(DESC_MIN, -1), 0.0);
  EXPECT_EQ(slider->GetFloat(DESC_MAX), 1.0);
  EXPECT_EQ(slider->GetInt32(DESC_UNIT), DESC_UNIT_PERCENT);
  // This object never joined a document, so the test still owns it; the inserted one belongs to
  // the document.
  BaseObject::Free(gone);
}

}  // namespace ostrel_scatter_test
