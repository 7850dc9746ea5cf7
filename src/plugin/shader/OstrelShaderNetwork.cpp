// Node master, requests and type queries of the graph-view layer.
#include "plugin/shader/OstrelShaderNetwork.h"

#include <algorithm>

#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_graphview.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/ShaderEntryLookup.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The masters whose references are being resolved on this thread, outermost first. A
// reference chain that reaches one of them again is a cycle.
thread_local std::vector<const GvNodeMaster*> resolvingMasters;

// Keeps the list in step with the call stack: the constructor pushes and the destructor pops,
// whichever return ends the scope. The pop takes the last entry without looking at it, which is
// right only while scopes nest strictly, as local variables do.
class ResolutionScope {
public:
  explicit ResolutionScope(const GvNodeMaster* master) : _master(master) {
    if (_master) resolvingMasters.push_back(_master);
  }
  ~ResolutionScope() {
    // Same test as in the constructor, so a null master that was never pushed does not pop another
    // scope's entry.
    if (_master) resolvingMasters.pop_back();
  }
  // A copy would pop a second time for a single push.
  ResolutionScope(const ResolutionScope&) = delete;
  ResolutionScope& operator=(const ResolutionScope&) = delete;

private:
  const GvNodeMaster* _master;
};

bool IsBeingResolved(const GvNodeMaster* master) {
  return master && std::find(resolvingMasters.begin(), resolvingMasters.end(), master) != resolvingMasters.end();
}

String OwnerName(const GvNodeMaster* master) {
  return master && master->GetOwner() ? master->GetOwner()->GetName() : String();
}

}  // namespace

// ---- node master and requests

GvNodeMaster* OstrelShaderNetwork::GetNodeMaster(BaseList2D* object) {
  if (!object) return nullptr;
  OstrelRequest request(OSTREL_REQUEST_NODE_MASTER);
  request.Send(object);
  BaseList2D* answer = request.Data().GetLink(OSTREL_REQUEST_ANSWER1, object->GetDocument());
  // The type is checked before the cast because the link is only known to be a BaseList2D.
  return answer && answer->GetType() == ID_GV_NODEMASTER ? static_cast<GvNodeMaster*>(answer) : nullptr;
}

// Answering the request can lead back into this function for a node of another material. Say a
// node in A refers to B and B refers back to A: the list grows to A, B, and the next call for a
// node of A finds A and returns that node unresolved. The key is the master, not the node, so a
// nested call for a different node of the same master also counts as a cycle.
BaseList2D* OstrelShaderNetwork::ResolveGvReference(GvNode* node) {
  if (!node) return nullptr;
  GvNodeMaster* master = node->GetNodeMaster();
  // Must come before the scope below, which adds this very master and would make the test true on
  // every call.
  if (IsBeingResolved(master)) {
    LogError("Material references itself through other materials: %s", OwnerName(master).GetUtf8().c_str());
    return node;
  }
  ResolutionScope scope(master);
  OstrelRequest request(OSTREL_REQUEST_RESOLVE_NODE);
  request.Send(node);
  // The answer may live outside any document (a material not yet inserted, a host shader
  // held by its node), so the link is not resolved against one.
  BaseList2D* answer = request.Data().GetLink(OSTREL_REQUEST_ANSWER1, nullptr);
  // An unanswered request falls back to the node, so the result is null only for a null node.
  return answer ? answer : node;
}

BaseList2D* OstrelShaderNetwork::GetGvNodeObject(GvNode* node) {
  if (!node) return nullptr;
  OstrelRequest request(OSTREL_REQUEST_NODE_OBJECT);
  request.Send(node);
  return request.Data().GetLink(OSTREL_REQUEST_ANSWER1, nullptr);
}

void OstrelShaderNetwork::SetGvShaderType(GvNode* node, Int32 typeId, bool clearFlag) {
  if (!node || node->GetOperatorID() != kOstrelShaderNodeId) return;
  BaseContainer* data = node->GetOpContainerInstance();
  data->SetInt32(OSTREL_SHADER_NODE_TYPE, typeId);
  if (clearFlag) data->SetBool(OSTREL_SHADER_NODE_TYPE_FLAG, false);
  // Sent last, so that the node already holds the new type and flag when it is asked to rebuild.
  OstrelRequest(OSTREL_REQUEST_REBUILD_SHADER_NODE).Send(node);
}

void OstrelShaderNetwork::SetGvC4DShader(GvNode* node, Int32 hostShaderId, bool clearFlag) {
  if (!node || node->GetOperatorID() != ID_C4D_SHADER_GV_OPERATOR) return;
  BaseContainer* data = node->GetOpContainerInstance();
  data->SetInt32(OSTREL_SHADER_NODE_TYPE, hostShaderId);
  if (clearFlag) data->SetBool(C4D_SHADER_NODE_FLAG, false);
  if (BaseShader* old = node->GetFirstShader()) {
    // The shader has to leave the node's shader list before it is freed, or the list would keep a
    // dangling entry.
    old->Remove();
    BaseShader::Free(old);
  }
  BaseShader* shader = BaseShader::Alloc(hostShaderId);
  if (shader) node->InsertShader(shader);
  // Also runs when the allocation failed: the link is then set to null and does not keep pointing
  // to the shader freed above. The new id stays stored in that case.
  data->SetLink(C4D_SHADER_NODE_SHADER, shader);
}

// ---- type queries

Int32 OstrelShaderNetwork::GetGvShaderTypeId(const GvNode* node) {
  if (!node) return 0;
  if (node->GetOperatorID() == kOstrelShaderNodeId)
    return node->GetOpContainerInstance()->GetInt32(OSTREL_SHADER_NODE_TYPE, 0);
  // Other operators carry no type in their container; the operator id itself identifies the
  // registered shader.
  const auto entry = FindShaderEntryByGvPlugin(node->GetOperatorID());
  return entry ? entry->typeId : 0;
}

Int32 OstrelShaderNetwork::GetGvC4DShaderId(const GvNode* node) {
  if (!node || node->GetOperatorID() != ID_C4D_SHADER_GV_OPERATOR) return 0;
  return node->GetOpContainerInstance()->GetInt32(OSTREL_SHADER_NODE_TYPE, 0);
}

// Host shader ids and renderer type ids come back through the same return value, so a caller that
// must tell them apart has to check the operator id too.
Int32 OstrelShaderNetwork::GetGvNodeTypeId(const GvNode* node) {
  if (!node) return 0;
  switch (node->GetOperatorID()) {
    case kReferenceGvOperatorId: return 0;
    case ID_C4D_SHADER_GV_OPERATOR: return GetGvC4DShaderId(node);
    default: return GetGvShaderTypeId(node);
  }
}

String OstrelShaderNetwork::GetGvNodeRendererName(const GvNode* node) {
  if (!node) return String();
  switch (node->GetOperatorID()) {
    case kReferenceGvOperatorId: return String(EntryNames::kReference);
    case ID_C4D_SHADER_GV_OPERATOR: {
      const Int32 id = GetGvC4DShaderId(node);
      const C4DShaderEntry* row = OstrelShaderNetwork::FindC4DShaderEntry(id);
      // The stored number is tried as a host shader id first and as a renderer type id second, so
      // a number that matches both ways takes the host shader row.
      if (!row) row = OstrelShaderNetwork::FindC4DShaderEntryByTypeId(id);
      return row ? row->name : String();
    }
    default: {
      const Int32 typeId = GetGvShaderTypeId(node);
      const auto entry = typeId != 0 ? FindShaderEntry(typeId) : std::nullopt;
      return entry ? String(entry->name.c_str()) : String();
    }
  }
}

// Compares kind and type only, not parameter values or connections. Two null nodes do not count as
// the same.
bool OstrelShaderNetwork::IsSameGvShader(const GvNode* a, const GvNode* b) {
  if (!a || !b || a->GetOperatorID() != b->GetOperatorID()) return false;
  switch (a->GetOperatorID()) {
    case kOstrelShaderNodeId:
    case ID_C4D_SHADER_GV_OPERATOR:
      return a->GetOpContainerInstance()->GetInt32(OSTREL_SHADER_NODE_TYPE) ==
             b->GetOpContainerInstance()->GetInt32(OSTREL_SHADER_NODE_TYPE);
    case kReferenceGvOperatorId:
      // Each link is resolved in its own node's document and the pointers are compared, so two
      // references match only on the same material object, or when neither link resolves.
      return a->GetOpContainerInstance()->GetLink(REFERENCE_NODE_MATERIAL, a->GetDocument()) ==
             b->GetOpContainerInstance()->GetLink(REFERENCE_NODE_MATERIAL, b->GetDocument());
    // For the remaining operators, the equal operator ids checked above already settle it.
    default: return true;
  }
}

bool OstrelShaderNetwork::IsShaderNetworkMaterial(const BaseList2D* object) {
  return object && object->GetType() == kOstrelShaderNetworkMaterialId;
}

bool OstrelShaderNetwork::IsOstrelMaterial(const BaseMaterial* material) {
  return IsShaderNetworkMaterial(material) || IsOstrelNodeMaterial(material);
}

const C4DOxShaderInfo* OstrelShaderNetwork::GetGvNodeEntry(const GvNode* node) {
  const Int32 typeId = GetGvShaderTypeId(node);
  if (typeId == 0) return nullptr;
  // The cast gives null both for a type that is not found and for a record of another class.
  return dynamic_cast<const C4DOxShaderInfo*>(C4DOxShaders::GetInstance(true)->Find(typeId));
}

bool OstrelShaderNetwork::IsClipGeoMaterial(TextureTag* tag) {
  BaseMaterial* material = tag ? tag->GetMaterial(true) : nullptr;
  if (!IsShaderNetworkMaterial(material)) return false;
  // The root node is taken as it stands, without resolving references: a reference node there
  // yields type 0, whatever material it points to.
  return GetGvNodeTypeId(GetGvShaderRootNode(GetNodeMaster(material))) == EntryIds::kClipGeo;
}
