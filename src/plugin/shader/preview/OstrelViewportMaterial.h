// The viewport's view of an Ostrel node material (class "com.quandrel.ostrel.viewportmaterial"):
// GetMaterialParameters maps the material's surface shader onto the host's standard
// parameters (colours, weights, roughness, ior, emission, transmission, alpha, normal) and
// records per viewport channel which node path feeds it, with a time stamp per channel that
// moves only when an edit reaches that feed; ConfigureTextureProviderRequest turns those
// records into the request for the channel textures (OstrelViewportTextureProvider).
//
// Initialize registers the material's graph with the change-handler registry, destruction
// unregisters it. Calls on one instance must not overlap; nothing is shared between instances.
#pragma once
#include <array>
#include <memory>

#include "maxon/graph.h"
#include "maxon/previewimageprovider.h"

class OstrelGraphShaderNetwork;
class OstrelShaderNode;
struct ViewportShaderParams;

enum class ViewportChannel : Int32 {
  BaseColor,
  SpecularColor,
  SpecularRoughness,
  EmissionColor,
  Transmission,
  Alpha,
  Normal,
};
inline constexpr Int32 kViewportChannelCount = 7;

struct ChannelLink {
  maxon::NodePath path;  // no elements: no texture
  UInt64 stamp = 0;
};

class OstrelViewportMaterial : public maxon::MaterialExchangeInterface {
public:
  ~OstrelViewportMaterial() override;

  maxon::Result<void> Initialize(const maxon::GraphModelRef& graph, const maxon::NodePath& path1,
                                 const maxon::NodePath& path2) override;
  maxon::Result<maxon::DataDictionary> GetMaterialParameters() override;
  maxon::Result<void> ConfigureTextureProviderRequest(maxon::DataDictionary* request) override;

  // The path of the output port that feeds the input port (through groups and reroute
  // nodes); empty when none.
  void GetPortLink(const OstrelShaderNode& node, const maxon::Id& port, maxon::NodePath& slot) const;
  // Moves each channel's stamp to the graph's stamp when an edit since the last update
  // reached the node that feeds it (the first update sets them all).
  void UpdateChannelStamps();

  const ChannelLink& GetChannelLink(ViewportChannel channel) const { return _channelLinks[static_cast<size_t>(channel)]; }
  UInt64 GetGraphStamp() const { return _graphStamp; }
  const maxon::GraphNode& GetRootShader() const { return _rootShader; }

  // The dictionary given when the channel map cannot be built (red, every flag set).
  static maxon::Result<maxon::DataDictionary> GetDefaultParameters();

private:
  ChannelLink& Link(ViewportChannel channel) { return _channelLinks[static_cast<size_t>(channel)]; }
  bool IsViewportPreviewEnabled(const maxon::GraphNode& endNode) const;
  void ReadNormalChannel(const OstrelShaderNode& shader, const maxon::Id& port, Vector& normal);
  // The phases of GetMaterialParameters: the root shader, its values, the host's dictionary.
  maxon::Error FindRootShader(const OstrelGraphShaderNetwork& snapshot);
  maxon::Error ReadSurfaceValues(const maxon::GraphNode& endNode, ViewportShaderParams& values);
  maxon::Result<maxon::DataDictionary> WriteViewportParameters(const ViewportShaderParams& values) const;

  maxon::GraphModelRef _graph;
  maxon::NodePath _initNodePath1;
  maxon::NodePath _initNodePath2;
  maxon::GraphNode _rootShader;
  UInt64 _graphStamp = 0;
  std::array<ChannelLink, kViewportChannelCount> _channelLinks;
};
