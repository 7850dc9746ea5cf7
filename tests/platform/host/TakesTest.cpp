// Takes: the current take's overrides in the document, those of the takes above it first, the
// main take's values back when it is chosen again, and a document copy with its takes.
#include <gtest/gtest.h>
#include "c4d.h"
#include "c4d_takes.h"
#include "host_testing.h"

namespace takes_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kSize = 1000, kWeight = 1001;

class Takes : public ::testing::Test {
protected:
  void SetUp() override {
    doc = BaseDocument::Alloc();
    op = BaseObject::Alloc(Onull);
    op->SetName(String("Box"));
    doc->InsertObject(op, nullptr, nullptr);
    Set(kSize, 1.0);
    Set(kWeight, 10.0);
    takes = doc->GetTakeData();
    // Main → Wide (size 2, weight 20) → Wider (size 3).
    wide = takes->AddTake(String("Wide"));
    wide->FindOrAddOverrideParam(takes, op, DescID(kSize), GeData(2.0));
    wide->FindOrAddOverrideParam(takes, op, DescID(kWeight), GeData(20.0));
    wider = takes->AddTake(String("Wider"), wide);
    wider->FindOrAddOverrideParam(takes, op, DescID(kSize), GeData(3.0));
  }
  void TearDown() override {
    BaseDocument::Free(doc);
    HostTestResetRegistry();
    HostTestResetDocuments();
  }
  void Set(Int32 id, Float value) { op->SetParameter(DescID(id), GeData(value), DESCFLAGS_SET_NONE); }
  static Float Get(BaseObject* object, Int32 id) {
    GeData value;
    object->GetParameter(DescID(id), value, DESCFLAGS_GET_NONE);
    return value.GetFloat();
  }
  BaseDocument* doc = nullptr;
  BaseObject* op = nullptr;
  TakeData* takes = nullptr;
  BaseTake* wide = nullptr;
  BaseTake* wider = nullptr;
};

TEST_F(Takes, TheCurrentTakeShowsItsOverridesOverThoseAboveIt) {
  const struct {
    const char* take;
    Float size, weight;
  } cases[] = {{"Wider", 3.0, 20.0}, {"Wide", 2.0, 20.0}, {"Main", 1.0, 10.0}, {"Wider", 3.0, 20.0}, {"Main", 1.0, 10.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.take);
    BaseTake* take = String(c.take) == String("Wide") ? wide : String(c.take) == String("Wider") ? wider : takes->GetMainTake();
    ASSERT_TRUE(takes->SetCurrentTake(take));
    EXPECT_EQ(takes->GetCurrentTake(), take);
    EXPECT_DOUBLE_EQ(Get(op, kSize), c.size);
    EXPECT_DOUBLE_EQ(Get(op, kWeight), c.weight);
  }
  // The main take keeps nothing once it is current again; a take of another tree is refused.
  EXPECT_EQ(takes->GetMainTake()->GetOverrideCount(), 0);
  TakeData other;
  EXPECT_FALSE(takes->SetCurrentTake(other.AddTake(String("Elsewhere"))));
  EXPECT_EQ(takes->GetCurrentTake(), takes->GetMainTake());
}

TEST_F(Takes, AnOverrideOfATakeInForceShowsAtOnceAndOneOfAnotherWaits) {
  ASSERT_TRUE(takes->SetCurrentTake(wider));
  wide->FindOrAddOverrideParam(takes, op, DescID(kWeight), GeData(25.0));  // above the current take
  EXPECT_DOUBLE_EQ(Get(op, kWeight), 25.0);
  BaseTake* narrow = takes->AddTake(String("Narrow"));
  narrow->FindOrAddOverrideParam(takes, op, DescID(kSize), GeData(0.5));  // not in force
  EXPECT_DOUBLE_EQ(Get(op, kSize), 3.0);
  ASSERT_TRUE(takes->SetCurrentTake(narrow));
  EXPECT_DOUBLE_EQ(Get(op, kSize), 0.5);
  EXPECT_DOUBLE_EQ(Get(op, kWeight), 10.0);
}

TEST_F(Takes, ACopyOfTheDocumentHasTheSameTakeCurrentOverItsOwnElements) {
  ASSERT_TRUE(takes->SetCurrentTake(wider));
  BaseDocument* copy = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_NONE, nullptr));
  ASSERT_NE(copy, nullptr);
  TakeData* copied = copy->GetTakeData();
  BaseObject* box = copy->GetFirstObject();
  EXPECT_EQ(copied->GetCurrentTake()->GetName(), String("Wider"));
  EXPECT_DOUBLE_EQ(Get(box, kSize), 3.0);
  // The copy's takes override the copy's object, not the original.
  ASSERT_TRUE(copied->SetCurrentTake(copied->GetMainTake()));
  EXPECT_DOUBLE_EQ(Get(box, kSize), 1.0);
  EXPECT_DOUBLE_EQ(Get(box, kWeight), 10.0);
  EXPECT_DOUBLE_EQ(Get(op, kSize), 3.0);
  BaseDocument::Free(copy);
}

}  // namespace

}  // namespace takes_test
