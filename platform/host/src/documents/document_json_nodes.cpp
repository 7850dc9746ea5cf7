// Node materials in JSON documents (document_json_nodes_internal.h). A graph is its node space,
// its nodes under the root (node id, asset id, name, the values of input ports by port id,
// "a/b" for a child port, whether the node editor has it selected) and its connections from
// a node's output port to a node's input port.
#include "document_json_nodes_internal.h"
#include "document_values_internal.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_general.h"
#include "c4d_substance.h"
#include "maxon/datadescriptiondatabase.h"
#include "maxon/datadescriptiondefinition.h"
#include "maxon/graph.h"
#include "maxon/uiconversions.h"
#include "nodegraphs/node_graph_storage.h"

using json = nlohmann::json;
namespace attr = maxon::graph_attributes;

namespace host_documents_json {
namespace {

struct Failure {
  std::string reason;
};

template <class T>
T Check(maxon::Result<T> result, const std::string& where) {
  if (!result) throw Failure{where + ": " + result.GetError().GetMessage().GetUtf8()};
  return std::move(result).GetValue();
}
void Check(const maxon::Result<void>& result, const std::string& where) {
  if (!result) throw Failure{where + ": " + result.GetError().GetMessage().GetUtf8()};
}

// Names each key of an object that the format does not have, with its place.
void WarnUnknownKeys(const json& entry, std::initializer_list<std::string_view> known, const std::string& where) {
  if (!entry.is_object()) return;
  for (const auto& item : entry.items())
    if (std::find(known.begin(), known.end(), item.key()) == known.end())
      GePrint(String("Warning: " + where + "." + item.key() + ": unknown key, ignored"));
}

std::string Text(const json& value, const std::string& where) {
  if (!value.is_string()) throw Failure{where + ": expected a text"};
  return value.get<std::string>();
}

template <class T>
bool IsType(const maxon::Id& type) {
  return type == maxon::GetDataType<T>().GetId();
}

// Numbers of a list of n.
std::vector<Float64> Numbers(const json& value, size_t n, const std::string& where) {
  if (!value.is_array() || value.size() != n) throw Failure{where + ": expected " + std::to_string(n) + " numbers"};
  std::vector<Float64> numbers;
  for (const json& v : value) {
    if (!v.is_number()) throw Failure{where + ": expected " + std::to_string(n) + " numbers"};
    numbers.push_back(v.get<Float64>());
  }
  return numbers;
}

// {"matrix": {"offset": [x, y, z], "v1": ..., "v2": ..., "v3": ...}}, as parameters hold
// matrices; a part left out keeps the identity's.
Matrix MatrixOf(const json& value, const std::string& where) {
  if (!value.is_object() || value.size() != 1 || !value.contains("matrix") || !value["matrix"].is_object())
    throw Failure{where + ": expected {\"matrix\": {\"offset\", \"v1\", \"v2\", \"v3\"}}"};
  const json& parts = value["matrix"];
  WarnUnknownKeys(parts, {"offset", "v1", "v2", "v3"}, where + ".matrix");
  Matrix m;
  const auto part = [&](const char* key, Vector& v) {
    if (!parts.contains(key)) return;
    const std::vector<Float64> n = Numbers(parts[key], 3, where + ".matrix." + key);
    v = Vector(n[0], n[1], n[2]);
  };
  part("offset", m.off);
  part("v1", m.v1);
  part("v2", m.v2);
  part("v3", m.v3);
  return m;
}

json MatrixJson(const Matrix& m) {
  const auto vector = [](const Vector& v) { return json::array({v.x, v.y, v.z}); };
  return {{"matrix", {{"offset", vector(m.off)}, {"v1", vector(m.v1)}, {"v2", vector(m.v2)}, {"v3", vector(m.v3)}}}};
}

bool IsLinkValue(const json& value) {
  return value.is_object() && value.size() == 1 && (value.contains("link") || value.contains("linkId"));
}

bool TakesLink(const maxon::Id& type) { return IsType<maxon::ElementLink>(type) || IsType<maxon::Uuid>(type); }

const maxon::Id kLimits("net.maxon.description.data.base.limitvalue");

// The numbers of a value that its description bounds, component by component (none for a
// kind without numbers).
std::vector<Float64> Components(const maxon::Data& value) {
  if (const auto* v = value.GetTypedPtr<Int32>()) return {static_cast<Float64>(*v)};
  if (const auto* v = value.GetTypedPtr<Int64>()) return {static_cast<Float64>(*v)};
  if (const auto* v = value.GetTypedPtr<Float64>()) return {*v};
  if (const auto* v = value.GetTypedPtr<maxon::Color>()) return {v->r, v->g, v->b};
  if (const auto* v = value.GetTypedPtr<maxon::ColorA>()) return {v->r, v->g, v->b, v->a};
  if (const auto* v = value.GetTypedPtr<Vector>()) return {v->x, v->y, v->z};
  if (const auto* v = value.GetTypedPtr<Vector2d>()) return {v->x, v->y};
  return {};
}

std::string Shown(const std::vector<Float64>& numbers) {
  json shown = json::array();
  for (Float64 n : numbers) shown.push_back(n);
  return numbers.size() == 1 ? shown[0].dump() : shown.dump();
}

// Limits as a user writes them: whole numbers without a fraction.
std::string ShownLimits(const std::vector<Float64>& limits) {
  std::string text;
  for (Float64 limit : limits) text += (text.empty() ? "" : ", ") + hostapp::LimitText(limit);
  return limits.size() == 1 ? text : "[" + text + "]";
}

// Refuses a value beyond the limits the node's description gives its port (a port without
// a description, or one its description leaves open, takes any value).
void CheckLimits(const maxon::Id& asset, const std::string& portId, const maxon::Data& value, const std::string& where) {
  const std::vector<Float64> numbers = Components(value);
  if (numbers.empty()) return;
  const maxon::Result<maxon::LanguageRef> language = maxon::FindLanguage(maxon::Id("en-US"));
  const maxon::Result<maxon::DataDescriptionDefinition> description = maxon::DataDescriptionDefinitionDatabaseInterface::LoadDescription(
      maxon::DATADESCRIPTION_CATEGORY_DATA, language ? language.GetValue() : maxon::LanguageRef(), asset);
  if (!description) return;
  for (maxon::Int index = 0; index < description.GetValue().GetEntryCount(); ++index) {
    const maxon::DataDictionary& entry = description.GetValue().GetEntry(index);
    const maxon::Data* id = entry.Find(maxon::DESCRIPTION_BASE_IDENTIFIER);
    const auto* identifier = id ? id->GetTypedPtr<maxon::Id>() : nullptr;
    if (!identifier || identifier->ToString().GetUtf8() != portId) continue;
    const maxon::Data* limits = entry.Find(kLimits);
    if (limits && limits->GetTypedPtr<maxon::Id>() && limits->GetTypedPtr<maxon::Id>()->ToString().GetUtf8() == "none") return;
    const maxon::Data* low = entry.Find(maxon::DESCRIPTION_DATA_BASE_MINVALUE);
    const maxon::Data* high = entry.Find(maxon::DESCRIPTION_DATA_BASE_MAXVALUE);
    const std::vector<Float64> lows = low ? Components(*low) : std::vector<Float64>();
    const std::vector<Float64> highs = high ? Components(*high) : std::vector<Float64>();
    for (size_t i = 0; i < numbers.size(); ++i) {
      const Float64 from = lows.empty() ? 0.0 : lows[std::min(i, lows.size() - 1)];
      const Float64 to = highs.empty() ? 0.0 : highs[std::min(i, highs.size() - 1)];
      if ((!lows.empty() && numbers[i] < from) || (!highs.empty() && numbers[i] > to))
        throw Failure{where + ": expected " + (numbers.size() == 1 ? "a value" : "values") + " from " +
                      (lows.empty() ? std::string("any") : ShownLimits(lows)) + " to " +
                      (highs.empty() ? std::string("any") : ShownLimits(highs)) + ", not " + Shown(numbers)};
    }
    return;
  }
}

maxon::Data PortValue(const maxon::Id& type, const json& value, const std::string& where);

// A value of a registered struct type, {"member": value, ...}, read member by member as the
// type describes its serialisation; a member left out stays empty.
maxon::Data StructPortValue(const maxon::Id& type, const std::vector<maxon::DataTypeMember>& members, const json& value,
                            const std::string& where) {
  if (!value.is_object()) throw Failure{where + ": expected the members of \"" + type.ToString().GetUtf8() + "\" by name"};
  maxon::DataDictionary dictionary;
  for (const auto& item : value.items()) {
    const auto member = std::find_if(members.begin(), members.end(),
                                     [&](const maxon::DataTypeMember& m) { return m.name.ToString().GetUtf8() == item.key(); });
    if (member == members.end())
      throw Failure{where + "." + item.key() + ": \"" + type.ToString().GetUtf8() + "\" has no such member"};
    dictionary.Set(member->name, PortValue(member->type.GetId(), item.value(), where + "." + item.key()));
  }
  return Check(maxon::MakeStructData(type, dictionary), where);
}

// The value a port of the type takes from the document's value.
maxon::Data PortValue(const maxon::Id& type, const json& value, const std::string& where) {
  if (IsType<bool>(type)) {
    if (!value.is_boolean()) throw Failure{where + ": expected true or false"};
    return maxon::Data(value.get<bool>());
  }
  if (IsType<Int32>(type) || IsType<Int64>(type)) {
    if (!value.is_number_integer()) throw Failure{where + ": expected a whole number"};
    const Int64 v = value.get<Int64>();
    if (IsType<Int64>(type)) return maxon::Data(v);
    if (v < INT32_MIN || v > INT32_MAX) throw Failure{where + ": expected a whole number of 32 bits"};
    return maxon::Data(static_cast<Int32>(v));
  }
  if (IsType<Float64>(type)) {
    if (!value.is_number()) throw Failure{where + ": expected a number"};
    return maxon::Data(value.get<Float64>());
  }
  if (IsType<maxon::Color>(type)) {
    const auto c = Numbers(value, 3, where);
    return maxon::Data(maxon::Color{c[0], c[1], c[2]});
  }
  if (IsType<maxon::ColorA>(type)) {
    const auto c = Numbers(value, 4, where);
    return maxon::Data(maxon::ColorA{c[0], c[1], c[2], c[3]});
  }
  if (IsType<Vector>(type)) {
    const auto v = Numbers(value, 3, where);
    return maxon::Data(Vector(v[0], v[1], v[2]));
  }
  if (IsType<Vector2d>(type)) {
    const auto v = Numbers(value, 2, where);
    return maxon::Data(Vector2d{v[0], v[1]});
  }
  if (IsType<Matrix>(type)) return maxon::Data(MatrixOf(value, where));
  if (IsType<maxon::String>(type)) return maxon::Data(maxon::String(Text(value, where)));
  if (IsType<maxon::CString>(type)) return maxon::Data(maxon::CString(std::string_view(Text(value, where))));
  if (IsType<maxon::Id>(type)) return maxon::Data(maxon::Id(maxon::String(Text(value, where))));
  if (IsType<maxon::Url>(type)) return maxon::Data(maxon::Url(maxon::String(Text(value, where))));
  if (IsType<maxon::TimeValue>(type)) {
    if (!value.is_number()) throw Failure{where + ": expected seconds"};
    return maxon::Data(maxon::TimeValue{value.get<Float64>()});
  }
  if (TakesLink(type)) throw Failure{where + ": expected {\"link\": name}"};
  if (maxon::Result<std::vector<maxon::DataTypeMember>> members = maxon::GetDataTypeMembers(type)) return StructPortValue(type, members.GetValue(), value, where);
  throw Failure{where + ": a port of type \"" + type.ToString().GetUtf8() + "\" takes no value in a document"};
}

// A link's target in the document's form, as the document's writer names it; null, with the
// reason in `dropped`, for one a document cannot name.
json LinkJson(const maxon::ElementLink& link, const LinkWriter& linkOf, std::string& dropped) {
  BaseList2D* target = link.anchor ? *link.anchor : nullptr;
  if (!target) return nullptr;
  if (!dynamic_cast<BaseObject*>(target) && !dynamic_cast<BaseMaterial*>(target) && !dynamic_cast<BaseShader*>(target) &&
      target->GetType() != ID_SUBSTANCE_ASSET) {
    dropped = "a link to an element other than an object, a material, a shader or a Substance asset";
    return nullptr;
  }
  return linkOf(target, dropped);
}

// A port's value in the document's form; null for kinds a document does not hold, with the
// reason in `dropped` where a value was there to lose.
json PortJson(const maxon::Data& value, const LinkWriter& linkOf, std::string& dropped) {
  if (const auto* v = value.GetTypedPtr<maxon::ElementLink>()) return LinkJson(*v, linkOf, dropped);
  if (const auto* v = value.GetTypedPtr<bool>()) return *v;
  if (const auto* v = value.GetTypedPtr<Int32>()) return *v;
  if (const auto* v = value.GetTypedPtr<Int64>()) return *v;
  if (const auto* v = value.GetTypedPtr<Float64>()) return *v;
  if (const auto* v = value.GetTypedPtr<maxon::Color>()) return json::array({v->r, v->g, v->b});
  if (const auto* v = value.GetTypedPtr<maxon::ColorA>()) return json::array({v->r, v->g, v->b, v->a});
  if (const auto* v = value.GetTypedPtr<Vector>()) return json::array({v->x, v->y, v->z});
  if (const auto* v = value.GetTypedPtr<Vector2d>()) return json::array({v->x, v->y});
  if (const auto* v = value.GetTypedPtr<Matrix>()) return MatrixJson(*v);
  if (const auto* v = value.GetTypedPtr<maxon::String>()) return v->GetUtf8();
  if (const auto* v = value.GetTypedPtr<maxon::CString>()) return std::string(v->GetCString(), static_cast<size_t>(v->GetLength()));
  if (const auto* v = value.GetTypedPtr<maxon::Id>()) return v->ToString().GetUtf8();
  if (const auto* v = value.GetTypedPtr<maxon::Url>()) return v->GetUrl().GetUtf8();
  if (const auto* v = value.GetTypedPtr<maxon::TimeValue>()) return v->seconds;
  if (const auto* v = value.GetTypedPtr<maxon::StructValue>()) {
    // Member by member, as the type describes its serialisation. A type without members (a
    // closure) only marks its ports: its values carry nothing, and the document holds none.
    const maxon::Result<std::vector<maxon::DataTypeMember>> members = maxon::GetDataTypeMembers(v->type);
    if (members && members.GetValue().empty()) return nullptr;
    if (members) {
      json object = json::object();
      for (const maxon::DataTypeMember& member : members.GetValue()) {
        const maxon::Data* held = v->members.Find(member.name);
        if (!held || held->IsEmpty()) continue;
        const json shown = PortJson(*held, linkOf, dropped);
        if (!shown.is_null()) object[member.name.ToString().GetUtf8()] = shown;
      }
      return object;
    }
  }
  if (value.IsPopulated()) dropped = "a value of type \"" + value.GetType().GetId().ToString().GetUtf8() + "\" that a document cannot hold";
  return nullptr;
}

// The fixed type of a port (its template's); empty for a port its template gives none.
maxon::Id FixedType(const maxon::GraphNode& port) {
  const maxon::Data fixed = port.GetValue(attr::FIXED_TYPE).GetValueOr(maxon::Data());
  const auto* id = fixed.GetTypedPtr<maxon::Id>();
  return id ? *id : maxon::Id();
}

// The type of a port: its fixed type, else the type the document names with the value
// (`named`, {"dataType": id, "value": value}), else the type of the value in force.
maxon::Id PortType(const maxon::GraphNode& port, const std::string& where, const maxon::Id& named = maxon::Id()) {
  if (const maxon::Id fixed = FixedType(port); !fixed.IsEmpty()) {
    if (!named.IsEmpty() && !(named == fixed))
      throw Failure{where + ".dataType: the port's type is \"" + fixed.ToString().GetUtf8() + "\", not \"" +
                    named.ToString().GetUtf8() + "\""};
    return fixed;
  }
  if (!named.IsEmpty()) return named;
  const maxon::Data effective = port.GetValue(attr::EFFECTIVE_VALUE).GetValueOr(maxon::Data());
  if (effective.IsPopulated()) return effective.GetType().GetId();
  throw Failure{where + ": the port has no type (the value of a port of no type is given as {\"dataType\": id, \"value\": value})"};
}

// A port's value with the type it is given in, {"dataType": id, "value": value}: the value and
// the type; any other value as it stands, with no type.
std::pair<json, maxon::Id> TypedPortValue(const json& value, const std::string& where) {
  if (!value.is_object() || !value.contains("dataType")) return {value, maxon::Id()};
  if (value.size() != 2 || !value.contains("value") || !value["dataType"].is_string() || value["dataType"].get<std::string>().empty())
    throw Failure{where + ": expected {\"dataType\": a data type's id, \"value\": value}"};
  return {value["value"], maxon::Id(maxon::String(value["dataType"].get<std::string>()))};
}

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) parts.push_back(path.substr(start, slash - start));
  parts.push_back(path.substr(start));
  return parts;
}

// The port of a node at a path of port ids in its input or output list.
maxon::GraphNode FindPort(const maxon::GraphNode& node, maxon::PORT_DIR direction, const std::vector<std::string>& path,
                          const std::string& where) {
  maxon::GraphNode port = node.GetPortList(direction);
  for (const std::string& id : path) {
    if (port.IsEmpty()) break;
    port = Check(port.FindChild(maxon::Id(maxon::String(id)), maxon::NODE_KIND::PORT_MASK), where);
  }
  if (port.IsEmpty() || !port.IsValid()) throw Failure{where + ": no such port"};
  return port;
}

// Sets an input port of the node (its path of port ids, "a/b" for a child port) to the
// document's value, read in the port's own type within the limits of the node's description.
void SetPort(const maxon::GraphNode& node, const maxon::Id& asset, const std::string& path, const json& given,
             const std::string& where) {
  const maxon::GraphNode port = FindPort(node, maxon::PORT_DIR::INPUT, Split(path), where);
  const auto [value, named] = TypedPortValue(given, where);
  const maxon::Id type = PortType(port, where, named);
  const maxon::Data data = PortValue(type, value, where);
  // A closure's value carries nothing: the port keeps what it holds (earlier saves wrote {}).
  if (const maxon::StructValue* held = data.GetTypedPtr<maxon::StructValue>(); held && held->members.GetCount() == 0) {
    const maxon::Result<std::vector<maxon::DataTypeMember>> members = maxon::GetDataTypeMembers(type);
    if (members && members.GetValue().empty()) return;
  }
  if (path.find('/') == std::string::npos) CheckLimits(asset, path, data, where);
  Check(port.SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, data), where);
}

// The texts of a list of port ids ("inputs", "outputs" of a group); none when left out.
std::vector<maxon::Id> PortIds(const json& entry, const char* key, const std::string& where) {
  std::vector<maxon::Id> ids;
  if (!entry.contains(key)) return ids;
  const json& list = entry[key];
  if (!list.is_array()) throw Failure{where + "." + key + ": expected a list of port ids"};
  for (size_t i = 0; i < list.size(); ++i)
    ids.emplace_back(maxon::String(Text(list[i], where + "." + key + "[" + std::to_string(i) + "]")));
  return ids;
}

// Groups nest as deep as a document's children do.
constexpr int kMaxGroupDepth = 256;

class GraphBuilder {
public:
  GraphBuilder(BaseMaterial& material, const std::string& where, std::vector<PendingPortLink>& links, bool nodeIds)
      : _material(material), _where(where), _links(links), _nodeIds(nodeIds) {}

  void Build(const json& entry) {
    if (!entry.is_object()) throw Failure{_where + ": expected an object with \"space\", \"nodes\" and \"connections\""};
    WarnUnknownKeys(entry, {"space", "nodes", "connections"}, _where);
    const maxon::Id space(maxon::String(Text(entry.value("space", json()), _where + ".space")));
    _space = space;
    if (!_material.HasNodeSpace(space)) Check(_material.AddNodeSpace(space), _where + ".space");
    const maxon::GraphModelRef graph = Check(_material.GetGraph(space), _where + ".space");
    maxon::GraphTransaction transaction = Check(graph.BeginTransaction(), _where);
    const json nodes = entry.value("nodes", json::array());
    const json connections = entry.value("connections", json::array());
    if (!nodes.is_array()) throw Failure{_where + ".nodes: expected a list"};
    if (!connections.is_array()) throw Failure{_where + ".connections: expected a list"};
    Level top;
    Nodes(graph, nodes, top);
    Connections(connections, _where + ".connections", top, maxon::GraphNode());
    Check(transaction.Commit(), _where);
    host_node_graphs::SetSelectedNodes(graph, _selected);
  }

private:
  // The nodes one node of the tree (the root or a group) holds, by the document's ids.
  using Level = std::map<std::string, maxon::GraphNode>;

  // Checks a list of nodes: objects with ids, none listed twice.
  static std::set<std::string> ListedIds(const json& nodes, const std::string& where) {
    std::set<std::string> listed;
    for (size_t i = 0; i < nodes.size(); ++i) {
      const std::string at = where + "[" + std::to_string(i) + "]";
      if (!nodes[i].is_object()) throw Failure{at + ": expected an object with \"id\" and \"asset\""};
      if (!listed.insert(Text(nodes[i].value("id", json()), at + ".id")).second) throw Failure{at + ".id: listed twice"};
      WarnUnknownKeys(nodes[i], {"id", "asset", "name", "ports", "selected", "inputs", "outputs", "nodes", "connections"}, at);
    }
    return listed;
  }

  // The document holds the whole graph: nodes the space made that it does not list go, those
  // it lists keep their place and lose their connections, the others are added.
  void Nodes(const maxon::GraphModelRef& graph, const json& nodes, Level& top) {
    const std::set<std::string> listed = ListedIds(nodes, _where + ".nodes");
    const maxon::GraphNode root = graph.GetRoot();
    std::vector<maxon::GraphNode> present;
    Check(root.GetChildren(present, maxon::NODE_KIND::NODE), _where);
    for (const maxon::GraphNode& node : present) {
      if (!listed.count(node.GetId().ToString().GetUtf8())) {
        Check(node.Remove(), _where);
        continue;
      }
      std::vector<maxon::GraphNode> inputs;
      Check(node.GetPortList(maxon::PORT_DIR::INPUT).GetChildren(inputs, maxon::NODE_KIND::INPORT), _where);
      for (const maxon::GraphNode& port : inputs) Check(port.RemoveConnections(maxon::PORT_DIR::INPUT, maxon::WIRES_ALL_MASK), _where);
    }
    for (size_t i = 0; i < nodes.size(); ++i) Node(root, nodes[i], _where + ".nodes[" + std::to_string(i) + "]", top, 0);
  }

  // A node of the template of its "asset", or a group (one with "nodes" and no asset) with its
  // own ports, the nodes inside it and their connections.
  void Node(const maxon::GraphNode& parent, const json& entry, const std::string& at, Level& level, int depth) {
    const std::string name = entry["id"].get<std::string>();
    const maxon::Id id{maxon::String(name)};
    const bool group = entry.contains("nodes");
    const bool ofAsset = !group || entry.contains("asset");
    maxon::Id asset;
    if (ofAsset) asset = maxon::Id(maxon::String(Text(entry.value("asset", json()), at + ".asset")));
    if (ofAsset && (entry.contains("inputs") || entry.contains("outputs")))
      throw Failure{at + ": only a group without an \"asset\" lists its own \"inputs\" and \"outputs\""};
    if (!group && entry.contains("connections")) throw Failure{at + ".connections: only a group, a node with \"nodes\", holds connections"};
    if (group && depth >= kMaxGroupDepth) throw Failure{at + ".nodes: groups nest deeper than " + std::to_string(kMaxGroupDepth) + " levels"};
    maxon::GraphNode node = Check(parent.FindChild(id, maxon::NODE_KIND::NODE), at + ".id");
    if (!node.IsEmpty()) {
      // A node the space made keeps its place when it is the one listed; a group's content is
      // all in the document.
      const maxon::Data had = node.GetValue(attr::ASSET_ID).GetValueOr(maxon::Data());
      const auto* hadAsset = had.GetTypedPtr<maxon::AssetIdWithVersion>();
      if (group || !hadAsset || !(hadAsset->id == asset)) {
        Check(node.Remove(), at);
        node = maxon::GraphNode();
      }
    }
    if (node.IsEmpty() && !ofAsset) {
      node = Check(host_node_graphs::AddGroupNode(parent, id, PortIds(entry, "inputs", at), PortIds(entry, "outputs", at)), at);
    } else if (node.IsEmpty()) {
      // A new node gets its id as the host gives one (the asset id, "@" and a part that makes
      // it unique), unless the document holds such an id already, or is a saved document,
      // whose ids are the nodes' own (a plug-in may choose them): the own name of a node in a
      // document written by hand is no node id.
      const bool hostId = _nodeIds || name == asset.ToString().GetUtf8() || name.rfind(asset.ToString().GetUtf8() + "@", 0) == 0;
      node = Check(host_node_graphs::AddChildNode(parent, hostId ? id : maxon::Id(), asset), at + ".asset");
      if (hostId && !(node.GetId() == id)) throw Failure{at + ".id: taken"};
    }
    level[name] = node;
    if (entry.contains("selected")) {
      if (!entry["selected"].is_boolean()) throw Failure{at + ".selected: expected true or false"};
      if (entry["selected"].get<bool>()) _selected.push_back(node);
    }
    if (entry.contains("name")) Check(node.SetValue(attr::NAME, maxon::Data(maxon::String(Text(entry["name"], at + ".name")))), at + ".name");
    const json ports = entry.value("ports", json::object());
    if (!ports.is_object()) throw Failure{at + ".ports: expected an object of port id → value"};
    for (const auto& [path, given] : ports.items()) {
      const std::string pat = at + ".ports." + path;
      if (const auto [value, named] = TypedPortValue(given, pat); IsLinkValue(value)) {
        const maxon::Id type = PortType(FindPort(node, maxon::PORT_DIR::INPUT, Split(path), pat), pat, named);
        if (!TakesLink(type)) throw Failure{pat + ": the port takes no link"};
        PendingPortLink link{&_material, _space, node.GetPath(), Split(path), {}, 0, pat};
        if (value.contains("linkId")) {
          const json& id = value["linkId"];
          if (!id.is_number_integer() || id.get<Int64>() < 1 || id.get<Int64>() > INT32_MAX)
            throw Failure{pat + ".linkId: expected a positive whole number"};
          link.targetId = id.get<Int32>();
        } else {
          if (!value["link"].is_string()) throw Failure{pat + ".link: expected an element name"};
          link.target = value["link"].get<std::string>();
        }
        _links.push_back(std::move(link));
        continue;
      }
      SetPort(node, asset, path, given, pat);
    }
    if (!group) return;
    const json& children = entry["nodes"];
    if (!children.is_array()) throw Failure{at + ".nodes: expected a list"};
    ListedIds(children, at + ".nodes");
    Level inside;
    for (size_t i = 0; i < children.size(); ++i) Node(node, children[i], at + ".nodes[" + std::to_string(i) + "]", inside, depth + 1);
    Connections(entry.value("connections", json::array()), at + ".connections", inside, node);
  }

  // The connections at one level of the tree: between the nodes it holds, and inside a group
  // from its inputs and into its outputs, which the empty node id "" names.
  void Connections(const json& list, const std::string& where, const Level& level, const maxon::GraphNode& group) {
    if (!list.is_array()) throw Failure{where + ": expected a list"};
    for (size_t i = 0; i < list.size(); ++i) Connection(list[i], where + "[" + std::to_string(i) + "]", level, group);
  }

  // {"from": [node, output port...], "to": [node, input port...]}
  void Connection(const json& entry, const std::string& at, const Level& level, const maxon::GraphNode& group) {
    WarnUnknownKeys(entry, {"from", "to"}, at);
    const auto end = [&](const char* key, maxon::PORT_DIR direction) {
      const std::string eat = at + "." + key;
      const json path = entry.is_object() ? entry.value(key, json()) : json();
      if (!path.is_array() || path.size() < 2) throw Failure{eat + ": expected [node id, port id, ...]"};
      std::vector<std::string> ids;
      for (const json& id : path) ids.push_back(Text(id, eat));
      const std::vector<std::string> port(ids.begin() + 1, ids.end());
      // Seen from inside, a group's input is a source and its output a target.
      if (ids[0].empty() && !group.IsEmpty())
        return FindPort(group, direction == maxon::PORT_DIR::OUTPUT ? maxon::PORT_DIR::INPUT : maxon::PORT_DIR::OUTPUT, port, eat);
      const auto named = level.find(ids[0]);
      const maxon::GraphNode node = named != level.end() ? named->second : maxon::GraphNode();
      if (node.IsEmpty()) throw Failure{eat + ": no node \"" + ids[0] + "\""};
      return FindPort(node, direction, port, eat);
    };
    const maxon::GraphNode from = end("from", maxon::PORT_DIR::OUTPUT);
    const maxon::GraphNode to = end("to", maxon::PORT_DIR::INPUT);
    Check(from.Connect(to), at);
  }

  BaseMaterial& _material;
  std::string _where;
  std::vector<PendingPortLink>& _links;
  bool _nodeIds;
  maxon::Id _space;
  std::vector<maxon::GraphNode> _selected;  // in the node editor, in list order
};

// The ports below a port list or port whose own value is set, as path → value; a value the
// document cannot hold is named in `dropped` (`where` names the node).
void PortValues(const maxon::GraphNode& parent, const std::string& prefix, json& ports, const std::string& where,
                const LinkWriter& linkOf, std::vector<std::string>& dropped) {
  std::vector<maxon::GraphNode> children;
  if (!parent.GetChildren(children, maxon::NODE_KIND::INPORT)) return;
  for (const maxon::GraphNode& port : children) {
    const std::string path = prefix + port.GetId().ToString().GetUtf8();
    std::string reason;
    const maxon::Data held = port.GetValue(attr::VALUE).GetValueOr(maxon::Data());
    const json value = PortJson(held, linkOf, reason);
    // A port its template gives no type takes its value's type from the document.
    if (!value.is_null() && FixedType(port).IsEmpty())
      ports[path] = {{"dataType", held.GetType().GetId().ToString().GetUtf8()}, {"value", value}};
    else if (!value.is_null()) ports[path] = value;
    else if (!reason.empty()) dropped.push_back(where + " port \"" + path + "\": " + reason);
    PortValues(port, path + "/", ports, where, linkOf, dropped);
  }
}

// Ids from the node at the level down to the port; the empty id "" for a port of the group
// whose inside the level is.
json PortPath(const maxon::GraphNode& port, const maxon::GraphNode& level) {
  json path = json::array();
  for (maxon::GraphNode at = port; at.IsValid() && at.GetKind() != maxon::NODE_KIND::NONE; at = at.GetParent()) {
    const maxon::NODE_KIND kind = at.GetKind();
    if (kind == maxon::NODE_KIND::INPUTS || kind == maxon::NODE_KIND::OUTPUTS) continue;
    path.insert(path.begin(), at == level ? std::string() : at.GetId().ToString().GetUtf8());
    if (kind == maxon::NODE_KIND::NODE) break;
  }
  return path;
}

// The ids of the ports of a port list, in order.
json PortIdList(const maxon::GraphNode& list) {
  json ids = json::array();
  std::vector<maxon::GraphNode> ports;
  if (list.IsEmpty() || !list.GetChildren(ports, maxon::NODE_KIND::PORT_MASK)) return ids;
  for (const maxon::GraphNode& port : ports) ids.push_back(port.GetId().ToString().GetUtf8());
  return ids;
}

// The incoming connections of the ports below a port list, each as {"from", "to"} seen from
// the level.
void IncomingConnections(const maxon::GraphNode& list, const maxon::GraphNode& level, json& connections) {
  std::vector<maxon::GraphNode> pending{list};
  while (!pending.empty()) {
    const maxon::GraphNode at = pending.back();
    pending.pop_back();
    std::vector<maxon::GraphNode> below;
    if (at.IsEmpty() || !at.GetChildren(below, maxon::NODE_KIND::PORT_MASK)) continue;
    for (const maxon::GraphNode& port : below) {
      pending.push_back(port);
      std::vector<maxon::GraphConnection> sources;
      if (!port.GetConnections(maxon::PORT_DIR::INPUT, sources)) continue;
      for (const maxon::GraphConnection& source : sources)
        connections.push_back({{"from", PortPath(source.port, level)}, {"to", PortPath(port, level)}});
    }
  }
}

class GraphWriter {
public:
  GraphWriter(const maxon::GraphModelRef& graph, const std::string& where, const LinkWriter& linkOf,
              std::vector<std::string>& dropped)
      : _where(where), _linkOf(linkOf), _dropped(dropped) {
    if (!maxon::GraphModelHelper::GetSelectedNodes(graph, maxon::NODE_KIND::NODE, [this](const maxon::GraphNode& node) {
          _selected.push_back(node);
          return true;
        }))
      _selected.clear();
  }

  // The nodes under a node of the tree (the root or a group) into `nodes`, and the connections
  // made at its level into `connections`: those into its nodes' inputs and, inside a group,
  // those into the group's outputs.
  void Level(const maxon::GraphNode& level, bool group, json& nodes, json& connections) {
    std::vector<maxon::GraphNode> children;
    if (!level.GetChildren(children, maxon::NODE_KIND::NODE)) children.clear();
    for (const maxon::GraphNode& node : children) {
      nodes.push_back(Node(node));
      IncomingConnections(node.GetPortList(maxon::PORT_DIR::INPUT), level, connections);
    }
    if (group) IncomingConnections(level.GetPortList(maxon::PORT_DIR::OUTPUT), level, connections);
  }

private:
  json Node(const maxon::GraphNode& node) {
    json entry = {{"id", node.GetId().ToString().GetUtf8()}};
    if (std::find(_selected.begin(), _selected.end(), node) != _selected.end()) entry["selected"] = true;
    const maxon::Data asset = node.GetValue(attr::ASSET_ID).GetValueOr(maxon::Data());
    const auto* assetId = asset.GetTypedPtr<maxon::AssetIdWithVersion>();
    if (assetId) entry["asset"] = assetId->id.ToString().GetUtf8();
    const maxon::Data name = node.GetValue(attr::NAME).GetValueOr(maxon::Data());
    if (const auto* n = name.GetTypedPtr<maxon::String>()) entry["name"] = n->GetUtf8();
    json ports = json::object();
    PortValues(node.GetPortList(maxon::PORT_DIR::INPUT), "", ports, _where + " node \"" + node.GetPath().ToString().GetUtf8() + "\"",
               _linkOf, _dropped);
    if (!ports.empty()) entry["ports"] = ports;
    std::vector<maxon::GraphNode> inside;
    if (node.GetChildren(inside, maxon::NODE_KIND::NODE) && !inside.empty()) {
      if (!assetId) {
        entry["inputs"] = PortIdList(node.GetPortList(maxon::PORT_DIR::INPUT));
        entry["outputs"] = PortIdList(node.GetPortList(maxon::PORT_DIR::OUTPUT));
      }
      json nodes = json::array(), connections = json::array();
      Level(node, true, nodes, connections);
      entry["nodes"] = nodes;
      entry["connections"] = connections;
    }
    return entry;
  }

  std::string _where;
  const LinkWriter& _linkOf;
  std::vector<std::string>& _dropped;
  std::vector<maxon::GraphNode> _selected;
};

json WriteGraph(const maxon::GraphModelRef& graph, const maxon::Id& space, const std::string& where,
               const LinkWriter& linkOf, std::vector<std::string>& dropped) {
  json nodes = json::array(), connections = json::array();
  GraphWriter(graph, where, linkOf, dropped).Level(graph.GetRoot(), false, nodes, connections);
  return {{"space", space.ToString().GetUtf8()}, {"nodes", nodes}, {"connections", connections}};
}

}  // namespace

std::string BuildNodeGraphs(BaseMaterial& material, const json& graphs, const std::string& where,
                            std::vector<PendingPortLink>& links, bool nodeIds) {
  if (!graphs.is_array()) return where + ".nodeGraphs: expected a list";
  try {
    for (size_t i = 0; i < graphs.size(); ++i)
      GraphBuilder(material, where + ".nodeGraphs[" + std::to_string(i) + "]", links, nodeIds).Build(graphs[i]);
  } catch (const Failure& failure) {
    return failure.reason;
  }
  return {};
}

std::string SetPortLink(const PendingPortLink& link, BaseList2D* target) {
  try {
    const maxon::GraphModelRef graph = Check(link.material->GetGraph(link.space), link.where);
    maxon::GraphTransaction transaction = Check(graph.BeginTransaction(), link.where);
    const maxon::GraphNode node = graph.GetNode(link.node);
    if (node.IsEmpty() || !node.IsValid()) throw Failure{link.where + ": the node is gone"};
    const maxon::GraphNode port = FindPort(node, maxon::PORT_DIR::INPUT, link.port, link.where);
    Check(port.SetValue(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, Check(maxon::MakeLinkValue(link.material, link.space, target), link.where)), link.where);
    Check(transaction.Commit(), link.where);
  } catch (const Failure& failure) {
    return failure.reason;
  }
  return {};
}

namespace {

// The graph of the material's node space, for an edit.
maxon::GraphModelRef EditedGraph(BaseMaterial& material, const maxon::Id& space, const std::string& where) {
  if (!material.HasNodeSpace(space))
    throw Failure{where + ".material: \"" + material.GetName().GetUtf8() + "\" has no node graph of the node space \"" +
                  space.ToString().GetUtf8() + "\""};
  return Check(material.GetGraph(space), where);
}

// The node under the root with the id, else the first of that name; `at` names the key.
maxon::GraphNode NamedNode(const maxon::GraphModelRef& graph, const BaseMaterial& material, const std::string& node,
                           const std::string& at) {
  maxon::GraphNode target = Check(graph.GetRoot().FindChild(maxon::Id(maxon::String(node)), maxon::NODE_KIND::NODE), at);
  if (target.IsEmpty()) {
    std::vector<maxon::GraphNode> children;
    Check(graph.GetRoot().GetChildren(children, maxon::NODE_KIND::NODE), at);
    for (const maxon::GraphNode& child : children) {
      const maxon::Data name = child.GetValue(attr::NAME).GetValueOr(maxon::Data());
      const auto* text = name.GetTypedPtr<maxon::String>();
      if (text && text->GetUtf8() == node) {
        target = child;
        break;
      }
    }
  }
  if (target.IsEmpty()) throw Failure{at + ": the material \"" + material.GetName().GetUtf8() + "\" has no node \"" + node + "\""};
  return target;
}

}  // namespace

std::string SetNodePorts(BaseMaterial& material, const maxon::Id& space, const std::string& node, const json& ports,
                         const std::string& where) {
  try {
    if (!ports.is_object() || ports.empty()) throw Failure{where + ".ports: expected an object of port id → value"};
    const maxon::GraphModelRef graph = EditedGraph(material, space, where);
    const maxon::GraphNode target = NamedNode(graph, material, node, where + ".node");
    const maxon::Data assetData = target.GetValue(attr::ASSET_ID).GetValueOr(maxon::Data());
    const auto* asset = assetData.GetTypedPtr<maxon::AssetIdWithVersion>();
    // A failed value rolls the whole edit back: the transaction ends without a commit.
    maxon::GraphTransaction transaction = Check(graph.BeginTransaction(), where);
    for (const auto& [path, value] : ports.items()) {
      const std::string at = where + ".ports." + path;
      if (IsLinkValue(value)) throw Failure{at + ": an edit sets no links"};
      SetPort(target, asset ? asset->id : maxon::Id(), path, value, at);
    }
    Check(transaction.Commit(), where);
  } catch (const Failure& failure) {
    return failure.reason;
  }
  return {};
}

std::string ConnectNodePorts(BaseMaterial& material, const maxon::Id& space, const std::vector<std::string>& from,
                             const std::vector<std::string>& to, const std::string& where, std::string* refusal,
                             bool commit) {
  try {
    const maxon::GraphModelRef graph = EditedGraph(material, space, where);
    const maxon::GraphNode output = FindPort(NamedNode(graph, material, from[0], where + ".from"), maxon::PORT_DIR::OUTPUT,
                                             std::vector<std::string>(from.begin() + 1, from.end()), where + ".from");
    const maxon::GraphNode input = FindPort(NamedNode(graph, material, to[0], where + ".to"), maxon::PORT_DIR::INPUT,
                                            std::vector<std::string>(to.begin() + 1, to.end()), where + ".to");
    // The wire dropped on an input replaces what fed it; a connection the graph refuses ends
    // the transaction without a commit, which leaves the graph as it was.
    maxon::GraphTransaction transaction = Check(graph.BeginTransaction(), where);
    Check(input.RemoveConnections(maxon::PORT_DIR::INPUT, maxon::WIRES_ALL_MASK), where);
    if (const maxon::Result<void> connected = output.Connect(input); !connected) {
      *refusal = connected.GetError().GetMessage().GetUtf8();
      return {};
    }
    if (commit) Check(transaction.Commit(), where);
  } catch (const Failure& failure) {
    return failure.reason;
  }
  return {};
}

json WriteNodeGraphs(const BaseMaterial& material, const LinkWriter& linkOf, std::vector<std::string>& dropped) {
  json graphs = json::array();
  for (const host_node_graphs::StoredGraph& stored : host_node_graphs::SaveNodeSpaces(material)) {
    const maxon::Result<maxon::GraphModelRef> graph = material.GetGraph(stored.space);
    if (graph)
      graphs.push_back(
          WriteGraph(graph.GetValue(), stored.space, "nodeGraphs[" + std::to_string(graphs.size()) + "]", linkOf, dropped));
  }
  return graphs;
}

}  // namespace host_documents_json
