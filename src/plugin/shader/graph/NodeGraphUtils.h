// Identifiers, names and values of the renderer's node-material graphs: text and Ids,
// shader node ids, port ids and renderer parameter names and ids, knot interpolations,
// node materials and their graph nodes, and host values as classic container values.
// Stateless; every function answers a neutral value instead of failing.
#pragma once
#include <string>

#include "c4d.h"
#include "maxon/graph.h"

class BaseMaterial;
class C4DOxParam;
class C4DOxParamSet;

// Id of a text; the null Id for an empty text.
maxon::Id ToHostId(const std::string& text);
maxon::Id StringToHostId(const maxon::String& text);
// The same text as a new host String; null for an empty text.
maxon::String ToHostString(const maxon::String& text);
maxon::String ToHostStringFromStd(const std::string& text);
std::string ToStdString(const maxon::String& text);
std::string CStringToStdString(const char* text);
std::string ToStdString(const maxon::NodePath& path);
// The prefix of the renderer shader nodes' ids, before the entry name.
inline constexpr char kShaderNodeIdPrefix[] = "com.quandrel.ostrel.shader.";
// kShaderNodeIdPrefix + entry name; the null Id for an empty name.
maxon::Id ShaderNodeId(const std::string& entryName);
// The text after the last ".", cut before the last at-sign when that lies behind it.
std::string TemplateEntryName(const char* text);
// The bare parameter name of a port id: after the last "/", then as TemplateEntryName.
std::string PortIdParamName(const maxon::String& portId);
// |djb2| of PortIdParamName; 0 for an empty name.
Int32 ParamIdOfPortId(const maxon::String& portId);
// |djb2| of TemplateEntryName of the text (no "/" step); 0 for an empty name.
Int32 ParamIdOfPortIdText(const char* portId);
// name + "_group".
std::string GroupIdForName(const std::string& name);
// prefix + "group_" + index: a description group's port id.
std::string GroupPortId(unsigned index, const std::string& prefix);
// prefix + the renderer name of the parameter ("_output" for one named "output"); empty
// without parameter.
std::string ParamPortId(const C4DOxParam* param, const std::string& prefix);
// ParamPortId of the set's descriptor of the host id, else RecordedParamPortId.
std::string ParamPortIdByHostId(const C4DOxParamSet& params, Int32 hostId, const std::string& prefix);
// prefix + the renderer name recorded for the host id, or + the id in decimal.
std::string RecordedParamPortId(const C4DOxParamSet& params, Int32 hostId, const std::string& prefix);
// The base type id of link filters: "Obase", "Tbase", "Mbase", "Xbase", else the number.
maxon::Id HostBaseIdForType(Int32 baseType);
// A port of a matrix parameter (its id holds "__matrix").
bool IsMatrixPort(const maxon::Id& portId);
// The ports of a matrix parameter: its own, its mode, offset and three axes.
struct MatrixPortIds {
  void Init(const maxon::Id& paramId);
  // From any of the ports: the text before the first "__matrix" (unless that starts the text).
  void InitFromPortId(const maxon::Id& portId);
  maxon::Id id, mode, offset, v1, v2, v3;
};
// The name without a leading "output.", "oxparam." or "param." (any case); "output" gives "".
std::string PortNameToParamName(const char* portName);
// name + "_" + index: the numbered ports of a list parameter.
maxon::Id IndexedPortName(const std::string& name, Int index);
// Gradient knot interpolation codes and their node-graph Ids.
Int32 KnotTypeFromId(const maxon::Id& id);
maxon::Id KnotIdFromType(Int32 code);
// A standard material in node-material mode holding a graph of the renderer's node space.
bool IsOstrelNodeMaterial(const BaseMaterial* material);
// The node at the path of node in the material's graph of the renderer's node space; an
// empty node when there is none.
maxon::GraphNode GetMaterialGraphNode(const maxon::GraphNode& node, const BaseMaterial* material);
// The node at the path of node in graph; empty without graph.
maxon::GraphNode FindGraphNode(const maxon::GraphNode& node, const maxon::GraphModelRef& graph);
// A host value as a classic container value (integers and bools as Int32, floats as Float,
// colours, vectors and 2-vectors as Vector, matrices as Matrix); empty for other types.
GeData DataToGeData(const maxon::Data& value);
