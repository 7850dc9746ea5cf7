// Parameter data types from node descriptions and value maps, locked value groups, and file
// names named in the host's file requests.
#include <gtest/gtest.h>

#include "c4d.h"
#include "host_testing.h"
#include "plugin/util/documents/NodeParameters.h"

namespace node_parameters_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kDescribedObject = 1990201;

// Builds its whole description: vectors with and without a unit, a colour, and an id whose
// first use is a two-level id.
struct DescribedObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<DescribedObject>(); }
  Bool GetDDescription(const GeListNode*, Description* description, DESCFLAGS_DESC& flags) const override {
    BaseContainer metres;
    metres.SetInt32(DESC_UNIT, DESC_UNIT_METER);
    BaseContainer percent;
    percent.SetInt32(DESC_UNIT, DESC_UNIT_PERCENT);
    const BaseContainer none;
    description->SetParameter(DescID(DescLevel(1001, DTYPE_VECTOR, 0)), metres, DescID());
    description->SetParameter(DescID(DescLevel(1002, DTYPE_VECTOR, 0)), none, DescID());
    description->SetParameter(DescID(DescLevel(1003, DTYPE_VECTOR, 0)), percent, DescID());
    description->SetParameter(DescID(DescLevel(1004, DTYPE_REAL, 0)), metres, DescID());
    description->SetParameter(DescID(DescLevel(1005, DTYPE_COLOR, 0), DescLevel(VECTOR_X, DTYPE_REAL, 0)), none, DescID());
    description->SetParameter(DescID(DescLevel(1005, DTYPE_LONG, 0)), none, DescID());
    flags = flags | DESCFLAGS_DESC_LOADED;
    return true;
  }
};

class ContainerParameters : public ::testing::Test {
protected:
  void SetUp() override {
    if (!FindPlugin(kDescribedObject)) {
      ASSERT_TRUE(RegisterObjectPlugin(kDescribedObject, String("Described"), 0, &DescribedObject::Alloc, String(), nullptr, 0));
    }
    node = BaseObject::Alloc(kDescribedObject);
    ASSERT_NE(node, nullptr);
  }
  void TearDown() override { BaseObject::Free(node); }
  BaseObject* node = nullptr;
};

TEST_F(ContainerParameters, DataTypesComeFromTheFirstMatchingParameter) {
  const std::pair<Int32, Int32> cases[] = {
      {1001, kMetreVectorDataType},  // vector in metres
      {1002, 23},                    // vector without a unit
      {1003, 23},                    // vector in percent
      {1004, 19},                    // only vectors report metres
      {1005, 3},                     // the first parameter with that first level decides
      {4242, 0},                     // no match
  };
  for (const auto& [id, type] : cases) EXPECT_EQ(GetParameterDataType(node, id), type) << id;
  EXPECT_EQ(GetParameterDataType(nullptr, 1001), 0);

  // Host objects describe their position in metres and their scale without a unit.
  BaseObject* camera = BaseObject::Alloc(Ocamera);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(GetParameterDataType(camera, 903), kMetreVectorDataType);
  EXPECT_EQ(GetParameterDataType(camera, 905), 23);
  EXPECT_EQ(GetParameterDataType(camera, 900), 130);
  BaseObject::Free(camera);
}

TEST(FilenameParameters, RequestFlagsDecideWhetherTheParameterIsNamed) {
  BaseContainer data;
  const Filename file(String("/textures/wood.png"));
  struct Case {
    Int32 flags;
    bool flag;
    const BaseContainer* container;
    Int32 id;
  };
  const Case cases[] = {{0, true, &data, 1200}, {2, false, &data, 1200}, {4, true, nullptr, -1}, {4 | 2 | 1, false, nullptr, -1}};
  for (const Case& c : cases) {
    FileListRequest request;
    request.flags = c.flags;
    SetFilenameParameter(&data, 1200, file, &request, c.flag);
    ASSERT_EQ(request.entries.size(), 1u) << c.flags;
    const FileListEntry& entry = request.entries[0];
    EXPECT_EQ(entry.file, file);
    EXPECT_EQ(entry.container, c.container) << c.flags;
    EXPECT_EQ(entry.id, c.id) << c.flags;
    EXPECT_EQ(entry.flag, c.flag);
    EXPECT_EQ(entry.channel, -1);
  }
  SetFilenameParameter(&data, 1200, file, nullptr, true);  // no request: nothing to name it in
}

}  // namespace

TEST(ContainerUtils, MapParameterDataType) {
  const std::pair<Int32, Int32> cases[] = {{131, 130}, {3, 23}, {1035785, 23}, {12, 130}, {1000000, 400006000},
                                           {400006001, 400006001}, {1038804, 1038804}, {22, 22}, {133, 400006000}};
  for (const auto& [description, value] : cases) EXPECT_EQ(MapParameterDataType(description), value) << description;
}

TEST(ContainerUtils, LockedVectorFollowsTheChangedComponent) {
  constexpr Int32 V = 10, L = 11;
  struct Case {
    Vector in, out;
  };
  const Case cases[] = {{{1, 1, 5}, {5, 5, 5}}, {{7, 1, 1}, {7, 7, 7}}, {{1, 4, 1}, {4, 4, 4}}};
  for (const Case& c : cases) {
    BaseContainer data;
    data.SetBool(L, true);
    data.SetVector(V, c.in);
    SyncLockedVector(data, V, V, L);
    EXPECT_EQ(data.GetVector(V), c.out);
  }
  BaseContainer data;
  data.SetVector(V, Vector(2, 3, 4));
  SyncLockedVector(data, V, V, L);  // lock off: nothing changes
  EXPECT_EQ(data.GetVector(V), Vector(2, 3, 4));
  data.SetBool(L, true);
  SyncLockedVector(data, L, V, L);
  EXPECT_EQ(data.GetVector(V), Vector(2, 2, 2));
}

TEST(ContainerUtils, LockedFloatPair) {
  constexpr Int32 A = 1, B = 2, L = 3;
  BaseContainer data;
  data.SetFloat(A, 1.0);
  data.SetFloat(B, 2.0);
  SyncLockedFloatPair(data, B, A, B, L);
  EXPECT_EQ(data.GetFloat(A), 1.0);
  data.SetBool(L, true);
  SyncLockedFloatPair(data, B, A, B, L);
  EXPECT_EQ(data.GetFloat(A), 2.0);
  data.SetFloat(A, 5.0);
  SyncLockedFloatPair(data, A, A, B, L);
  EXPECT_EQ(data.GetFloat(B), 5.0);
  data.SetFloat(A, 6.0);
  SyncLockedFloatPair(data, L, A, B, L);
  EXPECT_EQ(data.GetFloat(B), 6.0);
}

}  // namespace node_parameters_test
