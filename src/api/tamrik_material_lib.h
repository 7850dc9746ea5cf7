// Reading and editing the renderer's materials from an external module: legacy shader-
// network materials (graph-view nodes) and node materials (nodes of the renderer's node
// space). Every call reaches the plug-in's material library through the host and gives an
// empty result when the plug-in is missing or older; operations on a material of the other
// kind do nothing. Material objects and records belong to the module that makes them.
//
// Published layouts (version 1): `LegacyConnection` 40 bytes, `NodeConnection` 136,
// `NodesGraphNode` an opaque 48-byte node value (all zero: the empty node).
#pragma once
#include <cstddef>
#include <cstring>

#include "api/tamrik_lib.h"
#include "c4d.h"
#include "maxon/basearray.h"
#include "maxon/id.h"
#include "maxon/string.h"

class GvNode;

namespace tamrik_lib {

// Root ports of a material: 0 surface shader, 1 displacement, 2 viewport, 3 alpha.
enum RootIndex : Int32 { kShaderRoot = 0, kDisplacementRoot = 1, kViewportRoot = 2, kAlphaRoot = 3 };

// One node of a node material's graph, as the host's 48-byte value.
struct NodesGraphNode {
  alignas(8) unsigned char bytes[48] = {};
  bool IsEmpty() const {
    for (unsigned char b : bytes)
      if (b) return false;
    return true;
  }
};
static_assert(sizeof(NodesGraphNode) == 48);

// A pending host graph transaction (two words; null when none): the host's transaction,
// in host memory and owned by the material object that asked for it until that object
// commits it or drops it (dropping rolls it back), and the material.
struct GraphTransaction {
  void* words[2] = {nullptr, nullptr};
  bool IsPending() const { return words[0] || words[1]; }
};
static_assert(sizeof(GraphTransaction) == 16);

struct LegacyConnection : APIObject {
  LegacyConnection() = default;
  LegacyConnection(GvNode* sourceNode, Int32 sourcePort, GvNode* targetNode, Int32 targetPort)
      : source(sourceNode), sourcePortId(sourcePort), target(targetNode), targetPortId(targetPort) {}
  GvNode* source = nullptr;
  Int32 sourcePortId = 0;
  GvNode* target = nullptr;
  Int32 targetPortId = 0;
};

struct NodeConnection : APIObject {
  NodeConnection() = default;
  NodeConnection(const NodesGraphNode& sourceNode, const maxon::Id& sourcePort, const NodesGraphNode& targetNode,
                 const maxon::Id& targetPort)
      : source(sourceNode), sourcePortId(sourcePort), target(targetNode), targetPortId(targetPort) {}
  NodeConnection(const NodesGraphNode& sourceNode, const char* sourcePort, const NodesGraphNode& targetNode,
                 const char* targetPort)
      : source(sourceNode), sourcePortId(sourcePort), target(targetNode), targetPortId(targetPort) {}
  NodesGraphNode source;
  maxon::Id sourcePortId;
  NodesGraphNode target;
  maxon::Id targetPortId;
};

class OstrelMaterial : public APIObject {
public:
  OstrelMaterial() = default;
  explicit OstrelMaterial(BaseMaterial* material) : _material(material) {}
  virtual ~OstrelMaterial() = default;
  virtual bool IsValid() const { return _material != nullptr; }
  BaseMaterial* GetMaterial() const { return _material; }

  // A legacy shader-network material or a node material of the renderer.
  static bool IsOstrelMaterial(BaseMaterial* material);
  static bool IsLegacyMaterial(BaseMaterial* material);
  static bool IsNodeMaterial(BaseMaterial* material);
  // A new node material made from a legacy one; null for any other material.
  static BaseMaterial* ConvertToNodeMaterial(BaseMaterial* material);

protected:
  BaseMaterial* _material = nullptr;
};

class OstrelLegacyMaterial : public OstrelMaterial {
public:
  OstrelLegacyMaterial() = default;
  explicit OstrelLegacyMaterial(BaseMaterial* material) : OstrelMaterial(material) {}
  // A new legacy material with that name, in no document; no material without the plug-in.
  explicit OstrelLegacyMaterial(const maxon::String& name);

  maxon::BaseArray<GvNode*> GetShaders() const;
  maxon::BaseArray<LegacyConnection> GetConnections() const;
  GvNode* GetRootShader(Int32 index) const;
  GvNode* GetSurfaceShader() const { return GetRootShader(kShaderRoot); }
  GvNode* GetDisplacementShader() const { return GetRootShader(kDisplacementRoot); }
  GvNode* CreateShader(Int32 typeId, const maxon::String& name);
  // The type by its renderer node entry name.
  GvNode* CreateShader(const char* typeName, const maxon::String& name);
  void RemoveShader(GvNode* node);
  void Connect(const LegacyConnection& connection);
  void Connect(GvNode* source, Int32 sourcePort, GvNode* target, Int32 targetPort);
  void Disconnect(const LegacyConnection& connection);
  void Disconnect(GvNode* target, Int32 targetPort);
  void ConnectRoot(GvNode* node, Int32 outputPort, Int32 index);
  void DisconnectRoot(Int32 index);
  // Tells open editors to reload the network.
  void Update();
};

class OstrelNodeMaterial : public OstrelMaterial {
public:
  OstrelNodeMaterial() = default;
  explicit OstrelNodeMaterial(BaseMaterial* material) : OstrelMaterial(material) {}
  explicit OstrelNodeMaterial(const maxon::String& name);
  // A pending transaction is ended without commit.
  ~OstrelNodeMaterial() override;
  OstrelNodeMaterial(const OstrelNodeMaterial&) = delete;
  OstrelNodeMaterial& operator=(const OstrelNodeMaterial&) = delete;

  maxon::BaseArray<NodesGraphNode> GetShaders() const;
  maxon::BaseArray<NodeConnection> GetConnections() const;
  NodesGraphNode GetRootShader(Int32 index) const;
  NodesGraphNode GetSurfaceShader() const { return GetRootShader(kShaderRoot); }
  NodesGraphNode GetDisplacementShader() const { return GetRootShader(kDisplacementRoot); }
  NodesGraphNode CreateShader(const char* typeName, const maxon::String& name);
  void RemoveShader(const NodesGraphNode& node);
  void Connect(const NodeConnection& connection);
  void Connect(const NodesGraphNode& source, const maxon::Id& sourcePort, const NodesGraphNode& target,
               const maxon::Id& targetPort);
  void Connect(const NodesGraphNode& source, const char* sourcePort, const NodesGraphNode& target,
               const char* targetPort);
  void Disconnect(const NodeConnection& connection);
  void Disconnect(const NodesGraphNode& target, const maxon::Id& targetPort);
  void Disconnect(const NodesGraphNode& target, const char* targetPort);
  void ConnectRoot(const NodesGraphNode& node, const maxon::Id& outputPort, Int32 index);
  void ConnectRoot(const NodesGraphNode& node, const char* outputPort, Int32 index);
  void DisconnectRoot(Int32 index);
  // Groups the following edits in one graph transaction (ending one still pending).
  void BeginTransaction();
  // Commits the pending transaction and releases it; reports on the console when there is
  // none or the commit fails.
  void EndTransaction();
  bool HasTransaction() const { return _transaction.IsPending(); }

private:
  void ReleaseTransaction();
  GraphTransaction _transaction;
};

// Begins a transaction on construction and ends it on destruction.
class TransactionGuard {
public:
  explicit TransactionGuard(OstrelNodeMaterial* material) : _material(material) {
    if (_material) _material->BeginTransaction();
  }
  ~TransactionGuard() {
    if (_material) _material->EndTransaction();
  }
  TransactionGuard(const TransactionGuard&) = delete;
  TransactionGuard& operator=(const TransactionGuard&) = delete;

private:
  OstrelNodeMaterial* _material;
};

}  // namespace tamrik_lib

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(tamrik_lib::LegacyConnection) == 40);
static_assert(offsetof(tamrik_lib::LegacyConnection, source) == 8);
static_assert(offsetof(tamrik_lib::LegacyConnection, sourcePortId) == 16);
static_assert(offsetof(tamrik_lib::LegacyConnection, target) == 24);
static_assert(offsetof(tamrik_lib::LegacyConnection, targetPortId) == 32);
static_assert(sizeof(tamrik_lib::NodeConnection) == 136);
static_assert(offsetof(tamrik_lib::NodeConnection, source) == 8);
static_assert(offsetof(tamrik_lib::NodeConnection, sourcePortId) == 56);
static_assert(offsetof(tamrik_lib::NodeConnection, target) == 72);
static_assert(offsetof(tamrik_lib::NodeConnection, targetPortId) == 120);
static_assert(sizeof(tamrik_lib::OstrelMaterial) == 24);
static_assert(sizeof(tamrik_lib::OstrelNodeMaterial) == 40);
#pragma GCC diagnostic pop
