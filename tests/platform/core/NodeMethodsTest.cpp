/*
 * Installs a driver type from a table of callbacks and checks when the core calls them. Parameters
 * declares what a node of the type holds, Initialize allocates the node's local data and Finish
 * frees it. Initialize, Update and Finish also append to one shared log, which the tests compare
 * with the expected order of calls, so the fixture empties it before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CoreFixture.h"

namespace node_methods_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

std::vector<std::string> g_calls;

struct LocalData {
  int value = 0;
};

void Parameters(OtParamList* params, const OtNodeEntry*) {
  OxParamListAddUInt(params, "render_mode", 0);
  OxParamListAddBool(params, "c4d_color_transform", false);
  OxParamListAddStr(params, "color_space", "linear");
  OxParamListAddPtr(params, "render_data_ptr", nullptr);
}
void Initialize(OtNode* node) {
  g_calls.push_back("initialize " + std::string(OxNodeGetName(node).c_str()));
  OxDriverInitialize(node, true);
  // Every node gets an allocation of its own, holding the node's render_mode (0 unless set), and
  // Finish is the one place that frees it.
  OxNodeSetLocalData(node, new LocalData{int(OxNodeGetUInt(node, "render_mode"))});
}
void Update(OtNode*) { g_calls.push_back("update"); }
void Finish(OtNode* node) {
  g_calls.push_back("finish " + std::string(OxNodeGetName(node).c_str()));
  // The cast must name the very type Initialize allocated, or the delete is undefined.
  delete static_cast<LocalData*>(OxNodeGetLocalData(node));
}
bool Supports(const OtNode*, uint8_t type) { return type == OX_TYPE_RGBA; }

const OxCommonMethods kCommon{nullptr, nullptr, Parameters, Initialize, Update, Finish};
const OxDriverMethods kDriver{Supports};
const OtNodeMethods kMethods{&kCommon, &kDriver};

class CoreNodeMethods : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_calls.clear();
  }
};

}  // namespace

TEST_F(CoreNodeMethods, InstalledTypeDeclaresParametersAndLivesWithTheCore) {
  ASSERT_TRUE(OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, "test_display", nullptr, &kMethods, "7.3.4.1"));
  // The name is taken by now, so the same install is refused.
  EXPECT_FALSE(OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, "test_display", nullptr, &kMethods, "7.3.4.1"));
  const OtNodeEntry* entry = OxNodeEntryLookUp("test_display");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(OxNodeEntryGetNumParams(entry), 5);  // "name" and the four declared
  EXPECT_STREQ(OxNodeEntryGetVersion(entry), "7.3.4.1");
  EXPECT_EQ(OxNodeEntryGetFilename(entry), nullptr);

  OtNode* node = OxNode(universe_, "test_display", "/display");
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxDriverSupportsMultipleOutputs(node));
  EXPECT_NE(OxNodeGetLocalData(node), nullptr);
  EXPECT_STREQ(OxNodeGetStr(node, "color_space").c_str(), "linear");
  // The clone runs Initialize for itself; had it copied the pointer, Finish would delete the same
  // data twice.
  OtNode* clone = OxNodeClone(node, "/display_left");
  EXPECT_NE(OxNodeGetLocalData(clone), OxNodeGetLocalData(node));

  OxEnd();  // finishes both nodes and removes the type
  // The clone was created last and is finished first. No update is expected in between.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"initialize /display", "initialize /display_left",
                                               "finish /display_left", "finish /display"}));
  EXPECT_EQ(OxNodeEntryLookUp("test_display"), nullptr);
  OxBegin();
  EXPECT_TRUE(OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, "test_display", nullptr, &kMethods, "7.3.4.1"));
}

TEST_F(CoreNodeMethods, DestroyingANodeFinishesIt) {
  ASSERT_TRUE(OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, "test_display", nullptr, &kMethods, "7.3.4.1"));
  OtNode* node = OxNode(universe_, "test_display", "/d");
  OxNodeDestroy(node);
  // The universe goes after its node, and the log must still hold a single finish.
  OxUniverseDestroy(universe_);
  universe_ = nullptr;
  EXPECT_EQ(g_calls, (std::vector<std::string>{"initialize /d", "finish /d"}));
}

TEST_F(CoreNodeMethods, DriverTypesNeedDriverMethods) {
  // The common table is the one that installs elsewhere, so only the null driver table can make
  // this fail.
  const OtNodeMethods common_only{&kCommon, nullptr};
  EXPECT_FALSE(OxNodeEntryInstall(OX_NODE_DRIVER, OX_TYPE_UNDEFINED, "broken", nullptr, &common_only, "1"));
  EXPECT_EQ(OxNodeEntryLookUp("broken"), nullptr);
}

}  // namespace node_methods_test
