// The document's outputs as driver and AOV objects: identity of AOV objects, the display
// driver, whether it was touched, the clean-up of drivers without AOVs, and the AOV-list
// parameter type that only carries the GUI.
#include "SceneObjectsFixture.h"

#include <string>
#include <vector>

#include "plugin/customgui/OstrelAOVListDataTypeClass.h"
#include "plugin/objects/OstrelAov.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxDrivers.h"

namespace {

class AovObjectsTest : public SceneObjectsTest {
protected:
  BaseObject* AddDriver(const char* entry, const char* name = nullptr, BaseObject* parent = nullptr) {
    BaseObject* driver = Add(kOstrelDriverObjectId, name, parent);
    driver->GetDataInstance()->SetInt32(DRIVER_TYPE, ParamIdHash(entry));
    return driver;
  }
  static std::vector<std::string> Children(const BaseObject* parent) {
    std::vector<std::string> names;
    for (BaseObject* child = parent->GetDown(); child; child = child->GetNext()) names.push_back(Name(child));
    return names;
  }
  std::vector<UNDOTYPE> UndoKinds(std::size_t step) const {
    std::vector<UNDOTYPE> kinds;
    for (const UndoEntry& entry : doc->GetUndoSteps().at(step).entries) kinds.push_back(entry.type);
    return kinds;
  }
};

TEST_F(AovObjectsTest, AovObjectsAreFoundByTheirRendererName) {
  BaseObject* exr = AddDriver("driver_exr");
  doc->StartUndo();
  String name("RGBA");
  BaseObject* beauty = CreateAovObject(exr, name, true);
  doc->EndUndo();
  ASSERT_NE(beauty, nullptr);
  EXPECT_EQ(StringToStdString(name), "beauty");  // the caller sees the name the object got
  EXPECT_EQ(Name(beauty), "beauty");
  EXPECT_EQ(UndoKinds(doc->GetUndoSteps().size() - 1), std::vector<UNDOTYPE>{UNDOTYPE_NEWOBJ});
  EXPECT_EQ(BeautyAovId(), 2089500001);
  EXPECT_EQ(FindAovObject(exr, 2089500001), beauty);

  // An object named after the renderer's AOV is the same AOV; only the first one counts, and
  // other children are passed over.
  BaseObject* png = AddDriver("driver_png");
  Add(Onull, "RGBA", png);
  BaseObject* rgba = Add(kOstrelAovObjectId, "RGBA", png);
  Add(kOstrelAovObjectId, "beauty", png);
  EXPECT_EQ(FindAovObject(png, BeautyAovId()), rgba);

  CreateAovObject(png, String("diffuse"), false);
  EXPECT_EQ(Children(png), (std::vector<std::string>{"diffuse", "RGBA", "RGBA", "beauty"}));
  EXPECT_EQ(FindAovObject(png, ParamIdHash("specular")), nullptr);
  EXPECT_EQ(FindAovObject(nullptr, BeautyAovId()), nullptr);

  // Names are told apart on their first 127 bytes.
  const std::string longName = std::string(127, 'a');
  BaseObject* longAov = CreateAovObject(png, String((longName + "_tail").c_str()), true);
  EXPECT_EQ(FindAovObject(png, ParamIdHash(longName)), longAov);
}

TEST_F(AovObjectsTest, TheDisplayDriverIsTheFirstInDocumentOrder) {
  EXPECT_EQ(FindDisplayDriverObject(doc), nullptr);
  BaseObject* group = Add(Onull, "outputs");
  AddDriver("driver_exr", "file", group);
  BaseObject* nested = AddDriver("driver_c4d_display", "nested", group);
  AddDriver("driver_c4d_display", "top");
  EXPECT_EQ(FindDisplayDriverObject(doc), nested);
  EXPECT_EQ(FindDisplayDriverObject(nullptr), nested);  // the active document

  BaseObject* made = CreateDisplayDriverObject(nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(doc->GetFirstObject(), made);
  EXPECT_EQ(Name(made), "<display driver>");
  EXPECT_EQ(made->GetDataInstance()->GetInt32(DRIVER_TYPE), 1927516736);
  EXPECT_EQ(Children(made), std::vector<std::string>{"beauty"});
  EXPECT_EQ(FindDisplayDriverObject(doc), made);
}

TEST_F(AovObjectsTest, ADisplayDriverIsUntouchedOnlyAsMade) {
  struct Case {
    const char* change;
    void (*apply)(BaseObject* driver);
    bool untouched;
  };
  const Case cases[] = {
      {"none", [](BaseObject*) {}, true},
      {"no AOV left",
       [](BaseObject* d) {
         BaseObject* aov = d->GetDown();
         aov->Remove();
         BaseObject::Free(aov);
       },
       true},
      {"AOV renamed", [](BaseObject* d) { d->GetDown()->SetName(String("RGBA")); }, false},
      {"AOV setting changed", [](BaseObject* d) { d->GetDown()->GetDataInstance()->SetInt32(AOV_DATA_TYPE, 5); }, false},
      {"second AOV", [](BaseObject* d) { CreateAovObject(d, String("Z"), true); }, false},
      {"disabled", [](BaseObject* d) { d->GetDataInstance()->SetBool(DRIVER_ENABLED, false); }, false},
      {"own filter off", [](BaseObject* d) { d->GetDataInstance()->SetBool(DRIVER_USE_RENDER_FILTER, false); }, false},
  };
  for (const Case& c : cases) {
    BaseObject* driver = CreateDisplayDriverObject(doc);
    ASSERT_NE(driver, nullptr);
    c.apply(driver);
    EXPECT_EQ(IsDisplayDriverUntouched(driver), c.untouched) << c.change;
  }
  EXPECT_FALSE(IsDisplayDriverUntouched(nullptr));
}

TEST_F(AovObjectsTest, DriversWithoutAovsAreRemovedUndoably) {
  BaseObject* empty = AddDriver("driver_exr", "empty");
  BaseObject* holder = AddDriver("driver_exr", "holds a null");
  Add(Onull, "mine", holder);
  BaseObject* withAov = AddDriver("driver_png", "with AOV");
  CreateAovObject(withAov, String("Z"), true);
  BaseObject* display = CreateDisplayDriverObject(doc);
  BaseObject* group = Add(Onull, "group");
  BaseObject* nestedEmpty = AddDriver("driver_tiff", "nested", group);
  const std::size_t stepsBefore = doc->GetUndoSteps().size();

  EXPECT_EQ(RemoveDriversWithoutAovs(doc, false), 2);
  for (BaseObject* gone : {empty, nestedEmpty}) EXPECT_EQ(gone->GetDocument(), nullptr) << Name(gone);
  // A driver that holds anything of the user's stays.
  for (BaseObject* kept : {holder, withAov, display}) EXPECT_EQ(kept->GetDocument(), doc) << Name(kept);
  ASSERT_EQ(doc->GetUndoSteps().size(), stepsBefore + 1);
  EXPECT_EQ(UndoKinds(stepsBefore), (std::vector<UNDOTYPE>{UNDOTYPE_DELETEOBJ, UNDOTYPE_DELETEOBJ}));

  EXPECT_EQ(RemoveDriversWithoutAovs(doc, true), 1);
  EXPECT_EQ(display->GetDocument(), nullptr);
  EXPECT_EQ(withAov->GetDocument(), doc);
  EXPECT_EQ(RemoveDriversWithoutAovs(doc, true), 0);
  EXPECT_EQ(doc->GetUndoSteps().size(), stepsBefore + 2);  // nothing removed, no step
  EXPECT_EQ(RemoveDriversWithoutAovs(nullptr, true), 0);
}

TEST_F(AovObjectsTest, TheAovListParameterCarriesNoValue) {
  CustomDataTypeClass* type = FindCustomDataTypePlugin(1038981);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->AllocData(), nullptr);
  EXPECT_TRUE(type->CopyData(nullptr, nullptr, nullptr));
  EXPECT_EQ(type->Compare(nullptr, nullptr), 0);
  EXPECT_TRUE(type->WriteData(nullptr, nullptr));
  EXPECT_TRUE(type->ReadData(nullptr, nullptr, 0));
  EXPECT_STREQ(type->GetResourceSym(), "OSTREL_AOVLIST");
  ASSERT_NE(type->GetProperties(), nullptr);
  EXPECT_EQ(type->GetProperties()[0].type, CUSTOMTYPE_END);
  BaseContainer defaults;
  defaults.SetInt32(10, 1);
  type->GetDefaultProperties(defaults);
  EXPECT_EQ(defaults.GetInt32(10, 1), 0);  // not animatable
  EXPECT_EQ(defaults.GetInt32(DESC_CUSTOMGUI), 1038980);
}

}  // namespace
