/*
 * Turns a Substance asset into a shader-network material: the asset's outputs are gathered into
 * one map from output type to id, and each type that a channel wants becomes a texture node wired
 * into the graph. A table drives the plain surface inputs, while bump, normal and displacement are
 * handled one by one because they pass through a helper node. All graph edits happen inside one
 * transaction, which closes before the material is returned. The node to be fed is created before
 * its texture node, since the call that creates the texture node also makes the connection.
 */
#include "plugin/material/SubstanceAssetConversion.h"

#include <map>
#include <memory>
#include <string>

#include "c4d_graphview.h"
#include "c4d_substance_graphs.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace sp = ShaderParamTable;
namespace ss = ShaderParamTable::standard_surface;

namespace {

using NodePtr = std::unique_ptr<OstrelShaderNode>;

// The column of channel nodes left of the surface.
constexpr Int32 kColumnX = -150;
constexpr Int32 kColumnTop = -20;
constexpr Int32 kColumnStep = 60;

// A texture channel of the surface: the output types that feed it (the first found wins),
// its node name and input, and the settings with and without it.
struct Channel {
  Int32 type;
  // -1 means no fallback; FindOutput tries only values from 0 up.
  Int32 fallbackType;
  const char* name;
  // Held by address, so the parameter must outlive the table.
  const OstrelShaderParam* input;
  bool raw;
  // Plain function pointers, so a lambda given here cannot capture anything.
  void (*withChannel)(OstrelShaderNode&);
  void (*withoutChannel)(OstrelShaderNode&);
};

// Stands in where a texture changes no other setting, so the caller can call through the pointer
// without a null test.
void SetNothing(OstrelShaderNode&) {}

// Row order is also the order of the nodes down the column. Rows are applied even when the asset
// lacks the output: those with a weight then set it to 0, so the surface does not keep the node's
// default for that part.
const Channel kChannels[] = {
    {SUBSTANCE_OUTPUT_TYPE_BASECOLOR, SUBSTANCE_OUTPUT_TYPE_DIFFUSE, "base", &ss::BASE_COLOR, false,
     [](OstrelShaderNode& s) {
       // The weight multiplies the colour, so 1.0 lets the texture through unscaled.
       s.SetFloat(ss::BASE, 1.0);
       s.SetFloat(ss::DIFFUSE_ROUGHNESS, 0.0);
     },
     [](OstrelShaderNode& s) { s.SetFloat(ss::BASE, 0.0); }},
    {SUBSTANCE_OUTPUT_TYPE_SPECULAR, -1, "specular", &ss::SPECULAR_COLOR, false,
     [](OstrelShaderNode& s) {
       s.SetFloat(ss::SPECULAR, 1.0);
       s.SetFloat(ss::SPECULAR_ANISOTROPY, 0.0);
       s.SetFloat(ss::SPECULAR_ROTATION, 0.0);
     },
     [](OstrelShaderNode& s) { s.SetFloat(ss::SPECULAR, 0.0); }},
    {SUBSTANCE_OUTPUT_TYPE_ROUGHNESS, -1, "roughness", &ss::SPECULAR_ROUGHNESS, true, SetNothing, SetNothing},
    {SUBSTANCE_OUTPUT_TYPE_REFRACTION, -1, "refraction", &ss::TRANSMISSION_COLOR, false,
     [](OstrelShaderNode& s) { s.SetFloat(ss::TRANSMISSION, 1.0); },
     [](OstrelShaderNode& s) { s.SetFloat(ss::TRANSMISSION, 0.0); }},
    {SUBSTANCE_OUTPUT_TYPE_IOR, -1, "ior", &ss::SPECULAR_IOR, true, SetNothing, SetNothing},
    {SUBSTANCE_OUTPUT_TYPE_EMISSIVE, -1, "emission", &ss::EMISSION_COLOR, false,
     [](OstrelShaderNode& s) { s.SetFloat(ss::EMISSION, 1.0); },
     [](OstrelShaderNode& s) { s.SetFloat(ss::EMISSION, 0.0); }},
    {SUBSTANCE_OUTPUT_TYPE_OPACITY, -1, "opacity", &ss::OPACITY, false, SetNothing, SetNothing},
    {SUBSTANCE_OUTPUT_TYPE_METALLIC, -1, "metallic", &ss::METALNESS, true, SetNothing, SetNothing},
};

// Output type -> unique id over every graph of the asset, the first output of a type
// winning.
std::map<Int32, Int32> CollectOutputs(const BaseList2D* asset) {
  std::map<Int32, Int32> outputs;
  const Int32 graphs = GetSubstanceGraphCount(asset);
  for (Int32 graph = 0; graph < graphs; ++graph) {
    const Int32 count = GetSubstanceOutputCount(asset, graph);
    for (Int32 output = 0; output < count; ++output) {
      Int32 uid = 0, type = -1;
      String name;
      // emplace keeps an existing entry: if graph 0 has a roughness output with id 5 and graph 1
      // another with id 9, 5 stays. A type still at its initial -1 is skipped.
      if (GetSubstanceOutput(asset, graph, output, uid, name, type) && type >= 0) outputs.emplace(type, uid);
    }
  }
  return outputs;
}

// Returns a pointer rather than the id, so an id of 0 still counts as found. It points into the
// map, which must outlive it. The fallback is tried only when the first type is absent: with both
// base colour and diffuse outputs, base colour is taken whatever their order in the asset.
const Int32* FindOutput(const std::map<Int32, Int32>& outputs, Int32 type, Int32 fallbackType) {
  auto found = outputs.find(type);
  if (found == outputs.end() && fallbackType >= 0) found = outputs.find(fallbackType);
  return found != outputs.end() ? &found->second : nullptr;
}

// The node type is the hash of the entry name. The result is null when the node cannot be made, so
// callers test it before use.
NodePtr CreateEntryNode(const OstrelMaterialGraph& graph, const char* entry, Int32 x, Int32 y, const char* name) {
  NodePtr node(OstrelShaderNetwork::CreateShaderNode(graph, kOstrelShaderNodeId, static_cast<Int32>(HashName(entry)),
                                                     x, y, nullptr));
  if (node) node->SetName(String(name));
  return node;
}

// The kind is tested before the casts, which would be invalid for a node of another kind. A null
// node gives null.
GvNode* GvNodeOf(OstrelShaderNode* node) {
  return node && node->GetKind() == OSTREL_NODE_KIND_GV
             ? static_cast<GvNode*>(static_cast<OstrelBaseShaderNode*>(node)->GetObject())
             : nullptr;
}

}  // namespace

// With a null target the node is still created and set up but stays unconnected, as happens to the
// surface's channel nodes when the surface could not be made. The wrapper is deleted on return, so
// the caller gets no handle to the node.
void AddSubstanceChannelNode(const OstrelMaterialGraph& graph, BaseList2D* asset, Int32 uid, const String& name,
                             Int32 x, Int32 y, OstrelShaderNode* target, const OstrelShaderParam& input, Bool raw) {
  NodePtr node(OstrelShaderNetwork::CreateShaderNode(graph, ID_C4D_SHADER_GV_OPERATOR, Xsubstance, x, y,
                                                     nullptr));
  if (!node) return;
  node->SetName(name);
  if (GvNode* gv = GvNodeOf(node.get()))
    if (BaseList2D* shader = gv->GetOpContainerInstance()->GetLink(C4D_SHADER_NODE_SHADER, nullptr)) {
      // The asset and the output id go into the container of the shader the node links to, not
      // into the node's own.
      BaseContainer* data = shader->GetDataInstance();
      data->SetLink(SUBSTANCESHADER_ASSET, asset);
      data->SetInt32(SUBSTANCESHADER_CHANNEL, uid);
    }
  node->SetString(sp::host_shaders::COLOR_SPACE, String(raw ? kColorSpaceRaw : kColorSpaceAuto));
  if (target) OstrelShaderNetwork::Connect(node.get(), sp::OUTPUT, target, input);
}

// The caller owns the result and has to insert it into a document or free it.
BaseMaterial* ConvertSubstanceAsset(BaseList2D* asset, BaseDocument* doc) {
  if (!asset || !doc) return nullptr;
  const std::map<Int32, Int32> outputs = CollectOutputs(asset);
  BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  if (!material) return nullptr;
  material->SetName(asset->GetName());
  const std::string assetName = asset->GetName().GetUtf8();
  const OstrelMaterialGraph graph = OstrelShaderNetwork::ReadMaterialGraph(material);
  {
    // Declared before the node wrappers, so they are destroyed first and the transaction ends
    // last, at the closing brace of this block.
    OstrelGraphTransaction transaction(graph.graph);
    NodePtr main = CreateEntryNode(graph, EntryNames::kStandardSurface, 100, 100, "main");
    if (!main) LogError("Failed to create standard shader for %s", assetName.c_str());

    // y moves down only when an output was found, so missing channels leave no gap: with just base
    // and roughness the nodes sit at -20 and 40, and the next free place is 100.
    Int32 y = kColumnTop;
    for (const Channel& channel : kChannels) {
      const Int32* uid = FindOutput(outputs, channel.type, channel.fallbackType);
      if (uid) {
        AddSubstanceChannelNode(graph, asset, *uid, String(channel.name), kColumnX, y, main.get(), *channel.input,
                                channel.raw);
        y += kColumnStep;
      }
      if (main) (uid ? channel.withChannel : channel.withoutChannel)(*main);
    }

    // Declared outside the test because its link to the surface is made at the end, once it is
    // known whether a normal map feeds it.
    NodePtr bump;
    if (const Int32* uid = FindOutput(outputs, SUBSTANCE_OUTPUT_TYPE_BUMP, -1)) {
      bump = CreateEntryNode(graph, EntryNames::kBump2d, kColumnX, y, "bump");
      if (bump) {
        AddSubstanceChannelNode(graph, asset, *uid, String("normal"), -650, y, bump.get(), sp::bump2d::BUMP_MAP, true);
        y += kColumnStep;
      } else {
        LogError("Failed to create bump2d shader in %s", assetName.c_str());
      }
    }
    NodePtr normal;
    if (const Int32* uid = FindOutput(outputs, SUBSTANCE_OUTPUT_TYPE_NORMAL, -1)) {
      // A normal map that feeds a bump node moves further left. With bump it sits at -650 and its
      // texture at -900; without, at -150 and -400.
      const Int32 x = bump ? -650 : kColumnX;
      // Named after its entry.
      normal = CreateEntryNode(graph, EntryNames::kNormalMap, x, y, EntryNames::kNormalMap);
      if (normal) {
        namespace nm = sp::normal_map;
        normal->SetBool(nm::TANGENT_SPACE, true);
        normal->SetBool(nm::INVERT_X, false);
        normal->SetBool(nm::INVERT_Y, false);
        normal->SetBool(nm::INVERT_Z, false);
        // Texture values run from 0 to 1 but normal components from -1 to 1; this makes the node
        // remap them, so 0.5 becomes 0.
        normal->SetBool(nm::COLOR_TO_SIGNED, true);
        AddSubstanceChannelNode(graph, asset, *uid, String("normal"), x - 250, y, normal.get(), nm::INPUT, true);
      } else {
        LogError("Failed to create normal_map shader in %s", assetName.c_str());
      }
    }
    // Displacement has a root port of its own, so it is connected here at once and works even if
    // the surface could not be made. A height output wins over a displacement output.
    if (const Int32* uid = FindOutput(outputs, SUBSTANCE_OUTPUT_TYPE_HEIGHT, SUBSTANCE_OUTPUT_TYPE_DISPLACEMENT)) {
      NodePtr displacement = CreateEntryNode(graph, EntryNames::kDisplacement, 100, 400, "displacement");
      if (displacement) {
        namespace dp = sp::displacement;
        displacement->SetInt32(dp::MODE, 0);
        displacement->SetFloat(dp::NORMAL_SCALE, 2.0);
        displacement->SetFloat(dp::NORMAL_ZERO_VALUE, 0.5);
        AddSubstanceChannelNode(graph, asset, *uid, String("displacement"), kColumnX, 400, displacement.get(),
                                dp::NORMAL_INPUT, false);
        OstrelShaderNetwork::ConnectToRoot(displacement.get(), sp::OUTPUT, OSTREL_ROOT_PORT_DISPLACEMENT);
      } else {
        LogError("Failed to create displacement shader in %s", assetName.c_str());
      }
    }

    if (main) {
      OstrelShaderNetwork::ConnectToRoot(main.get(), sp::OUTPUT, OSTREL_ROOT_PORT_SHADER);
      // The surface has a single normal input, so when both nodes exist they form a chain, normal
      // map into bump and bump into surface, instead of competing for that input.
      if (bump) {
        OstrelShaderNetwork::Connect(bump.get(), sp::OUTPUT, main.get(), ss::NORMAL);
        if (normal) OstrelShaderNetwork::Connect(normal.get(), sp::OUTPUT, bump.get(), sp::bump2d::NORMAL);
      } else if (normal) {
        OstrelShaderNetwork::Connect(normal.get(), sp::OUTPUT, main.get(), ss::NORMAL);
      }
      if (GvNode* gv = GvNodeOf(main.get())) OstrelShaderNetwork::SetActiveGvNodeIndex(gv);
    }
  }
  return material;
}
