/*
 * Two independent callbacks of the node space: one puts the end node into a new material's graph,
 * the other writes the chosen preview provider into the host's request. Both report a null or
 * invalid argument as an error.
 */
#include "plugin/shader/node/NodeSpaceCallbacks.h"

#include "maxon/nodeslib.h"
#include "maxon/nodespaces.h"
#include "maxon/previewimageprovider.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/OstrelNodeSpace.h"

namespace {
const maxon::Id BUILTIN_REPOSITORY("net.maxon.repository.builtin");
const maxon::Id INTENT_NODE2D("net.maxon.nodes.previewimagerequest.intent_node2d");
}  // namespace

maxon::Result<void> CreateMaterialGraph(const maxon::GraphModelRef& graph) {
  // The loaded template is not used further; loading it first brings up its error before the graph
  // is touched.
  maxon::Result<maxon::LazyNodeTemplate> endNode = maxon::LoadTemplate(BUILTIN_REPOSITORY, NodeSpaceIds::MATERIAL);
  if (!endNode) return endNode.GetError();
  if (!graph.IsValid()) return maxon::Error(maxon::String("Null return: no graph for the new material"));
  maxon::Result<maxon::GraphNode> added = graph.AddChild(maxon::Id("material"), NodeSpaceIds::MATERIAL);
  if (!added) return added.GetError();
  return maxon::OK;
}

maxon::Result<void> ConfigurePreviewImageRequest(maxon::DataDictionary* request) {
  if (!request) return maxon::Error(maxon::String("Null return: no preview image request"));
  // Stays in force when the request has no intent or holds it as a type other than Id, which leads
  // to the shader provider.
  maxon::Id intent = INTENT_NODE2D;
  if (const maxon::Data* asked = request->Find(maxon::PREVIEWIMAGEREQUEST_INTENT))
    if (const auto* id = asked->GetTypedPtr<maxon::Id>()) intent = *id;
  const bool gradient =
      intent == maxon::PREVIEWIMAGEREQUEST_INTENT_GRADIENTBAR || intent == maxon::PREVIEWIMAGEREQUEST_INTENT_GRADIENTAVERAGE;
  // Changes only the provider entry of the caller's dictionary; the intent is read and left as it
  // was.
  request->Set(maxon::PREVIEWIMAGEREQUEST_PROVIDER,
               maxon::Data(gradient ? NodeSpaceRegistrationIds::GRADIENT_PREVIEW_PROVIDER
                                    : NodeSpaceRegistrationIds::SHADER_PREVIEW_PROVIDER));
  return maxon::OK;
}
