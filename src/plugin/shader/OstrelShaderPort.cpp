/*
 * Builds, copies and frees connection ends, keeping the node pointer and its ownership flag in
 * step. The constructors here make a fresh wrapper and own it. Copying goes through CopyFrom,
 * while assignment and destruction first drop the old node through Release.
 */
#include "plugin/shader/OstrelShaderPort.h"

#include "c4d_graphview.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"

OstrelShaderPort::OstrelShaderPort(GvNode* gvNode, GvPort* gvPort)
    : ownsNode(true), node(new OstrelGvShaderNode(gvNode)), param(gvPort ? gvPort->GetMainID() : 0) {}

OstrelShaderPort::OstrelShaderPort(GvNode* gvNode, Int32 portId)
    : ownsNode(true), node(new OstrelGvShaderNode(gvNode)), param(portId) {}

// The id is -1 because a node-material parameter is addressed by its name.
OstrelShaderPort::OstrelShaderPort(const maxon::GraphNode& graphNode, const maxon::GraphNode& graphPort)
    : ownsNode(true), node(new OstrelGraphShaderNode(graphNode, false)), param(-1, graphPort.GetId()) {}

OstrelShaderPort::OstrelShaderPort(const maxon::GraphNode& graphNode, const maxon::Id& portName)
    : ownsNode(true), node(new OstrelGraphShaderNode(graphNode, false)), param(-1, portName) {}

OstrelShaderPort::OstrelShaderPort(const OstrelShaderPort& other) { CopyFrom(other); }

OstrelShaderPort& OstrelShaderPort::operator=(const OstrelShaderPort& other) {
  // Without this test, self-assignment would delete the node before CopyFrom could clone it.
  if (this != &other) {
    Release();
    CopyFrom(other);
  }
  return *this;
}

OstrelShaderPort::~OstrelShaderPort() { Release(); }

void OstrelShaderPort::CopyFrom(const OstrelShaderPort& other) {
  if (other.ownsNode && other.node) {
    node = other.node->Clone();
    ownsNode = true;
  } else {
    node = other.node;
    ownsNode = other.ownsNode;
  }
  param = other.param;
}

void OstrelShaderPort::Release() {
  if (ownsNode) delete node;
  node = nullptr;
  ownsNode = false;
}
