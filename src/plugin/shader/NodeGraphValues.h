// Values of node-material graph nodes by parameter name: reading and writing input ports,
// the primary output port, touching a node so the host re-evaluates it, and classic
// container values as host values.
#pragma once
#include "c4d.h"
#include "maxon/graph.h"

class BaseShader;

// The input port's own value ("value"; the effective value for a PSR matrix), or with
// GetPortEffectiveValue the value in force ("effectivevalue"). A name that is no input port
// reads the node's attribute of that id. A node without graph answers the host's error.
maxon::Result<maxon::Data> GetPortValue(const maxon::GraphNode& node, const maxon::Id& name);
maxon::Result<maxon::Data> GetPortEffectiveValue(const maxon::GraphNode& node, const maxon::Id& name);
// Sets the input port's default value (or the node attribute of that id when there is no
// such port). Opens no transaction.
maxon::Result<void> SetGraphPortValue(const maxon::GraphNode& node, const maxon::Id& name, const maxon::Data& value);
// The first port of the node's output list; empty when none.
maxon::GraphNode GetPrimaryOutputPort(const maxon::GraphNode& node);
// The output port "output", else the primary output port.
maxon::GraphNode GetNodeOutputPort(const maxon::GraphNode& node);
// Touches the default value of the primary output port so the host re-evaluates the node;
// nothing when the node has no output port.
maxon::Result<void> TouchPrimaryOutputDefault(const maxon::GraphNode& node);
// A node with at least one child node (a group); false for an empty or invalid node.
bool HasChildNodes(const maxon::GraphNode& node);
bool HasChildNodesAtPath(const maxon::NodePath& path, const maxon::GraphModelRef& graph);
// A host reroute node ("net.maxon.node.reroute").
bool IsRerouteNode(const maxon::GraphNode& node);
bool IsRerouteNodeAtPath(const maxon::NodePath& path, const maxon::GraphModelRef& graph);
// Writes a host shader's settings onto the node that replaces it: the bitmap shader's file,
// colour space and timing, the settings of noise, vertex-map and Substance shaders as
// "param.<id>" ports; other shaders get one warning. Failed writes are skipped.
void ConvertHostShaderToNode(BaseShader* shader, const maxon::GraphNode& node);
// A classic container value as a host value: texts as String, Int32 as "int32", Float as
// "float64", times as seconds, vectors, matrices, file names as Url, bools as "bool".
maxon::Data GeDataToData(const GeData& value);
