// The extension client library against no plug-in, an older or newer one, and the plug-in's
// own libraries: defaults, version checks and the published layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/ModuleApi.h"
#include "api/tamrik_lib.h"
#include "api/tamrik_lib_tables.h"
#include "api/tamrik_material_lib.h"
#include "c4d.h"
#include "host_testing.h"

namespace extension_client_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace tamrik_lib;

// The least a module has to supply, a kind and a node entry name; whatever else the tests call on
// it is the client library's own default.
class Probe : public BaseTranslator {
public:
  Probe() : BaseTranslator(maxon::String("probe")) {}
  Int32 GetKind() override { return kGenericTranslator; }
  const char* GetNodeEntryName() override { return "lambert"; }
};

class Client : public ::testing::Test {
protected:
  void SetUp() override {
    // Installed libraries are process-wide state, so each test begins with none and installs what
    // it needs.
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ClearConsole();
  }
  void TearDown() override { hosttest::ResetLibrariesAndPreferences(); }
  // A failing ASSERT leaves just this helper, not the test that called it.
  static void InstallSystem() {
    ASSERT_TRUE(InstallModuleApiBase());
    ASSERT_TRUE(InstallModuleApiTranslators());
    ASSERT_TRUE(InstallModuleApiMaterials());
  }
};

TEST_F(Client, WithoutThePluginEveryCallGivesItsDefault) {
  EXPECT_FALSE(IsCompatible(maxon::String("Fur")));
  EXPECT_EQ(hosttest::ConsoleLines(),
            (std::vector<std::string>{"[Fur] ERROR | Module is not compatible with the installed Tamrik plugin. Please "
                                      "update Tamrik. (module ABI version: 1, Tamrik ABI version: 0, Tamrik version: )"}));
  EXPECT_EQ(GetApiVersion(), 0);
  EXPECT_EQ(GetAbiVersion(), 0);
  // A value that no default would produce, to show that the out parameter is left alone when there
  // is no library.
  Int32 major = 9;
  EXPECT_EQ(GetPluginVersion(&major, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(major, 9);
  EXPECT_EQ(HashString(maxon::String("standard_surface")), 0);
  // Passes by returning; there is no result to compare.
  RegisterModule(ModuleInfo(maxon::String("Fur")));  // nothing to register with

  Probe probe;
  // The object carries the versions it was built with, so these are 1 although the free functions
  // above give 0.
  EXPECT_EQ(probe.GetApiVersion(), 1);
  EXPECT_EQ(probe.GetAbiVersion(), 1);
  EXPECT_EQ(probe.GetTranslator(), nullptr);
  EXPECT_EQ(probe.GetUnitScale(), 1.0);
  EXPECT_TRUE(probe.IsEnabled());
  EXPECT_EQ(probe.GetGlobalMatrix(), Matrix());
  EXPECT_EQ(probe.ComputeDirtyFlags(), 0);
  EXPECT_EQ(probe.GetElement(), nullptr);
  EXPECT_EQ(probe.GetDocument(), nullptr);
  EXPECT_EQ(probe.ConvertMatrix(Matrix()), OtMatrix{});
  // The fallback is a zero vector, not the input passed through.
  EXPECT_EQ(probe.ConvertVector(Vector(1, 2, 3)), OtVector{});
  EXPECT_EQ(probe.ConvertColorAlpha(ColorA(1, 1, 1, 1)), OtRGBA{});
  EXPECT_EQ(probe.GetInstanceCount(), 0);
  EXPECT_EQ(probe.GetInstanceObjects(), nullptr);
  EXPECT_TRUE(probe.CanCreateChildren());
  maxon::BaseArray<BaseList2D*> elements;
  // Starts as true so that the false below proves the default Init wrote to it.
  bool handled = true;
  probe.Init(elements, handled);
  EXPECT_FALSE(handled);
  EXPECT_EQ(elements.GetCount(), 0);

  OstrelLegacyMaterial legacy(maxon::String("Skin"));
  EXPECT_FALSE(legacy.IsValid());
  EXPECT_EQ(legacy.GetShaders().GetCount(), 0);
  EXPECT_EQ(legacy.GetRootShader(kShaderRoot), nullptr);
  EXPECT_FALSE(OstrelMaterial::IsOstrelMaterial(nullptr));

  // Drops the earlier output so that the comparison below sees the transaction message alone.
  hosttest::ClearConsole();
  OstrelNodeMaterial node;
  EXPECT_TRUE(node.GetSurfaceShader().IsEmpty());
  node.EndTransaction();
  // The text is compared letter for letter, so its spelling here has to match what the library
  // prints.
  EXPECT_EQ(hosttest::ConsoleLines(), (std::vector<std::string>{"[ERROR] No tansaction started to modify material "}));
}

// A plug-in that reports another interface version.
Int32 NewerAbi() { return 2; }
// Ignores its out parameters; the client needs just the string for its message.
const char* NewerVersion(Int32*, Int32*, Int32*, Int32*) { return "5.0.0.0"; }

TEST_F(Client, NewerPluginAsksToUpdateTheModule) {
  // Static because InstallLibrary receives its address, and the reset in TearDown runs after the
  // test body has ended.
  static BaseLibraryTable newer;
  newer.GetAbiVersion = NewerAbi;
  newer.GetPluginVersion = NewerVersion;
  ASSERT_TRUE(InstallLibrary(kBaseLibraryId, &newer.header, 1, sizeof newer));
  EXPECT_FALSE(IsCompatible(maxon::String("Fur")));
  // The side with the lower version is the one to update: here the module has 1 and the plug-in 2,
  // so Fur is named. Without a plug-in, version 0, the message names Tamrik.
  EXPECT_EQ(hosttest::ConsoleLines(),
            (std::vector<std::string>{"[Fur] ERROR | Module is not compatible with the installed Tamrik plugin. Please "
                                      "update Fur. (module ABI version: 1, Tamrik ABI version: 2, Tamrik version: "
                                      "5.0.0.0)"}));
}

TEST_F(Client, OlderPluginWithoutASlotGivesTheDefault) {
  // A base library that ends before HashString.
  static BaseLibraryTable older;
  older.GetAbiVersion = [] { return Int32(1); };
  // The reported size of 32 is less than the 48 of the full library, so the client has to treat
  // later slots as absent. The version slot still answers, and the module counts as compatible.
  ASSERT_TRUE(InstallLibrary(kBaseLibraryId, &older.header, 1, 32));
  EXPECT_TRUE(IsCompatible(maxon::String("Fur")));
  EXPECT_EQ(HashString(maxon::String("standard_surface")), 0);
}

TEST_F(Client, PluginLibrariesAnswerVersionsAndHashes) {
  InstallSystem();
  EXPECT_TRUE(IsCompatible(maxon::String("Fur")));
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
  EXPECT_EQ(GetApiVersion(), 1);
  EXPECT_EQ(GetAbiVersion(), 1);
  // Null is accepted for any part the caller does not want.
  EXPECT_STREQ(GetPluginVersion(nullptr, nullptr, nullptr, nullptr), "4.7.7.1");
  Int32 parts[4] = {};
  EXPECT_STREQ(GetCoreVersion(&parts[0], &parts[1], &parts[2], &parts[3]), "7.3.4.1");
  EXPECT_EQ(std::vector<Int32>(parts, parts + 4), (std::vector<Int32>{7, 3, 4, 1}));
  // Reuses the array filled by the core version: parts[0] goes from 7 to 4 and parts[2] from 4 to
  // 7, which shows that the wanted parts are written when their neighbours are null.
  EXPECT_STREQ(GetPluginVersion(&parts[0], nullptr, &parts[2], nullptr), "4.7.7.1");
  EXPECT_EQ(parts[0], 4);
  EXPECT_EQ(parts[2], 7);
  EXPECT_EQ(HashString(maxon::String("standard_surface")), 314733630);
  // An empty string also hashes to 0, the same answer as without a library, so 0 alone does not
  // tell the two apart.
  EXPECT_EQ(HashString(maxon::String("")), 0);
  EXPECT_EQ(HashString(maxon::String()), 0);

  const C4DLibrary* base = CheckLib(kBaseLibraryId, 0, nullptr);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->version, 1);
  // The sizes pin the published table layouts. A slot added or removed changes them, and clients
  // use the size to tell which slots exist.
  EXPECT_EQ(base->size, 48);
  EXPECT_EQ(CheckLib(kTranslatorLibraryId, 0, nullptr)->size, 144);
  EXPECT_EQ(CheckLib(kMaterialLibraryId, 0, nullptr)->size, 216);
}

TEST_F(Client, ServicesOfAnObjectNotAdoptedGiveTheirDefaults) {
  InstallSystem();
  // The libraries are installed this time, but no translator has adopted the object, so each
  // service has nothing to work on.
  Probe probe;
  EXPECT_EQ(probe.GetElement(), nullptr);
  EXPECT_EQ(probe.GetNode(), nullptr);
  EXPECT_EQ(probe.GetElementNode(nullptr), nullptr);
  EXPECT_EQ(probe.GetUnitScale(), 1.0);
  EXPECT_EQ(probe.ConvertVector(Vector(1, 2, 3)), OtVector{});
  EXPECT_EQ(probe.ConvertColor(Vector(1, 0, 0)), OtRGB{});
  EXPECT_TRUE(probe.BaseIsEnabled());
  EXPECT_EQ(probe.BaseGetGlobalMatrix(), Matrix());
  EXPECT_EQ(probe.BaseComputeDirtyFlags(), 0);
  // These two return nothing; the test is that they come back without a translator behind them.
  probe.BaseExport(0);
  probe.BasePrepareMotionKeys(2);
}

TEST_F(Client, MaterialCallsOnOtherMaterialsDoNothing) {
  InstallSystem();
  BaseMaterial* standard = BaseMaterial::Alloc(Mmaterial);
  ASSERT_NE(standard, nullptr);
  EXPECT_FALSE(OstrelMaterial::IsOstrelMaterial(standard));
  EXPECT_FALSE(OstrelMaterial::IsLegacyMaterial(standard));
  EXPECT_FALSE(OstrelMaterial::IsNodeMaterial(standard));
  EXPECT_EQ(OstrelMaterial::ConvertToNodeMaterial(standard), nullptr);
  OstrelLegacyMaterial legacy(standard);
  // Valid means that the wrapper holds a material, not that the material is of the right type, so
  // the calls below have to check the type themselves.
  EXPECT_TRUE(legacy.IsValid());
  EXPECT_EQ(legacy.GetShaders().GetCount(), 0);
  EXPECT_EQ(legacy.GetConnections().GetCount(), 0);
  EXPECT_EQ(legacy.GetRootShader(7), nullptr);
  EXPECT_EQ(legacy.CreateShader("standard_surface", maxon::String("s")), nullptr);
  legacy.Disconnect(nullptr, 5);
  legacy.Update();
  // Update must not leave its mark in the container of a foreign material.
  EXPECT_FALSE(standard->GetDataInstance()->GetBool(999300));
  // The material was not inserted into a document, so the test has to free it.
  BaseMaterial::Free(standard);
}

TEST_F(Client, ConnectionRecordsBuildTheirFields) {
  // The target is a made-up address, there only to differ from null; it must not be dereferenced.
  const LegacyConnection legacy(nullptr, 0, reinterpret_cast<GvNode*>(0x10), 42);
  EXPECT_EQ(legacy.source, nullptr);
  EXPECT_EQ(legacy.targetPortId, 42);
  EXPECT_EQ(legacy.GetAbiVersion(), 1);
  const NodeConnection node(NodesGraphNode(), "", NodesGraphNode(), "base_color");
  EXPECT_TRUE(node.source.IsEmpty());
  // The port is given as a plain string and stored as a maxon::Id.
  EXPECT_EQ(node.targetPortId, maxon::Id("base_color"));
  EXPECT_EQ(node.GetApiVersion(), 1);
}

}  // namespace

}  // namespace extension_client_test
