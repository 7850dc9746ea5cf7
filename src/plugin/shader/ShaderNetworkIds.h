// Ids of the plug-in's shader networks: the shader-network material, the graph-view
// operators of its nodes, the root ports of a network and the container entries they keep.
#pragma once
#include "c4d.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/RendererIds.h"

// Graph-view operator ids of the other shader nodes (the material and the generic renderer
// shader node are in plugin/util/ids/PluginIds.h).
enum : Int32 {
  ID_C4D_SHADER_GV_OPERATOR = 1034190,     // node holding a host shader
};

// Root ports of a shader network (main ids on the root's inside face).
enum : Int32 {
  OSTREL_ROOT_PORT_SHADER = 537905099,
  OSTREL_ROOT_PORT_DISPLACEMENT = 537905100,
  OSTREL_ROOT_PORT_VIEWPORT = 537906863,
  OSTREL_ROOT_PORT_ALPHA = 1001,
};

// Operator container entries of the shader nodes.
enum : Int32 {
  OSTREL_SHADER_NODE_TYPE = 200,         // Int32: renderer type id (generic node), host shader id (host-shader node)
  OSTREL_SHADER_NODE_TYPE_FLAG = 201,    // Bool of the generic node
  C4D_SHADER_NODE_SHADER = 201,          // Link: the host shader held by a host-shader node
  C4D_SHADER_NODE_FLAG = 202,            // Bool of the host-shader node
  REFERENCE_NODE_MATERIAL = 200,         // Link: the referenced material
};

// Data container entries of a shader-network material (and of referenced elements).
enum : Int32 {
  SHADER_NETWORK_ACTIVE_NODE = 201,      // Int32: depth-first index of the active node
  SHADER_NETWORK_FIRST_NODE = 202,       // Link: the first shader node
  REFERENCE_LIST_COUNT = 300,            // Int32: number of reference nodes pointing here
  REFERENCE_LIST_FIRST = 301,            // Links 301 .. 300 + count: those nodes
  // Bool of a material or operator object: the node editor that shows its network reloads and
  // arranges it once, then clears it.
  NODE_EDITOR_OWNER_ALIGN_REQUEST = 999300,
};

