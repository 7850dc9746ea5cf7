// The requests the shader-network material answers: its network's own (node master,
// summary, edits), the network-changed notice with its propagation to referencing
// materials, the swatch cache, the displacement source and the arrange flag.
#include <algorithm>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_graphview.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/material/OstrelShaderNetworkMaterial.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/GvNetworkRequests.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"

namespace {

// Request 1013 carries the materials it has notified on its way, as links in a container.
constexpr Int32 kNotifiedMaterials = 2005;

bool WasNotified(const BaseContainer& request, const BaseList2D* material) {
  const BaseContainer notified = request.GetContainer(kNotifiedMaterials);
  for (Int32 i = 0; notified.GetDataPointer(i); ++i)
    if (notified.GetLink(i, nullptr) == material) return true;
  return false;
}

// The preview scene follows the surface shader: a shader that names a scene of its own
// imposes it (the user's scene is remembered once in 215), another one gives the user's
// scene back.
void FollowSurfaceScene(BaseMaterial* material, GvNodeMaster* master) {
  BaseContainer* data = material->GetDataInstance();
  const C4DOxShaderInfo* entry = OstrelShaderNetwork::GetGvNodeEntry(OstrelShaderNetwork::GetGvShaderRootNode(master));
  if (entry && !entry->previewScene.empty()) {
    if (data->GetString(SHADER_NETWORK_USER_PREVIEW_SCENE).IsEmpty())
      if (const OstrelMatPreviewData* record = GetMatPreviewData(material))
        data->SetString(SHADER_NETWORK_USER_PREVIEW_SCENE, record->sceneName);
    OstrelShaderNetwork::SetMaterialPreviewScene(material, String(entry->previewScene.c_str()));
    return;
  }
  const String userScene = data->GetString(SHADER_NETWORK_USER_PREVIEW_SCENE);
  if (userScene.IsEmpty()) return;
  OstrelShaderNetwork::SetMaterialPreviewScene(material, userScene);
  data->SetString(SHADER_NETWORK_USER_PREVIEW_SCENE, String());
}

}  // namespace

Bool OstrelShaderNetworkMaterial::HandleRequest(BaseMaterial* material, BaseContainer& request) {
  static const GvNetworkRequestRules rules{0, {OSTREL_ROOT_PORT_SHADER, OSTREL_ROOT_PORT_DISPLACEMENT}};
  const BaseDocument* doc = material->GetDocument();
  switch (request.GetInt32(OSTREL_REQUEST_CODE)) {
    case OSTREL_REQUEST_NODE_CHANGED: NetworkChanged(material, request); return true;
    case OSTREL_REQUEST_SWATCH_CACHE: request.SetVoid(OSTREL_REQUEST_ANSWER1, &_swatch); return true;
    case OSTREL_REQUEST_DISPLACEMENT_NODE:
      request.SetLink(OSTREL_REQUEST_ANSWER1, OstrelShaderNetwork::GetResolvedGvDisplacementRootNode(_master));
      return true;
    case OSTREL_REQUEST_ARRANGE_NETWORK:
      material->GetDataInstance()->SetBool(NODE_EDITOR_OWNER_ALIGN_REQUEST, true);
      return true;
    default: return AnswerGvNetworkRequest(_master, doc, rules, request);
  }
}

void OstrelShaderNetworkMaterial::NetworkChanged(BaseMaterial* material, const BaseContainer& request) {
  if (WasNotified(request, material)) {
    LogError("Shader network material %s references itself; its change is not passed on again",
             StringToStdString(material->GetName()).c_str());
    return;
  }
  const Int32 flags = request.GetInt32(OSTREL_REQUEST_ARG1);
  material->SetDirty(flags);
  // The graph nodes hand the changed node over as a pointer, the scene hook and the preset
  // manager as a link: either names it.
  auto* changed = static_cast<GvNode*>(request.GetVoid(OSTREL_REQUEST_ARG3));
  if (!changed) changed = static_cast<GvNode*>(request.GetLink(OSTREL_REQUEST_ARG3, nullptr));
  if (changed && OstrelShaderNetwork::IsUpstreamOfGvRootPort(_master, changed, OSTREL_ROOT_PORT_DISPLACEMENT)) {
    GvNode* displacement = OstrelShaderNetwork::GetGvDisplacementRootNode(_master);
    if (displacement && displacement != changed) {
      displacement->SetDirty(DIRTYFLAGS_DESCRIPTION);
      displacement->Message(MSG_CHANGE, nullptr);
    }
  }
  if (flags & OSTREL_NODE_CHANGED_ROOT) FollowSurfaceScene(material, _master);
  if (!request.GetBool(OSTREL_REQUEST_ARG2)) return;
  material->Message(MSG_CHANGE, nullptr);
  material->Message(MSG_CHANGE, nullptr);
  material->Update(true, true);
  std::vector<GvNode*> referencing;
  OstrelShaderNetwork::GetReferencingGvNodes(material, referencing);
  if (!referencing.empty()) {
    BaseContainer notified = request.GetContainer(kNotifiedMaterials);
    Int32 count = 0;
    while (notified.GetDataPointer(count)) ++count;
    notified.SetLink(count, material);
    OstrelRequest propagate(OSTREL_REQUEST_NODE_CHANGED);
    propagate.Data().SetInt32(OSTREL_REQUEST_ARG1, flags);
    propagate.Data().SetBool(OSTREL_REQUEST_ARG2, true);
    propagate.Data().SetContainer(kNotifiedMaterials, notified);
    for (GvNode* node : referencing) {
      propagate.Data().SetVoid(OSTREL_REQUEST_ARG3, node);
      GvNodeMaster* owner = node->GetNodeMaster();
      propagate.Send(owner ? owner->GetOwner() : nullptr);
    }
  }
  OstrelShaderNetwork::UpdateReferencees(material);
}
