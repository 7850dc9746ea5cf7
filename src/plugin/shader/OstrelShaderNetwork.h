// OstrelShaderNetwork: the one access layer over a material's shader network, a set of
// stateless static functions. This part covers the legacy graph-view (GV) networks: the
// node master of a shader-network material, the types of its nodes, ports, connections,
// walks over the nodes and the creation of nodes and materials.
//
// Conventions: a null node, master or object answers null, 0, false or empty and changes
// nothing. Every list of "all nodes" is in the depth-first order of CollectGvNodes (a node,
// its children, then its following siblings), the root itself not listed. Main thread only.
#pragma once
#include <set>
#include <vector>

#include "c4d.h"
#include "plugin/shader/OstrelGvConnection.h"

class C4DOxShaderInfo;
struct C4DShaderEntry;
class GvNode;
class GvNodeMaster;
class GvPort;
class OstrelGvShaderNetwork;
class OstrelShaderNode;
class OstrelShaderParam;
class TextureTag;

class OstrelShaderNetwork {
public:
  // ---- node master and requests
  // The node master of a shader-network material or operator object (request 1014).
  static GvNodeMaster* GetNodeMaster(BaseList2D* object);
  // The element a node stands for (request 1015): a reference node the resolved surface
  // source of the material it references, a host-shader node its host shader, any other
  // node itself. A chain of references that comes back to a material already being
  // resolved stops there with the node itself and one error line.
  static BaseList2D* ResolveGvReference(GvNode* node);
  // The object behind a node (request 1027): a reference node's material, else as above;
  // null when nothing answers.
  static BaseList2D* GetGvNodeObject(GvNode* node);
  // Generic renderer shader nodes only: stores the type (clearing Bool 201 on request) and
  // asks the node to rebuild itself (request 1003).
  static void SetGvShaderType(GvNode* node, Int32 typeId, bool clearFlag);
  // Host-shader nodes only: stores the host shader id, replaces the held host shader by a
  // new one of that id and links it as 201.
  static void SetGvC4DShader(GvNode* node, Int32 hostShaderId, bool clearFlag);

  // ---- type queries
  // The renderer type id of a node: Int32 200 of a generic renderer shader node, else the
  // type of the renderer shader that registered the node's operator; 0 when none.
  static Int32 GetGvShaderTypeId(const GvNode* node);
  // The host shader id of a host-shader node (Int32 200), else 0.
  static Int32 GetGvC4DShaderId(const GvNode* node);
  // 0 for a reference node, the host shader id for a host-shader node, else the renderer
  // type id.
  static Int32 GetGvNodeTypeId(const GvNode* node);
  // "reference", the renderer name of a host-shader node's shader, or the renderer entry
  // name of the node's type; empty when unknown.
  static String GetGvNodeRendererName(const GvNode* node);
  static bool IsSameGvShader(const GvNode* a, const GvNode* b);
  static bool IsShaderNetworkMaterial(const BaseList2D* object);
  // A shader-network material, or a node material of the renderer's node space.
  static bool IsOstrelMaterial(const BaseMaterial* material);
  // The registry record of the node's renderer type; null when the type is 0 or unknown.
  static const C4DOxShaderInfo* GetGvNodeEntry(const GvNode* node);
  static bool IsClipGeoMaterial(TextureTag* tag);

  // ---- ports and connections
  // The output port with main id 0, else the first output port; null when none.
  static GvPort* GetFirstGvOutPort(GvNode* node);
  static Int32 GetFirstGvOutPortConnection(GvNode* node);
  // The node and port feeding an input; both null when none.
  static void GetGvInputSource(GvNode* node, Int32 portId, GvNode*& sourceNode, GvPort*& sourcePort);
  // The port of that main id (direction 1 inputs, else outputs), added when missing and
  // allowed.
  static GvPort* FindOrAddGvPort(GvNode* node, Int32 direction, Int32 portId);
  // Connects an output of source to a port of destination (the inside face of a group
  // node); the empty connection when a port is missing or the host refuses.
  static OstrelGvConnection ConnectGvNodePorts(GvNode* source, Int32 sourcePortId, GvNode* destination,
                                               Int32 destinationPortId);
  static OstrelGvConnection ConnectGvNodes(GvNode* source, Int32 sourcePortId, GvNode* destination,
                                           Int32 destinationPortId);
  // Feeds a root port from the node, replacing what fed it before.
  static OstrelGvConnection ConnectToGvRoot(GvNode* node, Int32 sourcePortId, Int32 rootPortId);
  // Drops the connection into the destination's port (the port stays).
  static void RemoveGvInputPort(const OstrelGvConnection& connection);
  static void RemoveGvInputPortById(GvNode* node, Int32 portId);
  static void RemoveGvInputConnection(const OstrelShaderNode& node, const OstrelShaderParam& param);
  static void RemoveGvRootConnection(GvNodeMaster* master, Int32 rootPortId);
  static void MoveGvInputConnection(GvNode* node, Int32 fromPortId, Int32 toPortId);
  static GvPort* GetGvRootPort(GvNodeMaster* master, Int32 rootPortId, bool add);
  static GvNode* GetGvRootInputNode(GvNodeMaster* master, Int32 rootPortId);
  static BaseList2D* GetResolvedGvRootInputNode(GvNodeMaster* master, Int32 rootPortId);
  static GvNode* GetGvShaderRootNode(GvNodeMaster* master);
  static BaseList2D* GetResolvedGvShaderRootNode(GvNodeMaster* master);
  static GvNode* GetGvDisplacementRootNode(GvNodeMaster* master);
  static BaseList2D* GetResolvedGvDisplacementRootNode(GvNodeMaster* master);

  // ---- node lists and searches
  // Appends node, everything below it, then its following siblings and everything below
  // them (pre-order).
  static void CollectGvNodesRecursive(GvNode* node, std::vector<GvNode*>& list);
  // Appends every node under the master's root (the root itself not).
  static void CollectGvNodes(GvNodeMaster* master, std::vector<GvNode*>& list);
  // The same for the node master of a material or operator object.
  static void GetGvNodes(BaseList2D* object, std::vector<GvNode*>& list);
  static GvNode* GetGvNodeByIndex(GvNodeMaster* master, Int32 index);
  static void CollectSelectedGvNodes(GvNode* node, std::vector<GvNode*>& list);
  // The selected nodes below node (below the root when null).
  static void CollectGvChildNodes(GvNodeMaster* master, std::vector<GvNode*>& list, GvNode* node);
  static GvNode* FindFirstSelectedGvNode(GvNode* node);
  static GvNode* GetFirstSelectedGvNode(GvNodeMaster* master);
  // New wrappers (owned by the caller) of the selected nodes of a shader-network material.
  static void GetSelectedNodes(BaseMaterial* material, std::vector<OstrelShaderNode*>& list);
  static GvNode* FindGvUpstreamNodeOfTypeFrom(GvNode* node, Int32 gvPluginId, Int32 typeId);
  static GvNode* FindGvUpstreamNodeOfType(GvNodeMaster* master, Int32 gvPluginId, Int32 typeId, Int32 rootPortId);
  // Every match upstream, once per path (a node reached twice is listed twice).
  static void CollectGvUpstreamNodesOfType(GvNode* node, Int32 gvPluginId, Int32 typeId, std::vector<GvNode*>& list,
                                           Int32 portId);
  static void CollectGvUpstreamNodesOfTypeFromRoot(GvNodeMaster* master, Int32 gvPluginId, Int32 typeId,
                                                   Int32 rootPortId, std::vector<GvNode*>& list);
  static void CollectGvInputNodes(GvNode* node, std::vector<GvNode*>& list);
  static void CollectGvInputNodeSet(GvNode* node, std::set<GvNode*>& set);
  static void CollectGvUpstream(const void* context, std::set<GvNode*>& set, GvNode* node);
  static void CollectGvUpstream(std::set<GvNode*>& set, GvNode* node);
  static void CollectGvDownstreamNodes(GvNode* node, std::set<GvNode*>& set);
  static void CollectGvDownstreamNodes(GvNodeMaster* master, GvNode* node, std::set<GvNode*>& set);
  // Sources of the root ports of that id (every root port when negative) and upstream.
  static void CollectGvUpstreamNodes(GvNodeMaster* master, std::set<GvNode*>& set, Int32 rootPortId);
  static void CollectGvUpstreamNodes(BaseList2D* object, std::set<GvNode*>& set, Int32 rootPortId);
  static void GetGvNodesRootFirst(GvNodeMaster* master, std::vector<GvNode*>& list);
  static void GetGvNodesRootFirst(BaseList2D* object, std::vector<GvNode*>& list);
  static GvNode* FindSelectedGvUpstreamNode(GvNode* node);
  static GvNode* FindSelectedGvUpstreamNodeFromRoot(GvNodeMaster* master, Int32 rootPortId);
  static bool IsUpstreamOfGvRootPort(GvNodeMaster* master, GvNode* node, Int32 rootPortId);
  // The classification bits of the shader feeding a root port, looking through generic
  // shaders breadth-first (and through references, stopping at a material met before).
  static Int32 GetGvRootShaderFlags(GvNodeMaster* master, Int32 rootPortId, Int32 mask);

  // ---- reference lists
  static void GetReferencingGvNodes(BaseList2D* element, std::vector<GvNode*>& list);
  static void UpdateGvReferenceList(BaseList2D* element);
  static void CollectReferencingGvNodes(BaseList2D* element, std::set<BaseList2D*>& set);

  // ---- node editing
  static void RemoveGvNode(GvNode* node);
  static void SwapGvNodeValues(GvNode* node, Int32 idA, Int32 idB);
  static void SetActiveGvNodeIndex(GvNode* node);
  static BaseContainer* GetPrivateDataContainer(BaseList2D* element, bool create);

  // ---- the host shader table
  static const std::vector<C4DShaderEntry>& GetC4DShaderTable();
  // Lookups walk the rows in order; null when none matches.
  static const C4DShaderEntry* FindC4DShaderEntry(Int32 hostShaderId);
  static bool IsC4DShaderId(Int32 hostShaderId);
  static const C4DShaderEntry* FindC4DShaderEntryByTypeId(Int32 typeId);
  static const C4DShaderEntry* FindC4DShaderEntryByName(const String& name);

  // ---- creation
  static GvNode* CreateGvNode(GvNodeMaster* master, Int32 gvPluginId, Int32 typeId, Int32 x, Int32 y, void* context);
  // gvPluginId -1 chooses the node kind from the type id.
  static GvNode* CreateGvShaderNode(GvNodeMaster* master, Int32 gvPluginId, Int32 typeId, Int32 x, Int32 y,
                                    void* context);
  // A new shader-network material with one shader node feeding its surface, under a name
  // not yet taken in the document, inserted first and made active.
  static BaseMaterial* CreateShaderNetworkMaterial(BaseDocument* doc, const String& name, Int32 typeId,
                                                   const String& firstNodeName);
  // A new image node reading the file, connected into the node's input port.
  static GvNode* CreateGvImageShader(GvNode* node, Int32 portId, const Filename& file);
  // Kind 1 a shader-network material, 0 a node material; not inserted anywhere.
  static BaseMaterial* AllocMaterial(Int32 kind, const String& name);
  static Int32 PreferLegacyMaterials();
  static BaseMaterial* AllocPreferredMaterial(const String& name);
  static void RefreshGvNodeColors(BaseMaterial* material);
  static void RefreshAllGvNodeColors(BaseDocument* doc);

  // ---- snapshots
  // Column layout: every node to the left of the node it feeds, stacked 20 units apart,
  // the start node (else the nodes feeding only the root) centred at (x, y).
  static void LayoutGvNodes(const OstrelGvShaderNetwork& snapshot, const std::vector<GvNode*>& nodes, GvNode* startNode,
                            Int32 x, Int32 y);
  // Copies the snapshot's nodes into the master and rebuilds their connections and root
  // connections among the copies. With keepRelativePositions the copies keep their
  // distances to the reference node (the surface source, else the first node), which lands
  // where the host puts a node created at (x, y); otherwise each copy lands where its
  // source is. The snapshot's own nodes are left untouched.
  static void PasteGvNodes(GvNodeMaster* master, const OstrelGvShaderNetwork& snapshot, bool keepRelativePositions,
                           Int32 x, Int32 y, std::vector<GvNode*>& newNodes);
};
