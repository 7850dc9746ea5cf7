// OstrelShaderNetwork: the one access layer over a material's shader network, a namespace of
// stateless functions. It covers the legacy graph-view (GV) networks (the node
// master of a shader-network material, the types of its nodes, ports, connections, walks
// over the nodes and the creation of nodes and materials) and the node graphs of node
// materials (graph access, creation, connections, root nodes, shader lists and reference
// shaders, mostly through snapshots, OstrelGraphShaderNetwork).
//
// Node materials are edited inside an OstrelGraphTransaction that the caller opens; no
// function here opens one unless it says so.
//
// Conventions: a null node, master or object answers null, 0, false or empty and changes
// nothing. Every list of "all nodes" is in the depth-first order of CollectGvNodes (a node,
// its children, then its following siblings), the root itself not listed. Main thread only.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "maxon/graph.h"
#include "plugin/shader/OstrelGvConnection.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelOutputConnections.h"

class C4DOxShaderInfo;
struct C4DShaderEntry;
class GvNode;
class GvNodeMaster;
class GvPort;
class OstrelGraphShaderNetwork;
class OstrelGvShaderNetwork;
class OstrelShaderNode;
class OstrelShaderParam;
class TextureTag;

// The graph node's values by port name, swapped; stops at the first failed read or write
// with one error line (values written before stay written). Opens no transaction.
void SwapGraphPortValues(const maxon::GraphNode& node, const maxon::Id& portA, const maxon::Id& portB);
// Observer reactions after a port of a shader node changed: keep a vector's components
// equal while its uniform switch is on (two components or three), and keep two float
// parameters equal while a link switch is on.
void SyncVector2Components(OstrelShaderNode* node, const OstrelShaderParam& changed, const OstrelShaderParam& vectorParam,
                           const OstrelShaderParam& uniformParam, bool twoComponents);
void SyncLinkedParameters(OstrelShaderNode* node, const OstrelShaderParam& changed, const OstrelShaderParam& paramA,
                          const OstrelShaderParam& paramB, const OstrelShaderParam& linkParam);

namespace OstrelShaderNetwork {

// ---- node master and requests
// The node master of a shader-network material or operator object (request 1014).
GvNodeMaster* GetNodeMaster(BaseList2D* object);
// The element a node stands for (request 1015): a reference node the resolved surface
// source of the material it references, a host-shader node its host shader, any other
// node itself. A chain of references that comes back to a material already being
// resolved stops there with the node itself and one error line.
BaseList2D* ResolveGvReference(GvNode* node);
// The object behind a node (request 1027): a reference node's material, else as above;
// null when nothing answers.
BaseList2D* GetGvNodeObject(GvNode* node);
// Generic renderer shader nodes only: stores the type (clearing Bool 201 on request) and
// asks the node to rebuild itself (request 1003).
void SetGvShaderType(GvNode* node, Int32 typeId, bool clearFlag);
// Host-shader nodes only: stores the host shader id, replaces the held host shader by a
// new one of that id and links it as 201.
void SetGvC4DShader(GvNode* node, Int32 hostShaderId, bool clearFlag);

// ---- type queries
// The renderer type id of a node: Int32 200 of a generic renderer shader node, else the
// type of the renderer shader that registered the node's operator; 0 when none.
Int32 GetGvShaderTypeId(const GvNode* node);
// The host shader id of a host-shader node (Int32 200), else 0.
Int32 GetGvC4DShaderId(const GvNode* node);
// 0 for a reference node, the host shader id for a host-shader node, else the renderer
// type id.
Int32 GetGvNodeTypeId(const GvNode* node);
// "reference", the renderer name of a host-shader node's shader, or the renderer entry
// name of the node's type; empty when unknown.
String GetGvNodeRendererName(const GvNode* node);
bool IsSameGvShader(const GvNode* a, const GvNode* b);
bool IsShaderNetworkMaterial(const BaseList2D* object);
// A shader-network material, or a node material of the renderer's node space.
bool IsOstrelMaterial(const BaseMaterial* material);
// The registry record of the node's renderer type; null when the type is 0 or unknown.
const C4DOxShaderInfo* GetGvNodeEntry(const GvNode* node);
bool IsClipGeoMaterial(TextureTag* tag);

// ---- ports and connections
// The output port with main id 0, else the first output port; null when none.
GvPort* GetFirstGvOutPort(GvNode* node);
Int32 GetFirstGvOutPortConnection(GvNode* node);
// The node and port feeding an input; both null when none.
void GetGvInputSource(GvNode* node, Int32 portId, GvNode*& sourceNode, GvPort*& sourcePort);
// The port of that main id (direction 1 inputs, else outputs), added when missing and
// allowed.
GvPort* FindOrAddGvPort(GvNode* node, Int32 direction, Int32 portId);
// Connects an output of source to a port of destination (the inside face of a group
// node); the empty connection when a port is missing or the host refuses.
OstrelGvConnection ConnectGvNodePorts(GvNode* source, Int32 sourcePortId, GvNode* destination,
                                      Int32 destinationPortId);
OstrelGvConnection ConnectGvNodes(GvNode* source, Int32 sourcePortId, GvNode* destination,
                                  Int32 destinationPortId);
// Feeds a root port from the node, replacing what fed it before.
OstrelGvConnection ConnectToGvRoot(GvNode* node, Int32 sourcePortId, Int32 rootPortId);
// Drops the connection into the destination's port (the port stays).
void RemoveGvInputPort(const OstrelGvConnection& connection);
void RemoveGvInputPortById(GvNode* node, Int32 portId);
void RemoveGvInputConnection(const OstrelShaderNode& node, const OstrelShaderParam& param);
void RemoveGvRootConnection(GvNodeMaster* master, Int32 rootPortId);
void MoveGvInputConnection(GvNode* node, Int32 fromPortId, Int32 toPortId);
GvPort* GetGvRootPort(GvNodeMaster* master, Int32 rootPortId, bool add);
GvNode* GetGvRootInputNode(GvNodeMaster* master, Int32 rootPortId);
BaseList2D* GetResolvedGvRootInputNode(GvNodeMaster* master, Int32 rootPortId);
GvNode* GetGvShaderRootNode(GvNodeMaster* master);
BaseList2D* GetResolvedGvShaderRootNode(GvNodeMaster* master);
GvNode* GetGvDisplacementRootNode(GvNodeMaster* master);
BaseList2D* GetResolvedGvDisplacementRootNode(GvNodeMaster* master);

// ---- node lists and searches
// Appends node, everything below it, then its following siblings and everything below
// them (pre-order).
void CollectGvNodesRecursive(GvNode* node, std::vector<GvNode*>& list);
// Appends every node under the master's root (the root itself not).
void CollectGvNodes(GvNodeMaster* master, std::vector<GvNode*>& list);
// The same for the node master of a material or operator object.
void GetGvNodes(BaseList2D* object, std::vector<GvNode*>& list);
GvNode* GetGvNodeByIndex(GvNodeMaster* master, Int32 index);
void CollectSelectedGvNodes(GvNode* node, std::vector<GvNode*>& list);
// The selected nodes below node (below the root when null).
void CollectGvChildNodes(GvNodeMaster* master, std::vector<GvNode*>& list, GvNode* node);
GvNode* FindFirstSelectedGvNode(GvNode* node);
GvNode* GetFirstSelectedGvNode(GvNodeMaster* master);
// New wrappers (owned by the caller) of the selected nodes of a shader-network material,
// or of those selected in the node editor in a renderer node material (a graph that
// cannot be read is logged and answers none).
void GetSelectedNodes(BaseMaterial* material, std::vector<OstrelShaderNode*>& list);
GvNode* FindGvUpstreamNodeOfTypeFrom(GvNode* node, Int32 gvPluginId, Int32 typeId);
GvNode* FindGvUpstreamNodeOfType(GvNodeMaster* master, Int32 gvPluginId, Int32 typeId, Int32 rootPortId);
// Every match upstream, once per path (a node reached twice is listed twice).
void CollectGvUpstreamNodesOfType(GvNode* node, Int32 gvPluginId, Int32 typeId, std::vector<GvNode*>& list,
                                  Int32 portId);
void CollectGvUpstreamNodesOfTypeFromRoot(GvNodeMaster* master, Int32 gvPluginId, Int32 typeId,
                                          Int32 rootPortId, std::vector<GvNode*>& list);
void CollectGvInputNodes(GvNode* node, std::vector<GvNode*>& list);
void CollectGvInputNodeSet(GvNode* node, std::set<GvNode*>& set);
void CollectGvUpstream(const void* context, std::set<GvNode*>& set, GvNode* node);
void CollectGvUpstream(std::set<GvNode*>& set, GvNode* node);
void CollectGvDownstreamNodes(GvNode* node, std::set<GvNode*>& set);
void CollectGvDownstreamNodes(GvNodeMaster* master, GvNode* node, std::set<GvNode*>& set);
// Sources of the root ports of that id (every root port when negative) and upstream.
void CollectGvUpstreamNodes(GvNodeMaster* master, std::set<GvNode*>& set, Int32 rootPortId);
void CollectGvUpstreamNodes(BaseList2D* object, std::set<GvNode*>& set, Int32 rootPortId);
void GetGvNodesRootFirst(GvNodeMaster* master, std::vector<GvNode*>& list);
void GetGvNodesRootFirst(BaseList2D* object, std::vector<GvNode*>& list);
GvNode* FindSelectedGvUpstreamNode(GvNode* node);
GvNode* FindSelectedGvUpstreamNodeFromRoot(GvNodeMaster* master, Int32 rootPortId);
bool IsUpstreamOfGvRootPort(GvNodeMaster* master, GvNode* node, Int32 rootPortId);
// The classification bits of the shader feeding a root port, looking through generic
// shaders breadth-first (and through references, stopping at a material met before).
Int32 GetGvRootShaderFlags(GvNodeMaster* master, Int32 rootPortId, Int32 mask);

// ---- reference lists
void GetReferencingGvNodes(BaseList2D* element, std::vector<GvNode*>& list);
void UpdateGvReferenceList(BaseList2D* element);
void CollectReferencingGvNodes(BaseList2D* element, std::set<BaseList2D*>& set);

// ---- node editing
void RemoveGvNode(GvNode* node);
void SwapGvNodeValues(GvNode* node, Int32 idA, Int32 idB);
void SetActiveGvNodeIndex(GvNode* node);
BaseContainer* GetPrivateDataContainer(BaseList2D* element, bool create);

// ---- the host shader table
const std::vector<C4DShaderEntry>& GetC4DShaderTable();
// Lookups walk the rows in order; null when none matches.
const C4DShaderEntry* FindC4DShaderEntry(Int32 hostShaderId);
bool IsC4DShaderId(Int32 hostShaderId);
const C4DShaderEntry* FindC4DShaderEntryByTypeId(Int32 typeId);
const C4DShaderEntry* FindC4DShaderEntryByName(const String& name);

// ---- creation
// Sets up the root of a graph that a plug-in element owns (the shader-network material's,
// the operator object's): the root is listed in the host's node table, from which the
// editor offers the graph's result. Nothing without a master.
void SetUpGvRoot(GvNodeMaster* master);
GvNode* CreateGvNode(GvNodeMaster* master, Int32 gvPluginId, Int32 typeId, Int32 x, Int32 y, void* context);
// gvPluginId -1 chooses the node kind from the type id.
GvNode* CreateGvShaderNode(GvNodeMaster* master, Int32 gvPluginId, Int32 typeId, Int32 x, Int32 y,
                           void* context);
// A new shader-network material with one shader node feeding its surface, under a name
// not yet taken in the document, inserted first and made active.
BaseMaterial* CreateShaderNetworkMaterial(BaseDocument* doc, const String& name, Int32 typeId,
                                          const String& firstNodeName);
// A new image node reading the file, connected into the node's input port.
GvNode* CreateGvImageShader(GvNode* node, Int32 portId, const Filename& file);
// Kind 1 a shader-network material, 0 a node material; not inserted anywhere.
BaseMaterial* AllocMaterial(Int32 kind, const String& name);
Int32 PreferLegacyMaterials();
BaseMaterial* AllocPreferredMaterial(const String& name);
void RefreshGvNodeColors(BaseMaterial* material);
void RefreshAllGvNodeColors(BaseDocument* doc);

// ---- snapshots
// Column layout: every node to the left of the node it feeds, stacked 20 units apart,
// the start node (else the nodes feeding only the root) centred at (x, y).
void LayoutGvNodes(const OstrelGvShaderNetwork& snapshot, const std::vector<GvNode*>& nodes, GvNode* startNode,
                   Int32 x, Int32 y);
// Copies the snapshot's nodes into the master and rebuilds their connections and root
// connections among the copies. With keepRelativePositions the copies keep their
// distances to the reference node (the surface source, else the first node), which lands
// where the host puts a node created at (x, y); otherwise each copy lands where its
// source is. The snapshot's own nodes are left untouched.
void PasteGvNodes(GvNodeMaster* master, const OstrelGvShaderNetwork& snapshot, bool keepRelativePositions,
                  Int32 x, Int32 y, std::vector<GvNode*>& newNodes);

// ---- node-material graphs
// The network of a material: a node material's graph (after the node-material mode
// test), then a shader-network material's node master. A graph that cannot be read is
// logged and answers the empty handle.
OstrelMaterialGraph ReadMaterialGraph(BaseMaterial* material);
// The material's graph of the renderer's node space (no mode test); empty on failure,
// which is logged.
maxon::GraphModelRef GetMaterialGraph(const BaseMaterial* material);
// The node at the path of a renderer node material; empty for anything else.
maxon::GraphNode FindMaterialGraphNode(const BaseMaterial* material, const maxon::NodePath& nodePath);
// A new shader node "com.quandrel.ostrel.shader.<entryName>" under the graph's root;
// empty (logged) on failure. Opens no transaction.
maxon::GraphNode AddGraphShaderNode(const maxon::GraphModelRef& graph, const std::string& entryName);
maxon::GraphNode CreateGraphShaderNodeInMaterial(BaseMaterial* material, const std::string& entryName);
// GV nodes swap container entries by id, graph nodes port values by name.
void SwapParameterValues(OstrelShaderNode* node, const OstrelShaderParam& paramA, const OstrelShaderParam& paramB);
// Marks the document's shader-network materials (legacy) and renderer node materials
// (nodeMaterials) as changed and updates them.
void UpdateAllMaterials(BaseDocument* doc, bool legacy, bool nodeMaterials);
// The displacement shader of a material that is not node-based: the plug-in's materials
// answer request 1049, a standard material its enabled displacement channel's shader.
BaseList2D* GetLegacyDisplacementShader(BaseMaterial* material, BaseDocument* doc);
// The nodes selected in the node editor in a renderer node material's graph, in the order
// they were selected (ports and port lists left out); nothing for other materials. A graph
// or selection that cannot be read answers the host's error.
maxon::Error GetSelectedGraphNodes(const BaseMaterial* material, std::vector<maxon::GraphNode>& list);
// The same as new wrappers (owned by the caller), appended.
maxon::Error CollectSelectedGraphShaders(BaseMaterial* material, std::vector<OstrelShaderNode*>& list);
// The node soloed in the node editor; empty for a null material.
maxon::Result<maxon::NodePath> GetMaterialSoloNodePath(const BaseMaterial* material);

// ---- connections of either network kind
// GV nodes address ports by parameter id, graph nodes by name; a host-object node (or
// null) has no ports: edits do nothing, queries answer "no connection". Graph failures
// are logged; only FindGraphPort and FeedsGraphNode hand the host error back.
// A port of a graph node by name, inputs before outputs; "a/b" walks into child ports.
maxon::Result<maxon::GraphNode> FindGraphPort(const maxon::GraphNode& node, const char* name);
// Connects two ports found by name; a port that is not found changes nothing silently.
void ConnectGraphPorts(const maxon::GraphNode& source, const char* sourceName, const maxon::GraphNode& destination,
                       const char* destinationName);
void Connect(OstrelShaderNode* source, const OstrelShaderParam& sourceParam, OstrelShaderNode* destination,
             const OstrelShaderParam& destinationParam);
// The source feeding an input (a port owning a new wrapper), or an empty port; a graph
// input with several connections, or a flagged one when skipFlagged, counts as free. A
// free GV input answers a port whose wrapper is not valid, with id 0.
OstrelShaderPort GetInputConnection(const OstrelShaderNode* node, const OstrelShaderParam& param,
                                    bool skipFlagged);
bool IsInputConnected(const OstrelShaderNode* node, const OstrelShaderParam& param, bool skipFlagged);
void RemoveInputConnection(const OstrelShaderNode* node, const OstrelShaderParam& param);
void RemoveGraphInputConnection(const maxon::GraphNode& node, const char* name);
// The end node "com.quandrel.ostrel.material" among the root's children; empty when none.
maxon::GraphNode FindGraphEndNode(const maxon::GraphModelRef& graph);
maxon::GraphNode GetGraphEndNode(const maxon::GraphModelRef& graph);
maxon::GraphNode FindMaterialEndNode(const BaseMaterial* material);
// Feeds a root port (legacy id) of the node's graph; an existing connection stays.
void ConnectGraphRoot(const maxon::GraphNode& source, const char* sourceName, Int32 rootId);
void ConnectToRoot(OstrelShaderNode* node, const OstrelShaderParam& param, Int32 rootId);
void RemoveGraphRootConnection(const maxon::GraphModelRef& graph, Int32 rootId);
void RemoveRootConnectionOfMaterial(const BaseMaterial* material, Int32 rootId);
// Appends what one output feeds; never empties the record.
void GetGraphOutputConnections(const OstrelShaderNode* node, const OstrelShaderParam& param, bool skipFlagged,
                               OstrelOutputConnections& connections);
// One fresh record per output of the node.
void GetOutputConnections(OstrelOutputConnectionMap& map, const OstrelShaderNode* node, bool skipFlagged);
// Puts node after previous: node takes over what previous fed through the outputs node
// also has, and previous then feeds node's input.
void MoveOutputConnections(OstrelShaderNode* node, OstrelShaderNode* previous, const OstrelShaderParam& input);
void MoveInputConnection(OstrelShaderNode* node, const OstrelShaderParam& from, const OstrelShaderParam& to);
// Swaps two inputs' values and their (unflagged) connections.
void SwapInputs(OstrelShaderNode* node, const OstrelShaderParam& paramA, const OstrelShaderParam& paramB);
// Whether downstream is upstream itself or lies downstream of it.
maxon::Result<bool> FeedsGraphNode(const maxon::GraphNode& upstream, const maxon::GraphNode& downstream,
                                   bool skipFlagged);
// The texts of a popup-menu container and its sub-containers by id (ids up to 2 left
// out, texts cut to 127 bytes, a later id winning).
void CollectContainerStrings(const BaseContainer& container, std::map<Int32, std::string>& strings);

// ---- creation, root nodes and shader lists of either network kind
// Every node returned (alone or in a list) is a new wrapper owned by the caller.
// A node "com.quandrel.ostrel.shader.<entry>" for a GV node kind and type id: -1 derives
// the kind from the type id, 1035541 is a reference, 1034190 a host shader (the bitmap
// shader an "image"), any other the renderer shader of the type. Empty when none fits.
maxon::GraphNode CreateGraphShaderNode(const maxon::GraphModelRef& graph, Int32 gvPluginId, Int32 typeId);
// In a node master at (x, y), or in a graph (position and context unused); null when
// nothing is made.
OstrelShaderNode* CreateShaderNode(const OstrelMaterialGraph& network, Int32 gvPluginId, Int32 typeId, Int32 x,
                                   Int32 y, void* context);
// A new node material whose first node of the type feeds its surface (inside one
// transaction), inserted first in the document and made active; null (and nothing left
// behind) when the graph or the node cannot be made.
BaseMaterial* CreateNodeMaterial(BaseDocument* doc, const String& name, Int32 typeId, const String& nodeName);
// A node material when the preferences ask for them, else a shader-network material.
BaseMaterial* CreateMaterial(BaseDocument* doc, const String& name, Int32 typeId, const String& nodeName);
// Points the material's host preview at a user scene of that name.
void SetMaterialPreviewScene(BaseMaterial* material, const String& sceneName);
void RemoveShaderNode(OstrelShaderNode* node);
void RemoveGraphNode(const maxon::GraphNode& node);
// The node feeding a root port of a node material (solo node applied); empty when free.
maxon::NodePath GetGraphRootNode(const BaseMaterial* material, Int32 rootId, bool flattenGroups);
OstrelShaderNode* GetRootNode(BaseMaterial* material, Int32 rootId);
bool HasDisplacement(BaseMaterial* material, BaseDocument* doc);
// Writes the node editor's solo node of the material's graph (inside the caller's
// transaction).
maxon::Error SetSoloNodePath(const BaseMaterial* material, const maxon::NodePath& path);
// Touches the end node's surface input so that the host re-evaluates the material.
maxon::Error ForceNodeMaterialUpdate(const BaseMaterial* material, Int32 unused);
// Appends every shader node of the material (its graph's nodes after flattening groups).
void GetShaders(BaseMaterial* material, std::vector<OstrelShaderNode*>& list);
// Appends the nodes of a renderer type upstream of a root port: GV nodes once per route,
// graph nodes once each in path order.
void GetAllShadersByType(BaseMaterial* material, Int32 gvPluginId, Int32 typeId, Int32 rootId,
                         std::vector<OstrelShaderNode*>& list);
// The first node of the type upstream of a root port, through referenced node materials.
OstrelShaderNode* GetFirstShaderByType(BaseMaterial* material, Int32 gvPluginId, Int32 typeId, Int32 rootId);
// Of the given graph nodes, those that feed none of the others.
maxon::Error GetSelectionOutputNodes(BaseMaterial* material, const std::vector<maxon::GraphNode>& nodes,
                                     std::vector<maxon::GraphNode>& out);

// ---- root shader classification and reference shaders
// Chains of references are followed to any depth; a chain that comes back to a material
// it passed gets the neutral answer (0, true, nothing found) and one error line.
// The classification of the shader feeding the referenced material's root ("shader" or,
// for portId "displacement", "displacement").
maxon::Result<Int32> ReadReferencedRootShaderFlags(const OstrelShaderNode* referenceNode,
                                                    const maxon::Id& portId, Int32 mask);
// Whether the shader at the material's root (the displacement root for flag 32) has a
// classification bit; true when unknown, for generic (256) and for other materials.
bool HasRootShaderFlag(BaseMaterial* material, Int32 flag);
// Depth-first upstream from a node of the snapshot for a node of one of the types,
// entering referenced node materials before looking further upstream.
maxon::GraphNode ReadReferenceContent(const OstrelGraphShaderNetwork& snapshot, const maxon::NodePath& path,
                                      const std::vector<Int32>& typeIds);
maxon::GraphNode ReadReferenceContent(const OstrelGraphShaderNetwork& snapshot, const maxon::NodePath& path,
                                      Int32 typeId);
// The shader (and output) really feeding the referenced material's root; an empty port
// when nothing does.
maxon::Result<OstrelShaderPort> ResolveReferenceShader(const OstrelShaderNode* referenceNode,
                                                       const maxon::Id& portName);
// Reference nodes of a node material (all materials of a document but the target) that
// refer to target; new wrappers appended.
maxon::Error CollectReferencingNodes(const BaseList2D* target, BaseMaterial* material,
                                     std::vector<OstrelShaderNode*>& list);
maxon::Error CollectReferencees(const BaseList2D* target, BaseDocument* doc, std::vector<OstrelShaderNode*>& list);
// Tells every reference node that refers to the material to update, one transaction each.
void UpdateReferencees(BaseMaterial* target);
// The data type of the output that a graph reference node stands for; no type (invalid)
// when it cannot be told.
maxon::Result<maxon::DataType> GetReferencedOutputType(const OstrelShaderNode* node, const maxon::Id& portName);

}  // namespace OstrelShaderNetwork
