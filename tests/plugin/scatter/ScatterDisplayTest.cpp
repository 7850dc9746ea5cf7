// The scatter object in the viewport: what each display mode draws through the host view,
// the colours, when the cached display points are made again, and the display lists of
// request 1096.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "c4d.h"
#include "c4d_basedraw.h"
#include "host_testing_views.h"
#include "plugin/viewport/OstrelViewportDisplay.h"
#include "ScatterTestFixture.h"

namespace scatter_display_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace scatter_fixture;
using Kind = hosttest::ViewDrawCall::Kind;

class ScatterDisplayTest : public OstrelScatterTest {
protected:
  void SetUp() override {
    OstrelScatterTest::SetUp();
    SetSurface(2.0);
    Data()->SetInt32(SCATTER_COUNT, 3);
    bd = doc->GetActiveBaseDraw();
    ASSERT_NE(bd, nullptr);
  }
  // A cube of side 2 under the scatter object, optionally with its own display colour.
  BaseObject* AddCube(const Vector* color = nullptr) {
    BaseObject* cube = BaseObject::Alloc(Ocube);
    cube->GetDataInstance()->SetVector(PRIM_CUBE_LEN, Vector(2));
    if (color) {
      cube->GetDataInstance()->SetInt32(ID_BASEOBJECT_USECOLOR, ID_BASEOBJECT_USECOLOR_ALWAYS);
      cube->GetDataInstance()->SetVector(ID_BASEOBJECT_COLOR, *color);
    }
    doc->InsertObject(cube, scatter, nullptr);
    doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
    return cube;
  }
  std::vector<hosttest::ViewDrawCall> Draw(DRAWRESULT expected = DRAWRESULT_OK) {
    hosttest::ClearViewDrawCalls(bd);
    EXPECT_EQ(hosttest::DrawObjectPass(scatter, DRAWPASS_OBJECT, bd), expected);
    return hosttest::ViewDrawCalls(bd);
  }
  static size_t Count(const std::vector<hosttest::ViewDrawCall>& calls, Kind kind) {
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.kind == kind; }));
  }
  // Request 1096 in its update (fill false) or fill phase.
  void Request1096(ViewportDisplayList& list, bool fill) {
    OstrelRequest request(1096);
    request.Data().SetVoid(OSTREL_REQUEST_ARG1, &list);
    request.Data().SetBool(OSTREL_REQUEST_ARG2, fill);
    request.Send(scatter);
  }

  BaseDraw* bd = nullptr;
};

}  // namespace

TEST_F(ScatterDisplayTest, EveryDisplayModeDrawsItsPrimitives) {
  AddCube();
  const struct {
    Int32 mode;
    size_t handles, lines, polys, pointArrays, ends;
  } cases[] = {
      {1, 3, 0, 0, 0, 0},       // a handle per point
      {2, 0, 9, 0, 1, 0},       // the points and three axes each
      {3, 0, 36, 0, 0, 0},      // twelve box lines per point
      {4, 0, 72, 0, 0, 0},      // the cube's 24 polygon sides per point
      {5, 0, 0, 18, 0, 1},      // its six quadrangles per point, then the closing call
  };
  for (const auto& c : cases) {
    Data()->SetInt32(SCATTER_DISPLAY_MODE, c.mode);
    const auto calls = Draw();
    EXPECT_EQ(Count(calls, Kind::Handle), c.handles) << c.mode;
    EXPECT_EQ(Count(calls, Kind::Line), c.lines) << c.mode;
    EXPECT_EQ(Count(calls, Kind::Poly), c.polys) << c.mode;
    EXPECT_EQ(Count(calls, Kind::PointArray), c.pointArrays) << c.mode;
    EXPECT_EQ(Count(calls, Kind::EndPolygons), c.ends) << c.mode;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, Kind::ShadingState) << c.mode;
    EXPECT_EQ(calls.back().value, -1) << c.mode;
    if (c.mode == 3) {
      for (const auto& call : calls)
        if (call.kind == Kind::Line) {
          EXPECT_EQ(call.flags, NOCLIP_D);
        }
    }
    if (c.mode == 5) {
      EXPECT_EQ(Count(calls, Kind::ShadingState), 2u);
      const ScatterPointData& points = Object()->GetDrawPoints();
      // The cube's corners lie one unit around each point.
      for (const auto& call : calls)
        if (call.kind == Kind::Poly)
          for (const Vector& p : call.worldPoints) {
            bool near = false;
            for (UInt32 i = 0; i < points.count; ++i)
              near = near || (p - points.matrices[i].off).GetLength() <= std::sqrt(3.0) + 1e-9;
            EXPECT_TRUE(near);
          }
    }
  }
  // Off: nothing is drawn.
  Data()->SetInt32(SCATTER_DISPLAY_MODE, 0);
  EXPECT_TRUE(Draw(DRAWRESULT_SKIP).empty());
}

TEST_F(ScatterDisplayTest, AxesAreScaledWithTheirPoint) {
  Data()->SetInt32(SCATTER_DISPLAY_MODE, 2);
  Data()->SetBool(SCATTER_SCALE_UNIFORM, false);
  Data()->SetVector(SCATTER_SCALE, Vector(2, 1, 1));
  const auto calls = Draw();
  bool red = false;
  for (const auto& call : calls)
    if (call.kind == Kind::Line && call.pen == Vector(1, 0, 0)) {
      red = true;
      EXPECT_NEAR((call.worldPoints[1] - call.worldPoints[0]).GetLength(), 20.0, 1e-9);
    }
  EXPECT_TRUE(red);
  // Without points the axes mode still draws (and closes its view state), but no point.
  Data()->SetInt32(SCATTER_COUNT, 0);
  scatter->SetDirty(DIRTYFLAGS_DATA);
  const auto empty = Draw();
  EXPECT_EQ(Count(empty, Kind::PointArray) + Count(empty, Kind::Line), 0u);
  ASSERT_FALSE(empty.empty());
  EXPECT_EQ(empty.back().kind, Kind::ShadingState);
}

TEST_F(ScatterDisplayTest, PointColoursFollowTheColourMode) {
  const Vector red(1, 0, 0);
  auto handlePens = [&] {
    std::vector<Vector> pens;
    for (const auto& call : Draw())
      if (call.kind == Kind::Handle) pens.push_back(call.pen);
    return pens;
  };
  // Colour mode 1 without shapes: black.
  Data()->SetInt32(SCATTER_DISPLAY_COLOR_MODE, 1);
  EXPECT_EQ(handlePens(), std::vector<Vector>(3, Vector()));
  // A red shape paints its points in modes 1 and 2; mode 0 takes the object's colour.
  AddCube(&red);
  EXPECT_EQ(handlePens(), std::vector<Vector>(3, red));
  Data()->SetInt32(SCATTER_DISPLAY_COLOR_MODE, 2);
  EXPECT_EQ(handlePens(), std::vector<Vector>(3, red));
  Data()->SetInt32(SCATTER_DISPLAY_COLOR_MODE, 0);
  EXPECT_EQ(handlePens(), std::vector<Vector>(3, Vector()));
}

TEST_F(ScatterDisplayTest, ShadedShapesLeaveTheUserObjectsAsTheyAre) {
  // An editable shape without smoothing tag: the shaded display smooths a copy.
  PolygonObject* shape = Plane(2.0);
  doc->InsertObject(shape, scatter, nullptr);
  Data()->SetInt32(SCATTER_DISPLAY_MODE, 5);
  EXPECT_EQ(Count(Draw(), Kind::Poly), 3u);
  ViewportDisplayList list;
  Request1096(list, false);
  Request1096(list, true);
  ASSERT_EQ(list.displayData.size(), 1u);
  EXPECT_NE(list.displayData[0]->normals, nullptr);
  EXPECT_EQ(shape->GetTag(Tphong), nullptr);
}

TEST_F(ScatterDisplayTest, HiddenShapesAndMissingPointsDrawNothing) {
  BaseObject* cube = AddCube();
  cube->SetEditorMode(MODE_OFF);
  for (Int32 mode : {3, 4, 5}) {
    Data()->SetInt32(SCATTER_DISPLAY_MODE, mode);
    const auto calls = Draw();
    EXPECT_EQ(Count(calls, Kind::Line) + Count(calls, Kind::Poly), 0u) << mode;
  }
  // Display points without matrices: nothing, not even the closing call.
  Object()->DrawPointsForTest().Reset();
  hosttest::ClearViewDrawCalls(bd);
  Object()->DrawShapesShaded(bd, scatter, 2, Vector());
  Object()->DrawPoints(bd, 2, Vector());
  EXPECT_TRUE(hosttest::ViewDrawCalls(bd).empty());
}

TEST_F(ScatterDisplayTest, WithoutSurfaceNothingIsDrawnAndTheNoticeGoes) {
  Data()->SetLink(SCATTER_SURFACE, nullptr);
  Data()->SetBool(SCATTER_NOTICE_SHOWN, true);
  Data()->SetString(SCATTER_NOTICE, String("old"));
  Draw(DRAWRESULT_SKIP);
  EXPECT_FALSE(Data()->GetBool(SCATTER_NOTICE_SHOWN));
  EXPECT_EQ(Data()->GetString(SCATTER_NOTICE).GetUtf8(), "");
}

TEST_F(ScatterDisplayTest, InsideAGeneratorOfItsChildrenItIsNotDrawn) {
  BaseObject* outer = BaseObject::Alloc(kOstrelScatterObjectId);
  doc->InsertObject(outer, nullptr, nullptr);
  scatter->Remove();
  doc->InsertObject(scatter, outer, nullptr);
  EXPECT_TRUE(Draw(DRAWRESULT_SKIP).empty());
  ViewportDisplayList list;
  list.drawMode = 7;
  Request1096(list, false);
  EXPECT_EQ(list.drawMode, 0);
}

TEST_F(ScatterDisplayTest, PointsAreMadeAgainOnlyWhenSomethingChanged) {
  BaseObject* cube = AddCube();
  ViewportDisplayList list;
  const struct {
    const char* what;
    std::function<void()> change;
    Int32 version;
  } steps[] = {
      {"first", [] {}, 1},
      {"nothing changed", [] {}, 1},
      {"display fraction", [&] { Data()->SetFloat(SCATTER_DISPLAY_FRACTION, 0.5); }, 2},
      {"display mode", [&] { Data()->SetInt32(SCATTER_DISPLAY_MODE, 2); }, 3},
      {"a moved child", [&] { cube->SetMg(MatrixMove(Vector(5, 0, 0))); }, 4},
      {"nothing changed again", [] {}, 4},
  };
  for (const auto& step : steps) {
    step.change();
    Request1096(list, false);
    EXPECT_EQ(list.changeCount, step.version) << step.what;
  }
  // Switching to a shape mode builds the shape records.
  Data()->SetInt32(SCATTER_DISPLAY_MODE, 3);
  Request1096(list, false);
  ASSERT_EQ(Object()->GetShapeDisplays().size(), 1u);
  EXPECT_EQ(Object()->GetShapeDisplays()[0]->boxes.size(), 1u);
}

TEST_F(ScatterDisplayTest, DisplayListsOfEveryMode) {
  AddCube();
  const struct {
    Int32 mode;
    Int32 drawMode;
    bool instanced;
    UInt32 kind;
    Int32 vertices, indices;
    size_t instances;
  } cases[] = {
      {1, 2, false, 0, 3, 0, 0},   // the points
      {2, 3, false, 1, 18, 0, 0},  // six vertices per point
      {3, 1, true, 1, 8, 24, 3},   // the cube's box, once per point
      {4, 3, true, 1, 8, 48, 3},   // the cube's points and sides
      {5, 5, true, 2, 8, 36, 3},   // its triangles
  };
  for (const auto& c : cases) {
    Data()->SetInt32(SCATTER_DISPLAY_MODE, c.mode);
    ViewportDisplayList list;
    Request1096(list, false);
    EXPECT_EQ(list.drawMode, c.drawMode) << c.mode;
    EXPECT_FALSE(list.filled) << c.mode;
    EXPECT_EQ(list.transform, Matrix()) << c.mode;
    Request1096(list, true);
    ASSERT_EQ(list.displayData.size(), 1u) << c.mode;
    const ViewportDisplayData& data = *list.displayData[0];
    EXPECT_EQ(data.drawMode, c.kind) << c.mode;
    EXPECT_EQ(data.vertexCount, c.vertices) << c.mode;
    EXPECT_EQ(data.indexCount, c.indices) << c.mode;
    EXPECT_EQ(data.instances.size(), c.instances) << c.mode;
    // The shape modes place the batch at the points.
    EXPECT_EQ(!data.instances.empty(), c.instanced) << c.mode;
    if (c.mode == 5) {
      EXPECT_NE(data.normals, nullptr);
      // Each instance in its point's colour (colour mode 2).
      const ViewportDisplayInstance& first = data.instances[0];
      EXPECT_NE(Vector32(first.color[0], first.color[1], first.color[2]), Vector32(0, 0, 0));
    }
    if (c.mode == 2) {
      ASSERT_NE(data.colors, nullptr);
      EXPECT_EQ(data.colors[0], Vector32(1, 0, 0));
      EXPECT_EQ(data.colors[5], Vector32(0, 0, 1));
    }
  }
  // Colour mode 0 outside the axes: one colour for the whole object.
  Data()->SetInt32(SCATTER_DISPLAY_MODE, 1);
  Data()->SetInt32(SCATTER_DISPLAY_COLOR_MODE, 0);
  ViewportDisplayList list;
  Request1096(list, false);
  EXPECT_TRUE(list.filled);
  // The shapes' instances then carry no colours of their own.
  Data()->SetInt32(SCATTER_DISPLAY_MODE, 5);
  ViewportDisplayList boxes;
  Request1096(boxes, false);
  Request1096(boxes, true);
  ASSERT_EQ(boxes.displayData.size(), 1u);
  ASSERT_FALSE(boxes.displayData[0]->instances.empty());
  for (const ViewportDisplayInstance& instance : boxes.displayData[0]->instances)
    EXPECT_EQ(Vector32(instance.color[0], instance.color[1], instance.color[2]), Vector32(0, 0, 0));
}

TEST_F(ScatterDisplayTest, ARenderThreadAsksForPointsWhileTheViewDraws) {
  auto* plane = static_cast<PolygonObject*>(Data()->GetLink(SCATTER_SURFACE, doc));
  Data()->SetInt32(SCATTER_COUNT, 500);
  std::thread render([&] {
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Request1901(scatter)->count, 500u);
  });
  for (int i = 0; i < 20; ++i) {
    plane->SetDirty(DIRTYFLAGS_DATA);  // the view makes its points and samplers again
    EXPECT_EQ(Count(Draw(), Kind::Handle), 500u);
  }
  render.join();
}

TEST_F(ScatterDisplayTest, DisplayListBoxesSitWhereTheViewDrawsThem) {
  // A turned, stretched shape: both roads place its box corners at the same spots.
  BaseObject* cube = AddCube();
  cube->GetDataInstance()->SetVector(PRIM_CUBE_LEN, Vector(2, 4, 6));
  cube->SetMg(Matrix(Vector(7, 0, 0), Vector(0, 0, -1), Vector(0, 1, 0), Vector(1, 0, 0)));
  doc->ExecutePasses(nullptr, false, false, true, BUILDFLAGS_NONE);
  Data()->SetInt32(SCATTER_DISPLAY_MODE, 3);
  std::vector<Vector> drawn;
  for (const auto& call : Draw())
    if (call.kind == Kind::Line) drawn.insert(drawn.end(), call.worldPoints.begin(), call.worldPoints.end());
  ViewportDisplayList list;
  Request1096(list, false);
  Request1096(list, true);
  ASSERT_EQ(list.displayData.size(), 1u);
  const ViewportDisplayData& data = *list.displayData[0];
  ASSERT_FALSE(data.instances.empty());
  const Float32* t = data.instances[0].transform;
  const Matrix point(Vector(t[0], t[1], t[2]), Vector(t[3], t[4], t[5]), Vector(t[6], t[7], t[8]), Vector(t[9], t[10], t[11]));
  for (Int32 k = 0; k < data.vertexCount; ++k) {
    const Vector p = point * Vector(data.positions[k].x, data.positions[k].y, data.positions[k].z);
    const bool found = std::any_of(drawn.begin(), drawn.end(), [&](const Vector& q) { return (p - q).GetLength() < 1e-4; });
    EXPECT_TRUE(found) << k;
  }
}

}  // namespace scatter_display_test
