// Every registry of this folder built from the core's tables and a metadata file through
// the renderer session, reset with the session, and built again.
#include <gtest/gtest.h>

#include "support/RegistryFixture.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/registry/C4DOxLights.h"
#include "plugin/registry/C4DOxShaders.h"

namespace registry_lifecycle_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

struct Snapshot {
  std::string shaderMenu, aovLabel, lightLabel, driverLabel;
  Int32 imagerScope = -1;
  bool operator==(const Snapshot&) const = default;
};

Snapshot BuildAll() {
  Snapshot s;
  s.shaderMenu = static_cast<C4DOxShaderInfo*>(C4DOxShaders::GetInstance(true)->Find(ParamIdHash("noise")))->menuPath;
  s.aovLabel = C4DOxAovs::GetInstance(true)->Find(ParamIdHash("RGBA"))->GetDisplayName();
  s.lightLabel = C4DOxLights::GetInstance(true)->Find(ParamIdHash("quad_light"))->GetDisplayName();
  s.driverLabel = C4DOxDrivers::GetInstance(true)->Find(ParamIdHash("driver_exr"))->GetDisplayName();
  s.imagerScope =
      static_cast<C4DOxImagerInfo*>(C4DOxImagers::GetInstance(true)->Find(ParamIdHash("imager_tonemap")))->scope;
  return s;
}

std::vector<AbstractOxNodeEntries*> Registries() {
  return {C4DOxShaders::GetInstance(false), C4DOxAovs::GetInstance(false), C4DOxLights::GetInstance(false),
          C4DOxDrivers::GetInstance(false), C4DOxImagers::GetInstance(false)};
}

}  // namespace

TEST_F(RegistryTest, EveryRegistryIsBuiltResetAndRebuiltWithTheSession) {
  AddMetadata(R"(
node noise
c4d_menu STRING "texture/noise"
node quad_light
c4d_label STRING "Area"
gpu_support BOOL false
node driver_exr
c4d_label STRING "OpenEXR"
node imager_tonemap
c4d_imager_scope INT 2
)");
  const Snapshot expected{"texture/noise", "beauty", "Area*", "OpenEXR", 2};
  EXPECT_EQ(BuildAll(), expected);
  for (AbstractOxNodeEntries* registry : Registries()) {
    EXPECT_TRUE(registry->IsBuilt());
    EXPECT_NE(registry->GetChoices(), nullptr);
  }

  RendererSessionState::Get(false).Reset();
  for (AbstractOxNodeEntries* registry : Registries()) {
    EXPECT_FALSE(registry->IsBuilt());
    EXPECT_EQ(registry->GetChoices(), nullptr);
  }
  EXPECT_FALSE(C4DOxAovs::GetInstance(false)->Contains("RGBA"));

  EXPECT_EQ(BuildAll(), expected);
}

// Find hands out plain pointers: a reset leaves the records and choices readers hold
// alive, and a reload of the renderer's plug-ins makes every built registry stale at once,
// so that its next build reads the new core.
TEST_F(RegistryTest, RecordsHeldByReadersOutliveAResetAndAReloadMakesRegistriesStale) {
  C4DOxLights* lights = C4DOxLights::GetInstance(true);
  const NodeEntryInfo* held = lights->Find(ParamIdHash("quad_light"));
  ASSERT_NE(held, nullptr);
  const BaseContainer* choices = lights->GetChoices();
  ASSERT_NE(choices, nullptr);
  RendererSessionState::Get(false).Reset();
  EXPECT_EQ(held->name, "quad_light") << "read after the reset";
  EXPECT_GT(choices->GetCount(), 0);

  lights = C4DOxLights::GetInstance(true);
  ASSERT_TRUE(lights->IsBuilt());
  RendererSessionState::MakeRegistriesStale();
  EXPECT_FALSE(lights->IsBuilt());
  const NodeEntryInfo* rebuilt = C4DOxLights::GetInstance(true)->Find(ParamIdHash("quad_light"));
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_TRUE(C4DOxLights::GetInstance(false)->IsBuilt());
}

}  // namespace registry_lifecycle_test
