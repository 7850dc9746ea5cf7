// Every test of this program runs with the plug-in's folder as the module folder and its
// resources loaded, as after the plug-in's start: the imager entries' resource descriptions
// are registered from that folder on first use, whichever test comes first.
#include <gtest/gtest.h>

#include "c4d.h"
#include "host_testing.h"

namespace plugin_folder_environment {  // this file's helpers and tests, apart from its neighbours'

namespace {

class PluginFolderEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
  }
};

const ::testing::Environment* const kPluginFolder = ::testing::AddGlobalTestEnvironment(new PluginFolderEnvironment);

}  // namespace

}  // namespace plugin_folder_environment
