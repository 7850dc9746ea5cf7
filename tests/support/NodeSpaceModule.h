// The plug-in's module initialisations run as the host runs them before the plug-in starts
// (the space's data types and UI conversions, then the node space with its end node, from the
// plug-in folder's resources), freed at the end of the scope. A test double of the end node
// registered before is dropped, so new node materials get the real one.
#pragma once
#include <gtest/gtest.h>

#include "host_testing_app.h"
#include "host_testing_nodes.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/OstrelNodeSpace.h"

struct NodeSpaceModule {
  NodeSpaceModule() : previousFolder(GeGetPluginPath().GetString().GetUtf8()) {
    OstrelNodeSpace::GetInstance();  // the module (and its initialisation) is linked in
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    host_testing::RemoveNodeTemplate(NodeSpaceIds::MATERIAL);
    EXPECT_TRUE(host_testing::RunModuleInitializations());
  }
  ~NodeSpaceModule() {
    host_testing::FreeModuleInitializations();
    hosttest::SetModuleFolder(previousFolder);
  }
  NodeSpaceModule(const NodeSpaceModule&) = delete;
  NodeSpaceModule& operator=(const NodeSpaceModule&) = delete;

  std::string previousFolder;
};
