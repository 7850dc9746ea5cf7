// Deform caches, cameras and maxon arrays.
#include <gtest/gtest.h>
#include "c4d.h"
#include "host_testing.h"

namespace deform_camera_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kLiftId = 1999201;

// Global because the host creates the deformer through Alloc and the test never holds the
// instance.
int liftCalls = 0;

// A deformer that moves every point up by 10.
class Lift : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<Lift>(); }
  // Moves the points in place, so a second call on the same points would lift them by 20. The
  // test's exact difference of 10 therefore also shows that the cache itself was left undeformed.
  Bool ModifyObject(BaseObject*, BaseDocument*, BaseObject* op, const Matrix&, const Matrix&, Float, Int32, BaseThread*) override {
    ++liftCalls;
    auto* points = dynamic_cast<PointObject*>(op);
    if (!points) return false;
    for (Int32 i = 0; i < points->GetPointCount(); ++i) points->GetPointW()[i].y += 10;
    return true;
  }
};

class Modeling : public ::testing::Test {
protected:
  // Runs even when a failed ASSERT leaves the test body early, so the plug-in and the document do
  // not reach the next test.
  void TearDown() override {
    HostTestResetRegistry();
    HostTestResetDocuments();
  }
};

TEST_F(Modeling, DeformersBuildADeformCacheOnTheGeneratorsCache) {
  ASSERT_TRUE(RegisterObjectPlugin(kLiftId, String("Lift"), OBJECT_MODIFIER, &Lift::Alloc, String(), nullptr, 0));
  BaseDocument* doc = BaseDocument::Alloc();
  BaseObject* cube = BaseObject::Alloc(Ocube);
  cube->SetName(String("Cube"));
  cube->SetRelPos(Vector(5, 0, 0));
  doc->InsertObject(cube, nullptr, nullptr);
  // Allocating by this id works only once the plug-in is registered.
  BaseObject* lift = BaseObject::Alloc(kLiftId);
  // A deformer acts on its parent, so it goes under the cube.
  lift->InsertUnder(cube);

  liftCalls = 0;
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  // The cube is parametric and has no points of its own to move; the deform cache hangs on its
  // generated polygon cache, not on the cube.
  auto* cache = static_cast<PolygonObject*>(cube->GetCache());
  ASSERT_NE(cache, nullptr);
  auto* deformed = dynamic_cast<PolygonObject*>(cache->GetDeformCache());
  ASSERT_NE(deformed, nullptr);
  EXPECT_DOUBLE_EQ(deformed->GetPointR()[0].y, cache->GetPointR()[0].y + 10);
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  EXPECT_EQ(cache->GetDeformCache(), deformed);  // nothing changed: kept
  EXPECT_EQ(liftCalls, 1);
  lift->SetDeformMode(false);
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
  EXPECT_EQ(cache->GetDeformCache(), nullptr);

  BaseDocument::Free(doc);
}

TEST_F(Modeling, CameraValues) {
  CameraObject* cam = CameraObject::Alloc();
  ASSERT_NE(cam, nullptr);
  EXPECT_DOUBLE_EQ(cam->GetFocus(), 36.0);
  EXPECT_EQ(cam->GetProjection(), Pperspective);
  cam->SetFocus(50.0);
  GeData d;
  // Read through the parameter as well, which must show the value that the setter stored.
  ASSERT_TRUE(cam->GetParameter(DescID(CAMERA_FOCUS), d));
  EXPECT_DOUBLE_EQ(d.GetFloat(), 50.0);
  EXPECT_TRUE(cam->IsInstanceOf(Ocamera));
  // Free takes its pointer by reference, and a CameraObject pointer cannot bind to a BaseObject
  // pointer reference, hence the extra variable.
  BaseObject* op = cam;
  BaseObject::Free(op);
}

TEST(MaxonBaseArray, GrowsErasesAndCopies) {
  static_assert(sizeof(maxon::BaseArray<int>) == 24);
  maxon::BaseArray<maxon::String> a;
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(a.Append(maxon::String(std::to_string(i))).IsOk());
  EXPECT_EQ(a.GetCount(), 20);
  // Position and count: "0" and "1" go, 18 elements stay and "2" moves to index 0.
  EXPECT_TRUE(a.Erase(0, 2));
  EXPECT_EQ(a[0].GetUtf8(), "2");
  // Valid indices now run from 0 to 17, so 18 is one past the end and nothing is erased.
  EXPECT_FALSE(a.Erase(18, 1));
  maxon::BaseArray<maxon::String> b;
  ASSERT_TRUE(b.CopyFrom(a).IsOk());
  EXPECT_EQ(b.GetCount(), 18);
  // Two elements were erased at the front, so index 17 holds 17 + 2 = 19.
  EXPECT_EQ(b[17].GetUtf8(), "19");
  EXPECT_FALSE(b.Resize(-1).IsOk());
}

}  // namespace

}  // namespace deform_camera_test
