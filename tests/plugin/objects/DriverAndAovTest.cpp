// Driver and AOV objects: defaults, deep EXR layers, upgrades, names, creation, AOV
// defaults from the registry, shared expressions, renames and the interactive view's events.
#include "SceneObjectsFixture.h"

#include <optional>
#include <vector>

#include "host_testing_dialogs.h"
#include "host_testing_registry.h"

#include "plugin/objects/OstrelAov.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/aovs/OstrelAOVListCustomGui.h"
#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/datatypes/OstrelSavePathData.h"
#include "plugin/aovs/OstrelAOVDialog.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/ids/PluginIds.h"

namespace driver_and_aov_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Parameters, driver entries, filters and AOVs are all identified by the hash of their renderer
// name, so the tests can spell out the name wherever an id is needed.
Int32 P(const char* name) { return ParamIdHash(name); }

// Sets up drivers with AOVs for the tests below. Values are written either straight into the
// container, or with SetByUser where the reaction to a user's edit is what matters.
class DriverAndAovTest : public SceneObjectsTest {
protected:
  BaseObject* AddDriver(const char* entry, const char* name = nullptr) {
    BaseObject* driver = Add(kOstrelDriverObjectId, name);
    driver->GetDataInstance()->SetInt32(DRIVER_TYPE, P(entry));
    return driver;
  }
  BaseObject* AddAov(BaseObject* driver, const char* name) { return CreateAovObject(driver, String(name), true); }
  // Gives null when the id holds no filter data. The container keeps ownership, so the pointer is
  // for reading only and should not be kept across changes.
  static const OstrelFilterData* Filter(const BaseList2D* element, Int32 id) {
    return static_cast<const OstrelFilterData*>(element->GetDataInstance()->GetCustomDataType(id, kOstrelFilterDataType));
  }
};

TEST_F(DriverAndAovTest, DriverDefaultsEnablingAndNames) {
  BaseObject* driver = Add(kOstrelDriverObjectId);
  const BaseContainer* bc = driver->GetDataInstance();
  EXPECT_EQ(bc->GetInt32(DRIVER_TYPE), kDriverExrId);
  EXPECT_TRUE(bc->GetBool(DRIVER_USE_RENDER_FILTER));
  EXPECT_TRUE(bc->GetBool(DRIVER_ENABLED));
  ASSERT_NE(Filter(driver, DRIVER_FILTER), nullptr);
  EXPECT_EQ(Filter(driver, DRIVER_FILTER)->type, kGaussianFilterId);
  // The driver is an EXR one, yet the PNG settings are in its container too, so switching the type
  // finds values already in place.
  EXPECT_NE(bc->GetType(P("driver_png.skip_alpha")), DA_NIL);
  EXPECT_EQ(bc->GetType(P("driver_exr.input")), DA_NIL);  // never a host parameter

  // With the defaults above the render's filter is in use, so the driver's own filter cannot be
  // edited.
  EXPECT_FALSE(Enabled(driver, DRIVER_FILTER));
  driver->GetDataInstance()->SetBool(DRIVER_DENOISE, true);
  EXPECT_TRUE(Enabled(driver, DRIVER_DENOISE_OPTION));
  driver->GetDataInstance()->SetInt32(DRIVER_TYPE, P("driver_png"));
  // Denoising is still switched on here; the change of type alone disables the option.
  EXPECT_FALSE(Enabled(driver, DRIVER_DENOISE_OPTION));  // only EXR and TIFF
  // When alpha is skipped, the choice about unpremultiplying it has no effect and is disabled.
  driver->GetDataInstance()->SetBool(P("driver_png.skip_alpha"), true);
  EXPECT_FALSE(Enabled(driver, P("driver_png.unpremult_alpha")));

  BaseObject* automatic = AddDriver("driver_exr", "Ostrel driver_exr");
  // Goes through the user-edit path, unlike the direct writes above, because that is where the
  // name is adapted. An automatic name follows the new type, a name of the user's own stays.
  SetByUser(automatic, DRIVER_TYPE, GeData(P("driver_png")));
  EXPECT_EQ(Name(automatic), "Ostrel driver_png");
  BaseObject* mine = AddDriver("driver_exr", "My EXR");
  SetByUser(mine, DRIVER_TYPE, GeData(P("driver_png")));
  EXPECT_EQ(Name(mine), "My EXR");

  Press(mine, DRIVER_SETUP_AOVS);
  ASSERT_TRUE(GetAovDialog().IsOpen());
  EXPECT_EQ(GetAovDialog().GetDriver(doc), mine);
  const hosttest::DialogOpenRecord open = hosttest::DialogLastOpen(GetAovDialog());
  EXPECT_EQ(open.type, DLG_TYPE::ASYNC);  // a non-modal window
  EXPECT_EQ(open.pluginId, 4454647);
  EXPECT_EQ(std::vector<Int32>({open.x, open.y, open.width, open.height, open.subId}),
            std::vector<Int32>({-1, -1, 0, 0, 0}));
  // The dialog is one shared object that outlives the test, so it has to be freed or the next test
  // would find it open.
  FreeAovDialog();
}

TEST_F(DriverAndAovTest, SetupAovsShowsOneDriverOrTheWholeDocument) {
  // Registrations last for the whole process, so another test may have made this one already. It
  // is only added when the lookup finds nothing.
  if (!FindPlugin(OstrelAOVDialog::kAovListGuiId, PLUGINTYPE_CUSTOMGUI))
    HostTestRegisterForProcess(
        [] { return RegisterCustomGuiPlugin(String("OstrelAOVListCustomGui"), 0, new OstrelAOVListCustomGuiData); });
  BaseObject* driver = AddDriver("driver_exr", "My EXR");
  struct Case {
    BaseObject* driver;
    const char* title;
    bool wholeDocument;
  };
  for (const Case& c : {Case{driver, "Setup AOVs of driver My EXR", false}, Case{nullptr, "Setup AOVs", true}}) {
    // The second case opens the dialog while the first is still showing, with no Close in between;
    // the destroy count below depends on that.
    ASSERT_TRUE(OpenSetupAovs(c.driver));
    OstrelAOVDialog& dialog = GetAovDialog();
    EXPECT_EQ(hosttest::DialogTitle(dialog), c.title);
    const std::optional<hosttest::GadgetRecord> gui = hosttest::DialogGadget(dialog, 1001);
    ASSERT_TRUE(gui.has_value()) << c.title;
    EXPECT_EQ(gui->customGuiId, 1038980);
    EXPECT_EQ(gui->flags, BFH_SCALEFIT | BFV_SCALEFIT);
    EXPECT_EQ(std::make_pair(gui->width, gui->height), std::make_pair(300, 300));
    // For the whole document the link is empty, which matches the null driver of that case.
    EXPECT_EQ(gui->settings.GetLink(1000, doc), c.driver);
    // The default passed is the opposite of the expected value, here and in the next two lines, so
    // a setting that was never written fails the check.
    EXPECT_EQ(gui->settings.GetBool(1001, !c.wholeDocument), c.wholeDocument);
    EXPECT_EQ(gui->settings.GetBool(1002, true), false);
    EXPECT_EQ(gui->settings.GetBool(1003, !c.wholeDocument), c.wholeDocument);
  }
  // Reopening for the document closed the window shown for the driver first.
  EXPECT_EQ(hosttest::DialogDestroyCount(GetAovDialog()), 1);

  // The window outlives its closing and goes with the plug-in's end.
  OstrelAOVDialog* first = &GetAovDialog();
  // Closing only ends the window. The object behind it stays the same until FreeAovDialog, after
  // which GetAovDialog makes a new one that has not been opened.
  first->Close();
  EXPECT_EQ(&GetAovDialog(), first);
  FreeAovDialog();
  EXPECT_FALSE(GetAovDialog().IsOpen());
  // The check above created a dialog again, so it is freed once more.
  FreeAovDialog();
}

TEST_F(DriverAndAovTest, DeepExrLayersPerAov) {
  BaseObject* driver = AddDriver("driver_deepexr");
  AddAov(driver, "beauty");
  AddAov(driver, "N");
  BaseContainer* bc = driver->GetDataInstance();
  // Two values that differ from the defaults: the base one is to be overwritten, the one for N is
  // to survive.
  bc->SetFloat(P("driver_deepexr.layer_tolerance"), 0.5);
  bc->SetFloat(P("driver_deepexr.layer_tolerance_N"), 0.25);
  Description* description = Description::Alloc();
  DESCFLAGS_DESC flags = DESCFLAGS_DESC_NONE;
  // Building the description also writes to the driver's container, which is what the next checks
  // look at.
  ASSERT_TRUE(driver->GetNodeData()->GetDDescription(driver, description, flags));
  const C4DOxDrivers* drivers = C4DOxDrivers::GetInstance(true);
  // The base values are rewritten from the registry every time; per-AOV values are kept.
  EXPECT_DOUBLE_EQ(bc->GetFloat(P("driver_deepexr.layer_tolerance")), drivers->layerTolerance);
  EXPECT_DOUBLE_EQ(bc->GetFloat(P("driver_deepexr.layer_tolerance_N")), 0.25);
  // Nothing was set for beauty, so its layer value is filled in from the registry default.
  EXPECT_EQ(bc->GetBool(P("driver_deepexr.layer_half_precision_RGBA")), drivers->layerHalfPrecision);
  // The parameter id is built with the renderer's name "RGBA", while the label shown to the user
  // says "beauty".
  const BaseContainer* beautyItem = description->GetParameterI(DescID(P("driver_deepexr.layer_tolerance_RGBA")));
  ASSERT_NE(beautyItem, nullptr);
  EXPECT_EQ(StringToStdString(beautyItem->GetString(DESC_NAME)), "beauty");
  EXPECT_NE(description->GetParameterI(DescID(P("driver_deepexr.layer_enable_filtering_N"))), nullptr);
  // The item read above belongs to the description and is gone after this.
  Description::Free(description);

  AddAov(driver, "Z");
  // The AOV was added after the description was built, so its layer settings exist only once the
  // defaults are set again.
  driver->GetNodeData<OstrelDriver>()->InitDefaults(driver);
  EXPECT_NE(bc->GetType(P("driver_deepexr.layer_enable_filtering_Z")), DA_NIL);
}

TEST_F(DriverAndAovTest, DriverUpgradesAndRequests) {
  BaseObject* tiff = AddDriver("driver_tiff");
  // A plain file name, as a scene of this older level holds it. Read is to turn it into save-path
  // data in custom mode, with the path unchanged.
  tiff->GetDataInstance()->SetFilename(P("driver_tiff.filename"), Filename(String("/out/a.tif")));
  tiff->GetNodeData()->Read(tiff, nullptr, 1000013);
  const auto* path = static_cast<const OstrelSavePathData*>(
      tiff->GetDataInstance()->GetCustomDataType(P("driver_tiff.filename"), kOstrelSavePathDataType));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->mode, kSavePathCustom);
  EXPECT_EQ(StringToStdString(path->path.GetString()), "/out/a.tif");
  EXPECT_EQ(tiff->GetDataInstance()->GetInt32(DRIVER_LEGACY_LEVEL), 1000013);

  BaseObject* display = AddDriver("driver_c4d_display");
  display->GetDataInstance()->SetFilename(P("driver_c4d_display.filename"), Filename(String("x")));
  // At this level the plain file name of the display driver is left in its old form, in contrast
  // to the TIFF driver above.
  display->GetNodeData()->Read(display, nullptr, 1000109);
  EXPECT_EQ(display->GetDataInstance()->GetType(P("driver_c4d_display.filename")), DA_FILENAME);
  // Reading again at a higher level does not raise the remembered one; 1000109 stays.
  display->GetNodeData()->Read(display, nullptr, 1000145);
  EXPECT_EQ(display->GetDataInstance()->GetInt32(DRIVER_LEGACY_LEVEL), 1000109);

  BaseObject* deep = AddDriver("driver_deepexr");
  // Older scenes spell the layer parameter with "beauty". Read carries the value over to the id
  // built with "RGBA", so the user's 0.3 is not lost to the default.
  deep->GetDataInstance()->SetFloat(P("driver_deepexr.layer_tolerance_beauty"), 0.3);
  deep->GetNodeData()->Read(deep, nullptr, 1000109);
  EXPECT_DOUBLE_EQ(deep->GetDataInstance()->GetFloat(P("driver_deepexr.layer_tolerance_RGBA")), 0.3);

  // The request travels in a container: the code says what is wanted, the entry id which driver
  // type to become. The TIFF driver is turned into a display driver in place.
  BaseContainer request;
  request.SetInt32(OSTREL_REQUEST_CODE, OSTREL_REQUEST_SETUP_DRIVER_OBJECT);
  request.SetInt32(OSTREL_REQUEST_DRIVER_ENTRY, kDisplayDriverEntryId);
  tiff->Message(MSG_OSTREL_REQUEST, &request);
  EXPECT_EQ(tiff->GetDataInstance()->GetInt32(DRIVER_TYPE), kDisplayDriverEntryId);
}

TEST_F(DriverAndAovTest, DriverCommandCreations) {
  BaseObject* display = AddDriver("driver_c4d_display", "Display");
  // These are the AOVs that the new driver is to take over, in the same order.
  for (const char* name : {"beauty", "diffuse_direct", "Z"}) AddAov(display, name);
  BaseObject* driver = CreateDriverObject(doc, kDriverExrId);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(Name(driver), "Ostrel driver_exr");
  std::vector<std::string> children;
  for (BaseObject* child = driver->GetDown(); child; child = child->GetNext()) children.push_back(Name(child));
  EXPECT_EQ(children, (std::vector<std::string>{"beauty", "diffuse_direct", "Z"}));
  // The new driver is also selected.
  EXPECT_EQ(doc->GetActiveObject(), driver);

  BaseObject* denoiser = CreateDenoiserDriver(doc);
  ASSERT_NE(denoiser, nullptr);
  EXPECT_EQ(Name(denoiser), "Ostrel denoiser driver");
  EXPECT_TRUE(denoiser->GetDataInstance()->GetBool(DRIVER_DENOISE));
  EXPECT_TRUE(denoiser->GetDataInstance()->GetBool(DRIVER_DENOISE_OPTION));
  // Exactly one child: the denoiser driver does not take over the three AOVs of the display
  // driver, as the EXR driver did.
  ASSERT_NE(denoiser->GetDown(), nullptr);
  EXPECT_EQ(denoiser->GetDown()->GetNext(), nullptr);
  EXPECT_EQ(Name(CreateDenoiserDriver(doc)), "Ostrel denoiser driver.1");
}

TEST_F(DriverAndAovTest, AovDefaultsComeFromTheRegistry) {
  C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
  // Registered with type 7 and a filter of its own. An AOV object with this name takes both over,
  // and its filter choice is switched to its own filter.
  aovs->AddAov("custom_depth", 7, false, "closest_filter");
  BaseObject* driver = AddDriver("driver_exr");
  BaseObject* known = AddAov(driver, "custom_depth");
  EXPECT_EQ(known->GetDataInstance()->GetInt32(AOV_DATA_TYPE), 7);
  EXPECT_EQ(known->GetDataInstance()->GetInt32(AOV_FILTER_CHOICE), kAovFilterOwn);
  EXPECT_EQ(Filter(known, AOV_FILTER)->type, P("closest_filter"));
  // A name the registry does not know falls back to type 6, the default filter choice and a
  // Gaussian filter.
  BaseObject* unknown = AddAov(driver, "nobody_knows_me");
  EXPECT_EQ(unknown->GetDataInstance()->GetInt32(AOV_DATA_TYPE), 6);
  EXPECT_EQ(unknown->GetDataInstance()->GetInt32(AOV_FILTER_CHOICE), kAovFilterDefault);
  EXPECT_EQ(Filter(unknown, AOV_FILTER)->type, kGaussianFilterId);

  BaseObject* beauty = AddAov(driver, "beauty");
  // The beauty AOV is fixed by the renderer, so neither its type nor an expression can be edited.
  EXPECT_FALSE(Enabled(beauty, AOV_DATA_TYPE));
  EXPECT_FALSE(Enabled(beauty, AOV_EXPRESSION));
  EXPECT_TRUE(Enabled(unknown, AOV_EXPRESSION));
  EXPECT_FALSE(Enabled(unknown, AOV_LIGHT_GROUP_LAYERS));
  // An expression makes the light groups editable. Asking for a layer per light group then
  // disables them again, as the two settings exclude each other.
  unknown->GetDataInstance()->SetString(AOV_EXPRESSION, String("C.*"));
  EXPECT_TRUE(Enabled(unknown, AOV_LIGHT_GROUPS));
  unknown->GetDataInstance()->SetBool(AOV_LIGHT_GROUP_LAYERS, true);
  EXPECT_FALSE(Enabled(unknown, AOV_LIGHT_GROUPS));

  // Calls recorded earlier are dropped, so the single call counted below must come from these two
  // presses. The first runs the light manager command, the second opens the help address and runs
  // no command.
  HostTestClearCommandCalls();
  Press(unknown, AOV_LIGHT_MANAGER);
  Press(unknown, AOV_EXPRESSION_HELP);
  const auto calls = HostTestCommandCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, kLightManagerId);
  ASSERT_EQ(hosttest::OpenedAddresses().size(), 1u);
  EXPECT_EQ(hosttest::OpenedAddresses()[0], StringToStdString(ExpressionAovHelpUrl()));
}

TEST_F(DriverAndAovTest, ExpressionsAreSharedByName) {
  C4DOxAovs::GetInstance(true)->AddAov("my_lpe", 6, false);
  BaseObject* first = AddAov(AddDriver("driver_exr"), "my_lpe");
  BaseObject* second = AddAov(AddDriver("driver_png"), "my_lpe");
  // An edit by the user is passed on to AOVs of the same name under other drivers, here from the
  // EXR driver's to the PNG driver's.
  SetByUser(first, AOV_EXPRESSION, GeData(String("C<RD>L")));
  EXPECT_EQ(StringToStdString(second->GetDataInstance()->GetString(AOV_EXPRESSION)), "C<RD>L");
  BaseObject* third = AddAov(AddDriver("driver_tiff"), "other");
  auto* aov = third->GetNodeData<OstrelAov>();
  // The first call lets the AOV note its current name. Only then can the second call notice the
  // rename and take over the expression that the name already has elsewhere.
  aov->GetVirtualObjects(third, nullptr);
  third->SetName(String("my_lpe"));
  aov->GetVirtualObjects(third, nullptr);
  EXPECT_EQ(StringToStdString(third->GetDataInstance()->GetString(AOV_EXPRESSION)), "C<RD>L");
}

TEST_F(DriverAndAovTest, RenamesUnderTheDisplayDriverAreAnnounced) {
  BaseObject* diffuse = AddAov(AddDriver("driver_c4d_display"), "diffuse");
  BaseObject* exr = AddAov(AddDriver("driver_exr"), "diffuse");
  // Both AOVs note their names first, otherwise the later calls would have no old name to compare
  // with.
  for (BaseObject* aov : {diffuse, exr}) aov->GetNodeData<OstrelAov>()->GetVirtualObjects(aov, nullptr);
  // Clears what the set-up may have posted, so that the count below covers the renames alone.
  hosttest::ClearPostedSpecialEvents();
  for (BaseObject* aov : {diffuse, exr}) {
    aov->SetName(String("specular"));
    aov->GetNodeData<OstrelAov>()->GetVirtualObjects(aov, nullptr);
  }
  const auto events = hosttest::PostedSpecialEvents();
  // Both AOVs were renamed, but only the one under the display driver posts an event, since the
  // interactive view shows that driver's output.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, kOstrelAovObjectId);
  EXPECT_EQ(events[0].p1, static_cast<UInt64>(kAovRenamedValue));
  // The event carries a pointer to an allocated record. Whoever receives it has to delete it,
  // exactly once.
  auto* record = reinterpret_cast<AovRenameRecord*>(events[0].p2);
  EXPECT_EQ(record->oldId, P("diffuse"));
  EXPECT_EQ(record->newId, P("specular"));
  DeleteMem(record);  // the receiver's part

  hosttest::ClearPostedSpecialEvents();
  SetByUser(diffuse, AOV_DATA_TYPE, GeData(Int32(5)));
  SetByUser(exr, AOV_DATA_TYPE, GeData(Int32(5)));
  const auto changes = hosttest::PostedSpecialEvents();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].p1, static_cast<UInt64>(kIprEventAovPixelTypeChanged));
  // Here the second value is the AOV object itself, not a record, so the receiver must not delete
  // it.
  EXPECT_EQ(changes[0].p2, reinterpret_cast<UInt64>(diffuse));
}

TEST_F(DriverAndAovTest, OlderAovNamesAndTypesAreUpgraded) {
  // The fixes depend on the level of the scene read. At 1000099 both name and type change, at
  // 1000105 the name is already right and only the type goes from 12 to 6, and at 1000107 nothing
  // is touched.
  const struct {
    Int32 level;
    const char* name;
    Int32 type;
  } cases[] = {{1000099, "sss_direct", 6}, {1000105, "direct_sss", 6}, {1000107, "direct_sss", 12}};
  for (const auto& c : cases) {
    // Each case starts from the same name and type, so a difference in the result comes from the
    // level alone.
    BaseObject* aov = Add(kOstrelAovObjectId, "direct_sss");
    aov->GetDataInstance()->SetInt32(AOV_DATA_TYPE, 12);
    aov->GetNodeData()->Read(aov, nullptr, c.level);
    EXPECT_EQ(Name(aov), c.name) << c.level;
    EXPECT_EQ(aov->GetDataInstance()->GetInt32(AOV_DATA_TYPE), c.type) << c.level;
  }
}

}  // namespace

}  // namespace driver_and_aov_test
