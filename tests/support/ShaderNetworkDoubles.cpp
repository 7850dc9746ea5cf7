#include "ShaderNetworkDoubles.h"

#include "c4d_basematerial.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "plugin/shader/OstrelRequest.h"
#include "plugin/shader/ShaderNetworkIds.h"

namespace shader_doubles {
namespace {

BaseContainer* RequestOf(Int32 type, void* data) {
  return type == MSG_OSTREL_REQUEST ? static_cast<BaseContainer*>(data) : nullptr;
}

// The shader-network material: owns its node master and hands it out.
struct NetworkMaterial : MaterialData {
  static NodeData* Alloc() { return NewObjClear<NetworkMaterial>(); }
  Bool Init(GeListNode* node, Bool) override {
    if (!master) master = GvNodeMaster::Alloc(static_cast<BaseList2D*>(node));
    return master != nullptr;
  }
  void Free(GeListNode*) override { GvNodeMaster::Free(master); }
  Bool Message(GeListNode*, Int32 type, void* data) override {
    BaseContainer* request = RequestOf(type, data);
    if (!request) return true;
    if (request->GetInt32(OSTREL_REQUEST_CODE) == OSTREL_REQUEST_NODE_MASTER) request->SetLink(OSTREL_REQUEST_ANSWER1, master);
    return true;
  }
  GvNodeMaster* master = nullptr;
};

struct ShaderOperator : GvOperatorData {
  static NodeData* Alloc() { return NewObjClear<ShaderOperator>(); }
};

void RegisterOperator(Int32 id, const char* name, DataAllocator* allocator) {
  if (!FindPlugin(id, PLUGINTYPE_GVOPERATOR))
    GvRegisterOperatorPlugin(id, String(name), 0, allocator, String(), 0, 0, 0, 0, nullptr);
}

}  // namespace

void RegisterShaderNetworkDoubles() {
  if (!FindPlugin(ID_OSTREL_SHADER_NETWORK_MATERIAL))
    RegisterMaterialPlugin(ID_OSTREL_SHADER_NETWORK_MATERIAL, String("Shader Network"), 0, &NetworkMaterial::Alloc, String(), 0);
  RegisterOperator(ID_OSTREL_SHADER_GV_OPERATOR, "Shader", &ShaderOperator::Alloc);
  RegisterOperator(ID_C4D_SHADER_GV_OPERATOR, "Host Shader", &ShaderOperator::Alloc);
  RegisterOperator(ID_REFERENCE_GV_OPERATOR, "Reference", &ShaderOperator::Alloc);
  RegisterOperator(kForeignOperator, "Foreign", &ShaderOperator::Alloc);
}

BaseMaterial* AllocNetworkMaterial(const char* name) {
  RegisterShaderNetworkDoubles();
  BaseMaterial* material = BaseMaterial::Alloc(ID_OSTREL_SHADER_NETWORK_MATERIAL);
  if (material) material->SetName(String(name));
  return material;
}

}  // namespace shader_doubles
