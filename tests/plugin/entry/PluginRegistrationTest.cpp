// The plug-in's registrations through the host: the renderer-parameter and root-port data
// types of the system initialisation message, the no-output image format, the registration
// rows' icon and name rules, and the help callback.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/entry/OpenNodeHelp.h"
#include "plugin/videopost/OstrelDummySaver.h"
#include "plugin/customgui/OstrelNodeEditorRootPort.h"
#include "plugin/datatypes/OstrelParamData.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/RegistryFixture.h"
#include "support/TempFolderTree.h"

// The plug-in's entry point, called here the way the host calls it. The meaning of the three
// pointers depends on the action: system start takes the folder first and the version last, a
// message takes its id first and its data second.
extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3);

namespace {

// The id is passed as a pointer value, not as an address. Widening it to intptr_t first gives the
// cast an integer of pointer size.
Int32 Message(Int32 id, void* data = nullptr) {
  return c4d_main(C4DPL_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), data, nullptr);
}

// Takes the whole plug-in through its start before each test, so the tests look at the
// registrations the real entry point made instead of making their own.
class StartedPlugin : public ::testing::Test {
protected:
  // The module folder is set before the entry point runs, and the three start actions follow in
  // the host's order: system, system message, then the general one. Each must return 1, and a
  // failed step ends the set-up there.
  void SetUp() override {
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ResetHelpDelegates();
    hosttest::ClearConsole();
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    Int32 version = 2024400;
    ASSERT_EQ(c4d_main(C4DPL_INIT_SYS, const_cast<char*>(TAMRIK_PLUGIN_DIR), nullptr, &version), 1);
    ASSERT_EQ(Message(C4DPL_INIT_SYS_MSG), 1);
    ASSERT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
  }
  // The module is ended while its registrations still exist; the registry is emptied last.
  void TearDown() override {
    hosttest::EndModule();
    FreeNodeSpaceModule();  // the shader nodes registered at start go with the module
    hosttest::ResetHelpDelegates();
    HostTestResetRegistry();
  }
};

TEST_F(StartedPlugin, ParameterDataTypeHoldsNoValueAndMarksDescriptions) {
  CustomDataTypeClass* type = FindCustomDataTypePlugin(kOstrelParamDataType);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(FindPlugin(kOstrelParamDataType, PLUGINTYPE_CUSTOMDATATYPE)->GetName(), String("Ostrel Parameter"));
  EXPECT_EQ(FindPlugin(kOstrelParamDataType, PLUGINTYPE_CUSTOMDATATYPE)->GetInfo(), 536870920);
  // No data is ever allocated for this type, so the calls that follow get null pointers and must
  // succeed without reading them. Two such values compare as equal.
  EXPECT_EQ(type->AllocData(), nullptr);
  EXPECT_TRUE(type->CopyData(nullptr, nullptr, nullptr));
  EXPECT_EQ(type->Compare(nullptr, nullptr), 0);
  EXPECT_TRUE(type->WriteData(nullptr, nullptr));
  EXPECT_TRUE(type->ReadData(nullptr, nullptr, 0));
  EXPECT_STREQ(type->GetResourceSym(), "OxParam");
  BaseContainer defaults;
  type->GetDefaultProperties(defaults);
  EXPECT_EQ(defaults.GetInt32(10), 1);
  // The flags go in and come back: the call must add the bit that marks the parameter as set and
  // keep the user interaction bit it was given.
  DESCFLAGS_SET flags = DESCFLAGS_SET_USERINTERACTION;
  EXPECT_TRUE(type->SetDParameter(nullptr, DescID(1), GeData(Int32(5)), flags));
  EXPECT_EQ(Int32(flags), DESCFLAGS_SET_USERINTERACTION | DESCFLAGS_SET_PARAM_SET);
  // The host keeps no value of the type: a value made by default stays empty.
  EXPECT_EQ(GeData(kOstrelParamDataType, DEFAULTVALUE).GetType(), DA_NIL);

  // Two registrations work together: the resource type supplies the word used in description files
  // and points to the data type by its id. Their property tables must be the same one.
  ResourceDataTypeClass* resource = FindResourceDataTypePlugin(kOstrelParamResourceType);
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->GetDataID(), kOstrelParamDataType);
  EXPECT_STREQ(resource->GetResourceSym(), "OXPARAM");
  EXPECT_EQ(resource->GetProperties(), type->GetProperties());

  // A description resource declares such a parameter with "OXPARAM" and its property words.
  TempFolderTree folders;
  // One parameter using two plain words, a number and a text, followed by an ordinary one. HEIGHT
  // 12 must come back as 12 under 1011 and the FILENAME text under 1000; 1015 stays false because
  // its word is not on the line.
  folders.AddFile("res/description/oxparam_test.res",
                  "DESCRIPTION oxparam_test\n"
                  "OXPARAM 2000 \"Source\" MONOSPACED HEIGHT 12 FILENAME \"notes.txt\" WORDWRAP\n"
                  "LONG 2001 \"Plain\"\n");
  GeResource resources;
  ASSERT_TRUE(resources.Init(Filename(String(folders.Root().c_str()))));
  Description description;
  ASSERT_TRUE(description.LoadDescription(String("oxparam_test")));
  // One GetNext is enough, since the parameter under test is the first entry. The handle has to be
  // given back through BrowseFree.
  void* handle = description.BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  ASSERT_TRUE(description.GetNext(handle, &settings, id, group));
  description.BrowseFree(handle);
  EXPECT_EQ(id[0].id, 2000);
  // The entry carries the id of the resource type, not that of the data type it leads to.
  EXPECT_EQ(id[0].dtype, kOstrelParamResourceType);
  EXPECT_EQ(settings->GetString(DESC_NAME), String("Source"));
  EXPECT_TRUE(settings->GetBool(1013));
  EXPECT_TRUE(settings->GetBool(1018));
  EXPECT_FALSE(settings->GetBool(1015));
  EXPECT_EQ(settings->GetInt32(1011), 12);
  EXPECT_EQ(settings->GetString(1000), String("notes.txt"));
}

TEST_F(StartedPlugin, RootPortTypesListWhatMayConnect) {
  struct Expected {
    Int32 id;
    const char* symbol;
    const char* name;
    std::vector<Int32> from;
  };
  // The lists shrink step by step: the second is the first without 1038804, the third also drops
  // 400007006. They are compared element by element, so the order counts too.
  const std::vector<Int32> a = {400007004, 400007003, 400007002, 400007001, 400007006, 1038804};
  const std::vector<Int32> b = {400007004, 400007003, 400007002, 400007001, 400007006};
  const std::vector<Int32> c = {400007004, 400007003, 400007002, 400007001};
  const Expected expected[] = {
      {1034187, "OSTREL_SHADER_GV", "Ostrel Shader", a},       {1034188, "OSTREL_DISPLACEMENT_GV", "Ostrel Displacement", b},
      {1035951, "OSTREL_VIEWPORT_GV", "Ostrel Viewport", a},   {1038056, "OSTREL_HISTOGRAM_GV", "Ostrel Histogram", a},
      {1040804, "OSTREL_OPERATOR_GV", "Ostrel Operator", c},
  };
  for (const Expected& row : expected) {
    CustomDataTypeClass* type = FindCustomDataTypePlugin(row.id);
    ASSERT_NE(type, nullptr) << row.id;
    const BasePlugin* plugin = FindPlugin(row.id, PLUGINTYPE_CUSTOMDATATYPE);
    EXPECT_EQ(plugin->GetName(), String(row.name));
    EXPECT_EQ(plugin->GetInfo(), 0);
    EXPECT_EQ(plugin->GetRegistration().level, kTamrikDataLevel);
    EXPECT_STREQ(type->GetResourceSym(), row.symbol);
    // The type hands out a pointer to its own table and returns the length. The entries are copied
    // into a vector for the comparison, and nothing is freed.
    const Int32* table = nullptr;
    const Int32 count = type->GetConversionsFrom(table);
    EXPECT_EQ(std::vector<Int32>(table, table + count), row.from) << row.id;
    // Like the parameter type, a port holds no value: there is no data, and comparing or copying
    // null must succeed.
    EXPECT_EQ(type->AllocData(), nullptr);
    EXPECT_EQ(type->Compare(nullptr, nullptr), 0);
    EXPECT_TRUE(type->CopyData(nullptr, nullptr, nullptr));
  }
  // Registered in that order, the operator's port after the other four.
  std::vector<Int32> order;
  // The log covers the whole start, including the parameter data type, which is a custom data type
  // as well. Filtering by the expected ids leaves the five ports in the order they were
  // registered.
  for (const HostRegistrationRecord& record : HostTestRegistrationLog())
    if (record.type == PLUGINTYPE_CUSTOMDATATYPE &&
        std::any_of(std::begin(expected), std::end(expected), [&](const Expected& row) { return row.id == record.id; }))
      order.push_back(record.id);
  EXPECT_EQ(order, (std::vector<Int32>{1034187, 1034188, 1035951, 1038056, 1040804}));
}

TEST_F(StartedPlugin, NoOutputFormatSavesNothingAndSucceeds) {
  const BasePlugin* saver = FindPlugin(kOstrelDummySaverId, PLUGINTYPE_BITMAPSAVER);
  ASSERT_NE(saver, nullptr);
  EXPECT_EQ(saver->GetName(), String("Ostrel drivers only (no output)"));
  EXPECT_EQ(saver->GetInfo(), 67108864);
  // The same suffix as the file name used below.
  EXPECT_EQ(saver->GetRegistration().extra.GetString(1), String("ostrel"));

  TempFolderTree folders;
  const std::string path = folders.Path("frame.ostrel");
  BaseBitmap* bitmap = BaseBitmap::Alloc();
  // A real 8 by 8 image with 24 bits, so there is something that could be written. Save must
  // report success and still leave no file at the path.
  ASSERT_EQ(bitmap->Init(8, 8, 24), IMAGERESULT_OK);
  EXPECT_EQ(bitmap->Save(Filename(String(path.c_str())), kOstrelDummySaverId, nullptr, 0), IMAGERESULT_OK);
  EXPECT_FALSE(std::filesystem::exists(path));
  BaseBitmap::Free(bitmap);
}

TEST_F(StartedPlugin, RegistrationIconsLoadEachFileOnceAndPassEmptyBitmapsForMissingFiles) {
  // Repeated requests for one file return the same bitmap, so pointers can be compared to show
  // that it was not loaded again.
  RegistrationIcons icons;
  BaseBitmap* driver = icons.Get("ostrel.png");
  ASSERT_NE(driver, nullptr);
  EXPECT_TRUE(icons.Loaded("ostrel.png"));
  EXPECT_EQ(icons.Get("ostrel.png"), driver);
  // A missing file cannot be told by a null check: the bitmap exists but has width 0. Loaded, or
  // the width, gives the answer.
  BaseBitmap* missing = icons.Get("no_such_icon.png");
  ASSERT_NE(missing, nullptr);  // passed all the same
  EXPECT_FALSE(icons.Loaded("no_such_icon.png"));
  EXPECT_EQ(missing->GetBw(), 0);
  // A given name comes back unchanged here, while a null one still yields a text, "Ostrel" for
  // 1029988, so that the entry is not left blank.
  EXPECT_EQ(RegistrationName("light_blocker", 1035773), String("light_blocker"));
  EXPECT_EQ(RegistrationName(nullptr, 1029988), String("Ostrel"));
}

TEST_F(StartedPlugin, EveryObjectAndTagKeepsItsIcon) {
  // The registration routines free their bitmaps when they return: the host keeps copies.
  struct Case {
    Int32 id;
    PLUGINTYPE type;
  };
  const Case cases[] = {
      {kOstrelDriverObjectId, PLUGINTYPE_OBJECT}, {kOstrelOperatorObjectId, PLUGINTYPE_OBJECT},
      {kOstrelAovObjectId, PLUGINTYPE_OBJECT},    {kOstrelTPObjectId, PLUGINTYPE_OBJECT},
      {kOstrelLightObjectId, PLUGINTYPE_OBJECT},  {kOstrelSkyObjectId, PLUGINTYPE_OBJECT},
      {kOstrelVolumeObjectId, PLUGINTYPE_OBJECT}, {kOstrelObjectTagId, PLUGINTYPE_TAG},
      {kMeshLightTagId, PLUGINTYPE_TAG},          {kMeshParticlesTagId, PLUGINTYPE_TAG},
      {kMeshVolumeTagId, PLUGINTYPE_TAG},         {kOstrelObjectMaskTagId, PLUGINTYPE_TAG},
      {kOstrelCustomAovTagId, PLUGINTYPE_TAG},
  };
  for (const Case& c : cases) {
    const BasePlugin* plugin = FindPlugin(c.id, c.type);
    ASSERT_NE(plugin, nullptr) << c.id;
    // Read from the host's registration record, which is what remains once the plug-in's own
    // bitmaps are gone.
    const BaseBitmap* icon = plugin->GetRegistration().icon.get();
    ASSERT_NE(icon, nullptr) << c.id;
    // This check does the real work: an icon whose file is missing is still a bitmap, but 0 wide
    // instead of 32.
    EXPECT_EQ(icon->GetBw(), 32) << c.id << ": its icon file did not load";
    EXPECT_EQ(icon->GetBh(), 32) << c.id;
  }
}

// Menus and managers show the registered names: a nameless registration is a blank entry
// (the sky and Thinking Particles objects of the "Ostrel" menu were). Only the node editors'
// delete, copy and paste commands are registered without a name.
TEST_F(StartedPlugin, EveryElementTypeAndCommandHasAName) {
  // Nameless ids are collected instead of failing one by one, so a mismatch prints the full list.
  // A new command without a name shows up here until it is named or added to the expected ids.
  std::vector<Int32> nameless;
  for (const PLUGINTYPE type : {PLUGINTYPE_OBJECT, PLUGINTYPE_TAG, PLUGINTYPE_COMMAND, PLUGINTYPE_MATERIAL,
                                PLUGINTYPE_SHADER, PLUGINTYPE_VIDEOPOST})
    for (const BasePlugin* plugin : FilterPluginList(type))
      if (plugin->GetName().GetUtf8().empty()) nameless.push_back(plugin->GetID());
  // The order matters as well: it follows the list of types above and, within a type, the order in
  // which the host returns the plug-ins.
  EXPECT_EQ(nameless, (std::vector<Int32>{1034199, 1034200, 1034201, 1040798, 1040799, 1040800}));
}

TEST_F(StartedPlugin, HelpCallbackIsRegistered) {
  // Renderer node types are the plug-in's (a name too long for any entry opens nothing);
  // any other base type is left to the next callback.
  const std::string tooLong = "OXNODE_" + std::string(200, 'X');
  // True means the callback has claimed the request, even though the 207 characters match no entry
  // and nothing opens. False in the next check leaves the request to others.
  EXPECT_TRUE(OpenHelpFor(String("Oostrel"), String(tooLong.c_str()), String(), String()));
  EXPECT_FALSE(OpenHelpFor(String("Olight"), String("OLIGHT"), String(), String()));
}

// The help callback on renderer node entries with the registry's own metadata.
class NodeHelp : public RegistryTest {
protected:
  // Adds one entry whose address is not a web address and one with the scheme in capitals. The
  // address expected for the perspective camera is not added here; it comes with the base fixture.
  void SetUp() override {
    AddMetadata(R"(
node ortho_camera
c4d_helpURL STRING "file:///etc/passwd"

node gaussian_filter
c4d_helpURL STRING "HTTP://example.org/gauss"
)");
    RegistryTest::SetUp();
    // Empties the list of opened addresses, so a test starts without any.
    hosttest::ResetUserInterface();
  }
  void TearDown() override {
    hosttest::ResetUserInterface();
    RegistryTest::TearDown();
  }
};

// Two results are checked apart. The prefix of the base type alone decides whether the request is
// handled; the entry and its address decide whether something is opened.
TEST_F(NodeHelp, OpensWebAddressesOfNamedEntries) {
  struct Case {
    const char* baseType;
    bool handled;
    // Addresses the host was asked to open, in order; empty when the request is claimed but leads
    // nowhere.
    std::vector<std::string> opened;
  };
  // 128 characters after the 7 of the prefix. The string must outlive the table below, which keeps
  // just a pointer to its text.
  const std::string longName = "OXNODE_" + std::string(128, 'A');
  // Prefix and name match in either case, and an address is opened exactly as written, capitals
  // included. An empty name after the prefix is still handled. "OXNOD" is shorter than the prefix
  // and must be turned down.
  const Case cases[] = {
      {"OXNODE_PERSP_CAMERA", true, {"https://example.org/persp"}},
      {"oxNode_Persp_Camera", true, {"https://example.org/persp"}},
      {"OXNODE_GAUSSIAN_FILTER", true, {"HTTP://example.org/gauss"}},
      {"OXNODE_ORTHO_CAMERA", true, {}},  // not a web address: not opened
      {"OXNODE_CLOSEST_FILTER", true, {}},  // no help address
      {"OXNODE_", true, {}},
      {longName.c_str(), true, {}},  // longer than a name can be: no entry
      {"OXTAG_PERSP_CAMERA", false, {}},
      {"OXNOD", false, {}},
  };
  for (const Case& c : cases) {
    // Opened addresses add up across calls, so they are cleared before each case or a later row
    // would also see the earlier ones.
    hosttest::ResetUserInterface();
    EXPECT_EQ(OpenNodeHelp(String(), String(c.baseType), String(), String()), c.handled) << c.baseType;
    EXPECT_EQ(hosttest::OpenedAddresses(), c.opened) << c.baseType;
  }
}

}  // namespace
