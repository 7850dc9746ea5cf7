// The plug-in's module initialisations run as the host runs them before the plug-in starts
// (the space's data types and UI conversions, then the node space with its end node, from the
// plug-in folder's resources), freed at the end of the scope. A test double of the end node
// registered before is dropped, so new node materials get the real one. With the shader
// nodes, the plug-in's start registers its shader nodes too (from the renderer's entries and
// the plug-in folder's metadata).
#pragma once
#include <gtest/gtest.h>

#include "c4d_plugin.h"
#include "c4d_resource.h"
#include "host_testing_app.h"
#include "host_testing_nodes.h"
#include "ox/metadata.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "support/ShaderNetworkDoubles.h"

struct NodeSpaceModule {
  enum class Nodes { EndNodeOnly, ShaderNodes };
  explicit NodeSpaceModule(Nodes nodes = Nodes::EndNodeOnly) : previousFolder(GeGetPluginPath().GetString().GetUtf8()) {
    OstrelNodeSpace* nodeSpace = OstrelNodeSpace::GetInstance();  // the module (and its initialisation) is linked in
    // The module declares itself when its library loads; a program that links the plug-in's
    // code without its entry declares it here (a second declaration of an id changes nothing).
    static const ModuleDeclaration module("com.quandrel.tamrik");
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    host_testing::RemoveNodeTemplate(NodeSpaceIds::MATERIAL);
    EXPECT_TRUE(host_testing::RunModuleInitializations());
    if (nodes == Nodes::ShaderNodes) {
      const size_t before = hosttest::ConsoleLines().size();
      // As the plug-in's start: its resources and data types first, which the descriptions read.
      EXPECT_TRUE(g_resource.Init());
      RegisterCustomDataTypesAndGuis();
      // Its shader-network material and graph-view shader nodes: the ramps' and other own
      // nodes' descriptions read the graph-view nodes', and the host-side parameters of a
      // description take their defaults from a graph-view node in such a material.
      shader_doubles::RegisterShaderNetworkDoubles();
      // The plug-in folder's metadata, which its own module brings to every renderer session
      // (names of host-side ports, labels, menus); the shader registry and the entries'
      // records built before it are built again.
      EXPECT_TRUE(OxMetaDataLoadFile(TAMRIK_PLUGIN_DIR "/tamrik.mtd"));
      C4DOxShaders::GetInstance(false)->Reset();
      for (TranslatorUtil* util : AllTranslatorUtils()) util->ClearEntries();
      nodeSpace->RegisterNodeSystem();
      // Only the plug-in's notes (renderer plug-in folders loaded); no warning, error or
      // complaint of the host.
      const std::vector<std::string> lines = hosttest::ConsoleLines();
      for (size_t i = before; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const bool note = line.rfind("[tamrik] ", 0) == 0 && line.rfind("[tamrik] WARNING", 0) != 0 &&
                          line.rfind("[tamrik] ERROR", 0) != 0;
        if (!note) ADD_FAILURE() << "registering the shader nodes: " << line;
      }
    }
  }
  ~NodeSpaceModule() {
    host_testing::FreeModuleInitializations();
    hosttest::SetModuleFolder(previousFolder);
  }
  NodeSpaceModule(const NodeSpaceModule&) = delete;
  NodeSpaceModule& operator=(const NodeSpaceModule&) = delete;

  std::string previousFolder;
};
