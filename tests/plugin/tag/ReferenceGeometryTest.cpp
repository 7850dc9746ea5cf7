// The recorded reference pose: recording from polygon objects, the saved form and its
// refusal of bad counts, copies and the status text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "c4d.h"
#include "c4d_baseobject.h"
#include "c4d_hyperfile.h"
#include "c4d_memory.h"
#include "plugin/objects/ReferenceGeometry.h"
#include "plugin/util/host/HostConversions.h"

namespace reference_geometry_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

PolygonObject* QuadAndTriangle() {
  PolygonObject* mesh = PolygonObject::Alloc(4, 2);
  const Vector points[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int i = 0; i < 4; ++i) mesh->GetPointW()[i] = points[i];
  mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
  mesh->GetPolygonW()[1] = CPolygon(0, 1, 2);
  return mesh;
}

TEST(ReferenceGeometryTest, RecordsPointsFlippedAndNormalsPerCorner) {
  PolygonObject* mesh = QuadAndTriangle();
  ReferenceGeometry record;
  ASSERT_TRUE(RecordReferenceGeometry(mesh, record));
  EXPECT_EQ(record.refPointCount, 4);
  EXPECT_EQ(record.refNormalCount, 7);  // 4 quad corners + 3 triangle corners
  EXPECT_EQ(record.refPoints[2], -1.0f);  // z negated
  // The flat mesh has one face normal along z; every recorded corner holds it with z negated.
  Vector32* host = mesh->CreatePhongNormals();
  ASSERT_NE(host, nullptr);
  ASSERT_NEAR(std::fabs(host[0].z), 1.0f, 1e-6f);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(record.refNormals[static_cast<size_t>(i) * 3 + 2], -host[0].z, 1e-6f) << i;
  DeleteMem(host);
  EXPECT_EQ(StringToUtf8(FormatReferenceGeometryStatus(record)), "4 points and 7 normals are stored");
  BaseObject* doomed = mesh;
  BaseObject::Free(doomed);
}

TEST(ReferenceGeometryTest, WriteReadAndCopyKeepEveryFloat) {
  PolygonObject* mesh = QuadAndTriangle();
  ReferenceGeometry record;
  record.RecordFromPolygonObject(mesh);
  HyperFile file;
  ASSERT_TRUE(record.Write(&file));
  file.Rewind();
  ReferenceGeometry read;
  ASSERT_TRUE(read.Read(&file));
  ASSERT_EQ(read.refPointCount, record.refPointCount);
  ASSERT_EQ(read.refNormalCount, record.refNormalCount);
  EXPECT_EQ(std::memcmp(read.refPoints.get(), record.refPoints.get(), 12 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(read.refNormals.get(), record.refNormals.get(), 21 * sizeof(float)), 0);
  ReferenceGeometry copy;
  read.CopyTo(copy);
  EXPECT_EQ(copy.refNormals[20], record.refNormals[20]);

  // Without normals only the count 0 is written.
  ReferenceGeometry pointsOnly;
  pointsOnly.refPoints = std::make_unique<float[]>(3);
  pointsOnly.refPointCount = 1;
  HyperFile small;
  pointsOnly.Write(&small);
  small.Rewind();
  ASSERT_TRUE(read.Read(&small));
  EXPECT_EQ(read.refPointCount, 1);
  EXPECT_EQ(read.refNormals, nullptr);
  BaseObject* doomed = mesh;
  BaseObject::Free(doomed);
}

TEST(ReferenceGeometryTest, ReadRefusesCountsTheStreamCannotHold) {
  struct Case {
    const char* label;
    Int32 count;
    Int32 arrayLength;  // floats actually stored
  };
  const Case cases[] = {
      {"negative", -4, 0},
      {"count × 3 overflows", std::numeric_limits<Int32>::max() / 2, 3},
      {"more than the stream holds", 1000000, 3},
      {"array shorter than the count", 2, 3},
  };
  for (const Case& c : cases) {
    HyperFile file;
    file.WriteInt32(c.count);
    std::vector<float> values(static_cast<size_t>(c.arrayLength), 1.0f);
    if (c.arrayLength) file.WriteArray(values.data(), HYPERFILEARRAY_SREAL, sizeof(float), c.arrayLength);
    file.WriteInt32(0);
    file.Rewind();
    ReferenceGeometry record;
    record.refPoints = std::make_unique<float[]>(3);  // an earlier content goes
    record.refPointCount = 1;
    EXPECT_FALSE(record.Read(&file)) << c.label;
    EXPECT_TRUE(record.IsEmpty()) << c.label;
    EXPECT_EQ(record.refPointCount, 0) << c.label;
  }
}

}  // namespace

}  // namespace reference_geometry_test
