#include "ShaderNetworkDoubles.h"

#include "c4d_basematerial.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "c4d_resource.h"
#include "host_testing.h"
#include "host_testing_registry.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/datatypes/OstrelParamData.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/material/OstrelShaderNetworkMaterial.h"
#include "plugin/util/documents/OstrelRequest.h"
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

// Other plug-ins' operators: any port but kRefusedPortId may be added and output 0 is
// offered; the registered shader's operator answers requests as the plug-in's operators
// answer them, standing for its own node.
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
    switch (request->GetInt32(OSTREL_REQUEST_CODE)) {
      case OSTREL_REQUEST_RESOLVE_NODE:
      case OSTREL_REQUEST_NODE_OBJECT: request->SetLink(OSTREL_REQUEST_ANSWER1, node); break;
      case OSTREL_REQUEST_CREATE_IMAGE_NODE:
        request->SetLink(OSTREL_REQUEST_ANSWER1,
                         OstrelShaderNetwork::CreateGvImageShader(node, request->GetInt32(OSTREL_REQUEST_ARG1),
                                                                  request->GetFilename(OSTREL_REQUEST_ARG2)));
        break;
      default: break;
    }
    return true;
  }
};

void RegisterOperator(Int32 id, const char* name, DataAllocator* allocator) {
  if (!FindPlugin(id, PLUGINTYPE_GVOPERATOR))
    GvRegisterOperatorPlugin(id, String(name), 0, allocator, String(), 0, 0, 0, 0, nullptr);
}

}  // namespace

// The plug-in's own generic renderer shader node and host-shader node, registered from its
// folder with the data types their descriptions use, as its start registers them: without
// the "OXPARAM" resource type a node's description template lists no parameter as a port.
// The nodes stay for the process; the data types are registered like any test's, so a test
// that resets the registry and registers them itself finds them gone (they come back here).
void RegisterPluginShaderGvNodes() {
  const bool nodes = FindPlugin(kOstrelShaderNodeId, PLUGINTYPE_GVOPERATOR) &&
                     FindPlugin(ID_C4D_SHADER_GV_OPERATOR, PLUGINTYPE_GVOPERATOR) &&
                     FindPlugin(kReferenceGvOperatorId, PLUGINTYPE_GVOPERATOR);
  const bool paramTypes = FindResourceDataTypePlugin(kOstrelParamResourceType) != nullptr;
  if (!nodes || !paramTypes) {
    const Filename previous = GeGetPluginPath();
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    // The nodes' descriptions and names are the plug-in's resources.
    g_resource.Init();
    if (!paramTypes) RegisterOstrelParamDataTypes();
    if (!nodes)
      HostTestRegisterForProcess([] {
        if (!FindPlugin(kOstrelShaderNodeId, PLUGINTYPE_GVOPERATOR)) RegisterShaderGvNode();
        if (!FindPlugin(ID_C4D_SHADER_GV_OPERATOR, PLUGINTYPE_GVOPERATOR)) RegisterC4DShaderGvNode();
        // The own node family: ramps, value, object, displacement, reference, light blocker.
        if (!FindPlugin(kReferenceGvOperatorId, PLUGINTYPE_GVOPERATOR)) RegisterShaderGvNodes();
        return true;
      });
    hosttest::SetModuleFolder(previous.GetString().GetUtf8().c_str());
  }
  RegisterCustomDataTypesAndGuis();
}

int NodeChangedRequests() { return nodeChangedRequests; }

void RegisterShaderNetworkDoubles() {
  if (!FindPlugin(kOstrelShaderNetworkMaterialId))
    RegisterMaterialPlugin(kOstrelShaderNetworkMaterialId, String("Shader Network"), 33, &CountingNetworkMaterial::Alloc,
                           String("ostrel_shader_network_material"), 1000167);
  RegisterPluginShaderGvNodes();
  RegisterOperator(kForeignOperator, "Foreign", &ShaderOperator::Alloc);
  RegisterOperator(kRegisteredShaderOperator, "Registered", &ShaderOperator::Alloc);
}

BaseMaterial* AllocNetworkMaterial(const char* name) {
  RegisterShaderNetworkDoubles();
  BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  if (material) material->SetName(String(name));
  return material;
}

}  // namespace shader_doubles
