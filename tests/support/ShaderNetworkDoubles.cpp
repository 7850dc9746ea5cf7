#include "ShaderNetworkDoubles.h"

#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "plugin/material/OstrelShaderNetworkMaterial.h"
#include "plugin/shader/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"

namespace shader_doubles {
namespace {

BaseContainer* RequestOf(Int32 type, void* data) {
  return type == MSG_OSTREL_REQUEST ? static_cast<BaseContainer*>(data) : nullptr;
}

int nodeChangedRequests = 0;

// The plug-in's shader-network material, counting the network-changed notices it is sent.
struct CountingNetworkMaterial : OstrelShaderNetworkMaterial {
  static NodeData* Alloc() { return NewObjClear<CountingNetworkMaterial>(); }
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    if (BaseContainer* request = RequestOf(type, data))
      if (request->GetInt32(OSTREL_REQUEST_CODE) == OSTREL_REQUEST_NODE_CHANGED) ++nodeChangedRequests;
    return OstrelShaderNetworkMaterial::Message(node, type, data);
  }
};

int rebuildRequests = 0;

// The graph-view shader operators: any port but kRefusedPortId may be added and output 0 is
// offered; requests are answered as the plug-in's operators answer them.
struct ShaderOperator : GvOperatorData {
  static NodeData* Alloc() { return NewObjClear<ShaderOperator>(); }
  Bool GetPortDescription(GvNode*, GvPortIO, Int32 id, GvPortDescription* pd) override {
    if (id == kRefusedPortId) return false;
    pd->name = String("port");
    return true;
  }
  void GetPortList(GvNode*, GvPortIO io, std::vector<Int32>& ids) override {
    if (io == GV_PORT_OUTPUT) ids.push_back(0);
  }
  Bool Message(GeListNode* element, Int32 type, void* data) override {
    BaseContainer* request = RequestOf(type, data);
    auto* node = static_cast<GvNode*>(element);
    if (!request || node->GetOperatorID() == kForeignOperator) return true;
    BaseContainer* op = node->GetOpContainerInstance();
    switch (request->GetInt32(OSTREL_REQUEST_CODE)) {
      case OSTREL_REQUEST_RESOLVE_NODE: request->SetVoid(OSTREL_REQUEST_ANSWER1, Resolve(node)); break;
      case OSTREL_REQUEST_NODE_OBJECT:
        request->SetVoid(OSTREL_REQUEST_ANSWER1, node->GetOperatorID() == ID_REFERENCE_GV_OPERATOR
                                                     ? op->GetLink(REFERENCE_NODE_MATERIAL, node->GetDocument())
                                                     : Resolve(node));
        break;
      case OSTREL_REQUEST_REBUILD_SHADER_NODE: ++rebuildRequests; break;
      case OSTREL_REQUEST_SETUP_NODE: {
        const Int32 typeId = request->GetInt32(OSTREL_REQUEST_ARG1);
        if (node->GetOperatorID() == ID_C4D_SHADER_GV_OPERATOR) OstrelShaderNetwork::SetGvC4DShader(node, typeId, false);
        else if (node->GetOperatorID() == kOstrelShaderNodeId) op->SetInt32(OSTREL_SHADER_NODE_TYPE, typeId);
        break;
      }
      case OSTREL_REQUEST_COPY_NODE: {
        auto* source = static_cast<GvNode*>(request->GetVoid(OSTREL_REQUEST_ARG1));
        if (!source || node->GetOperatorID() != ID_C4D_SHADER_GV_OPERATOR) break;
        BaseList2D* held = source->GetOpContainerInstance()->GetLink(C4D_SHADER_NODE_SHADER, source->GetDocument());
        if (auto* shader = held ? static_cast<BaseShader*>(held->GetClone()) : nullptr) {
          node->InsertShader(shader);
          op->SetLink(C4D_SHADER_NODE_SHADER, shader);
        }
        break;
      }
      case OSTREL_REQUEST_CREATE_IMAGE_NODE:
        request->SetLink(OSTREL_REQUEST_ANSWER1,
                         OstrelShaderNetwork::CreateGvImageShader(node, request->GetInt32(OSTREL_REQUEST_ARG1),
                                                                  request->GetFilename(OSTREL_REQUEST_ARG2)));
        break;
      default: break;
    }
    return true;
  }

  // A reference node stands for the resolved surface source of its material (nothing when
  // there is none), a host-shader node for its host shader, any other node for itself.
  static BaseList2D* Resolve(GvNode* node) {
    BaseContainer* op = node->GetOpContainerInstance();
    switch (node->GetOperatorID()) {
      case ID_REFERENCE_GV_OPERATOR: {
        BaseList2D* material = op->GetLink(REFERENCE_NODE_MATERIAL, node->GetDocument());
        return material ? OstrelShaderNetwork::GetResolvedGvShaderRootNode(OstrelShaderNetwork::GetNodeMaster(material))
                        : nullptr;
      }
      case ID_C4D_SHADER_GV_OPERATOR: return op->GetLink(C4D_SHADER_NODE_SHADER, node->GetDocument());
      default: return node;
    }
  }
};

void RegisterOperator(Int32 id, const char* name, DataAllocator* allocator) {
  if (!FindPlugin(id, PLUGINTYPE_GVOPERATOR))
    GvRegisterOperatorPlugin(id, String(name), 0, allocator, String(), 0, 0, 0, 0, nullptr);
}

}  // namespace

int RebuildRequests() { return rebuildRequests; }
int NodeChangedRequests() { return nodeChangedRequests; }

void RegisterShaderNetworkDoubles() {
  if (!FindPlugin(kOstrelShaderNetworkMaterialId))
    RegisterMaterialPlugin(kOstrelShaderNetworkMaterialId, String("Shader Network"), 33, &CountingNetworkMaterial::Alloc,
                           String("ostrel_shader_network_material"), 1000167);
  RegisterOperator(kOstrelShaderNodeId, "Shader", &ShaderOperator::Alloc);
  RegisterOperator(ID_C4D_SHADER_GV_OPERATOR, "Host Shader", &ShaderOperator::Alloc);
  RegisterOperator(ID_REFERENCE_GV_OPERATOR, "Reference", &ShaderOperator::Alloc);
  RegisterOperator(kForeignOperator, "Foreign", &ShaderOperator::Alloc);
  RegisterOperator(kRegisteredShaderOperator, "Registered", &ShaderOperator::Alloc);
  RegisterOperator(kRampFloatOperator, "Ramp Float", &ShaderOperator::Alloc);
  RegisterOperator(kRampRgbOperator, "Ramp RGB", &ShaderOperator::Alloc);
}

BaseMaterial* AllocNetworkMaterial(const char* name) {
  RegisterShaderNetworkDoubles();
  BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  if (material) material->SetName(String(name));
  return material;
}

}  // namespace shader_doubles
