// The values new elements hold, one new element per kind: its Init's values, with its
// description's defaults where Init left none, are what a loaded element starts from before
// the document's values are restored into it.
#include "document_json_save_defaults_internal.h"

#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_graphview.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "document_values_internal.h"
#include "scene/missing_plugin_internal.h"

namespace host_documents_json {
namespace {

enum Family { kObject, kTag, kMaterial, kShader, kVideoPost, kRenderData, kGraphNode };

// A new element of the element's family and type, as the loader makes one (a graph node by
// its network, which makes nodes of its operators); null for others.
BaseList2D* NewElementLike(BaseList2D* element) {
  const Int32 type = element->GetType();
  if (auto* node = dynamic_cast<GvNode*>(element)) {
    GvNodeMaster* master = node->GetNodeMaster();
    return master ? master->AllocNode(node->GetOperatorID()) : nullptr;
  }
  if (dynamic_cast<BaseObject*>(element)) return BaseObject::Alloc(type);
  if (dynamic_cast<BaseTag*>(element)) return BaseTag::Alloc(type);
  if (dynamic_cast<BaseMaterial*>(element)) return BaseMaterial::Alloc(type);
  if (dynamic_cast<BaseShader*>(element)) return BaseShader::Alloc(type);
  if (dynamic_cast<BaseVideoPost*>(element)) return BaseVideoPost::Alloc(type);
  if (dynamic_cast<RenderData*>(element)) return RenderData::Alloc();
  return nullptr;
}

}  // namespace

KindDefaults::KindDefaults() = default;
KindDefaults::~KindDefaults() = default;

const BaseContainer* KindDefaults::Of(BaseList2D* element) {
  if (!element || host_scene::IsMissingPluginElement(element)) return nullptr;
  int family = -1;
  Int32 type = 0;
  // The family and type are known before anything is made: a kind seen once is looked up.
  if (auto* node = dynamic_cast<GvNode*>(element)) family = kGraphNode, type = node->GetOperatorID();
  else if (dynamic_cast<BaseObject*>(element)) family = kObject, type = element->GetType();
  else if (dynamic_cast<BaseTag*>(element)) family = kTag, type = element->GetType();
  else if (dynamic_cast<BaseMaterial*>(element)) family = kMaterial, type = element->GetType();
  else if (dynamic_cast<BaseShader*>(element)) family = kShader, type = element->GetType();
  else if (dynamic_cast<BaseVideoPost*>(element)) family = kVideoPost, type = element->GetType();
  else if (dynamic_cast<RenderData*>(element)) family = kRenderData, type = element->GetType();
  else return nullptr;
  const auto key = std::make_pair(family, type);
  if (const auto found = _kinds.find(key); found != _kinds.end()) return found->second.get();
  std::unique_ptr<BaseContainer> values;
  if (BaseList2D* fresh = NewElementLike(element)) {
    // As the loader gives a new element the defaults of what its description names and its
    // Init left without a value.
    hostapp::SetDescribedDefaults(fresh, hostapp::DescribedParametersOf(fresh));
    auto* node = dynamic_cast<GvNode*>(fresh);
    values = std::make_unique<BaseContainer>(node ? *node->GetOpContainerInstance() : *fresh->GetDataInstance());
    BaseList2D::Free(fresh);
  }
  return (_kinds[key] = std::move(values)).get();
}

}  // namespace host_documents_json
