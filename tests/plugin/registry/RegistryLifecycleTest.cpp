// Every registry of this folder built from the core's tables and a metadata file through
// the renderer session, reset with the session, and built again.
#include <gtest/gtest.h>

#include "support/RegistryFixture.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/registry/C4DOxLights.h"
#include "plugin/registry/C4DOxShaders.h"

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
