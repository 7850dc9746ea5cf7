// Materials rebuilt from the shader nodes of a scene file (.osc): the file loaded into a
// fresh universe, its shader nodes imported into a shader-network material and into a node
// material (user parameters such as "c4d_node_coords" and "c4d.group" read on the way).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "host_testing_app.h"
#include "host_testing_nodes.h"
#include "ox/ox.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/translators/materials/NodeMaterialImport.h"
#include "plugin/translators/materials/ShaderNetworkMaterialImport.h"
#include "plugin/util/core/RendererSession.h"
#include "support/FuzzSupport.h"
#include "support/ShaderNetworkDoubles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  BeginRendererSession(0, false, false, nullptr);
  shader_doubles::RegisterShaderNetworkDoubles();
  // The node space and its shader nodes as the host's module initialisation and the plug-in's
  // start register them, from the plug-in's folder.
  hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
  host_testing::RunModuleInitializations();
  OstrelNodeSpace::GetInstance()->RegisterNodeSystem();
  // Freed at exit as the host frees them at its end: before the node space's instance and the
  // host's registries (made earlier) go, which would otherwise keep its registrations.
  std::atexit([] { host_testing::FreeModuleInitializations(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  struct UniverseDeleter {
    void operator()(OtUniverse* universe) const { OxUniverseDestroy(universe); }
  };
  struct DocumentDeleter {
    void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
  };
  static OstrelColorManager colorManager;
  const std::string path = fuzz::Scratch().Write("material.osc", data, size);
  const std::unique_ptr<OtUniverse, UniverseDeleter> universe(OxUniverse());
  OxSceneLoad(universe.get(), path.c_str(), nullptr);
  std::set<OtNode*> nodes;
  OtNode* surface = nullptr;
  OtNode* displacement = nullptr;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe.get(), OX_NODE_SHADER);
  while (!OxNodeIteratorFinished(it)) {
    OtNode* node = OxNodeIteratorGetNext(it);
    nodes.insert(node);
    if (OxNodeLookUpUserParameter(node, OtString("material_surface"))) surface = node;
    if (OxNodeLookUpUserParameter(node, OtString("material_displacement"))) displacement = node;
  }
  OxNodeIteratorDestroy(it);

  const std::unique_ptr<BaseDocument, DocumentDeleter> doc(BaseDocument::Alloc());
  BaseMaterial* network = shader_doubles::AllocNetworkMaterial("Network");
  doc->InsertMaterial(network);
  ImportShaderNetworkMaterialShaders(nodes, surface, displacement, network, doc.get(), colorManager, 1.0);
  BaseMaterial* nodeMaterial = OstrelShaderNetwork::AllocMaterial(0, String("Nodes"));
  if (nodeMaterial) {
    doc->InsertMaterial(nodeMaterial);
    ImportNodeMaterialShaders(nodes, surface, displacement, nodeMaterial, doc.get(), colorManager, 1.0);
  }
  fuzz::ClearHostConsole();
  return 0;
}
