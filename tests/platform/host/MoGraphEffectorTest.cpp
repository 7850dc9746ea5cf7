// The host's plain effector: the points a generator hands it move by its position offset
// times the call's strength and, with its colour switch on, take its colour.
#include <gtest/gtest.h>

#include "c4d.h"
#include "c4d_mograph.h"
#include "host_testing.h"

namespace mograph_effector_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class PlainEffector : public ::testing::Test {
 protected:
  void SetUp() override {
    effector = BaseObject::Alloc(Omgplain);
    ASSERT_NE(effector, nullptr);
    data = MoData::Alloc();
    data->SetCount(2);
    data->AddArray(MODATA_MATRIX, 25);
    data->AddArray(MODATA_COLOR, 3);
    Matrices()[1].off = Vector(5, 0, 0);
  }
  void TearDown() override {
    MoData::Free(data);
    BaseObject::Free(effector);
    HostTestResetRegistry();
  }
  Matrix* Matrices() { return static_cast<Matrix*>(data->GetArray(MODATA_MATRIX)); }
  Vector* Colors() { return static_cast<Vector*>(data->GetArray(MODATA_COLOR)); }
  void Execute(Float strength) {
    EffectorMessage message{nullptr, data, strength, 0};
    EXPECT_TRUE(effector->Message(MSG_EXECUTE_EFFECTOR, &message));
  }

  BaseObject* effector = nullptr;
  MoData* data = nullptr;
};

}  // namespace

TEST_F(PlainEffector, IsAnEffectorThatChangesNothingByDefault) {
  EXPECT_TRUE(effector->IsInstanceOf(Obaseeffector));
  Execute(1.0);
  EXPECT_EQ(Matrices()[1].off, Vector(5, 0, 0));
  EXPECT_EQ(Colors()[0], Vector());
}

TEST_F(PlainEffector, MovesByItsOffsetTimesTheStrengthAndColoursOnlyWhenSwitchedOn) {
  BaseContainer* bc = effector->GetDataInstance();
  bc->SetVector(ID_MG_BASEEFFECTOR_POSITION, Vector(0, -100, 0));
  Execute(0.5);
  EXPECT_EQ(Matrices()[0].off, Vector(0, -50, 0));
  EXPECT_EQ(Matrices()[1].off, Vector(5, -50, 0));
  EXPECT_EQ(Colors()[1], Vector()) << "the colour switch is off";
  bc->SetBool(ID_MG_BASEEFFECTOR_POSITION_ACTIVE, false);
  bc->SetBool(ID_MG_BASEEFFECTOR_COLOR_ACTIVE, true);
  bc->SetVector(ID_MG_BASEEFFECTOR_COLOR, Vector(1, 0, 0));
  Execute(1.0);
  EXPECT_EQ(Matrices()[0].off, Vector(0, -50, 0)) << "the position switch is off";
  EXPECT_EQ(Colors()[0], Vector(1, 0, 0));
}

}  // namespace mograph_effector_test
