/*
 * Turns a loaded node-space description into the settings the host works from: Init takes the
 * description's info as its starting dictionary, puts the plug-in's own keys on top and sets two
 * callbacks. The object shares ownership of the node system class it is given, so that class lives
 * at least as long as the node space.
 */
#include "plugin/shader/node/OstrelMaterialNodeSpace.h"

#include <vector>

#include "plugin/shader/node/NodeSpaceCallbacks.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shader/node/OstrelNodeSystemClass.h"
#include "plugin/util/ids/PluginIds.h"

maxon::Result<void> OstrelMaterialNodeSpace::Init(const maxon::DataDescriptionDefinition& description,
                                                  std::shared_ptr<const OstrelNodeSystemClass> nodeSystemClass) {
  // Tested before any member is written, so a refused call leaves the object as it was.
  if (!nodeSystemClass) return maxon::Error(maxon::String("No node system class for the node space"));
  id = NodeSpaceIds::NODESPACE;
  // Replaces the whole dictionary, so it must come before the Set calls below: keys set earlier
  // would be lost, and a key the description already holds is overwritten by them.
  data = description.GetInfo();
  _nodeSystemClass = std::move(nodeSystemClass);
  data.Set(maxon::NODESPACE_NODESYSTEMCLASS, maxon::Data(maxon::Id("com.quandrel.ostrel.nodesystem")));
  createMaterialGraph = &CreateMaterialGraph;
  configurePreviewImageRequest = &ConfigurePreviewImageRequest;
  data.Set(maxon::NODESPACE_MATERIALEXCHANGEBUNDLEIDS,
           maxon::Data(std::vector<maxon::Id>{maxon::Id("net.maxon.nodespace.exchange.bundle.viewportmaterial")}));
  data.Set(maxon::NODESPACE_MATERIALEXCHANGECLASS, maxon::Data(NodeSpaceRegistrationIds::VIEWPORT_MATERIAL));
  data.Set(maxon::NODESPACE_MATERIALENDNODEIDS, maxon::Data(std::vector<maxon::Id>{NodeSpaceIds::MATERIAL}));
  data.Set(maxon::NODESPACE_RENDERERS, maxon::Data(std::vector<maxon::Data>{maxon::Data(static_cast<maxon::Int>(kRendererVideoPostId))}));
  data.Set(maxon::NODESPACE_MATERIALPREVIEWIDS, maxon::Data(std::vector<maxon::Id>{NodeSpaceIds::MATERIAL}));
  data.Set(maxon::NODESPACE_IMAGENODEASSETID, maxon::Data(NodeSpaceIds::SHADER_IMAGE));
  data.Set(maxon::NODESPACE_IMAGENODEPORTS,
           maxon::Data(std::vector<maxon::String>{maxon::String("output"), maxon::String("filename"),
                                                  maxon::String("timing_rangefrom"), maxon::String("timing_rangeto")}));
  return maxon::OK;
}
