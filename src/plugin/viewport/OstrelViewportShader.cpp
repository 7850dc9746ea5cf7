#include "plugin/viewport/OstrelViewportShader.h"

#include <vector>

#include "c4d_graphview.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/viewport/ViewportEvaluation.h"
#include "plugin/viewport/ViewportSamplerBuilders.h"

namespace {

BaseList2D* LinkedMaterial(const BaseShader* sh) {
  return sh ? sh->GetDataInstance()->GetLink(VIEWPORT_SHADER_MATERIAL, nullptr) : nullptr;
}

// The node set of a walk: the root and everything upstream of it, in address order.
std::set<GvNode*> NodeSet(GvNode* root) {
  std::set<GvNode*> nodes;
  if (!root) return nodes;
  nodes.insert(root);
  OstrelShaderNetwork::CollectGvUpstream(nodes, root);
  return nodes;
}

}  // namespace

OstrelViewportShader::OstrelViewportShader() {
  samplers_.max_load_factor(1.0f);
  nodeInfos_.max_load_factor(1.0f);
}

OstrelViewportShader::~OstrelViewportShader() { ReleaseAll(); }

INITRENDERRESULT OstrelViewportShader::InitRender(BaseShader* sh, const void* irsData) {
  // A second InitRender without FreeRender starts from nothing, so no record or prepared host
  // shader of the first is lost.
  ReleaseAll();
  const InitRenderStruct defaults;
  const InitRenderStruct* irs = irsData ? static_cast<const InitRenderStruct*>(irsData) : &defaults;
  const BaseContainer* settings = sh ? sh->GetDataInstance() : nullptr;
  channel_ = settings ? settings->GetInt32(VIEWPORT_SHADER_CHANNEL, 1) : 1;

  if (!IsDocumentLinearWorkflow(irs->doc)) {
    colorConverter_.reset(ColorProfileConvert::Alloc());
    if (colorConverter_ && !colorConverter_->PrepareTransform(COLORMODE_RGBf, GetDocumentWorkingProfile(irs->doc),
                                                              COLORMODE_RGBf, ColorProfile::GetDefaultLinearRGB()))
      colorConverter_.reset();
  }

  BaseList2D* material = LinkedMaterial(sh);
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(material);
  auto* linked = settings ? static_cast<GvNode*>(settings->GetLink(VIEWPORT_SHADER_NODE, nullptr, ID_GV_NODE)) : nullptr;
  rootNode_ = linked;
  if (!rootNode_) rootNode_ = OstrelShaderNetwork::GetGvRootInputNode(master, OSTREL_ROOT_PORT_VIEWPORT);
  if (!rootNode_) rootNode_ = OstrelShaderNetwork::GetGvRootInputNode(master, OSTREL_ROOT_PORT_SHADER);

  if (material) walking_.insert(material);
  for (GvNode* node : NodeSet(rootNode_)) BuildNodeSampler(node, irs);
  walking_.clear();
  nodeIndex_.Reset(nodeInfos_.size());
  for (const auto& [node, info] : nodeInfos_) nodeIndex_.Add(node, &info);

  previewEnabled_ = material && material->GetDataInstance()->GetBool(kMaterialViewportPreviewOption, false) && rootNode_;
  return INITRENDERRESULT_OK;
}

void OstrelViewportShader::FreeRender(BaseShader*) { ReleaseAll(); }

void OstrelViewportShader::ReleaseAll() {
  nodeIndex_.Clear();
  colorConverter_.reset();
  // Every node the tables know is released, also one that left the network since InitRender
  // (its record would leak, its host shader stay prepared). Node by node first, as the walk
  // built them; what a reference's set missed goes with the tables.
  std::vector<GvNode*> nodes;
  nodes.reserve(nodeInfos_.size());
  for (const auto& [node, info] : nodeInfos_) nodes.push_back(node);
  for (GvNode* node : nodes) FreeNodeSampler(node);
  rootNode_ = nullptr;
  previewEnabled_ = false;
  inputLinks_.clear();
  nodeInfos_.clear();
  samplers_.clear();
}

Vector OstrelViewportShader::Output(BaseShader*, ChannelData* cd) {
  if (!previewEnabled_ || !cd) return channel_ == 0 ? Vector(1.0, 1.0, 1.0) : Vector(0.0, 0.0, 0.0);
  ViewportEvaluation evaluation(*this, cd);
  return EvaluateNode(evaluation, rootNode_);
}

ViewportSampler* OstrelViewportShader::FindSampler(GvNode* node) const {
  const auto found = samplers_.find(node);
  return found != samplers_.end() ? found->second.get() : nullptr;
}

GvNode* OstrelViewportShader::FindInputLink(GvNode* node, Int32 portId) const {
  const auto links = inputLinks_.find(node);
  if (links == inputLinks_.end()) return nullptr;
  const auto found = links->second.find(portId);
  return found != links->second.end() ? found->second : nullptr;
}

const ViewportNodeInfo* OstrelViewportShader::FindNodeInfo(GvNode* node) const {
  if (!nodeIndex_.Empty()) return nodeIndex_.Find(node);
  const auto found = nodeInfos_.find(node);
  return found != nodeInfos_.end() ? &found->second : nullptr;
}

Vector OstrelViewportShader::ReadColorParameter(GvNode* node, Int32 id, bool convert, bool vertexColor) const {
  if (!node) return Vector();
  const BaseContainer* data = node->GetOpContainerInstance();
  Vector color;
  if (vertexColor) {
    const auto* value =
        static_cast<const OstrelVColorData*>(data->GetCustomDataType(id, kVertexColorDataTypeId));
    if (!value) return Vector();
    if (value->mode == 2) return value->color;
    color = value->color;
  } else {
    color = data->GetVector(id);
  }
  if (convert && colorConverter_) color = ConvertColor(color, colorConverter_.get());
  return color;
}

void OstrelViewportShader::StoreSampler(GvNode* node, std::unique_ptr<ViewportSampler> sampler) {
  samplers_[node] = std::move(sampler);  // an earlier record is freed here
}

void OstrelViewportShader::BuildNodeSampler(GvNode* node, const InitRenderStruct* irs) {
  if (!node) return;
  nodeIndex_.Clear();  // the walk's table changes: look-ups go to it until the walk refills the index
  std::map<Int32, GvNode*> links;
  for (Int32 i = 0; i < node->GetInPortCount(); ++i) {
    GvPort* port = node->GetInPort(i);
    GvNode* source = nullptr;
    GvPort* sourcePort = nullptr;
    if (port && port->GetIncomingSource(source, sourcePort) && source) links[port->GetMainID()] = source;
  }
  if (!links.empty()) inputLinks_[node] = std::move(links);

  // A node built again (InitRender twice, two references) releases what it held first.
  if (nodeInfos_.count(node) != 0) FreeNodeSampler(node);

  ViewportNodeInfo info;
  info.operatorId = node->GetOperatorID();
  if (const C4DOxShaderInfo* entry = OstrelShaderNetwork::GetGvNodeEntry(node)) info.defaultInputId = entry->defaultInputId;
  switch (info.operatorId) {
    case kReferenceGvOperatorId:
      info.nodeType = -1;
      BuildReferenceSampler(node, irs);
      break;
    case ID_C4D_SHADER_GV_OPERATOR: {
      info.nodeType = -1;
      auto* shader = static_cast<BaseShader*>(
          node->GetOpContainerInstance()->GetLink(C4D_SHADER_NODE_SHADER, nullptr, Xbase));
      if (shader) {
        shader->InitRender(*irs);
        info.hostShader = shader;
        info.hostShaderLink.SetLink(shader);
      }
      break;
    }
    default:
      info.nodeType = OstrelShaderNetwork::GetGvNodeTypeId(node);
      if (auto record = BuildSamplerRecord(*this, node, info.nodeType, irs)) StoreSampler(node, std::move(record));
      break;
  }
  info.sampler = FindSampler(node);  // the evaluator's one lookup per node
  ResolveNodeEvaluation(info, channel_);
  nodeInfos_[node] = info;
}

void OstrelViewportShader::BuildReferenceSampler(GvNode* node, const InitRenderStruct* irs) {
  auto record = std::make_unique<ReferenceSampler>();
  BaseList2D* material = node->GetOpContainerInstance()->GetLink(REFERENCE_NODE_MATERIAL, nullptr);
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(material);
  record->root = OstrelShaderNetwork::GetGvRootInputNode(master, OSTREL_ROOT_PORT_SHADER);
  // A material already being walked (it references itself, directly or through others) is
  // not walked again; its nodes are built by the walk that is in it.
  const bool cycle = material && walking_.count(material) != 0;
  if (!cycle) {
    if (material) walking_.insert(material);
    OstrelShaderNetwork::CollectGvUpstreamNodes(master, record->nodes, OSTREL_ROOT_PORT_SHADER);
    // Stored first: the nodes' own builds may replace records, never this one.
    ReferenceSampler* nodes = record.get();
    StoreSampler(node, std::move(record));
    for (GvNode* inner : nodes->nodes) BuildNodeSampler(inner, irs);
    if (material) walking_.erase(material);
    return;
  }
  StoreSampler(node, std::move(record));
}

void OstrelViewportShader::FreeNodeSampler(GvNode* node) {
  if (!node) return;
  const auto found = nodeInfos_.find(node);
  if (found == nodeInfos_.end()) return;
  ViewportNodeInfo& info = found->second;
  switch (info.operatorId) {
    case kReferenceGvOperatorId: FreeReferenceSampler(node); break;
    case ID_C4D_SHADER_GV_OPERATOR:
      // Only a shader that still lives is released (its node may have gone since).
      if (auto* shader = static_cast<BaseShader*>(info.hostShaderLink.ForceGetLink())) shader->FreeRender();
      info.hostShader = nullptr;
      info.hostShaderLink.SetLink(nullptr);
      break;
    default:
      if (const auto record = samplers_.find(node); record != samplers_.end()) record->second.reset();
      break;
  }
  info.sampler = nullptr;
}

void OstrelViewportShader::FreeReferenceSampler(GvNode* node) {
  const auto record = samplers_.find(node);
  if (record == samplers_.end() || !record->second) return;
  auto* reference = static_cast<ReferenceSampler*>(record->second.get());
  const std::set<GvNode*> nodes = std::move(reference->nodes);
  record->second.reset();
  // Inner nodes are released while they are still in the tables; a reference reached again
  // inside finds its own record gone.
  for (GvNode* inner : nodes)
    if (inner != node) FreeNodeSampler(inner);
}
