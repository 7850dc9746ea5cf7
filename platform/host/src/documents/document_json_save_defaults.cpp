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

// A new placeholder of the element's family and type, as the loader makes one for a type no
// installed plug-in registers; null for others.
BaseList2D* NewPlaceholderLike(BaseList2D* element) {
  const Int32 type = element->GetType();
  if (dynamic_cast<BaseObject*>(element)) return host_scene::AllocMissingPluginObject(type);
  if (dynamic_cast<BaseTag*>(element)) return host_scene::AllocMissingPluginTag(type);
  if (dynamic_cast<BaseMaterial*>(element)) return host_scene::AllocMissingPluginMaterial(type);
  if (dynamic_cast<BaseShader*>(element)) return host_scene::AllocMissingPluginShader(type);
  if (dynamic_cast<BaseVideoPost*>(element)) return host_scene::AllocMissingPluginVideoPost(type);
  return nullptr;
}

// An object's placement is its own, outside its container.
std::unique_ptr<BaseContainer> PlacementOfNew(BaseList2D* fresh) {
  if (!dynamic_cast<BaseObject*>(fresh)) return nullptr;
  auto placement = std::make_unique<BaseContainer>();
  for (Int32 id : {ID_BASEOBJECT_REL_POSITION, ID_BASEOBJECT_REL_ROTATION, ID_BASEOBJECT_REL_SCALE}) {
    GeData value;
    if (fresh->GetParameter(DescID(id), value, DESCFLAGS_GET_NONE)) placement->SetData(id, value);
  }
  return placement;
}

}  // namespace

KindDefaults::KindDefaults() = default;
KindDefaults::~KindDefaults() = default;

const BaseContainer* KindDefaults::Of(BaseList2D* element) {
  const Kind* kind = KindOf(element);
  return kind ? kind->values.get() : nullptr;
}

const std::map<Int32, Int32>& KindDefaults::DataTypesOf(BaseList2D* element) {
  static const std::map<Int32, Int32> kNone;
  const Kind* kind = KindOf(element);
  return kind ? kind->dtypes : kNone;
}

const String* KindDefaults::NameOf(BaseList2D* element) {
  const Kind* kind = KindOf(element);
  return kind && kind->made ? &kind->name : nullptr;
}

const BaseContainer* KindDefaults::PlacementOf(BaseList2D* element) {
  const Kind* kind = KindOf(element);
  return kind ? kind->placement.get() : nullptr;
}

const KindDefaults::Kind* KindDefaults::KindOf(BaseList2D* element) {
  if (!element) return nullptr;
  // A placeholder keeps every value the file held: only its name and placement are a new one's.
  const bool placeholder = host_scene::IsMissingPluginElement(element);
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
  const auto key = std::make_tuple(family, type, placeholder);
  if (const auto found = _kinds.find(key); found != _kinds.end()) return &found->second;
  Kind& kind = _kinds[key];
  if (placeholder) {
    if (BaseList2D* fresh = NewPlaceholderLike(element)) {
      kind.made = true;
      kind.name = fresh->GetName();
      kind.placement = PlacementOfNew(fresh);
      BaseList2D::Free(fresh);
    }
    return &kind;
  }
  if (BaseList2D* fresh = NewElementLike(element)) {
    kind.made = true;
    // As the loader gives a new element the defaults of what its description names and its
    // Init left without a value.
    const hostapp::DescribedParameters described = hostapp::DescribedParametersOf(fresh);
    hostapp::SetDescribedDefaults(fresh, described);
    for (const auto& [id, parameter] : described) kind.dtypes.emplace(id, parameter.dtype);
    auto* node = dynamic_cast<GvNode*>(fresh);
    kind.values = std::make_unique<BaseContainer>(node ? *node->GetOpContainerInstance() : *fresh->GetDataInstance());
    kind.name = fresh->GetName();
    kind.placement = PlacementOfNew(fresh);
    BaseList2D::Free(fresh);
  }
  return &kind;
}

}  // namespace host_documents_json
