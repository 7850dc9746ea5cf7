// The node editor's vector-colour and closure types as the host sees them: values read and
// written through the accessors, equality, order and hash of vector colours, and a closure
// that stores nothing and is never ordered or hashed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "c4d.h"
#include "host_testing_app.h"
#include "maxon/data.h"
#include "plugin/customgui/conversion/OstrelNodeDataTypes.h"
#include "plugin/customgui/conversion/OstrelCustomGuiConversion.h"

namespace node_data_types_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

int ConsoleCount(const std::string& text) {
  int count = 0;
  for (const std::string& line : hosttest::ConsoleLines()) count += line.find(text) != std::string::npos;
  return count;
}

class NodeDataTypesTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterNodeSpaceDataTypes();
    hosttest::ClearConsole();
  }
  void TearDown() override {
    FreeNodeSpaceDataTypes();
    hosttest::ClearConsole();
  }
  static maxon::Data VColor(Int32 type, Vector value) {
    maxon::Data data;
    EXPECT_TRUE(SetVColorData(data, value, type));
    return data;
  }
};

TEST_F(NodeDataTypesTest, AccessorsReadAndWriteVectorColours) {
  ASSERT_TRUE(GetVColorDataType());
  EXPECT_EQ(GetVColorDataType().GetValue().GetId(), NodeSpaceIds::DATATYPE_VCOLOR);

  maxon::Data data(maxon::String("text"));
  ASSERT_TRUE(SetVColorData(data, Vector(0.1, 0.2, 0.3), 2));
  Vector value;
  Int32 type = 0;
  ASSERT_TRUE(GetVColorFromData(data, value, type));
  EXPECT_EQ(value, Vector(0.1, 0.2, 0.3));
  EXPECT_EQ(type, 2);
  ASSERT_TRUE(SetVColorData(data, Vector(1, 1, 1), 1));  // over a vector colour
  ASSERT_TRUE(GetVColorFromData(data, value, type));
  EXPECT_EQ(value, Vector(1, 1, 1));
  EXPECT_EQ(type, 1);
  // A new value is a black colour.
  const iOstrelVColorDataType fresh;
  EXPECT_EQ(fresh.type, 1);
  EXPECT_EQ(fresh.value, Vector());

  // Other content, or none: an error, the outputs untouched.
  for (const maxon::Data& other : {maxon::Data(), maxon::Data(2.5), maxon::Data(maxon::String("x"))}) {
    value = Vector(9, 9, 9);
    type = 9;
    EXPECT_FALSE(GetVColorFromData(other, value, type));
    EXPECT_EQ(value, Vector(9, 9, 9));
    EXPECT_EQ(type, 9);
  }
  // Without the registered type nothing is written.
  FreeNodeSpaceDataTypes();
  EXPECT_FALSE(GetVColorDataType());
  maxon::Data kept(2.5);
  EXPECT_FALSE(SetVColorData(kept, Vector(1, 2, 3), 1));
  EXPECT_EQ(kept, maxon::Data(2.5));
}

// Equal values order EQUAL and hash alike; LESS and GREATER need the type and every
// component on the same side, so unequal values may order EQUAL.
TEST_F(NodeDataTypesTest, VectorColoursOrderOnlyWhenEveryMemberLiesOnOneSide) {
  const Float64 nan = std::numeric_limits<Float64>::quiet_NaN();
  using R = maxon::COMPARERESULT;
  struct Case {
    const char* what;
    Int32 typeA;
    Vector a;
    Int32 typeB;
    Vector b;
    bool equal;
    R order;
  };
  const Case cases[] = {
      {"same", 1, Vector(0.1, 0.2, 0.3), 1, Vector(0.1, 0.2, 0.3), true, R::EQUAL},
      {"type alone", 1, Vector(0, 0, 0), 2, Vector(0, 0, 0), false, R::EQUAL},
      {"all below", 1, Vector(0, 0, 0), 2, Vector(1, 1, 1), false, R::LESS},
      {"all above", 2, Vector(1, 1, 1), 1, Vector(0, 0, 0), false, R::GREATER},
      {"same type, components below", 1, Vector(0, 0, 0), 1, Vector(1, 1, 1), false, R::EQUAL},
      {"one component not below", 1, Vector(0, 5, 0), 2, Vector(1, 1, 1), false, R::EQUAL},
      {"NaN", 1, Vector(nan, 0, 0), 2, Vector(1, 1, 1), false, R::EQUAL},
      {"two NaNs", 1, Vector(nan, 0, 0), 1, Vector(nan, 0, 0), false, R::EQUAL},
  };
  for (const Case& c : cases) {
    const maxon::Data a = VColor(c.typeA, c.a), b = VColor(c.typeB, c.b);
    EXPECT_EQ(a == b, c.equal) << c.what;
    EXPECT_EQ(maxon::CompareData(a, b), c.order) << c.what;
    if (c.equal) {
      EXPECT_EQ(maxon::GetDataHashCode(a), maxon::GetDataHashCode(b)) << c.what;
    }
  }
  // The hash of {1, (0, 0, 0)} and of {2, (0.5, -1, 3)}, worked out apart from the code.
  EXPECT_EQ(maxon::GetDataHashCode(VColor(1, Vector(0, 0, 0))), 0xebe50c0f74170154ULL);
  EXPECT_EQ(maxon::GetDataHashCode(VColor(2, Vector(0.5, -1.0, 3.0))), 0x8c40697d11796509ULL);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

// A refused registration goes back to the host as the module's result, without a line of
// the plug-in's own; the type is left unregistered.
TEST_F(NodeDataTypesTest, ARefusedRegistrationIsAnsweredNotLogged) {
  FreeNodeSpaceDataTypes();
  maxon::Result<maxon::RegistrationHandle> taken = maxon::RegisterDataType(NodeSpaceIds::DATATYPE_VCOLOR, {});
  ASSERT_TRUE(taken);
  EXPECT_FALSE(RegisterNodeSpaceDataTypes());
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  std::move(taken).GetValue().Release();
  EXPECT_FALSE(GetVColorDataType());
  EXPECT_TRUE(RegisterNodeSpaceDataTypes());
  EXPECT_TRUE(GetVColorDataType());
}

TEST_F(NodeDataTypesTest, AClosureStoresNothingAndIsNeverOrdered) {
  const maxon::Result<std::vector<maxon::DataTypeMember>> members = maxon::GetDataTypeMembers(NodeSpaceIds::DATATYPE_CLOSURE);
  ASSERT_TRUE(members);
  EXPECT_TRUE(members.GetValue().empty());
  const maxon::Result<maxon::Data> a = maxon::MakeStructData(NodeSpaceIds::DATATYPE_CLOSURE, maxon::DataDictionary());
  const maxon::Result<maxon::Data> b = maxon::MakeStructData(NodeSpaceIds::DATATYPE_CLOSURE, maxon::DataDictionary());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a.GetValue(), b.GetValue());
  EXPECT_EQ(maxon::CompareData(a.GetValue(), b.GetValue()), maxon::COMPARERESULT::INCOMPARABLE);
  EXPECT_EQ(maxon::GetDataHashCode(a.GetValue()), 0u);
  EXPECT_EQ(ConsoleCount("Stop: Compare not defined."), 1);
  EXPECT_EQ(ConsoleCount("Stop: GetHashCode not defined."), 1);
  EXPECT_TRUE(maxon::GetDataUniqueHashCode(a.GetValue()).IsEmpty());
  EXPECT_EQ(ConsoleCount("Stop: GetUniqueHashCode not defined."), 1);
  // Nor has a vector colour a unique hash.
  EXPECT_TRUE(maxon::GetDataUniqueHashCode(VColor(1, Vector(0.5, 0, 0))).IsEmpty());
  EXPECT_EQ(ConsoleCount("Stop: GetUniqueHashCode not defined."), 2);
  // The vector colour's stored form: "type", then "value".
  const auto vcolor = maxon::GetDataTypeMembers(NodeSpaceIds::DATATYPE_VCOLOR);
  ASSERT_TRUE(vcolor);
  ASSERT_EQ(vcolor.GetValue().size(), 2u);
  EXPECT_EQ(vcolor.GetValue()[0].name, maxon::Id("type"));
  EXPECT_EQ(vcolor.GetValue()[1].name, maxon::Id("value"));
}

}  // namespace

}  // namespace node_data_types_test
