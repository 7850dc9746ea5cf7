// The document's outputs as driver and AOV objects: identity of AOV objects, the display
// driver, whether it was touched, the clean-up of drivers without AOVs, and the AOV-list
// parameter type that only carries the GUI.
#include "SceneObjectsFixture.h"

#include <string>
#include <vector>

#include "plugin/datatypes/OstrelAOVListDataTypeClass.h"
#include "plugin/objects/AovListEdits.h"
#include "plugin/objects/OstrelAov.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/C4DOxDrivers.h"

namespace aov_objects_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Builds driver and AOV trees on the scene fixture it inherits from, and reads them back as plain
// vectors, so that one comparison checks content, count and order together.
class AovObjectsTest : public SceneObjectsTest {
protected:
  // The type is the hash of the entry name, written straight into the container after the object
  // was added. No AOV comes with it, unlike CreateDisplayDriverObject, whose driver starts with a
  // beauty AOV.
  BaseObject* AddDriver(const char* entry, const char* name = nullptr, BaseObject* parent = nullptr) {
    BaseObject* driver = Add(kOstrelDriverObjectId, name, parent);
    driver->GetDataInstance()->SetInt32(DRIVER_TYPE, ParamIdHash(entry));
    return driver;
  }
  // Walks the direct children only, first to last, and takes the name of each whatever its object
  // type, so a null in between shows up as well.
  static std::vector<std::string> Children(const BaseObject* parent) {
    std::vector<std::string> names;
    for (BaseObject* child = parent->GetDown(); child; child = child->GetNext()) names.push_back(Name(child));
    return names;
  }
  // The order of the kinds is the order in which the entries were recorded. at() throws when the
  // step does not exist, so a missing step fails the test instead of reading past the end.
  static std::vector<UNDOTYPE> UndoKinds(const BaseDocument* document, std::size_t step) {
    std::vector<UNDOTYPE> kinds;
    for (const UndoEntry& entry : document->GetUndoSteps().at(step).entries) kinds.push_back(entry.type);
    return kinds;
  }
  // Shorthand for the fixture's document; the static overload serves tests that work on a document
  // of their own.
  std::vector<UNDOTYPE> UndoKinds(std::size_t step) const { return UndoKinds(doc, step); }
};

TEST_F(AovObjectsTest, AovObjectsAreFoundByTheirRendererName) {
  BaseObject* exr = AddDriver("driver_exr");
  doc->StartUndo();
  String name("RGBA");
  // The name goes in by reference and comes back changed: "RGBA" is passed, the object is called
  // "beauty", and the caller's string is rewritten to match.
  BaseObject* beauty = CreateAovObject(exr, name, true);
  doc->EndUndo();
  ASSERT_NE(beauty, nullptr);
  EXPECT_EQ(StringToStdString(name), "beauty");  // the caller sees the name the object got
  EXPECT_EQ(Name(beauty), "beauty");
  EXPECT_EQ(UndoKinds(doc->GetUndoSteps().size() - 1), std::vector<UNDOTYPE>{UNDOTYPE_NEWOBJ});
  // A literal on purpose in both lines: comparing two computed ids would still pass if the name
  // mapping or the hash changed, although ids kept in scenes would no longer match.
  EXPECT_EQ(BeautyAovId(), 2089500001);
  EXPECT_EQ(FindAovObject(exr, 2089500001), beauty);

  // An object named after the renderer's AOV is the same AOV; only the first one counts, and
  // other children are passed over.
  BaseObject* png = AddDriver("driver_png");
  // This null has the right name but the wrong type and stands first, so the lookup below has to
  // check the object type as well as the name.
  Add(Onull, "RGBA", png);
  BaseObject* rgba = Add(kOstrelAovObjectId, "RGBA", png);
  Add(kOstrelAovObjectId, "beauty", png);
  EXPECT_EQ(FindAovObject(png, BeautyAovId()), rgba);

  // The last argument decides the place: false puts the new AOV in front of the existing children,
  // true puts it after them. The child lists in the other tests rely on the second.
  CreateAovObject(png, String("diffuse"), false);
  EXPECT_EQ(Children(png), (std::vector<std::string>{"diffuse", "RGBA", "RGBA", "beauty"}));
  // An AOV that is not there and a driver that is null both give null, so callers need only one
  // check.
  EXPECT_EQ(FindAovObject(png, ParamIdHash("specular")), nullptr);
  EXPECT_EQ(FindAovObject(nullptr, BeautyAovId()), nullptr);

  // Names are told apart on their first 127 bytes.
  const std::string longName = std::string(127, 'a');
  // The name has 127 + 5 = 132 bytes. The id is taken from the first 127, so "_tail" drops out and
  // the hash of the 127 letters alone finds the object.
  BaseObject* longAov = CreateAovObject(png, String((longName + "_tail").c_str()), true);
  EXPECT_EQ(FindAovObject(png, ParamIdHash(longName)), longAov);
}

TEST_F(AovObjectsTest, TheDisplayDriverIsTheFirstInDocumentOrder) {
  EXPECT_EQ(FindDisplayDriverObject(doc), nullptr);
  BaseObject* group = Add(Onull, "outputs");
  // An EXR driver ahead of both display drivers, so the search has to look at the driver type and
  // not stop at the first driver object.
  AddDriver("driver_exr", "file", group);
  // Document order goes down into children before it moves on: group, file, nested, top. That is
  // why the nested driver wins over the one at top level.
  BaseObject* nested = AddDriver("driver_c4d_display", "nested", group);
  AddDriver("driver_c4d_display", "top");
  EXPECT_EQ(FindDisplayDriverObject(doc), nested);
  EXPECT_EQ(FindDisplayDriverObject(nullptr), nested);  // the active document

  // Null stands for the active document here too. The new driver is put at the very front, so from
  // now on the lookup returns it instead of the nested one.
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
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*apply)(BaseObject* driver);
    bool untouched;
  };
  // Deleting the beauty AOV leaves the driver untouched, while renaming it to "RGBA" does not,
  // although FindAovObject treats both names as the same AOV. The name itself counts here, not
  // just the id.
  const Case cases[] = {
      {"none", [](BaseObject*) {}, true},
      {"no AOV left",
       [](BaseObject* d) {
         BaseObject* aov = d->GetDown();
         // Remove only unlinks the object from the tree. The caller then owns it and has to free
         // it.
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
    // Each case gets a new driver, so changes do not add up. Those of earlier cases stay in the
    // document, which does not matter because the check is handed the driver itself.
    BaseObject* driver = CreateDisplayDriverObject(doc);
    ASSERT_NE(driver, nullptr);
    c.apply(driver);
    EXPECT_EQ(IsDisplayDriverUntouched(driver), c.untouched) << c.change;
  }
  // Null counts as touched, so a caller that deletes untouched drivers has nothing to act on.
  EXPECT_FALSE(IsDisplayDriverUntouched(nullptr));
}

TEST_F(AovObjectsTest, DriversWithoutAovsAreRemovedUndoably) {
  BaseObject* empty = AddDriver("driver_exr", "empty");
  BaseObject* holder = AddDriver("driver_exr", "holds a null");
  // A child that is no AOV. It is enough to keep its driver, even though that driver has nothing
  // to output.
  Add(Onull, "mine", holder);
  BaseObject* withAov = AddDriver("driver_png", "with AOV");
  CreateAovObject(withAov, String("Z"), true);
  BaseObject* display = CreateDisplayDriverObject(doc);
  BaseObject* group = Add(Onull, "group");
  BaseObject* nestedEmpty = AddDriver("driver_tiff", "nested", group);
  // Taken after the set-up, so that steps recorded while the scene was built are not counted.
  const std::size_t stepsBefore = doc->GetUndoSteps().size();

  // With false the display driver stays, as it has its beauty AOV. The two removed are the empty
  // one at top level and the one inside the group, so the search goes into children.
  EXPECT_EQ(RemoveDriversWithoutAovs(doc, false), 2);
  // The pointers can still be read after the removal because the undo step holds on to the deleted
  // objects.
  for (BaseObject* gone : {empty, nestedEmpty}) EXPECT_EQ(gone->GetDocument(), nullptr) << Name(gone);
  // A driver that holds anything of the user's stays.
  for (BaseObject* kept : {holder, withAov, display}) EXPECT_EQ(kept->GetDocument(), doc) << Name(kept);
  ASSERT_EQ(doc->GetUndoSteps().size(), stepsBefore + 1);
  // Both deletions share one step, so a single undo brings both drivers back.
  EXPECT_EQ(UndoKinds(stepsBefore), (std::vector<UNDOTYPE>{UNDOTYPE_DELETEOBJ, UNDOTYPE_DELETEOBJ}));

  // With true an untouched display driver goes as well, although it has an AOV. The driver with
  // the Z AOV is still kept.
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
  // There is no data to allocate, so the calls below are made with null pointers. They have to
  // report success, and Compare has to report equality, without reading through them.
  EXPECT_EQ(type->AllocData(), nullptr);
  EXPECT_TRUE(type->CopyData(nullptr, nullptr, nullptr));
  EXPECT_EQ(type->Compare(nullptr, nullptr), 0);
  EXPECT_TRUE(type->WriteData(nullptr, nullptr));
  EXPECT_TRUE(type->ReadData(nullptr, nullptr, 0));
  EXPECT_STREQ(type->GetResourceSym(), "OSTREL_AOVLIST");
  ASSERT_NE(type->GetProperties(), nullptr);
  // The list exists but its first entry is already the end marker, so a reader that walks it finds
  // no properties and stops at once.
  EXPECT_EQ(type->GetProperties()[0].type, CUSTOMTYPE_END);
  BaseContainer defaults;
  // Set to 1 beforehand and read back with 1 as the default, so only a 0 that was really written
  // passes; an untouched or a removed entry would both fail.
  defaults.SetInt32(10, 1);
  type->GetDefaultProperties(defaults);
  EXPECT_EQ(defaults.GetInt32(10, 1), 0);  // not animatable
  EXPECT_EQ(defaults.GetInt32(DESC_CUSTOMGUI), 1038980);
}

TEST_F(AovObjectsTest, AovsAreSetOnTheSelectedDrivers) {
  BaseObject* display = CreateDisplayDriverObject(doc);
  BaseObject* exr = AddDriver("driver_exr", "exr");
  CreateAovObject(exr, String("beauty"), true);
  CreateAovObject(exr, String("Z"), true);
  BaseObject* png = AddDriver("driver_png", "png");
  CreateAovObject(png, String("N"), true);
  // The starting state is display with beauty, exr with beauty and Z, and png with N, so each edit
  // below meets drivers that have the AOV and drivers that lack it.
  const std::vector<BaseObject*> drivers{display, exr, png};
  const std::size_t stepsBefore = doc->GetUndoSteps().size();

  // The test opens the undo step around both edits, and both are recorded in it.
  doc->StartUndo();
  SetAovOnDrivers(drivers, AovListRow{ParamIdHash("Z"), String("Z"), true});
  SetAovOnDrivers(drivers, AovListRow{BeautyAovId(), String("beauty"), false});
  doc->EndUndo();
  EXPECT_EQ(Children(display), (std::vector<std::string>{"beauty", "Z"}));  // keeps its beauty
  EXPECT_EQ(Children(exr), std::vector<std::string>{"Z"});                  // had Z already
  EXPECT_EQ(Children(png), (std::vector<std::string>{"N", "Z"}));
  ASSERT_EQ(doc->GetUndoSteps().size(), stepsBefore + 1);
  // Switching Z on adds it to display and png, since exr has it already: two new objects.
  // Switching beauty off deletes it from exr only, as display keeps its own and png has none: one
  // deletion.
  EXPECT_EQ(UndoKinds(stepsBefore), (std::vector<UNDOTYPE>{UNDOTYPE_NEWOBJ, UNDOTYPE_NEWOBJ, UNDOTYPE_DELETEOBJ}));

  // A driver that lacks the AOV to remove is passed over.
  doc->StartUndo();
  SetAovOnDrivers(drivers, AovListRow{ParamIdHash("N"), String("N"), false});
  doc->EndUndo();
  EXPECT_EQ(Children(png), std::vector<std::string>{"Z"});
  EXPECT_EQ(Children(display), (std::vector<std::string>{"beauty", "Z"}));

  // The GUI lists every driver, or the one it is linked to.
  BaseObject* group = Add(Onull, "group");
  BaseObject* nested = AddDriver("driver_tiff", "nested", group);
  // Document order again. The display driver comes first because it is created at the front, and
  // the driver in the group is listed too.
  EXPECT_EQ(CollectListedDrivers(doc, nullptr), (std::vector<BaseObject*>{display, exr, png, nested}));
  EXPECT_EQ(CollectListedDrivers(doc, nested), std::vector<BaseObject*>{nested});
  // A link to something that is no driver gives an empty list and does not fall back to all
  // drivers, as no link does.
  EXPECT_TRUE(CollectListedDrivers(doc, group).empty());
  EXPECT_TRUE(CollectListedDrivers(nullptr, nullptr).empty());

  // The step is opened by the call itself, and both deletions end up in it.
  DeleteDrivers(doc, {exr, png});
  EXPECT_EQ(CollectListedDrivers(doc, nullptr), (std::vector<BaseObject*>{display, nested}));
  EXPECT_EQ(UndoKinds(doc->GetUndoSteps().size() - 1),
            (std::vector<UNDOTYPE>{UNDOTYPE_DELETEOBJ, UNDOTYPE_DELETEOBJ}));
}

TEST_F(AovObjectsTest, ANewDriverCopiesTheDisplayDriversAovs) {
  BaseObject* display = CreateDisplayDriverObject(doc);
  CreateAovObject(display, String("diffuse"), true);
  CreateAovObject(display, String("Z"), true);
  const std::size_t stepsBefore = doc->GetUndoSteps().size();
  // The leading :: picks the plug-in's free function. Without it the name would resolve to the
  // fixture's helper, which hides it inside the test.
  BaseObject* driver = ::AddDriver(doc, ParamIdHash("driver_exr"), String("My EXR"));
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(doc->GetFirstObject(), driver);
  EXPECT_EQ(Name(driver), "My EXR");
  EXPECT_EQ(driver->GetDataInstance()->GetInt32(DRIVER_TYPE), ParamIdHash("driver_exr"));
  // The new driver brings its own beauty AOV, so only diffuse and Z are copied and beauty does not
  // appear twice.
  EXPECT_EQ(Children(driver), (std::vector<std::string>{"beauty", "diffuse", "Z"}));
  // One step: the driver, its beauty and the two copies.
  ASSERT_EQ(doc->GetUndoSteps().size(), stepsBefore + 1);
  EXPECT_EQ(UndoKinds(stepsBefore), std::vector<UNDOTYPE>(4, UNDOTYPE_NEWOBJ));
}

TEST_F(AovObjectsTest, ACustomAovIsFoundAgainByItsRendererName) {
  C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
  BaseObject* exr = AddDriver("driver_exr", "exr");
  const std::vector<BaseObject*> drivers{exr};
  // The object keeps the name "beauty_extra", while the id is made from the renderer's name, in
  // which the leading "beauty" becomes "RGBA".
  const Int32 id = AddCustomAov(doc, drivers, String("beauty_extra"), 6, String("C<RD>L"));
  EXPECT_EQ(id, ParamIdHash("RGBA_extra"));
  // Adding the same name again with another type and no expression returns the known id. The
  // driver gets no second object, and the registry entry checked below keeps its first values.
  EXPECT_EQ(AddCustomAov(doc, drivers, String("beauty_extra"), 5, String()), id);
  EXPECT_EQ(Children(exr), std::vector<std::string>{"beauty_extra"});
  const auto* entry = static_cast<const C4DOxAovInfo*>(aovs->Find(id));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->type, 6);  // the first registration stays
  EXPECT_TRUE(entry->hasExpression);
  EXPECT_EQ(entry->expression, "C<RD>L");
  EXPECT_FALSE(entry->persistent);
  // The last step is still the one with the new object, so the repeated call, which added nothing,
  // left no empty step behind.
  EXPECT_EQ(UndoKinds(doc->GetUndoSteps().size() - 1), std::vector<UNDOTYPE>{UNDOTYPE_NEWOBJ});

  // An empty name is refused: the id returned is 0 and the drivers stay as they are.
  EXPECT_EQ(AddCustomAov(doc, drivers, String(""), 6, String()), 0);
  EXPECT_EQ(Children(exr), std::vector<std::string>{"beauty_extra"});
}

TEST_F(AovObjectsTest, TheListMakesItsDisplayDriverAndTidiesOnClose) {
  struct Case {
    const char* what;
    void (*edit)(BaseObject* display);
    bool displayKept;
  };
  const Case cases[] = {
      {"closed at once", [](BaseObject*) {}, false},
      {"AOV added", [](BaseObject* d) { CreateAovObject(d, String("Z"), true); }, true},
      {"beauty changed", [](BaseObject* d) { d->GetDown()->GetDataInstance()->SetInt32(AOV_DATA_TYPE, 5); }, true},
  };
  for (const Case& c : cases) {
    BaseDocument* own = BaseDocument::Alloc();
    BaseObject* empty = BaseObject::Alloc(kOstrelDriverObjectId);
    BaseObject* holder = BaseObject::Alloc(kOstrelDriverObjectId);
    // The null makes this driver count as one that holds something of the user's, so the tidying
    // has to leave it.
    BaseObject::Alloc(Onull)->InsertUnder(holder);
    own->InsertObject(empty, nullptr, nullptr);
    own->InsertObject(holder, nullptr, nullptr);

    // Returns the driver only when it had to make one. Null on the next call therefore means that
    // a display driver exists already, not that something failed.
    BaseObject* display = EnsureDisplayDriver(own);
    ASSERT_NE(display, nullptr) << c.what;
    EXPECT_TRUE(display->GetDataInstance()->GetBool(DRIVER_MADE_BY_AOV_LIST));
    EXPECT_EQ(EnsureDisplayDriver(own), nullptr);  // one is there now
    c.edit(display);
    const std::size_t stepsBefore = own->GetUndoSteps().size();
    // The decision rests on what the user did since the list made the driver: left as made it
    // goes, with an added AOV or a changed setting it stays.
    TidyDriversOnClose(own, true);
    // The GUI's own document is tidied, not the active one.
    EXPECT_EQ(display->GetDocument() == own, c.displayKept) << c.what;
    // For a driver that stays, the marker is taken out of the container altogether, not just set
    // to false.
    if (c.displayKept) { EXPECT_EQ(display->GetDataInstance()->GetType(DRIVER_MADE_BY_AOV_LIST), DA_NIL) << c.what; }
    EXPECT_EQ(empty->GetDocument(), nullptr) << c.what;
    EXPECT_EQ(holder->GetDocument(), own) << c.what;
    ASSERT_EQ(own->GetUndoSteps().size(), stepsBefore + 1) << c.what;
    // The empty driver is deleted in every case, which gives one entry. A display driver left as
    // made adds the second. Removing the marker from a kept one records nothing.
    EXPECT_EQ(UndoKinds(own, stepsBefore).size(), c.displayKept ? 1u : 2u) << c.what;
    BaseDocument::Free(own);
  }
}

}  // namespace

}  // namespace aov_objects_test
