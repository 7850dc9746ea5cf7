// The viewport material's channel map, its channel time stamps and the texture request.
#include "plugin/shader/preview/OstrelViewportMaterial.h"

#include <utility>

#include "c4d_basematerial.h"
#include "c4d_general.h"
#include "maxon/nodespaces.h"
#include "maxon/nodesystemmanager.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/shader/OstrelGraphShaderNetwork.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/NodeSystemObserverRegistry.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shader/preview/ViewportTextureRequest.h"
#include "plugin/shader/preview/ViewportValueReaders.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginMessages.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The Ostrel surface shaders the channel map knows, in the order they are looked for.
enum class SurfaceKind { StandardSurface, OpenPbrSurface, Lambert, CarPaint, Toon, Other };
// The order must match SurfaceKind, because SurfaceKindOf casts the index of the matching name
// straight to the enum: index 3, kCarPaint, becomes SurfaceKind::CarPaint. FindRootShader also
// hashes this list into the shader types it passes on when it looks for a surface.
constexpr const char* kSurfaceNames[] = {EntryNames::kStandardSurface, EntryNames::kOpenPbrSurface, EntryNames::kLambert,
                                         EntryNames::kCarPaint, EntryNames::kToon};

// Compares the asset id with the id built from each name in turn; a texture or a shader outside
// the list comes back as Other. The bound 5 is the length of kSurfaceNames, so a new kind needs an
// enum value before Other, its name at the same index and a larger bound.
SurfaceKind SurfaceKindOf(const maxon::Id& assetId) {
  for (Int32 i = 0; i < 5; ++i)
    if (assetId == ShaderNodeId(kSurfaceNames[i])) return static_cast<SurfaceKind>(i);
  return SurfaceKind::Other;
}

// Logs the error and hands the same one back. The callers here drop the returned error and answer
// with GetDefaultParameters, so the host gets the default dictionary instead of a failure.
maxon::Error SetupFailed(const maxon::Error& error) {
  LogErrorResult(error, "Failed to setup viewport material");
  return error;
}

// The material that owns the graph, when it is a material.
BaseMaterial* OwnerMaterial(const maxon::GraphModelRef& graph) {
  // The owner can be absent or something other than a material, so its type is tested before the
  // static_cast; null makes GetMaterialParameters fall back to the defaults.
  BaseList2D* owner = maxon::GetGraphOwner(graph);
  return owner && owner->IsInstanceOf(Mbase) ? static_cast<BaseMaterial*>(owner) : nullptr;
}

}  // namespace

// The working values of one channel map, from their start values.
struct ViewportShaderParams {
  // Fields a surface kind does not read keep these start values; Toon, for one, keeps specularIor
  // at 1.52. With no root shader the whole set is written as it stands: a 0.8 grey non-metal
  // without specular or emission.
  Float64 baseWeight = 1.0;
  maxon::Color baseColor{0.8, 0.8, 0.8};
  Float64 specularWeight = 0.0;
  maxon::Color specularColor{1.0, 1.0, 1.0};
  Float64 specularRoughness = 0.2;
  Float64 specularIor = 1.52;
  Float64 emissionWeight = 0.0;
  maxon::Color emissionColor{1.0, 0.0, 0.0};
  Float64 transmission = 0.0;
  Float64 opacity = 1.0;
  // In the usual normal-map encoding, n = 2c - 1, this is (0, 0, 1), the unbent normal.
  Vector normal{0.5, 0.5, 1.0};
  bool metal = false;
};

OstrelViewportMaterial::~OstrelViewportMaterial() { UnregisterNodeSystemChangedHandler(_graph); }

maxon::Result<void> OstrelViewportMaterial::Initialize(const maxon::GraphModelRef& graph, const maxon::NodePath& path1,
                                                       const maxon::NodePath& path2) {
  // The graph is kept because the destructor has to unregister the same one that is registered
  // here.
  _graph = graph;
  _initNodePath1 = path1;
  _initNodePath2 = path2;
  RegisterNodeSystemChangedHandler(graph);
  return maxon::OK;
}

// Follows the connection to the shader node that feeds the port, resolves it to the node that
// really produces the value, and stores the path of that node's output port. The slot is emptied
// first, so each early return leaves "no texture" and never an older path.
void OstrelViewportMaterial::GetPortLink(const OstrelShaderNode& node, const maxon::Id& port, maxon::NodePath& slot) const {
  slot = maxon::NodePath();
  const OstrelShaderPort source = OstrelShaderNetwork::GetInputConnection(&node, OstrelShaderParam(port), true);
  // A feeding node that is not backed by a graph node has no path the viewport could use, so it
  // counts as unlinked; a null node fails the cast in the same way.
  const auto* sourceNode = dynamic_cast<const OstrelGraphShaderNode*>(source.node);
  if (!sourceNode || !sourceNode->IsValid()) return;
  maxon::GraphNode producer;
  maxon::Id producerPort;
  OstrelGraphShaderNetwork::ResolveShaderSource(sourceNode->GetGraphNode(), source.param.name, producer, producerPort);
  if (!producer.IsValid()) return;
  const maxon::Result<maxon::GraphNode> out = OstrelShaderNetwork::FindGraphPort(producer, producerPort.GetCString());
  if (out && out.GetValue().IsValid()) slot = out.GetValue().GetPath();
}

// Both switches must be on: the global preference and the end node's own port. A port that cannot
// be read, or that holds something other than a bool, counts as off.
bool OstrelViewportMaterial::IsViewportPreviewEnabled(const maxon::GraphNode& endNode) const {
  if (!endNode.IsValid() || !IsViewportShaderPreviewEnabled()) return false;
  const maxon::Result<maxon::Data> value = GetPortOwnOrEffectiveValue(endNode, NodeSpaceIds::VIEWPORT_PREVIEW);
  const bool* enabled = value ? value.GetValue().GetTypedPtr<bool>() : nullptr;
  return enabled && *enabled;
}

// Reads the value and the feed of a normal port, then replaces the feed by what is plugged into
// the normal-map node. The channel needs the image in front of that node, not the node's output.
void OstrelViewportMaterial::ReadNormalChannel(const OstrelShaderNode& shader, const maxon::Id& port, Vector& normal) {
  maxon::NodePath& link = Link(ViewportChannel::Normal).path;
  // Writes the feed straight into the channel link, which the steps below then either move one
  // node upstream or clear.
  ReadViewportVector(*this, shader, port, normal, &link);
  // A normal-map node's input textures the normal channel; any other feed gives none.
  const maxon::Result<maxon::GraphNode> feeder = _graph.GetNode(link).GetAncestor(maxon::NODE_KIND::NODE);
  if (link.GetCount() > 0 && feeder && feeder.GetValue().IsValid() &&
      ParamIdOfPortId(feeder.GetValue().GetPath().ToString()) == EntryIds::kNormalMap) {
    const OstrelGraphShaderNode normalMap(feeder.GetValue());
    // An unconnected input leaves the link empty here, so a normal-map node without a texture
    // gives no normal channel.
    GetPortLink(normalMap, NodeSpaceIds::INPUT, link);
    return;
  }
  link = maxon::NodePath();
}

// Needs neither a graph nor a root shader, so it can answer for any failed step. Each value is
// written with its flag true and stamp 0, as constants that wait for no texture.
maxon::Result<maxon::DataDictionary> OstrelViewportMaterial::GetDefaultParameters() {
  maxon::DataDictionary parameters;
  const maxon::Color red{1.0, 0.0, 0.0};
  // The braced list is evaluated in full, in order, before the loop starts. All writes have
  // therefore been tried when the loop looks for the first one that failed.
  for (const maxon::Result<void>& written :
       {SetViewportMaterialType(parameters, false, true, 0),
        SetViewportParameter(parameters, ViewportKeys::BASE_COLOR, red, true, 0),
        SetViewportParameter(parameters, ViewportKeys::BASE_COLOR_WEIGHT, 1.0, true, 0),
        SetViewportParameter(parameters, ViewportKeys::SPECULAR_COLOR, red, true, 0),
        SetViewportParameter(parameters, ViewportKeys::SPECULAR_COLOR_WEIGHT, 0.0, true, 0),
        SetViewportParameter(parameters, ViewportKeys::SPECULAR_ROUGHNESS, 0.1, true, 0),
        SetViewportParameter(parameters, ViewportKeys::SPECULAR_IOR, 1.5, true, 0),
        SetViewportParameter(parameters, ViewportKeys::EMISSION_COLOR, red, true, 0),
        SetViewportParameter(parameters, ViewportKeys::EMISSION_COLOR_WEIGHT, 0.0, true, 0),
        SetViewportParameter(parameters, ViewportKeys::TRANSMISSIVITY, 0.0, true, 0),
        SetViewportParameter(parameters, ViewportKeys::ALPHA, 1.0, true, 0)})
    if (!written) return written.GetError();
  return parameters;
}

// Reads a snapshot of the material's network, finds the shader to show, collects its values and
// feeds, updates the stamps and writes the dictionary. There are three kinds of answer: the mapped
// parameters, the red defaults after a failure or without an owning material, and an empty
// dictionary when the preview is switched off or a preview scene is still loading.
maxon::Result<maxon::DataDictionary> OstrelViewportMaterial::GetMaterialParameters() {
  // Cleared first, so that an early return does not leave the previous call's shader as the
  // subject for ConfigureTextureProviderRequest.
  _rootShader = maxon::GraphNode();
  BaseMaterial* material = OwnerMaterial(_graph);
  if (!material) return GetDefaultParameters();
  OstrelGraphShaderNetwork snapshot;
  if (maxon::Error read = snapshot.Read(material, OstrelGraphShaderNetwork::READ_ALL, true, true, true); read.IsError()) {
    SetupFailed(read);
    return GetDefaultParameters();
  }
  const maxon::GraphNode endNode = _graph.GetNode(snapshot.endNodePath);
  if (!IsViewportPreviewEnabled(endNode)) return maxon::DataDictionary();
  if (OstrelNodeSpace::GetInstance()->IsLoadingPreviewScene()) {
    // Asked again once the scene is there: the message forces the material's preview update.
    BaseLink* link = BaseLink::Alloc();
    // The message carries only integers, so the link travels as its address and must outlive this
    // call; it is not freed here. If the allocation fails, no message is sent and the empty
    // dictionary is still returned.
    if (link) {
      link->SetLink(material);
      SpecialEventAdd(kOstrelMessageId, kNodeMaterialPreviewCode, reinterpret_cast<UInt64>(link));
    }
    return maxon::DataDictionary();
  }

  if (maxon::Error found = FindRootShader(snapshot); found.IsError()) {
    SetupFailed(found);
    return GetDefaultParameters();
  }
  ViewportShaderParams p;
  if (maxon::Error read = ReadSurfaceValues(endNode, p); read.IsError()) {
    SetupFailed(read);
    return GetDefaultParameters();
  }
  // Has to follow ReadSurfaceValues, because edits are matched against the feeds just recorded,
  // and precede WriteViewportParameters, which writes the stamps out.
  UpdateChannelStamps();
  if (p.metal) {
    // A metal takes its reflection from the base: weight, colour and texture feed are all copied.
    // Doing this after the stamp update means the specular channel also takes over the base
    // colour's current stamp, so both textures age together.
    p.specularWeight = p.baseWeight;
    p.specularColor = p.baseColor;
    Link(ViewportChannel::SpecularColor) = Link(ViewportChannel::BaseColor);
  }
  return WriteViewportParameters(p);
}

// The shader the viewport shows: the one feeding the "viewport" root port when it is fed, else
// the "shader" root port's, a texture (through a reference node) or the surface upstream.
maxon::Error OstrelViewportMaterial::FindRootShader(const OstrelGraphShaderNetwork& snapshot) {
  OstrelGConnection root = snapshot.GetRootConnection(OSTREL_ROOT_PORT_VIEWPORT);
  // A root connection counts only when all four of its parts are filled; one empty part is enough
  // to fall back to the "shader" port.
  if (root.sourceNode.GetCount() == 0 || root.sourcePort.IsEmpty() || root.targetNode.GetCount() == 0 ||
      root.targetPort.IsEmpty())
    root = snapshot.GetRootConnection(OSTREL_ROOT_PORT_SHADER);
  const Int32 flags = snapshot.FindUpstreamShaderFlags(root.sourceNode, root.sourcePort, SHADER_CLASS_AOV_SHADER);
  // Texture is tested before surface, so a source carrying both flags is shown as a texture. With
  // neither flag the root shader stays invalid and no error is returned; ReadSurfaceValues then
  // keeps the start values.
  if (flags & SHADER_CLASS_TEXTURE) {
    _rootShader = _graph.GetNode(root.sourceNode);
    if (ParamIdOfPortId(root.sourceNode.ToString()) == EntryIds::kReference) {
      const OstrelGraphShaderNode reference(_rootShader);
      // A reference node only points at another shader, so the shader behind it becomes the root.
      // If resolving succeeds but gives no graph-backed node, the reference node itself stays the
      // root.
      maxon::Result<OstrelShaderPort> resolved = OstrelShaderNetwork::ResolveReferenceShader(&reference, root.sourcePort);
      if (!resolved) return resolved.GetError();
      if (const auto* node = dynamic_cast<const OstrelGraphShaderNode*>(resolved.GetValue().node))
        _rootShader = node->GetGraphNode();
    }
  } else if (flags & SHADER_CLASS_SURFACE) {
    // The hashed names limit the search to the surface kinds that ReadSurfaceValues can map.
    std::vector<Int32> types;
    for (const char* name : kSurfaceNames) types.push_back(static_cast<Int32>(HashName(name)));
    _rootShader = OstrelShaderNetwork::ReadReferenceContent(snapshot, root.sourceNode, types);
  }
  return maxon::Error();
}

// The values and channel feeds of the root shader's surface ports, by surface kind, and the
// feed of the end node's alpha.
maxon::Error OstrelViewportMaterial::ReadSurfaceValues(const maxon::GraphNode& endNode, ViewportShaderParams& p) {
  // Only the paths are cleared, since a feed removed by an edit must not linger. The stamps stay,
  // because UpdateChannelStamps moves them only for edits that reach a feed.
  for (ChannelLink& link : _channelLinks) link.path = maxon::NodePath();
  if (!_rootShader.IsValid()) return maxon::Error();
  const maxon::Result<maxon::Data> asset = _rootShader.GetValue(maxon::graph_attributes::ASSET_ID);
  if (!asset) return asset.GetError();
  const auto* assetId = asset.GetValue().GetTypedPtr<maxon::AssetIdWithVersion>();
  // A node without a readable asset id type falls to Other and is shown as emission, whereas a
  // failed attribute read above ends in the default dictionary.
  const SurfaceKind kind = assetId ? SurfaceKindOf(assetId->id) : SurfaceKind::Other;
  const OstrelGraphShaderNode shader(_rootShader);
  // Weights pass no link slot: a texture plugged into a weight is not recorded as a channel feed,
  // and only the value read is used.
  auto weight = [&](const char* port, Float64& value) { ReadViewportFloat(*this, shader, maxon::Id(port), value, nullptr); };
  auto channelFloat = [&](const char* port, Float64& value, ViewportChannel channel) {
    ReadViewportFloat(*this, shader, maxon::Id(port), value, &Link(channel).path);
  };
  auto channelColor = [&](const char* port, maxon::Color& value, ViewportChannel channel) {
    ReadViewportColor(*this, shader, maxon::Id(port), value, &Link(channel).path);
  };
  // The opacity colour starts white, so that a port that cannot be read keeps the material visible.
  auto opacityColor = [&](const char* port) {
    maxon::Color opacity{1.0, 1.0, 1.0};
    ReadViewportColor(*this, shader, maxon::Id(port), opacity, &Link(ViewportChannel::Alpha).path);
    // The viewport takes one alpha, so the colour is averaged: an opacity of (1, 0.5, 0) gives
    // 0.5.
    p.opacity = (opacity.r + opacity.g + opacity.b) * 0.3333333333333333;
  };
  switch (kind) {
    case SurfaceKind::StandardSurface:
    case SurfaceKind::CarPaint:
    case SurfaceKind::Toon: {
      weight("base", p.baseWeight);
      channelColor("base_color", p.baseColor, ViewportChannel::BaseColor);
      weight("specular", p.specularWeight);
      channelColor("specular_color", p.specularColor, ViewportChannel::SpecularColor);
      channelFloat("specular_roughness", p.specularRoughness, ViewportChannel::SpecularRoughness);
      if (kind != SurfaceKind::Toon) weight("specular_IOR", p.specularIor);
      // Car paint stops here, so its emission, transmission, opacity and normal ports are not read
      // and those channels get no feed from the shader. The end node's alpha after the switch
      // still applies.
      if (kind == SurfaceKind::CarPaint) {
        p.emissionWeight = 0.0;
        p.transmission = 0.0;
        p.opacity = 1.0;
        break;
      }
      weight("emission", p.emissionWeight);
      channelColor("emission_color", p.emissionColor, ViewportChannel::EmissionColor);
      channelFloat("transmission", p.transmission, ViewportChannel::Transmission);
      if (kind == SurfaceKind::StandardSurface) {
        opacityColor("opacity");
        // Only a metalness of exactly 1.0 switches to metal; 0.99 is still shown as a non-metal
        // with its own specular colour.
        p.metal = shader.GetFloat(OstrelShaderParam(NodeSpaceIds::METALNESS)) == 1.0;
      }
      ReadNormalChannel(shader, NodeSpaceIds::NORMAL, p.normal);
      break;
    }
    case SurfaceKind::OpenPbrSurface:
      weight("base_weight", p.baseWeight);
      channelColor("base_color", p.baseColor, ViewportChannel::BaseColor);
      weight("specular_weight", p.specularWeight);
      channelColor("specular_color", p.specularColor, ViewportChannel::SpecularColor);
      channelFloat("specular_roughness", p.specularRoughness, ViewportChannel::SpecularRoughness);
      weight("specular_ior", p.specularIor);
      weight("emission_luminance", p.emissionWeight);
      // Scales the luminance down to a weight: 1000 becomes 1.0.
      p.emissionWeight *= 0.001;
      channelColor("emission_color", p.emissionColor, ViewportChannel::EmissionColor);
      channelFloat("transmission_weight", p.transmission, ViewportChannel::Transmission);
      // Opacity is a single float on this shader, so it is read directly and needs no averaging.
      channelFloat("geometry_opacity", p.opacity, ViewportChannel::Alpha);
      ReadNormalChannel(shader, NodeSpaceIds::GEOMETRY_NORMAL, p.normal);
      p.metal = shader.GetFloat(OstrelShaderParam(NodeSpaceIds::BASE_METALNESS)) == 1.0;
      break;
    case SurfaceKind::Lambert:
      weight("Kd", p.baseWeight);
      channelColor("Kd_color", p.baseColor, ViewportChannel::BaseColor);
      p.specularWeight = 0.0;
      p.emissionWeight = 0.0;
      p.transmission = 0.0;
      opacityColor("opacity");
      ReadNormalChannel(shader, NodeSpaceIds::NORMAL, p.normal);
      break;
    case SurfaceKind::Other:
      // A texture (or an unknown shader) shows as emission of its own output.
      p.baseWeight = 0.0;
      p.specularWeight = 0.0;
      p.emissionWeight = 1.0;
      p.transmission = 0.0;
      p.opacity = 1.0;
      // The feed is the root shader itself, so the texture provider renders its output as the
      // emission image; the weight of 1.0 above shows it undimmed.
      Link(ViewportChannel::EmissionColor).path = _rootShader.GetPath();
      break;
  }
  maxon::NodePath alphaLink;
  maxon::ColorA unused;
  ReadViewportColorAlpha(*this, OstrelGraphShaderNode(endNode), NodeSpaceIds::ALPHA, unused, &alphaLink);
  // A feed on the end node's alpha wins over the shader's own opacity: it replaces the channel
  // link, and the constant returns to 1.0 so that the two do not multiply.
  if (alphaLink.GetCount() > 0) {
    p.opacity = 1.0;
    Link(ViewportChannel::Alpha) = ChannelLink{alphaLink, 0};
  }
  return maxon::Error();
}

// The host's standard viewport parameters from the values, each channel's value standing only
// while no texture feeds it; the default dictionary when one cannot be written.
maxon::Result<maxon::DataDictionary> OstrelViewportMaterial::WriteViewportParameters(const ViewportShaderParams& p) const {
  auto unlinked = [&](ViewportChannel channel) { return GetChannelLink(channel).path.GetCount() == 0; };
  auto stamp = [&](ViewportChannel channel) { return GetChannelLink(channel).stamp; };
  maxon::DataDictionary parameters;
  // All entries are written while the vector is built, and the results are checked together
  // afterwards. A fed channel still gets its constant, but with the flag false: with a textured
  // base colour, BASE_COLOR is written with false and its weight with true.
  std::vector<maxon::Result<void>> writes{
      SetViewportMaterialType(parameters, p.metal, true, _graphStamp),
      SetViewportParameter(parameters, ViewportKeys::BASE_COLOR, p.baseColor, unlinked(ViewportChannel::BaseColor),
                           stamp(ViewportChannel::BaseColor)),
      SetViewportParameter(parameters, ViewportKeys::BASE_COLOR_WEIGHT, p.baseWeight, true, _graphStamp),
      SetViewportParameter(parameters, ViewportKeys::SPECULAR_COLOR, p.specularColor,
                           unlinked(ViewportChannel::SpecularColor), stamp(ViewportChannel::SpecularColor)),
      SetViewportParameter(parameters, ViewportKeys::SPECULAR_COLOR_WEIGHT, p.specularWeight, true, _graphStamp),
      SetViewportParameter(parameters, ViewportKeys::SPECULAR_ROUGHNESS, p.specularRoughness,
                           unlinked(ViewportChannel::SpecularRoughness), stamp(ViewportChannel::SpecularRoughness)),
      SetViewportParameter(parameters, ViewportKeys::SPECULAR_IOR, p.specularIor, true, _graphStamp),
      SetViewportParameter(parameters, ViewportKeys::EMISSION_COLOR, p.emissionColor,
                           unlinked(ViewportChannel::EmissionColor), stamp(ViewportChannel::EmissionColor)),
      SetViewportParameter(parameters, ViewportKeys::EMISSION_COLOR_WEIGHT, p.emissionWeight, true, _graphStamp),
      SetViewportParameter(parameters, ViewportKeys::TRANSMISSIVITY, p.transmission,
                           unlinked(ViewportChannel::Transmission), stamp(ViewportChannel::Transmission)),
      SetViewportParameter(parameters, ViewportKeys::ALPHA, p.opacity, unlinked(ViewportChannel::Alpha),
                           stamp(ViewportChannel::Alpha))};
  // The normal keys are left out when nothing feeds the channel. When something does, one feed
  // serves both the base and the specular normal, so both carry the same stamp.
  if (!unlinked(ViewportChannel::Normal)) {
    writes.push_back(SetViewportParameter(parameters, ViewportKeys::BASE_NORMAL, p.normal, false, stamp(ViewportChannel::Normal)));
    writes.push_back(SetViewportParameter(parameters, ViewportKeys::BASE_NORMAL_WEIGHT, 1.0, true, 0));
    writes.push_back(SetViewportParameter(parameters, ViewportKeys::SPECULAR_NORMAL, p.normal, false, stamp(ViewportChannel::Normal)));
    writes.push_back(SetViewportParameter(parameters, ViewportKeys::SPECULAR_NORMAL_WEIGHT, 1.0, true, 0));
  }
  for (const maxon::Result<void>& written : writes)
    if (!written) {
      // One failed write discards the whole dictionary, so the host does not receive a half-filled
      // material.
      SetupFailed(written.GetError());
      return GetDefaultParameters();
    }
  return parameters;
}

// Asks the graph what changed since _graphStamp and moves the stamps of the channels whose feed
// lies downstream of a change. For example, with _graphStamp at 10 and the graph at 12, an edit to
// an image that feeds only the base colour sets that channel to 12 and leaves the others alone.
void OstrelViewportMaterial::UpdateChannelStamps() {
  const UInt64 stamp = static_cast<UInt64>(_graph.GetModificationStamp());
  if (stamp == _graphStamp) return;
  // Zero means no update has been made yet. There is no earlier state to compare with, so linked
  // and unlinked channels alike start at the current stamp.
  if (_graphStamp == 0) {
    for (ChannelLink& link : _channelLinks) link.stamp = stamp;
    _graphStamp = stamp;
    return;
  }
  maxon::Result<maxon::NodeSystemManagerRef> manager = maxon::GetManager(_graph);
  const maxon::GraphModelRef view = manager ? manager.GetValue().GetMainView() : maxon::GraphModelRef();
  const maxon::GraphNode root = _graph.GetRoot();
  auto receiver = [&](const maxon::GraphNode& modified, maxon::GraphModelInterface::MODIFIED flags) -> maxon::Result<bool> {
    const UInt32 bits = flags;
    // A change that consists of DIRECT_META_ATTRIBUTE alone counts unless it sits on the graph
    // root; other changes count when they share a bit with the mask.
    const bool relevant = bits == maxon::GraphModelInterface::DIRECT_META_ATTRIBUTE ? !modified.IsSame(root)
                                                                                    : (bits & 0x31a) != 0;
    // Returning true keeps the listing going, so an irrelevant or unresolvable change is skipped
    // without hiding the ones after it.
    if (!relevant || !modified.IsValid()) return true;
    const maxon::Result<maxon::GraphNode> changed = modified.GetAncestor(maxon::NODE_KIND::NODE);
    if (!changed) return true;
    // There is no early exit, because one edited node can feed several channels and each of them
    // has to move.
    for (ChannelLink& link : _channelLinks) {
      if (link.path.GetCount() == 0) continue;
      const maxon::Result<maxon::GraphNode> target = _graph.GetNode(link.path).GetAncestor(maxon::NODE_KIND::NODE);
      if (!target) continue;
      const maxon::Result<bool> feeds = OstrelShaderNetwork::FeedsGraphNode(changed.GetValue(), target.GetValue(), true);
      if (feeds && feeds.GetValue()) link.stamp = stamp;
    }
    return true;
  };
  const maxon::Result<bool> listed =
      manager ? maxon::GetModificationsSince(view, static_cast<Int>(_graphStamp), receiver, true)
              : maxon::Result<bool>(manager.GetError());
  // _graphStamp is left as it was, so the next call lists the same span again and no edit is lost.
  if (!listed) {
    const BaseList2D* owner = maxon::GetGraphOwner(_graph);
    LogErrorResult(listed.GetError(), "%s material viewport preview render failed. Failed to read timestamps.",
                   owner ? owner->GetName().GetUtf8().c_str() : "");
    return;
  }
  _graphStamp = stamp;
}

// Relies on the root shader and links that GetMaterialParameters left behind, so that has to run
// first. All channel keys are written, unlinked ones with an empty path, which the provider skips.
maxon::Result<void> OstrelViewportMaterial::ConfigureTextureProviderRequest(maxon::DataDictionary* request) {
  if (!request) return maxon::Error(maxon::String("NullptrError: no request dictionary. "));
  request->Set(maxon::PREVIEWIMAGEREQUEST_PROVIDER, maxon::Data(GetViewportTextureProviderClass()));
  request->Set(maxon::PREVIEWIMAGEREQUEST_SUBJECT, maxon::GraphNodeToData(_rootShader));
  for (Int32 channel = 0; channel < kViewportChannelCount; ++channel)
    request->Set(ViewportLinkRequestKey(static_cast<ViewportChannel>(channel)), maxon::Data(_channelLinks[channel].path));
  return maxon::OK;
}
