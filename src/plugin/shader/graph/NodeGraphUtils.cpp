/*
 * Translates between the names, ids and values of node graphs and those of the renderer and the
 * classic host API. Port ids are built from a prefix and a parameter name, and taken apart again
 * by cutting at slashes, dots and at-signs; the bare name is then hashed into the classic
 * parameter id. Text passes through ToHostId, which maps empty text to the null Id, so an empty
 * name stays recognisable along the whole chain. The graph lookups find a node's counterpart by
 * its path, and DataToGeData brings host values into containers. Nothing is kept between calls,
 * and bad input gives an empty or default result.
 */
#include "plugin/shader/graph/NodeGraphUtils.h"

#include <strings.h>

#include "c4d_baselist.h"
#include "c4d_basematerial.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/documents/MaterialQueries.h"

maxon::Id ToHostId(const std::string& text) { return text.empty() ? maxon::Id() : maxon::Id(maxon::String(text)); }

maxon::Id StringToHostId(const maxon::String& text) { return ToHostId(text.GetUtf8()); }

maxon::String ToHostString(const maxon::String& text) { return ToHostStringFromStd(text.GetUtf8()); }

maxon::String ToHostStringFromStd(const std::string& text) { return text.empty() ? maxon::String() : maxon::String(text); }

std::string ToStdString(const maxon::String& text) { return text.GetUtf8(); }

// The null test is needed because constructing a std::string from a null pointer is undefined.
std::string CStringToStdString(const char* text) { return text ? std::string(text) : std::string(); }

std::string ToStdString(const maxon::NodePath& path) { return path.ToString().GetUtf8(); }

// "image" becomes "com.quandrel.ostrel.shader.image", the same text as SHADER_IMAGE. The empty
// name is caught first, as the bare prefix would otherwise become an Id that names no shader.
maxon::Id ShaderNodeId(const std::string& entryName) {
  return entryName.empty() ? maxon::Id() : ToHostId(kShaderNodeIdPrefix + entryName);
}

std::string TemplateEntryName(const char* text) {
  if (!text) return std::string();
  const std::string s(text);
  const size_t dot = s.rfind('.');
  const size_t at = s.rfind('@');
  if (dot == std::string::npos) return at == std::string::npos ? s : s.substr(0, at);
  if (at != std::string::npos && at > dot) return s.substr(dot + 1, at - dot - 1);
  return s.substr(dot + 1);
}

std::string PortIdParamName(const maxon::String& portId) {
  std::string text = ToStdString(portId);
  if (text.empty()) return text;
  // The path part has to go before the dot rule is applied: "a.b/base_color" would otherwise be
  // cut at its only dot and give "b/base_color" instead of "base_color".
  const size_t slash = text.rfind('/');
  if (slash != std::string::npos) text = text.substr(slash + 1);
  return TemplateEntryName(text.c_str());
}

// An empty name is answered with 0 before hashing, so 0 can be read as "no parameter".
Int32 ParamIdOfPortId(const maxon::String& portId) {
  const std::string name = PortIdParamName(portId);
  return name.empty() ? 0 : static_cast<Int32>(HashName(name.c_str()));
}

// Takes the text as a single id, not a path. A slash stays part of the name and of the hash, so
// "a/b" gives the id of "a/b" here but that of "b" in ParamIdOfPortId.
Int32 ParamIdOfPortIdText(const char* portId) {
  const std::string name = TemplateEntryName(portId);
  return name.empty() ? 0 : static_cast<Int32>(HashName(name.c_str()));
}

std::string GroupIdForName(const std::string& name) { return name + "_group"; }

std::string GroupPortId(unsigned index, const std::string& prefix) { return prefix + "group_" + std::to_string(index); }

// The parameter named "output" loses the prefix as well: with the prefix "p.", "color" becomes
// "p.color" but "output" becomes "_output", the text of UNDERSCORE_OUTPUT.
std::string ParamPortId(const C4DOxParam* param, const std::string& prefix) {
  if (!param) return std::string();
  const std::string name = param->name.c_str();
  return name == "output" ? std::string("_output") : prefix + name;
}

// The descriptor is preferred; the recorded name serves ids for which the set has none. Only the
// descriptor path turns "output" into "_output".
std::string ParamPortIdByHostId(const C4DOxParamSet& params, Int32 hostId, const std::string& prefix) {
  if (const C4DOxParam* param = params.GetParam(hostId)) return ParamPortId(param, prefix);
  return RecordedParamPortId(params, hostId, prefix);
}

// Falling back to the number keeps ports of unnamed parameters apart: with the prefix "p.", host
// id 1234 without a recorded name gives "p.1234".
std::string RecordedParamPortId(const C4DOxParamSet& params, Int32 hostId, const std::string& prefix) {
  const std::string name = params.GetParamName(hostId);
  return prefix + (name.empty() ? std::to_string(hostId) : name);
}

maxon::Id HostBaseIdForType(Int32 baseType) {
  switch (baseType) {
    case Obase: return NodeSpaceIds::HOST_OBASE;
    case Tbase: return NodeSpaceIds::HOST_TBASE;
    case Mbase: return NodeSpaceIds::HOST_MBASE;
    case Xbase: return NodeSpaceIds::HOST_XBASE;
    // Other base types are written as decimal text, so distinct numbers keep distinct Ids.
    default: return ToHostId(std::to_string(baseType));
  }
}

// Matches the derived ports (mode, offset, axes). The port with the parameter's plain id carries
// no such marker and gives false.
bool IsMatrixPort(const maxon::Id& portId) { return ToStdString(portId.ToString()).find("__matrix") != std::string::npos; }

// Derives the whole family from one base: "xform" gives "xform__matrix_mode", "xform__matrix_off"
// and "xform__matrix_v1" to "xform__matrix_v3". The suffixes must keep the "__matrix" marker, by
// which IsMatrixPort and InitFromPortId recognise them.
void MatrixPortIds::Init(const maxon::Id& paramId) {
  const std::string base = ToStdString(paramId.ToString());
  id = paramId;
  mode = ToHostId(base + "__matrix_mode");
  offset = ToHostId(base + "__matrix_off");
  v1 = ToHostId(base + "__matrix_v1");
  v2 = ToHostId(base + "__matrix_v2");
  v3 = ToHostId(base + "__matrix_v3");
}

// "xform__matrix_v2" has the marker at position 5, so the base is "xform" and the other ports
// follow from it. An id without the marker is taken as the base itself. One that starts with the
// marker is also used whole, since cutting it would leave an empty base.
void MatrixPortIds::InitFromPortId(const maxon::Id& portId) {
  const std::string text = ToStdString(portId.ToString());
  const size_t at = text.find("__matrix");
  Init(at != std::string::npos && at > 0 ? ToHostId(text.substr(0, at)) : portId);
}

// Strips at most one prefix: "Param.color" gives "color", "output.r" gives "r", and
// "output.param.x" gives "param.x". The test for the bare "output" is case-sensitive, unlike the
// prefix test, so "Output" comes back unchanged.
std::string PortNameToParamName(const char* portName) {
  if (!portName || std::string(portName) == "output") return std::string();
  for (const char* prefix : {"output.", "oxparam.", "param."}) {
    const size_t n = std::char_traits<char>::length(prefix);
    // The comparison stops at the end of a name shorter than the prefix and reports a difference,
    // so portName + n is formed only when the text really has n characters.
    if (strncasecmp(portName, prefix, n) == 0) return std::string(portName + n);
  }
  return std::string(portName);
}

maxon::Id IndexedPortName(const std::string& name, Int index) { return ToHostId(name + "_" + std::to_string(index)); }

// Maps the six known Ids to codes, the exact reverse of KnotIdFromType. Any other Id counts as
// smooth (2).
Int32 KnotTypeFromId(const maxon::Id& id) {
  if (id == NodeSpaceIds::SMOOTHKNOT) return 2;
  if (id == NodeSpaceIds::CUBICKNOT) return 0;
  if (id == NodeSpaceIds::LINEARKNOT) return 3;
  if (id == NodeSpaceIds::NONE) return 5;
  if (id == NodeSpaceIds::BLEND) return 8;
  if (id == NodeSpaceIds::CUBICBIAS) return 1;
  return 2;
}

maxon::Id KnotIdFromType(Int32 code) {
  switch (code) {
    case 0: return NodeSpaceIds::CUBICKNOT;
    case 1: return NodeSpaceIds::CUBICBIAS;
    case 3: return NodeSpaceIds::LINEARKNOT;
    case 5: return NodeSpaceIds::NONE;
    case 8: return NodeSpaceIds::BLEND;
    // Code 2 has no case and is served here along with unknown codes: 4 gives SMOOTHKNOT, which
    // reads back as 2.
    default: return NodeSpaceIds::SMOOTHKNOT;
  }
}

bool IsOstrelNodeMaterial(const BaseMaterial* material) {
  // The order matters: HasNodeSpace is asked only of a material that IsNodeMaterial has accepted.
  return IsNodeMaterial(material) && material->HasNodeSpace(NodeSpaceIds::NODESPACE);
}

// Carries a node over to the graph this material holds now, by path. A null material, or one whose
// graph cannot be fetched, gives an empty node, so callers test the result and need not handle
// errors.
maxon::GraphNode GetMaterialGraphNode(const maxon::GraphNode& node, const BaseMaterial* material) {
  if (!material) return maxon::GraphNode();
  const maxon::Result<maxon::GraphModelRef> graph = material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) return maxon::GraphNode();
  return FindGraphNode(node, graph.GetValue());
}

maxon::GraphNode FindGraphNode(const maxon::GraphNode& node, const maxon::GraphModelRef& graph) {
  // An empty node has the empty path, which would name the graph's root.
  if (!graph.IsValid() || !node.IsValid()) return maxon::GraphNode();
  maxon::GraphNode found = graph.GetNode(node.GetPath());
  // The path may lead to a port, a port list or nothing at all; demanding the kind NODE turns
  // those cases into an empty node.
  return found.GetKind() == maxon::NODE_KIND::NODE ? found : maxon::GraphNode();
}

// Tries one stored type after the other; GetTypedPtr gives null for a type that does not match,
// and the first hit decides the result.
GeData DataToGeData(const maxon::Data& value) {
  if (const auto* v = value.GetTypedPtr<bool>()) return GeData(static_cast<Int32>(*v ? 1 : 0));
  if (const auto* v = value.GetTypedPtr<Int32>()) return GeData(*v);
  // Keeps the low 32 bits: 4294967295 becomes -1 and 5000000000 becomes 705032704. Values within
  // the Int32 range, negative ones included, pass unchanged.
  if (const auto* v = value.GetTypedPtr<Int64>()) return GeData(static_cast<Int32>(static_cast<UInt32>(*v)));
  if (const auto* v = value.GetTypedPtr<Float64>()) return GeData(*v);
  if (const auto* v = value.GetTypedPtr<maxon::Color>()) return GeData(Vector(v->r, v->g, v->b));
  // A classic Vector has three components, so alpha is dropped here. A caller that needs it must
  // read it from the original value.
  if (const auto* v = value.GetTypedPtr<maxon::ColorA>()) return GeData(Vector(v->r, v->g, v->b));
  if (const auto* v = value.GetTypedPtr<Vector>()) return GeData(*v);
  // The missing third component is filled with 0.
  if (const auto* v = value.GetTypedPtr<Vector2d>()) return GeData(Vector(v->x, v->y, 0.0));
  if (const auto* v = value.GetTypedPtr<Matrix>()) return GeData(*v);
  return GeData();
}
