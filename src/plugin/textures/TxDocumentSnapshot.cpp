/*
 * Takes a fingerprint of the document for comparing with a later one. Build walks the listed
 * assets once and stamps whatever holds each live texture, either its node graph or its host
 * element. Equals then compares only pointers, counts and maps, with no second walk.
 */
#include "plugin/textures/TxDocumentSnapshot.h"

#include "c4d_basematerial.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"

void TxDocumentSnapshot::Build(BaseDocument* document, const AssetList& assets) {
  const BaseVideoPost* post = document ? FindVideoPost(kRendererVideoPostId, document) : nullptr;
  videoPost = post;
  videoPostDirty = post ? post->GetDirty(DIRTYFLAGS_ALL) : 0;
  elementStamps.clear();
  graphStamps.clear();
  outOfDatePaths.clear();
  for (const auto& asset : assets) {
    if (!asset->IsTexture()) continue;
    const auto& texture = static_cast<const OstrelTextureAsset&>(*asset);
    if (texture.node && texture.node->IsValid()) {
      if (texture.node->GetKind() == OSTREL_NODE_KIND_GRAPH) {
        const auto& graphNode = static_cast<const OstrelGraphShaderNode&>(*texture.node);
        // Several textures in one material's graph share one entry here; an invalid graph is
        // stamped 0.
        const maxon::GraphModelRef graph = graphNode.GetGraphNode().GetGraph();
        graphStamps[graphNode.GetMaterial()] = graph.IsValid() ? graph.GetModificationStamp() : 0;
      } else if (BaseList2D* element = texture.link ? texture.link->ForceGetLink() : nullptr) {
        elementStamps[element] = element->GetDirty(DIRTYFLAGS_ALL);
      }
    }
    const std::string path = StringToStdString(texture.file.GetString());
    if (texture.status == TxStatus::OutOfDate && !path.empty()) outOfDatePaths.insert(path);
  }
}

bool TxDocumentSnapshot::Equals(const TxDocumentSnapshot& other) const {
  // Map equality covers the keys as well, so an element that joined or left the listing makes the
  // snapshots unequal even if no stamp moved.
  return videoPost == other.videoPost && videoPostDirty == other.videoPostDirty && elementStamps == other.elementStamps &&
         graphStamps == other.graphStamps;
}
