#include "plugin/material/ShaderNetworkUpgrade.h"

#include <string>
#include <vector>

#include "c4d_basematerial.h"
#include "c4d_graphview.h"
#include "plugin/material/OstrelShaderNetworkMaterial.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shadernodes/ColorCorrectCommands.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/RetiredRendererIds.h"

namespace {

struct PortMove {
  Int32 from;
  Int32 to;
};

struct NodeMoves {
  Int32 type;
  std::vector<PortMove> moves;
};

// The retired ray switch's ports (no other file reads them).
constexpr Int32 kRaySwitchCamera = NameId(RetiredEntryNames::kRaySwitch, "camera");
constexpr Int32 kRaySwitchShadow = NameId(RetiredEntryNames::kRaySwitch, "shadow");
constexpr Int32 kRaySwitchRefraction = NameId(RetiredEntryNames::kRaySwitch, "refraction");
constexpr Int32 kRaySwitchDiffuse = NameId(RetiredEntryNames::kRaySwitch, "diffuse");
constexpr Int32 kRaySwitchGlossy = NameId(RetiredEntryNames::kRaySwitch, "glossy");

// Stage A: ports that took the node's new name as their prefix.
const NodeMoves kStageAMoves[] = {
    {EntryIds::kMixRgba,
     {{RetiredIds::kMixInput1, ParamIds::kMixRgbaInput1}, {RetiredIds::kMixInput2, ParamIds::kMixRgbaInput2}, {RetiredIds::kMixMix, ParamIds::kMixRgbaMix}}},
    {EntryIds::kRaySwitchShader,
     {{kRaySwitchCamera, ParamIds::kRaySwitchShaderCamera},
      {kRaySwitchShadow, ParamIds::kRaySwitchShaderShadow},
      {kRaySwitchRefraction, ParamIds::kRaySwitchShaderSpecularTransmission},
      {kRaySwitchDiffuse, ParamIds::kRaySwitchShaderDiffuseReflection},
      {kRaySwitchGlossy, ParamIds::kRaySwitchShaderSpecularReflection}}},
};

constexpr Int32 kSwitchInputs = 20;
// The retired ports the stages move or drop, by name (no other file reads them).
constexpr Int32 kNormalMapShader = NameId(EntryNames::kNormalMap, "shader");
constexpr Int32 kBump3dShader = NameId(EntryNames::kBump3d, "shader");
constexpr Int32 kBump2dShader = NameId(EntryNames::kBump2d, "shader");
constexpr Int32 kNormalMapLinearImages = 4507183;

Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }

Int32 NodeType(GvNode* node) {
  return node->GetOperatorID() == kOstrelShaderNodeId ? node->GetOpContainerInstance()->GetInt32(OSTREL_SHADER_NODE_TYPE)
                                                       : 0;
}

std::vector<GvNode*> ShaderNodes(GvNodeMaster* master) {
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::CollectGvNodes(master, nodes);
  std::vector<GvNode*> shaders;
  for (GvNode* node : nodes)
    if (node->GetOperatorID() == kOstrelShaderNodeId) shaders.push_back(node);
  return shaders;
}

// Drops an input port with its connection.
void RemoveInput(GvNode* node, Int32 portId) {
  OstrelShaderNetwork::RemoveGvInputPortById(node, portId);
  if (GvPort* port = node->GetInPortFirstMainID(portId)) node->RemovePort(port);
}

// Feeds input `to` from what feeds input `from`, then drops `from`; an unconnected `from`
// stays as it is, and so does a connection the node cannot take on `to` (it is not lost).
void MoveConnection(GvNode* node, Int32 from, Int32 to) {
  GvNode* source = nullptr;
  GvPort* sourcePort = nullptr;
  OstrelShaderNetwork::GetGvInputSource(node, from, source, sourcePort);
  if (!source || !sourcePort) return;
  if (OstrelShaderNetwork::ConnectGvNodes(source, sourcePort->GetMainID(), node, to).IsEmpty()) return;
  RemoveInput(node, from);
}

// Bump and normal-map nodes once carried the shaded surface through an input of their own;
// now their consumers read that surface directly and the node feeds its normal input.
void RemovePassThrough(GvNode* node, Int32 input) {
  GvNode* surface = nullptr;
  GvPort* surfacePort = nullptr;
  OstrelShaderNetwork::GetGvInputSource(node, input, surface, surfacePort);
  if (!surface) return;
  OstrelGvShaderNetwork network;
  network.Read(node->GetNodeMaster());
  std::vector<OstrelGvConnection> outputs;
  network.GetOutputConnections(node, outputs);
  for (const OstrelGvConnection& connection : outputs) {
    OstrelShaderNetwork::RemoveGvInputPort(connection);
    if (connection.destination == network.master->GetRoot())
      OstrelShaderNetwork::ConnectToGvRoot(surface, 0, connection.destinationPortId);
    else
      OstrelShaderNetwork::ConnectGvNodes(surface, 0, connection.destination, connection.destinationPortId);
  }
  std::vector<GvNode*> standards;
  OstrelShaderNetwork::CollectGvUpstreamNodesOfType(node, kOstrelShaderNodeId, EntryIds::kStandard, standards, input);
  RemoveInput(node, input);
  for (GvNode* standard : standards) OstrelShaderNetwork::ConnectGvNodes(node, 0, standard, ParamIds::kStandardNormal);
}

void StageA(GvNodeMaster* master) {
  for (GvNode* node : ShaderNodes(master))
    for (const NodeMoves& row : kStageAMoves)
      if (NodeType(node) == row.type)
        for (const PortMove& move : row.moves) MoveConnection(node, move.from, move.to);
}

void UpgradeSwitch(GvNode* node) {
  MoveConnection(node, ParamIds::kSwitchIndex, ParamIds::kSwitchRgbaIndex);
  for (Int32 i = 1; i <= kSwitchInputs; ++i) {
    const std::string input = ".input" + std::to_string(i);
    MoveConnection(node, Id((EntryNames::kSwitch + input).c_str()), Id((EntryNames::kSwitchRgba + input).c_str()));
  }
}

void UpgradeNormalMap(GvNode* node) {
  MoveConnection(node, ParamIds::kNormalMapNormalMap, ParamIds::kNormalMapInput);
  RemovePassThrough(node, kNormalMapShader);
  if (!node->GetOpContainerInstance()->GetBool(kNormalMapLinearImages)) return;
  std::vector<GvNode*> images;
  OstrelShaderNetwork::CollectGvUpstreamNodesOfType(node, kOstrelShaderNodeId, EntryIds::kImage, images,
                                                    ParamIds::kNormalMapInput);
  for (GvNode* image : images) image->GetOpContainerInstance()->SetString(ParamIds::kImageColorSpace, String("linear"));
}

void StageB(GvNodeMaster* master) {
  for (GvNode* node : ShaderNodes(master)) {
    const Int32 type = NodeType(node);
    if (type == EntryIds::kBump3d) RemovePassThrough(node, kBump3dShader);
    else if (type == EntryIds::kBump2d) RemovePassThrough(node, kBump2dShader);
    else if (type == EntryIds::kImage) MoveConnection(node, ParamIds::kImageMissingTileColor, ParamIds::kImageMissingTextureColor);
    // A stored "switch" node has already become a "switch_rgba" in its own read.
    else if (type == EntryIds::kSwitch || type == EntryIds::kSwitchRgba) UpgradeSwitch(node);
    else if (type == EntryIds::kNormalMap) UpgradeNormalMap(node);
  }
}

// The alpha source mode from the links that older versions kept alone.
void StageC(BaseMaterial* material) {
  BaseContainer* data = material->GetDataInstance();
  const BaseDocument* doc = material->GetDocument();
  Int32 mode = 0;
  if (data->GetLink(SHADER_NETWORK_ALPHA_MATERIAL, doc)) mode = 3;
  else if (data->GetLink(SHADER_NETWORK_ALPHA_SHADER, doc)) mode = 1;
  data->SetInt32(SHADER_NETWORK_ALPHA_MODE, mode);
  data->SetBool(SHADER_NETWORK_ALPHA_USE_IMAGE_ALPHA, false);
}

// Older versions stored images as linear where the colour space now follows the input the
// image feeds; other colour spaces were the user's choice and stay.
bool TakesAutoColorSpace(const String& colorSpace) {
  return colorSpace == String("") || colorSpace == String("linear") || colorSpace == String("linear sRGB");
}

void ApplyAutoColorSpaceToConsumers(GvNode* node) {
  OstrelGvShaderNode image(node);
  for (Int32 i = 0; i < node->GetOutPortCount(); ++i) {
    GvPort* outPort = node->GetOutPort(i);
    if (!outPort) {
      LogError("Assertion failed: outPort != nullptr (material/OstrelShaderNetworkMaterial:439)");
      continue;
    }
    for (Int32 c = 0; c < outPort->GetNrOfConnections(); ++c) {
      GvNode* dest = nullptr;
      GvPort* destPort = nullptr;
      if (!outPort->GetOutgoing(dest, destPort, c) || !dest || !destPort) {
        LogError("Assertion failed: dest != nullptr (material/OstrelShaderNetworkMaterial:445)");
        continue;
      }
      ApplyAutoColorSpace(image, OstrelGvShaderNode(dest), OstrelShaderParam(destPort->GetMainID()));
    }
  }
}

void StageD(GvNodeMaster* master) {
  for (GvNode* node : ShaderNodes(master))
    if (NodeType(node) == EntryIds::kImage &&
        TakesAutoColorSpace(node->GetOpContainerInstance()->GetString(ParamIds::kImageColorSpace)))
      ApplyAutoColorSpaceToConsumers(node);
}

}  // namespace

void UpgradeShaderNetwork(BaseMaterial* material, GvNodeMaster* master, Int32 level) {
  if (!material || !master) return;
  if (level <= 1000100) StageA(master);
  if (level <= 1000101) StageB(master);
  if (level <= 1000122) StageC(material);
  if (level <= 1000150) StageD(master);
}
