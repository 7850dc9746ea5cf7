// The point-shape block: defaults, enabling, upgrades, weights, shape collection and picks.
#include <gtest/gtest.h>

#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "plugin/objects/PointShapes.h"
#include "plugin/objects/RadiusVariation.h"

namespace point_shapes_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Each test starts from a fresh document holding one null object, the emitter, whose settings
// container has just been filled with the point-shape defaults. Tests write settings straight into
// that container, then call the functions under test with the emitter, the container or a picker
// that reads it. The document owns the emitter and every shape inserted later, so freeing it in
// TearDown releases them all.
class PointShapesTest : public ::testing::Test {
protected:
  void SetUp() override {
    doc = BaseDocument::Alloc();
    emitter = BaseObject::Alloc(Onull);
    emitter->SetName(String("Emitter"));
    doc->InsertObject(emitter, nullptr, nullptr);
    InitPointShapeDefaults(emitter);
    // This is the emitter's live container, not a copy, so whatever a test writes through bc is
    // what the functions under test read from the emitter.
    bc = emitter->GetDataInstance();
  }
  void TearDown() override { BaseDocument::Free(doc); }

  // With no predecessor given, the shape goes in front of its siblings, so document order is the
  // reverse of call order. Tests that depend on order take it from ListShapes or from the child
  // order.
  BaseObject* AddShape(const char* name, BaseObject* parent = nullptr) {
    BaseObject* shape = BaseObject::Alloc(Onull);
    shape->SetName(String(name));
    doc->InsertObject(shape, parent, nullptr);
    return shape;
  }
  void ListShapes(const std::vector<BaseObject*>& shapes) {
    InExcludeData list;
    for (BaseObject* shape : shapes) list.InsertObject(shape, 1);
    bc->SetData(POINT_SHAPE_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  }
  // Only the knot position is set, and knots go in exactly as given, which lets a test pass them
  // unsorted.
  void SetWeights(const std::vector<Float>& positions) {
    Gradient gradient;
    for (Float pos : positions) {
      GradientKnot knot;
      knot.pos = pos;
      gradient.InsertKnot(knot);
    }
    bc->SetData(POINT_SHAPE_WEIGHTS, GeData(CUSTOMDATATYPE_GRADIENT, gradient));
  }
  std::vector<Float> Knots() {
    std::vector<Float> positions;
    ReadShapeWeightPositions(bc, positions);
    return positions;
  }
  // The value is stored before the message is sent, as the host does for a user's edit, so the
  // handler already finds the switch on. The message holds only a pointer to the id, which
  // therefore has to outlive the call.
  void SetUseWeights() {
    bc->SetBool(POINT_SHAPE_USE_WEIGHTS, true);
    const DescID id(POINT_SHAPE_USE_WEIGHTS);
    DescriptionPostSetValue message;
    message.descid = &id;
    HandlePointShapeMessage(emitter, MSG_DESCRIPTION_POSTSETPARAMETER, &message);
  }

  BaseDocument* doc = nullptr;
  BaseObject* emitter = nullptr;
  BaseContainer* bc = nullptr;
};

TEST_F(PointShapesTest, DefaultsAndEnabling) {
  EXPECT_EQ(bc->GetInt32(POINT_SHAPE), 1);
  EXPECT_EQ(bc->GetInt32(POINT_SHAPE_SEED), 1);
  EXPECT_DOUBLE_EQ(bc->GetFloat(POINT_RADIUS_SCALE), 1.0);
  EXPECT_EQ(bc->GetInt32(POINT_MODE_B), 1);
  const auto* curve = static_cast<const SplineData*>(bc->GetCustomDataType(POINT_RADIUS_CURVE, CUSTOMDATATYPE_SPLINE));
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetKnotCount(), 2);
  EXPECT_TRUE(Knots().empty());

  // Each row sets the shape, pick mode and weight switch, then asks about one id. Rows come mostly
  // in pairs that change one input: the seed is enabled for pick mode 1 but not 2, and the weights
  // need the switch on as well as pick mode 1.
  const struct {
    Int32 shape, pick;
    bool useWeights;
    Int32 id;
    bool enabled;
  } cases[] = {
      {1, 0, false, POINT_SHAPE_PICK_MODE, false},   {100, 0, false, POINT_SHAPE_PICK_MODE, true},
      {101, 1, false, POINT_SHAPE_SEED, true},       {101, 2, false, POINT_SHAPE_SEED, false},
      {1, 2, false, POINT_SHAPE_USE_WEIGHTS, true},  {1, 0, true, POINT_SHAPE_USE_WEIGHTS, false},
      {1, 1, true, POINT_SHAPE_WEIGHTS, true},       {1, 1, false, POINT_SHAPE_WEIGHTS, false},
      {100, 0, false, POINT_STEP_SIZE, false},       {5, 0, false, POINT_STEP_SIZE, true},
  };
  for (const auto& c : cases) {
    bc->SetInt32(POINT_SHAPE, c.shape);
    bc->SetInt32(POINT_SHAPE_PICK_MODE, c.pick);
    bc->SetBool(POINT_SHAPE_USE_WEIGHTS, c.useWeights);
    // Starts false so that the check below proves the call set it; the unknown id further down
    // starts from true for the opposite reason.
    bool handled = false;
    EXPECT_EQ(GetPointShapeEnabling(emitter, c.id, handled), c.enabled) << c.id << " shape " << c.shape;
    EXPECT_TRUE(handled);
  }
  bool handled = true;
  // An id outside the block is reported as enabled but not handled, which leaves the decision to
  // the caller.
  EXPECT_TRUE(GetPointShapeEnabling(emitter, 12345, handled));
  EXPECT_FALSE(handled);
}

TEST_F(PointShapesTest, UpgradesByLevel) {
  BaseObject* shape = AddShape("Shape");
  // Each row is a file level with the results expected from it. The old link becomes a list only
  // at 1000024, the step size goes from 1.0 to 100.0 up to 1000026 but not at 1000100, and the
  // legacy value is still scaled at 1000100 but not at 1000124.
  const struct {
    Int32 level;
    bool listed;
    Float stepSize, legacy;
  } cases[] = {{1000024, true, 100.0, 100.0}, {1000026, false, 100.0, 100.0}, {1000100, false, 1.0, 100.0},
               {1000124, false, 1.0, 1.0}};
  for (const auto& c : cases) {
    // All rows share one container, so the previous row's results are undone first. Otherwise the
    // list made at 1000024 would still be there for the levels that expect none.
    bc->RemoveData(POINT_SHAPE_LIST);
    bc->SetLink(POINT_SHAPE_LEGACY_LINK, shape);
    bc->SetFloat(POINT_STEP_SIZE, 1.0);
    bc->SetFloat(POINT_LEGACY_SCALED, 1.0);
    UpgradePointShapeSettings(emitter, nullptr, c.level);
    const auto* list = static_cast<const InExcludeData*>(bc->GetCustomDataType(POINT_SHAPE_LIST, CUSTOMDATATYPE_INEXCLUDE_LIST));
    EXPECT_EQ(list != nullptr, c.listed) << c.level;
    if (list) { EXPECT_EQ(list->ObjectFromIndex(doc, 0), shape); }
    EXPECT_DOUBLE_EQ(bc->GetFloat(POINT_STEP_SIZE), c.stepSize) << c.level;
    EXPECT_DOUBLE_EQ(bc->GetFloat(POINT_LEGACY_SCALED), c.legacy) << c.level;
  }
}

TEST_F(PointShapesTest, SwitchingWeightsOnSplitsTheRangeOnce) {
  ListShapes({AddShape("A"), AddShape("B"), AddShape("C"), AddShape("D")});
  bc->SetInt32(POINT_SHAPE, POINT_SHAPE_CUSTOM_LIST);
  SetUseWeights();
  // Four shapes need three dividers, at 1/4, 2/4 and 3/4; the last range runs on to the end.
  EXPECT_EQ(Knots(), (std::vector<Float>{0.25, 0.5, 0.75}));
  SetWeights({0.1, 0.9});
  SetUseWeights();
  EXPECT_EQ(Knots(), (std::vector<Float>{0.1, 0.9}));  // the user's knots stay

  BaseContainer empty;
  // A count of 1 still yields one knot, at 0.5, rather than an empty gradient.
  InitShapeWeightGradient(&empty, 1);
  std::vector<Float> single;
  ReadShapeWeightPositions(&empty, single);
  EXPECT_EQ(single, std::vector<Float>{0.5});
}

TEST_F(PointShapesTest, CustomShapesSkipThoseThatContainTheEmitter) {
  BaseObject* parent = AddShape("Parent");
  BaseObject* inner = BaseObject::Alloc(Onull);
  inner->SetName(String("Inner"));
  inner->InsertUnder(parent);
  BaseObject* sphere = AddShape("Sphere");
  // Here inner plays the emitter, so the list holds its parent, itself, an unrelated object and an
  // empty entry. Only the unrelated sphere may remain.
  ListShapes({parent, inner, sphere, nullptr});
  std::vector<BaseObject*> shapes;
  hosttest::ClearConsole();
  CollectCustomShapes(inner, doc, POINT_SHAPE_CUSTOM_LIST, bc, true, shapes);
  EXPECT_EQ(shapes, std::vector<BaseObject*>{sphere});

  shapes.clear();
  BaseObject* child1 = AddShape("C1", emitter);
  BaseObject* child2 = BaseObject::Alloc(Onull);
  child2->InsertUnderLast(emitter);
  // The list from above is still in the container, so this also shows that child mode ignores it
  // and returns the emitter's children in hierarchy order.
  CollectCustomShapes(emitter, doc, POINT_SHAPE_CUSTOM_CHILDREN, bc, false, shapes);
  EXPECT_EQ(shapes, (std::vector<BaseObject*>{child1, child2}));
  shapes.clear();
  // Shape 1 is not a custom mode, so nothing is collected although both a list and children exist.
  CollectCustomShapes(emitter, doc, 1, bc, false, shapes);
  EXPECT_TRUE(shapes.empty());
}

TEST_F(PointShapesTest, PicksByModeAndWeights) {
  ShapePicker cyclic;
  cyclic.shapeCount = 3;
  cyclic.pointCount = 6;
  // Copied so that the two pickers differ in mode alone. With 3 shapes and 6 points, cyclic wraps
  // after every third point, while ranges gives each shape two consecutive points.
  ShapePicker ranges = cyclic;
  ranges.mode = SHAPE_PICK_RANGES;
  std::vector<Int32> cyclicPicks, rangePicks;
  for (Int32 p = 0; p < 6; ++p) {
    cyclicPicks.push_back(cyclic.Pick(p));
    rangePicks.push_back(ranges.Pick(p));
  }
  EXPECT_EQ(cyclicPicks, (std::vector<Int32>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(rangePicks, (std::vector<Int32>{0, 0, 1, 1, 2, 2}));
  ShapePicker none;
  // With no shapes to choose from the pick is -1, so callers must check before using it as an
  // index.
  EXPECT_EQ(none.Pick(0), -1);

  // Knots given out of order are read back sorted, and the last of the three shapes gets the
  // closing bound 1.0.
  SetWeights({0.7, 0.2});
  bc->SetBool(POINT_SHAPE_USE_WEIGHTS, true);
  ShapePicker weighted;
  weighted.shapeCount = 3;
  weighted.ReadWeights(bc);
  EXPECT_EQ(weighted.weights, (std::vector<Float>{0.2, 0.7, 1.0}));
  // Three shapes use two dividers, so 0.3 and 0.4 are dropped and 1.0 closes the last range.
  SetWeights({0.1, 0.2, 0.3, 0.4});
  ShapePicker more;
  more.shapeCount = 3;
  more.ReadWeights(bc);
  EXPECT_EQ(more.weights, (std::vector<Float>{0.1, 0.2, 1.0}));

  // Random picks of one point id repeat after reseeding and stay in range.
  ShapePicker random;
  random.mode = SHAPE_PICK_RANDOM;
  random.shapeCount = 3;
  random.Reseed(7, 1);
  const Int32 first = random.Pick(0);
  random.Reseed(7, 1);
  EXPECT_EQ(random.Pick(0), first);
  for (Int32 id = 0; id < 50; ++id) {
    random.Reseed(id, 1);
    const Int32 pick = random.Pick(id);
    EXPECT_GE(pick, 0);
    EXPECT_LT(pick, 3);
  }
}

TEST_F(PointShapesTest, RadiusVariationStaysInRange) {
  bc->SetFloat(POINT_RADIUS_SCALE, 2.0);
  // Without a curve and before any variation is set, the result is just radius times scale: 3.0 *
  // 2.0.
  bc->RemoveData(POINT_RADIUS_CURVE);
  RadiusVariation exact;
  exact.Read(bc);
  EXPECT_DOUBLE_EQ(exact.Apply(3.0), 6.0);
  bc->SetFloat(POINT_RADIUS_VARIATION, 0.5);
  RadiusVariation varied, again;
  varied.Read(bc);
  again.Read(bc);
  // Scale 2.0 with variation 0.5 spans 2.0 * 0.5 to 2.0 * 1.5, hence 1 to 3. Two separate
  // instances reseeded with the same id must agree, so a point keeps its radius between
  // evaluations.
  for (Int32 id = 0; id < 100; ++id) {
    varied.Reseed(id);
    again.Reseed(id);
    const Float r = varied.Apply(1.0);
    EXPECT_GE(r, 1.0);
    EXPECT_LT(r, 3.0);
    EXPECT_DOUBLE_EQ(again.Apply(1.0), r);
  }
}

}  // namespace

}  // namespace point_shapes_test
