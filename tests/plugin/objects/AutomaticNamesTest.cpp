// Automatic names of elements that stand for a renderer node entry.
#include <gtest/gtest.h>

#include "c4d.h"
#include "host_testing.h"
#include "plugin/objects/AutomaticNames.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/host/HostConversions.h"
#include "support/RegistryFixture.h"

namespace automatic_names_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Any free container id will do, because SetAutomaticName is told where to find the entry's id.
constexpr Int32 kTypeId = 101;

// Plain null objects stand in for drivers, since the naming works from a container value and a
// registry rather than from the object type.
class AutomaticNamesTest : public RegistryTest {
protected:
  void SetUp() override {
    RegistryTest::SetUp();
    // The label has to be known before GetInstance(true) fetches the drivers below. The resets in
    // between drop what an earlier test left in the shared registries.
    AddMetadata("node driver_jpeg\nc4d_label STRING \"JPEG writer\"\n");
    C4DOxDrivers::GetInstance(false)->Reset();
    C4DOxImagers::GetInstance(false)->Reset();
    drivers = C4DOxDrivers::GetInstance(true);
    doc = BaseDocument::Alloc();
  }
  void TearDown() override {
    BaseDocument::Free(doc);
    // Reset again so that the JPEG label does not reach the next test through the shared
    // instances.
    C4DOxDrivers::GetInstance(false)->Reset();
    C4DOxImagers::GetInstance(false)->Reset();
    RegistryTest::TearDown();
  }
  BaseObject* AddNull(const char* name, const char* entry = nullptr) {
    BaseObject* op = BaseObject::Alloc(Onull);
    op->SetName(String(name));
    if (entry) op->GetDataInstance()->SetInt32(kTypeId, ParamIdHash(entry));
    doc->InsertObject(op, nullptr, nullptr);
    return op;
  }
  static std::string Name(const BaseList2D* element) { return StringToStdString(element->GetName()); }

  C4DOxDrivers* drivers = nullptr;
  BaseDocument* doc = nullptr;
};

TEST_F(AutomaticNamesTest, NamesThatCountAsAutomatic) {
  // Case is ignored, and a trailing number such as ".2" or " 3" is allowed. The "driver" passed in
  // may stand alone or be left out, as in "Ostrel exr 3". Further letters after the entry name
  // make it the user's own name.
  const struct {
    const char* name;
    bool automatic;
  } cases[] = {
      {"", true},
      {"Ostrel driver_exr", true},
      {"ostrel DRIVER_EXR.2", true},
      {"OSTREL Driver_Exr", true},
      {"Ostrel exr 3", true},
      {"Ostrel driver", true},
      {"Ostrel JPEG writer", true},  // a label
      {"Ostrel driver_exr_beauty", false},
      {"Ostrel driver_exrs", false},
      {"My EXR", false},
  };
  BaseObject* op = AddNull("x");
  for (const auto& c : cases) {
    op->SetName(String(c.name));
    EXPECT_EQ(HasAutomaticName(op, drivers, "driver"), c.automatic) << c.name;
  }
}

TEST_F(AutomaticNamesTest, ObjectsTakeTheEntryNameOrLabelWithASuffixWhenTaken) {
  BaseObject* first = AddNull("", "driver_exr");
  SetAutomaticName(first, drivers, kTypeId, false, nullptr);
  EXPECT_EQ(Name(first), "Ostrel driver_exr");
  BaseObject* second = AddNull("", "driver_exr");
  SetAutomaticName(second, drivers, kTypeId, false, nullptr);
  EXPECT_EQ(Name(second), "Ostrel driver_exr.1");
  // Its own name counts as taken.
  SetAutomaticName(first, drivers, kTypeId, false, nullptr);
  // "Ostrel driver_exr" is held by the object itself and ".1" by the second one, so the next free
  // suffix is 2.
  EXPECT_EQ(Name(first), "Ostrel driver_exr.2");

  BaseObject* labelled = AddNull("", "driver_jpeg");
  SetAutomaticName(labelled, drivers, kTypeId, false, "driver_");
  EXPECT_EQ(Name(labelled), "Ostrel JPEG writer");  // the strip prefix is not applied to labels
  BaseObject* stripped = AddNull("", "driver_png");
  // Here the prefix is taken off and the first letter raised: "driver_png" becomes "png", then
  // "Png".
  SetAutomaticName(stripped, drivers, kTypeId, true, "driver_");
  EXPECT_EQ(Name(stripped), "Ostrel Png");

  // An entry the registry does not know leaves the existing name alone.
  BaseObject* unknown = AddNull("Mine", "no_such_driver");
  SetAutomaticName(unknown, drivers, kTypeId, false, nullptr);
  EXPECT_EQ(Name(unknown), "Mine");
}

TEST_F(AutomaticNamesTest, ElementsOutsideADocumentGetNoSuffix) {
  AddNull("Ostrel driver_exr", "driver_exr");
  BaseObject* loose = BaseObject::Alloc(Onull);
  loose->GetDataInstance()->SetInt32(kTypeId, ParamIdHash("driver_exr"));
  SetAutomaticName(loose, drivers, kTypeId, false, nullptr);
  // The same name is taken in the document, but this object is not part of it, so there are no
  // neighbours to compare with.
  EXPECT_EQ(Name(loose), "Ostrel driver_exr");
  // It was never inserted, so freeing the document would not free it.
  BaseObject::Free(loose);
}

}  // namespace

}  // namespace automatic_names_test
