// OstrelShaderPort: one end of a shader connection, a node and a parameter on it. A port
// that owns its node deletes it with itself and clones it when copied; one that does not
// shares the node, whose owner must outlive the port.
#pragma once
#include "maxon/graph.h"
#include "plugin/shader/OstrelShaderNode.h"

class GvNode;
class GvPort;

class OstrelShaderPort {
public:
  OstrelShaderPort() = default;
  OstrelShaderPort(OstrelShaderNode* shaderNode, const OstrelShaderParam& portParam, bool owns)
      : ownsNode(owns), node(shaderNode), param(portParam) {}
  // A port of a graph-view node, owning a new wrapper of the node; a null port gives id 0.
  OstrelShaderPort(GvNode* gvNode, GvPort* gvPort);
  OstrelShaderPort(GvNode* gvNode, Int32 portId);
  // A port of a node-material graph node, owning a new wrapper (own-value reads) of the
  // node; the parameter is the port's id.
  OstrelShaderPort(const maxon::GraphNode& graphNode, const maxon::GraphNode& graphPort);
  OstrelShaderPort(const maxon::GraphNode& graphNode, const maxon::Id& portName);
  OstrelShaderPort(const OstrelShaderPort& other);
  OstrelShaderPort& operator=(const OstrelShaderPort& other);
  ~OstrelShaderPort();

  // Connects this port (an output) to destination (an input); nothing unless both have a node.
  void Connect(const OstrelShaderPort& destination) const;
  // Feeds the material's root port (legacy id) from this port.
  void ConnectToRoot(Int32 rootId) const;

  bool ownsNode = false;
  OstrelShaderNode* node = nullptr;
  OstrelShaderParam param;

private:
  void CopyFrom(const OstrelShaderPort& other);
  void Release();
};
