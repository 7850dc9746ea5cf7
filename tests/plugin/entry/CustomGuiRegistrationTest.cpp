// The custom data types and custom GUIs registered at system initialisation: every id,
// name, flag and symbol as the host receives them, the chains that stop at a refused step,
// and the library record each GUI publishes under its own id.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "host_testing_app.h"
#include "host_testing_registry.h"
#include "plugin/customgui/OstrelColorSpaceCustomGui.h"
#include "plugin/customgui/OstrelComboPopupCustomGui.h"
#include "plugin/entry/CustomGuiRegistrations.h"

// Registers the custom data types and GUIs against a test host, then reads back what the host
// received through its registration log, `FindPlugin` and `CheckLib`. Most tests call
// `RegisterAll` or a single chain directly; the last one goes through `c4d_main` and checks the
// order of the whole start. Refusals and library failures are armed before registering, because
// each chain decides while it runs whether to go on. The fixture resets the registry and the
// libraries around each test, and some tests reset midway to start over.
extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3);

namespace {

// The data types and GUIs as system initialisation registers them.
void RegisterAll() {
  // The results are ignored on purpose of the tests: a chain that stops must not keep the later
  // ones from running. The order here is not the one of a real start, which the last test checks.
  RegisterFilterGui();
  RegisterArrayGui();
  RegisterImgPreviewGui();
  RegisterVColorGui();
  RegisterSavePathGui();
  RegisterClosureGui();
  RegisterPlainCustomGuis();
  RegisterFloatPerChannelGui();
  RegisterPresetPopupGuis();
}

// The result points into the caller's `log`, so that vector must stay alive while the record is
// used. Null means that the host never received this id with this type.
const HostRegistrationRecord* Logged(Int32 id, PLUGINTYPE type, const std::vector<HostRegistrationRecord>& log) {
  const auto it =
      std::find_if(log.begin(), log.end(), [&](const HostRegistrationRecord& r) { return r.id == id && r.type == type; });
  return it == log.end() ? nullptr : &*it;
}

// A null table gives an empty vector whatever the count says, so a comparison fails cleanly
// instead of reading through null.
std::vector<Int32> Table(Int32 count, const Int32* table) { return table ? std::vector<Int32>(table, table + count) : std::vector<Int32>(); }

class CustomGuiRegistrationTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Also lifts refusals set for a single id, which lets a test try the refused chain first and
  // then the working one.
  static void Reset() {
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
  }
};

TEST_F(CustomGuiRegistrationTest, EveryDataTypeIsRegisteredWithItsNameFlagsLevelAndSymbol) {
  RegisterAll();
  const auto log = HostTestRegistrationLog();
  struct Row {
    Int32 id;
    const char* name;
    Int32 info;
    const char* symbol;
  };
  // The filter's flags are the common 536871048 plus the three lowest bits, 7 in all. The closure
  // type registers with no flags.
  const Row rows[] = {
      {1032552, "OstrelFilterDataType", 536871055, "OSTREL_FILTER"},
      {1035661, "OstrelArrayDataType", 536871048, "OSTREL_ARRAY"},
      {1037732, "OstrelImgPreviewDataType", 536871048, "OSTREL_IMGPREVIEW"},
      {1035785, "OstrelVColorDataType", 536871048, "OSTREL_VCOLOR"},
      {1036270, "OstrelSavePathDataType", 536871048, "OSTREL_SAVEPATH"},
      {1038804, "Ostrel Closure", 0, "OSTREL_CLOSURE"},
      {1055695, "OstrelFloatPerChannelDataType", 536871048, "OSTREL_FLOATPERCHANNEL"},
  };
  std::set<std::string> names, symbols;
  for (const Row& row : rows) {
    const HostRegistrationRecord* record = Logged(row.id, PLUGINTYPE_CUSTOMDATATYPE, log);
    ASSERT_NE(record, nullptr) << row.name;
    EXPECT_EQ(record->name, String(row.name));
    EXPECT_EQ(record->info, row.info) << row.name;
    EXPECT_EQ(record->level, 1000167) << row.name;
    CustomDataTypeClass* type = FindCustomDataTypePlugin(row.id);
    ASSERT_NE(type, nullptr) << row.name;
    EXPECT_EQ(type->GetId(), row.id);
    EXPECT_STREQ(type->GetResourceSym(), row.symbol);
    names.insert(row.name);
    symbols.insert(row.symbol);
  }
  // A set drops duplicates, so two rows sharing a name or symbol would make it smaller than the
  // table.
  EXPECT_EQ(names.size(), std::size(rows));
  EXPECT_EQ(symbols.size(), std::size(rows));
  // The filter's description is there for its value's sub-parameters.
  EXPECT_EQ(GetRegisteredDescription(1032552), String("ostrel_filter"));
}

TEST_F(CustomGuiRegistrationTest, EveryGuiPublishesItsLibraryUnderItsOwnIdAndAnswersItsIds) {
  RegisterAll();
  const auto log = HostTestRegistrationLog();
  struct Row {
    Int32 id;
    const char* name;
    Int32 info;
    const char* symbol;
    std::vector<Int32> types;
    Int32 propertyCount;  // -1: no table
  };
  const Row rows[] = {
      {1040393, "OstrelFilterListCustomGui", 0, "OSTREL_FILTERLIST", {130}, 1},
      {1038807, "OstrelClosureCustomGui", 0, "OSTREL_CLOSURE", {1038804}, -1},
      {1038998, "OstrelColorSpaceCustomGui", 0, "OSTREL_COLORSPACE", {130}, 7},
      {1054817, "OstrelComboPopupCustomGui", 0, "OSTREL_COMBOPOPUP", {15}, 0},
      {1057396, "OstrelComboArrowsCustomGui", 0, "OSTREL_COMBOARROWS", {15}, 0},
      {1050985, "OstrelMultilineCustomGui", 0, "OSTREL_MULTILINE", {130}, 8},
      {1056455, "OstrelStaticTextCustomGui", 0, "OSTREL_STATICTEXT", {130}, 1},
      {1059186, "OstrelDirectoryCustomGui", 0, "OSTREL_DIRECTORY", {131}, 0},
      {1035786, "OstrelVColorCustomGui", 3, "OSTREL_VCOLOR", {1035785}, 1},
      {1055696, "OstrelFloatPerChannelCustomGui", 2, "OSTREL_FLOATPERCHANNEL", {1055695}, 7},
      {1039278, "OstrelLightGroupsCustomGui", 0, "OSTREL_LIGHTGROUPS", {130}, 0},
      {1035660, "OstrelArrayCustomGui", 2, "OSTREL_ARRAY", {1035661}, 1},
      {1063953, "OstrelPresetPopupCustomGui", 0, "OSTREL_PRESET_POPUP", {15}, 0},
      {1064120, "OstrelColorPresetPopupCustomGui", 1, "OSTREL_COLOR_PRESET_POPUP", {15}, 0},
  };
  std::set<Int32> ids;
  std::set<std::string> names;
  for (const Row& row : rows) {
    ids.insert(row.id);
    names.insert(row.name);
  }
  // Uniqueness is checked first because everything below is looked up by id: two rows with one id
  // would find the same plug-in.
  EXPECT_EQ(ids.size(), std::size(rows));
  EXPECT_EQ(names.size(), std::size(rows));
  for (const Row& row : rows) {
    const HostRegistrationRecord* record = Logged(row.id, PLUGINTYPE_CUSTOMGUI, log);
    ASSERT_NE(record, nullptr) << row.name;
    EXPECT_EQ(record->name, String(row.name));
    EXPECT_EQ(record->info, row.info) << row.name;
    C4DLibrary* library = CheckLib(row.id, 520, nullptr);
    ASSERT_NE(library, nullptr) << row.name;
    // Compares addresses: the host must hold the GUI's own record, not a copy or the record of
    // another GUI.
    EXPECT_EQ(library, &CustomGuiLibraryRecord(row.id)) << row.name;
    EXPECT_EQ(library->version, 1000167) << row.name;
    EXPECT_EQ(library->size, 520) << row.name;
    EXPECT_NE(CustomGuiLibraryRecord(row.id).entries[0], nullptr) << row.name;

    const BasePlugin* plugin = FindPlugin(row.id, PLUGINTYPE_CUSTOMGUI);
    ASSERT_NE(plugin, nullptr) << row.name;
    auto* gui = static_cast<CustomGuiData*>(plugin->GetPluginStructure());
    EXPECT_EQ(gui->GetId(), row.id);
    EXPECT_STREQ(gui->GetResourceSym(), row.symbol);
    const Int32* types = nullptr;
    // The call returns the count and hands the table out through the reference, so both are needed
    // to read the accepted types.
    const Int32 count = gui->GetResourceDataType(types);
    EXPECT_EQ(Table(count, types), row.types) << row.name;
    CustomProperty* properties = gui->GetProperties();
    // No table and an empty table are different answers: -1 expects null, while 0 expects a table
    // whose first entry is the end marker.
    if (row.propertyCount < 0) {
      EXPECT_EQ(properties, nullptr) << row.name;
    } else {
      ASSERT_NE(properties, nullptr) << row.name;
      // Counts the entries before the end marker. A table without that marker would send the loop
      // past its end.
      Int32 n = 0;
      while (properties[n].type != CUSTOMTYPE_END) ++n;
      EXPECT_EQ(n, row.propertyCount) << row.name;
    }
  }
}

TEST_F(CustomGuiRegistrationTest, ARefusedDataTypeLeavesItsLibraryAndGuiOutAndTheOthersGoOn) {
  // Refuses only the closure's data type. Its library and GUI, 1038807, come later in the same
  // chain and must then be left out, while the other chains go on.
  HostTestRefuseRegistration(1038804);
  RegisterAll();
  EXPECT_EQ(FindCustomDataTypePlugin(1038804), nullptr);
  EXPECT_EQ(CheckLib(1038807, 0, nullptr), nullptr);
  EXPECT_EQ(FindPlugin(1038807, PLUGINTYPE_CUSTOMGUI), nullptr);
  EXPECT_NE(FindCustomDataTypePlugin(1055695), nullptr);  // registered after the closure
  EXPECT_NE(FindPlugin(1038998, PLUGINTYPE_CUSTOMGUI), nullptr);

  // With every data type refused the filter's description is registered all the same.
  Reset();
  HostTestRefuseRegistrationKind(PLUGINTYPE_CUSTOMDATATYPE);
  // The chain answers false, but the description does not depend on the data type being accepted.
  EXPECT_FALSE(RegisterFilterGui());
  EXPECT_EQ(GetRegisteredDescription(1032552), String("ostrel_filter"));
  // Lifted by hand so that later registrations of data types do not depend on the reset to do it.
  HostTestRefuseRegistrationKind(PLUGINTYPE_CUSTOMDATATYPE, false);
}

TEST_F(CustomGuiRegistrationTest, AFailedLibraryStopsAGuiExceptTheClosureTextAndDirectoryGuis) {
  // All six libraries fail, but the GUIs split: four register without their library, while 1054817
  // and 1039278 stop at the failure. Making a GUI stricter or more lenient means moving its id
  // between the two lists below.
  for (Int32 id : {1038807, 1054817, 1050985, 1056455, 1059186, 1039278}) hosttest::FailLibraryInstall(id);
  RegisterAll();
  for (Int32 id : {1038807, 1050985, 1056455, 1059186}) EXPECT_NE(FindPlugin(id, PLUGINTYPE_CUSTOMGUI), nullptr) << id;
  for (Int32 id : {1054817, 1039278}) EXPECT_EQ(FindPlugin(id, PLUGINTYPE_CUSTOMGUI), nullptr) << id;
  EXPECT_NE(FindPlugin(1038998, PLUGINTYPE_CUSTOMGUI), nullptr);
}

TEST_F(CustomGuiRegistrationTest, TheColourPresetPopupFollowsOnlyAfterThePlainOne) {
  HostTestRefuseRegistration(1063953);
  EXPECT_FALSE(RegisterPresetPopupGuis());
  EXPECT_EQ(FindPlugin(1064120, PLUGINTYPE_CUSTOMGUI), nullptr);
  // Without this the refusal of 1063953 would still hold and the second attempt would fail too.
  Reset();
  EXPECT_TRUE(RegisterPresetPopupGuis());
  EXPECT_NE(FindPlugin(1064120, PLUGINTYPE_CUSTOMGUI), nullptr);
}

TEST_F(CustomGuiRegistrationTest, ClosureChainAnswersWhetherDataTypeAndGuiWereAccepted) {
  // A failed library does not show in the chain's answer, which stays true as long as the data
  // type and the GUI are accepted.
  hosttest::FailLibraryInstall(1038807);
  EXPECT_TRUE(RegisterClosureGui());
  Reset();
  // Now the GUI itself is refused, so the answer is false. The chain does not undo its earlier
  // step.
  HostTestRefuseRegistration(1038807);
  EXPECT_FALSE(RegisterClosureGui());
  EXPECT_NE(FindCustomDataTypePlugin(1038804), nullptr);  // the data type stays
}

// Through the host's entry point: system initialisation registers every member, in the
// order the host relies on (the filter before the root ports, the closure before the
// float-per-channel type, which comes between the combo-arrows and static-text GUIs).
TEST_F(CustomGuiRegistrationTest, SystemInitialisationRegistersTheMembersInOrder) {
  hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
  Int32 version = 2024400;
  ASSERT_EQ(c4d_main(C4DPL_INIT_SYS, const_cast<char*>(TAMRIK_PLUGIN_DIR), nullptr, &version), 1);
  // Initialisation takes two calls, first the action and then this message. The message number
  // travels in the pointer argument itself, hence the cast through an integer.
  ASSERT_EQ(c4d_main(C4DPL_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(C4DPL_INIT_SYS_MSG)), nullptr,
                     nullptr),
            1);
  // The log keeps the order of registration, so filtering it by the two kinds gives the sequence
  // to compare.
  std::vector<Int32> order;
  for (const HostRegistrationRecord& record : HostTestRegistrationLog())
    if (record.type == PLUGINTYPE_CUSTOMDATATYPE || record.type == PLUGINTYPE_CUSTOMGUI) order.push_back(record.id);
  // The whole list is compared, so a new data type or GUI must be added here at its exact place.
  // For example 1055695 and 1055696 stand between 1057396 and 1056455, and the closure pair
  // 1038804 and 1038807 comes well before them.
  const std::vector<Int32> expected = {1029991, 1032552, 1040393, 1034187, 1034188, 1035951, 1038056, 1040804,
                                       1035661, 1035660, 1037732, 1037731, 1036485, 1036484, 1035785, 1035786,
                                       1036270, 1036271, 1038804, 1038807, 1038981, 1038980, 1038998, 1039278,
                                       1033977, 1050985, 1054817, 1057396, 1055695, 1055696, 1056455, 1059186,
                                       1063953, 1064120};
  EXPECT_EQ(order, expected);
  hosttest::EndModule();
}

}  // namespace
