// OstrelShaderNetwork: the one access layer over a material's shader network, a set of
// stateless static functions. This part covers the legacy graph-view (GV) networks: the
// node master of a shader-network material, the types of its nodes, ports, connections,
// walks over the nodes and the creation of nodes and materials.
//
// Conventions: a null node, master or object answers null, 0, false or empty and changes
// nothing. Every list of "all nodes" is in the depth-first order of CollectGvNodes (a node,
// its children, then its following siblings), the root itself not listed. Main thread only.
#pragma once
#include <vector>

#include "c4d.h"

class GvNode;
class GvNodeMaster;

class OstrelShaderNetwork {
public:
  // ---- node master and requests
  // The node master of a shader-network material or operator object (request 1014).
  static GvNodeMaster* GetNodeMaster(BaseList2D* object);

  // ---- type queries
  // The renderer type id of a node: Int32 200 of a generic renderer shader node, else the
  // type of the renderer shader that registered the node's operator; 0 when none.
  static Int32 GetGvShaderTypeId(const GvNode* node);
  // The host shader id of a host-shader node (Int32 200), else 0.
  static Int32 GetGvC4DShaderId(const GvNode* node);
  // 0 for a reference node, the host shader id for a host-shader node, else the renderer
  // type id.
  static Int32 GetGvNodeTypeId(const GvNode* node);

  // ---- node lists
  // Appends node, everything below it, then its following siblings and everything below
  // them (pre-order).
  static void CollectGvNodesRecursive(GvNode* node, std::vector<GvNode*>& list);
  // Appends every node under the master's root (the root itself not).
  static void CollectGvNodes(GvNodeMaster* master, std::vector<GvNode*>& list);
  // The same for the node master of a material or operator object.
  static void GetGvNodes(BaseList2D* object, std::vector<GvNode*>& list);
};
