/*
 * Checks that a global rotation can be read from a scaled object, and that the cube, sphere and
 * plane builders return objects of the right extent. Builder results are not put into the
 * document, so each test frees them itself.
 */
#include <gtest/gtest.h>

#include "support/DocFixture.h"
#include "plugin/util/documents/ObjectGeometry.h"
#include "plugin/util/host/Primitives.h"

namespace primitives_test {  // this file's helpers and tests, apart from its neighbours'

using namespace doc_fixture;

class PrimitivesTest : public DocTest {};

TEST_F(PrimitivesTest, GlobalRotationIgnoresScale) {
  BaseObject* plain = Add(Onull, "Plain");
  plain->SetRelRot(Vector(DegToRad(30.0), 0, 0));
  BaseObject* scaled = Add(Onull, "Scaled");
  scaled->SetRelRot(Vector(DegToRad(30.0), 0, 0));
  scaled->SetRelScale(Vector(2.0, 2.0, 2.0));
  Vector a, b;
  GetGlobalRotation(a, plain, plain->GetRotationOrder());
  GetGlobalRotation(b, scaled, scaled->GetRotationOrder());
  EXPECT_NEAR(a.x, DegToRad(30.0), 1e-9);
  EXPECT_NEAR(b.x, a.x, 1e-9);
  EXPECT_NEAR(b.y, a.y, 1e-9);
  EXPECT_NEAR(b.z, a.z, 1e-9);

  BaseObject* work = BaseObject::Alloc(Onull);
  // The optional work object is supplied by the caller, who still owns it afterwards. Its scale
  // must end at 1 although the source has 2.
  GetGlobalRotation(b, scaled, scaled->GetRotationOrder(), work);
  EXPECT_NEAR(b.x, a.x, 1e-9);
  EXPECT_EQ(work->GetRelScale(), Vector(1.0, 1.0, 1.0));
  BaseObject::Free(work);
}

TEST_F(PrimitivesTest, PrimitivesFromTheHostGenerator) {
  // Sizes are full lengths while GetRad returns half: 2 and 6 give 1 and 3. Fractional and
  // negative segment counts must still yield a polygon object.
  BaseObject* cube = MakeCubePrimitive(doc, 1.0, Vector(2.0, 4.0, 6.0), Vector(2.9, 1.0, -1.5));
  ASSERT_NE(cube, nullptr);
  ASSERT_EQ(cube->GetType(), Opolygon);
  const Vector rad = cube->GetRad();
  EXPECT_NEAR(rad.x, 1.0, 1e-9);
  EXPECT_NEAR(rad.z, 3.0, 1e-9);
  BaseObject::Free(cube);
  // The last argument is a radius, so it comes back from GetRad unhalved.
  BaseObject* sphere = MakeSpherePrimitive(doc, 8, 0, 0, 1.0, 5.0);
  ASSERT_NE(sphere, nullptr);
  EXPECT_NEAR(sphere->GetRad().y, 5.0, 1e-6);
  BaseObject::Free(sphere);
  BaseObject* plane = MakePlanePrimitive(doc, 2, 2, 1.0, 10.0, 20.0);
  ASSERT_NE(plane, nullptr);
  EXPECT_NEAR(plane->GetRad().z, 10.0, 1e-9);
  BaseObject::Free(plane);
}

}  // namespace primitives_test
