// Builds host documents from the JSON document format.
#include "hostapp/document_json.h"
#include "hostapp/element_document.h"
#include "c4d_documentload.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "c4d_animation.h"
#include "c4d_basecontainer.h"
#include "host_testing_app.h"
#include "c4d_bitmap.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "c4d_description.h"
#include "document_json_nodes_internal.h"
#include "document_stated_values_internal.h"
#include "document_names_internal.h"
#include "document_values_internal.h"
#include "base/json_nesting_internal.h"
#include "base/progress_lines_internal.h"
#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_particles.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_basetime.h"
#include "c4d_gedata.h"
#include "c4d_general.h"
#include "c4d_graphview.h"
#include "c4d_hyperfile.h"
#include "c4d_math.h"
#include "c4d_renderdata.h"
#include "c4d_nodedata.h"
#include "c4d_scenehook.h"
#include "c4d_takes.h"
#include "c4d_videopost.h"
#include "elements/kept_values_internal.h"
#include "elements/registry_internal.h"
#include "host_testing_hair.h"
#include "c4d_substance.h"
#include "scene/missing_plugin_internal.h"
#include "scene/substance_internal.h"
#include "document_internal.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// A malformed document: the message names the place ("objects[1].type").
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Objects and render settings nest through "children", shaders through "shaders"; each
// level is one more call of the builder (and of every walk over the built tree), so a
// document nesting deeper than this is refused.
constexpr int kMaxNesting = 256;

const std::map<std::string, Int32>& TypeNames() {
  static const std::map<std::string, Int32> names = {
      {"polygon", Opolygon}, {"light", Olight},       {"camera", Ocamera},   {"null", Onull},
      {"cube", Ocube},       {"sphere", Osphere},     {"plane", Oplane},     {"material", Mmaterial},
      {"bitmap", Xbitmap},   {"texture", Ttexture},   {"spline", Ospline},   {"instance", Oinstance},
      {"hair", Ohair},       {"phong", Tphong},
  };
  return names;
}

using hostapp::Described;
using hostapp::DescribedParameters;
using hostapp::DescribedParametersOf;

// A short form of a value for messages.
std::string Shown(const json& value) {
  std::string text = value.dump();
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

struct Builder {
  BaseDocument* doc = nullptr;
  // Says how far a long load is; only a whole document's build has one.
  std::unique_ptr<host_console::ProgressLines> progress;
  void Built() {
    if (progress) progress->Advance();
  }
  // The elements a build of the document makes that its progress counts: objects, tags,
  // materials and the nodes of their graphs.
  static std::uint64_t CountedElements(const json& list) {
    std::uint64_t count = 0;
    if (!list.is_array()) return 0;
    for (const json& element : list) {
      if (!element.is_object()) continue;
      ++count;
      if (const auto tags = element.find("tags"); tags != element.end() && tags->is_array()) count += tags->size();
      if (const auto graph = element.find("graph"); graph != element.end() && graph->is_object())
        if (const auto nodes = graph->find("nodes"); nodes != graph->end() && nodes->is_array()) count += nodes->size();
      if (const auto children = element.find("children"); children != element.end()) count += CountedElements(*children);
    }
    return count;
  }
  // Where a value lands: a parameter of an element (path[0]) or, for document settings, a
  // settings container; then the ids of the sub-containers down to the value.
  struct ValuePlace {
    BaseList2D* element = nullptr;
    BaseContainer* settings = nullptr;
    BaseList2D* owner = nullptr;  // the element the value belongs to (null: document settings)
    std::vector<Int32> path;
    ValuePlace Below(Int32 id) const {
      ValuePlace place = *this;
      place.path.push_back(id);
      return place;
    }
  };
  struct PendingLink {
    ValuePlace place;
    std::string target;
    std::string where;
    std::optional<std::string> graph;  // for a link to a graph node: the element that owns its network
    std::optional<Int32> id;           // for a link by identity: the "id" the document gave its target
  };
  std::vector<PendingLink> links;
  // The edits of an element that links to other elements by its own parameters, made once
  // those links are set: a user links what a switch will use before turning the switch on (a
  // light blocker told to use its geometry object makes an object of its own only when none is
  // linked), so a document's values come out the same whatever the order of its keys.
  struct Edit {
    Int32 id;
    GeData value;
    std::string where;  // the value's place in the document, for messages
  };
  struct PendingEdits {
    BaseList2D* element;
    std::vector<Edit> edits;
  };
  std::vector<PendingEdits> editsAfterLinks;
  // An in/exclude list, filled with its elements once every element exists.
  struct PendingList {
    ValuePlace place;
    struct Entry {
      std::string name;
      Int32 flags;
      std::optional<std::string> graph;  // a graph node's: the owner of its network
      std::optional<Int32> id;           // an element's by identity: the "id" the document gave it
    };
    std::vector<Entry> entries;
    std::string where;
  };
  std::vector<PendingList> lists;
  std::vector<host_documents_json::PendingPortLink> portLinks;
  // The data a plug-in wrote through its element's NodeData::Write, handed to its Read once
  // the document is whole, as the host's own format does.
  struct PendingPluginData {
    BaseList2D* element;
    Int32 level;
    std::vector<unsigned char> bytes;
    std::string where;
  };
  std::vector<PendingPluginData> pluginData;
  struct PendingMaterial {
    TextureTag* tag;
    std::string material;
    std::string where;
  };
  std::vector<PendingMaterial> tagMaterials;
  std::map<std::string, BaseShader*> shaders;
  // The elements a document gave an "id", which links by identity ({"linkId": n}) name: an
  // element without a name, or one whose name finds another.
  std::map<Int32, BaseList2D*> identified;

  static Int32 IdentityOf(const json& value, const std::string& where) {
    if (!value.is_number_integer() || value.get<Int64>() < 1 || value.get<Int64>() > INT32_MAX)
      throw FormatError(where + ": expected a positive whole number");
    return value.get<Int32>();
  }

  void Identify(BaseList2D* element, const json& node, const std::string& where) {
    if (!node.contains("id")) return;
    const Int32 id = IdentityOf(node["id"], where + ".id");
    if (!identified.emplace(id, element).second) throw FormatError(where + ".id: " + std::to_string(id) + " is given twice");
  }

  BaseList2D* Identified(Int32 id, const std::string& where) const {
    const auto found = identified.find(id);
    if (found == identified.end()) throw FormatError(where + ".linkId: no element has the id " + std::to_string(id));
    return found->second;
  }

  Int32 TypeOf(const json& node, const std::string& where) const {
    if (!node.contains("type")) throw FormatError(where + ": missing \"type\"");
    const json& type = node["type"];
    if (type.is_number_integer()) return type.get<Int32>();
    if (type.is_string()) {
      const auto it = TypeNames().find(type.get<std::string>());
      if (it == TypeNames().end()) throw FormatError(where + ".type: unknown type name \"" + type.get<std::string>() + "\"");
      return it->second;
    }
    throw FormatError(where + ".type: must be a type id or a type name");
  }

  // A number the renderer can hold: past the range of a float it would become infinite there
  // and take its object out of the picture without a word.
  static Float FloatOf(const json& value, const std::string& where) {
    const Float v = value.get<Float>();
    if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
      throw FormatError(where + ": " + value.dump() + " is beyond the range of a float");
    return v;
  }

  // A frame number a document's time can hold (whole frames of 32 bits).
  static Float FrameOf(const json& value, const std::string& where) {
    if (!value.is_number()) throw FormatError(where + ": expected a frame number");
    const Float v = value.get<Float>();
    if (!(std::fabs(v) <= static_cast<Float>(std::numeric_limits<Int32>::max())))
      throw FormatError(where + ": expected a frame number from -2147483647 to 2147483647, not " + value.dump());
    return v;
  }

  static Vector ToVector(const json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 3)
      throw FormatError(where + ": expected [x, y, z]");
    for (const auto& v : value)
      if (!v.is_number()) throw FormatError(where + ": expected [x, y, z]");
    return Vector(FloatOf(value[0], where), FloatOf(value[1], where), FloatOf(value[2], where));
  }

  static Matrix ToMatrix(const json& value, const std::string& where) {
    if (!value.is_object()) throw FormatError(where + ": expected {\"offset\", \"v1\", \"v2\", \"v3\"}");
    WarnUnknownKeys(value, {"offset", "v1", "v2", "v3"}, where);
    Matrix m;
    if (value.contains("offset")) m.off = ToVector(value["offset"], where + ".offset");
    if (value.contains("v1")) m.v1 = ToVector(value["v1"], where + ".v1");
    if (value.contains("v2")) m.v2 = ToVector(value["v2"], where + ".v2");
    if (value.contains("v3")) m.v3 = ToVector(value["v3"], where + ".v3");
    return m;
  }

  // A parameter value; links are resolved once every element exists. Container values
  // nest at most kMaxNesting deep (depth counts the containers around the value).
  GeData ToData(const ValuePlace& place, const json& value, const std::string& where, int depth = 0) {
    if (value.is_boolean()) return GeData(value.get<bool>());
    if (value.is_number_integer()) {
      const Int64 v = value.get<Int64>();
      if (v >= INT32_MIN && v <= INT32_MAX) return GeData(static_cast<Int32>(v));
      return GeData(v);
    }
    if (value.is_number()) return GeData(FloatOf(value, where));
    if (value.is_string()) return GeData(String(value.get<std::string>()));
    if (value.is_array()) return GeData(ToVector(value, where));
    if (value.is_object() && value.size() == 2 && value.contains("link") && value.contains("graph")) {
      if (!value["link"].is_string()) throw FormatError(where + ".link: expected a graph node's name");
      if (!value["graph"].is_string()) throw FormatError(where + ".graph: expected the name of the network's owner");
      links.push_back({place, value["link"].get<std::string>(), where, value["graph"].get<std::string>(), std::nullopt});
      return GeData();
    }
    if (value.is_object() && value.size() == 1) {
      const auto entry = value.begin();
      const std::string kind = entry.key();
      const json& payload = entry.value();
      if (kind == "link") {
        if (!payload.is_string()) throw FormatError(where + ".link: expected an element name");
        links.push_back({place, payload.get<std::string>(), where, std::nullopt, std::nullopt});
        return GeData();
      }
      if (kind == "linkId") {
        links.push_back({place, std::string(), where, std::nullopt, IdentityOf(payload, where + ".linkId")});
        return GeData();
      }
      if (kind == "file") {
        if (!payload.is_string()) throw FormatError(where + ".file: expected a path");
        return GeData(Filename(String(payload.get<std::string>())));
      }
      if (kind == "frame") {
        return GeData(BaseTime(FrameOf(payload, where + ".frame"), doc->GetFps()));
      }
      if (kind == "seconds") {
        if (!payload.is_number()) throw FormatError(where + ".seconds: expected a number");
        return GeData(BaseTime(FloatOf(payload, where + ".seconds")));
      }
      if (kind == "matrix") return GeData(ToMatrix(payload, where + ".matrix"));
      if (kind == "profile") {
        const std::string name = payload.is_string() ? payload.get<std::string>() : std::string();
        if (name != "sRGB" && name != "linear") throw FormatError(where + ".profile: expected \"sRGB\" or \"linear\"");
        ColorProfileData profile;
        profile.SetProfile(name == "linear" ? ColorProfile::GetDefaultLinearRGB() : ColorProfile::GetDefaultSRGB());
        return GeData(CUSTOMDATATYPE_COLORPROFILE, profile);
      }
      if (kind == "layerSet") return LayerSetValue(payload, where + ".layerSet");
      if (kind == "container") {
        if (depth >= kMaxNesting) {
          // The place of a deep value is long: the message names the parameter.
          throw FormatError(where.substr(0, where.find(".container")) + ": values nest deeper than " +
                            std::to_string(kMaxNesting) + " levels");
        }
        BaseContainer bc(place.path.empty() ? 0 : place.path.back());
        FillContainer(bc, place, payload, where + ".container", depth + 1);
        return GeData(bc);
      }
      if (kind == "data") return CustomData(payload, where + ".data");
      if (kind == "inexclude") return InExclude(place, payload, where + ".inexclude");
    }
    throw FormatError(where + ": unsupported value");
  }

  // The layers a bitmap shader reads, {"mode": "layers" | "alphas" | "masks", "names": [...]}.
  static GeData LayerSetValue(const json& payload, const std::string& where) {
    if (!payload.is_object()) throw FormatError(where + ": expected {\"mode\": ..., \"names\": [...]}");
    WarnUnknownKeys(payload, {"mode", "names"}, where);
    static const std::map<std::string, Int32> kModes = {
        {"layers", LAYERSETMODE_LAYERS}, {"alphas", LAYERSETMODE_ALPHAS}, {"masks", LAYERSETMODE_LAYERMASKS}};
    const json mode = payload.value("mode", json("layers"));
    const auto found = mode.is_string() ? kModes.find(mode.get<std::string>()) : kModes.end();
    if (found == kModes.end()) throw FormatError(where + ".mode: expected \"layers\", \"alphas\" or \"masks\"");
    LayerSet layers;
    layers.SetMode(found->second);
    for (const json& name : payload.value("names", json::array())) {
      if (!name.is_string()) throw FormatError(where + ".names: expected texts");
      layers.AddName(String(name.get<std::string>()));
    }
    return GeData(CUSTOMDATATYPE_LAYERSET, layers);
  }

  // An in/exclude list, [{"link": name, "flags": n}, ...] (flags 0 when left out; an element
  // by identity {"linkId": n, "flags": n}): empty until its elements are resolved with the links.
  GeData InExclude(const ValuePlace& place, const json& payload, const std::string& where) {
    if (!payload.is_array()) throw FormatError(where + ": expected a list of {\"link\": name, \"flags\": n}");
    PendingList pending{place, {}, where};
    for (std::size_t i = 0; i < payload.size(); ++i) {
      const json& entry = payload[i];
      const std::string at = where + "[" + std::to_string(i) + "]";
      const bool byId = entry.is_object() && entry.contains("linkId") && !entry.contains("link");
      if (!entry.is_object() || (!byId && (!entry.contains("link") || !entry["link"].is_string())))
        throw FormatError(at + ": expected {\"link\": name, \"flags\": n}");
      WarnUnknownKeys(entry, {"link", "linkId", "flags", "graph"}, at);
      std::optional<Int32> id;
      if (byId) id = IdentityOf(entry["linkId"], at + ".linkId");
      std::optional<std::string> graph;
      if (entry.contains("graph")) {
        if (!entry["graph"].is_string()) throw FormatError(at + ".graph: expected the name of the network's owner");
        graph = entry["graph"].get<std::string>();
      }
      Int32 flags = 0;
      if (entry.contains("flags")) {
        const json& value = entry["flags"];
        if (!value.is_number_integer() || value.get<Int64>() < INT32_MIN || value.get<Int64>() > INT32_MAX ||
            (value.is_number_unsigned() && value.get<UInt64>() > static_cast<UInt64>(INT32_MAX)))
          throw FormatError(at + ".flags: expected a whole number");
        flags = static_cast<Int32>(value.get<Int64>());
      }
      pending.entries.push_back({byId ? std::string() : entry["link"].get<std::string>(), flags, graph, id});
    }
    lists.push_back(std::move(pending));
    return GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, InExcludeData());
  }

  // A value of a registered data type, {"type": id, "bytes": base64}: the bytes its own
  // write made, read back through its own read.
  static GeData CustomData(const json& payload, const std::string& where) {
    if (!payload.is_object() || !payload.contains("type") || !payload["type"].is_number_integer() ||
        !payload.contains("bytes") || !payload["bytes"].is_string())
      throw FormatError(where + ": expected {\"type\": id, \"bytes\": base64}");
    const Int32 type = payload["type"].get<Int32>();
    std::vector<unsigned char> bytes;
    if (!hostapp::DecodeBase64(payload["bytes"].get<std::string>(), bytes))
      throw FormatError(where + ".bytes: not base64");
    GeData value;
    if (!hostapp::ReadCustomValue(type, bytes, value))
      throw FormatError(where + ": not a readable value of data type " + std::to_string(type));
    return value;
  }

  // The value in the parameter's own type, or an error naming element and parameter when it
  // does not fit the parameter's description (type and limits). A value the element already
  // holds (its own default, which may lie outside the limits a user's edit has) is taken.
  static GeData Fitted(BaseList2D* element, Int32 id, const hostapp::DescribedEntry& described, const GeData& data,
                       const json& value, const std::string& where) {
    GeData current;
    const bool held = element->GetParameter(DescID(id), current, DESCFLAGS_GET_NONE);
    const auto outside = [&](auto v, const GeData* low, const GeData* high, auto limit) {
      if (held && current.GetType() == data.GetType() && current == data) return false;
      return (low && v < limit(*low)) || (high && v > limit(*high));
    };
    const auto refuse = [&](const std::string& expected) {
      const std::string name = described.settings->GetString(DESC_NAME).GetUtf8();
      return FormatError(where + ": parameter " + std::to_string(id) + (name.empty() ? "" : " \"" + name + "\"") +
                         " of \"" + element->GetName().GetUtf8() + "\" takes " + expected + ", not " + Shown(value));
    };
    const bool isLink = value.is_object() && ((value.contains("link") && (value.size() == 1 || (value.size() == 2 && value.contains("graph")))) ||
                                              (value.contains("linkId") && value.size() == 1));
    const Int32 type = data.GetType();
    const bool whole = type == DA_LONG || type == DA_LLONG;
    switch (described.dtype) {
      case DTYPE_BOOL:
        if (whole && (data.GetInt64() == 0 || data.GetInt64() == 1)) return data;
        throw refuse("true or false");
      case DTYPE_LONG: {
        if (type != DA_LONG) throw refuse("a whole number");
        const Int32 v = data.GetInt32();
        const GeData* low = described.settings->GetDataPointer(DESC_MIN);
        const GeData* high = described.settings->GetDataPointer(DESC_MAX);
        if (outside(static_cast<Int64>(v), low, high, [](const GeData& d) { return d.GetInt64(); }))
          throw refuse("a whole number from " + (low ? std::to_string(low->GetInt64()) : std::string("any")) + " to " +
                       (high ? std::to_string(high->GetInt64()) : std::string("any")));
        return data;
      }
      case DTYPE_REAL: {
        if (!whole && type != DA_REAL) throw refuse("a number");
        const Float v = data.GetFloat();
        const GeData* low = described.settings->GetDataPointer(DESC_MIN);
        const GeData* high = described.settings->GetDataPointer(DESC_MAX);
        if (held && current.GetType() == DA_REAL && current.GetFloat() == v) return GeData(v);
        if (outside(v, low, high, [](const GeData& d) { return d.GetFloat(); }))
          throw refuse("a number from " + (low ? hostapp::LimitText(low->GetFloat()) : std::string("any")) + " to " +
                       (high ? hostapp::LimitText(high->GetFloat()) : std::string("any")));
        return GeData(v);
      }
      case DTYPE_VECTOR:
      case DTYPE_COLOR:
        if (type != DA_VECTOR) throw refuse("[x, y, z]");
        return data;
      case DTYPE_STRING:
        if (type != DA_STRING && type != DA_FILENAME) throw refuse("a text");
        return data;
      case DTYPE_FILENAME:
        if (type == DA_STRING) return GeData(Filename(data.GetString()));
        if (type != DA_FILENAME) throw refuse("{\"file\": path}");
        return data;
      case DTYPE_TIME:
        if (type != DA_TIME) throw refuse("{\"frame\": n} or {\"seconds\": s}");
        return data;
      case DTYPE_MATRIX:
        if (type != DA_MATRIX) throw refuse("{\"matrix\": {...}}");
        return data;
      case DTYPE_BASELISTLINK:
        if (!isLink) throw refuse("{\"link\": name}");
        return data;
      default:
        // A parameter of a registered data type takes a value of a registered data type
        // ({"data": ...}, or a form of its own such as "profile"; the element may keep
        // another such type than its description names) or a container: a number, a text
        // or a link in its place would reach the element as a value it cannot read.
        if (described.dtype >= DA_CUSTOMDATATYPE && described.dtype != DTYPE_SEPARATOR && type < DA_CUSTOMDATATYPE &&
            type != DA_CONTAINER)
          throw refuse("a value of data type " + std::to_string(described.dtype) + " ({\"data\": {\"type\": " +
                       std::to_string(described.dtype) + ", \"bytes\": base64}})");
        return data;
    }
  }

  // A parameter the element's description leaves out takes values of the kind the element
  // holds there (a cube's size, 1100, is a vector): "big" there was once kept as a text and the
  // cube drawn at its default size. Nothing when the element holds no value of a plain kind.
  static std::optional<Described> HeldKind(BaseList2D* element, Int32 id) {
    GeData current;
    if (!element->GetParameter(DescID(id), current, DESCFLAGS_GET_NONE)) return std::nullopt;
    switch (current.GetType()) {
      case DA_LONG: case DA_REAL: case DA_TIME: case DA_VECTOR: case DA_MATRIX: case DA_STRING: case DA_FILENAME:
      case DA_ALIASLINK: {
        Described held;
        held.dtype = current.GetType();  // these kinds share their numbers with the description's types
        return held;
      }
      default: return std::nullopt;
    }
  }

  // Whether the element holds a value under the id (its description may not list it).
  static bool HoldsParameter(BaseList2D* element, Int32 id) {
    if (host_scene::IsMissingPluginElement(element)) return true;  // holds what its file held, unchecked
    GeData current;
    return element->GetParameter(DescID(id), current, DESCFLAGS_GET_NONE) && !current.IsNil();
  }

  static Int32 ParameterId(const std::string& key, const std::string& where) {
    try {
      std::size_t used = 0;
      const long long id = std::stoll(key, &used, 10);
      if (used == key.size() && id >= INT32_MIN && id <= INT32_MAX) return static_cast<Int32>(id);
    } catch (...) {
    }
    throw FormatError(where + ": parameter keys must be numeric ids, found \"" + key + "\"");
  }

  void FillContainer(BaseContainer& bc, const ValuePlace& place, const json& values, const std::string& where, int depth) {
    if (!values.is_object()) throw FormatError(where + ": expected an object of id → value");
    for (const auto& [key, value] : values.items()) {
      const Int32 id = ParameterId(key, where);
      const GeData data = ToData(place.Below(id), value, where + "." + key, depth);
      if (!data.IsNil()) bc.SetData(id, data);
    }
  }

  // The container that holds an element's parameters: a graph node's operator settings,
  // else its data.
  static BaseContainer* ContainerOf(BaseList2D* element) {
    if (auto* node = dynamic_cast<GvNode*>(element)) return node->GetOpContainerInstance();
    return element->GetDataInstance();
  }

  static void SetDefaults(BaseList2D* element, const DescribedParameters& described) {
    hostapp::SetDescribedDefaults(element, described);
  }

  // A document the host's save wrote ("stored": true) holds its elements' stored values,
  // reactions to edits included: they are restored into the elements' containers as the
  // host's loader restores a file. Other documents edit them through the parameter interface,
  // so that the elements react as to a user's edits. An object's position, rotation and
  // scale are always set through it (the object keeps them apart from its container).
  bool stored = false;

  // An element's own data: its plug-in's data, its user data entries, its parameters' states
  // and its parameters, then the values of its user data.
  void SetParameters(BaseList2D* element, const json& node, const std::string& where) {
    TakePluginData(element, node, where);
    const std::vector<UserDataValue> userValues = BuildUserData(element, node, where);
    BuildStates(element, node, where);
    SetOwnParameters(element, node, where);
    for (const UserDataValue& value : userValues) SetUserDataValue(element, value);
  }

  // Data types of user data entries by name; a document may give the type's id instead.
  static const std::map<std::string, Int32>& UserDataTypeNames() {
    static const std::map<std::string, Int32> names = {
        {"bool", DTYPE_BOOL},   {"integer", DTYPE_LONG},        {"float", DTYPE_REAL}, {"vector", DTYPE_VECTOR},
        {"color", DTYPE_COLOR}, {"text", DTYPE_STRING},         {"file", DTYPE_FILENAME}, {"time", DTYPE_TIME},
        {"matrix", DTYPE_MATRIX}, {"link", DTYPE_BASELISTLINK},
    };
    return names;
  }

  struct UserDataValue {
    Int32 entry;  // the entry's id, under ID_USERDATA
    Described described;
    json value;
    std::string where;
  };

  // "userData": [{"id", "type", "name", "settings", "value"}]: the element's user data entries
  // as the host's user data manager adds them, each with its data type's settings, its name
  // and further settings, under its id ("id", growing from entry to entry; else the next one).
  // Their values (an entry's "value", or the element's parameter 700, ID_USERDATA, as a saved
  // document holds them) are set after the element's parameters.
  std::vector<UserDataValue> BuildUserData(BaseList2D* element, const json& node, const std::string& where) {
    std::vector<UserDataValue> values;
    const json& list = ListOf(node, "userData", where);
    if (list.empty()) return values;
    DynamicDescription* entries = element->GetDynamicDescription();
    if (!entries) throw FormatError(where + ".userData: the element takes no user data");
    Int32 last = 0;
    void* handle = entries->BrowseInit();
    DescID id;
    while (entries->BrowseGetNext(handle, &id, nullptr)) last = std::max(last, id[1].id);
    entries->BrowseFree(handle);
    BaseContainer* data = element->GetDataInstance();
    if (!data->GetContainerInstance(ID_USERDATA)) data->SetContainer(ID_USERDATA, BaseContainer(ID_USERDATA));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = where + ".userData[" + std::to_string(i) + "]";
      const json& entry = list[i];
      if (!entry.is_object()) throw FormatError(at + ": expected an object with a \"type\"");
      WarnUnknownKeys(entry, {"id", "type", "name", "settings", "value"}, at);
      Int32 type = 0;
      if (entry.contains("type") && entry["type"].is_string()) {
        const auto found = UserDataTypeNames().find(entry["type"].get<std::string>());
        if (found == UserDataTypeNames().end()) {
          std::string known;
          for (const auto& [name, unused] : UserDataTypeNames()) known += (known.empty() ? "" : ", ") + name;
          throw FormatError(at + ".type: unknown data type \"" + entry["type"].get<std::string>() + "\" (" + known + ")");
        }
        type = found->second;
      } else if (entry.contains("type") && entry["type"].is_number_integer() && entry["type"].get<Int64>() > 0 &&
                 entry["type"].get<Int64>() <= INT32_MAX) {
        type = entry["type"].get<Int32>();
      } else {
        throw FormatError(at + ".type: expected a data type's name or id");
      }
      BaseContainer settings = GetCustomDataTypeDefault(type);
      if (entry.contains("settings")) {
        // The settings are the entry's own: a link there would outlive the container it is read into.
        const std::size_t linksBefore = links.size(), listsBefore = lists.size();
        ValuePlace place;
        place.settings = &settings;
        FillContainer(settings, place, entry["settings"], at + ".settings", 0);
        if (links.size() != linksBefore || lists.size() != listsBefore) throw FormatError(at + ".settings: takes no links");
      }
      if (entry.contains("name")) {
        if (!entry["name"].is_string()) throw FormatError(at + ".name: expected a text");
        settings.SetString(DESC_NAME, String(entry["name"].get<std::string>()));
      }
      Int32 wanted = last + 1;
      if (entry.contains("id")) {
        const json& given = entry["id"];
        if (!given.is_number_integer() || given.get<Int64>() <= last || given.get<Int64>() > INT32_MAX)
          throw FormatError(at + ".id: expected an id above " + std::to_string(last) + " (ids grow from entry to entry)");
        wanted = given.get<Int32>();
      }
      // The entries' ids are the host's to give, one after the other: ids a document skips
      // are given and taken back, as entries a user added and removed.
      DescID made;
      for (;;) {
        made = entries->Alloc(settings);
        if (made.GetDepth() != 2) throw FormatError(at + ".type: not a data type of user data");
        if (made[1].id >= wanted) break;
        entries->Remove(made);
      }
      last = made[1].id;
      if (entry.contains("value")) {
        Described described;
        described.dtype = type;
        described.settings = settings;
        values.push_back({last, described, entry["value"], at + ".value"});
      }
    }
    return values;
  }

  void SetUserDataValue(BaseList2D* element, const UserDataValue& value) {
    ValuePlace place;
    place.element = element;
    place.owner = element;
    place.path = {ID_USERDATA, value.entry};
    GeData data = ToData(place, value.value, value.where);
    if (data.IsNil()) return;  // a link, set once every element exists
    data = Fitted(element, value.entry, {value.described.dtype, &value.described.settings}, data, value.value, value.where);
    SetValue(place, data);
  }

  // A parameter's id by its levels, "1000" or "700.2".
  static DescID DescIdOf(const std::string& text, const std::string& where) {
    DescID id;
    std::size_t start = 0;
    for (;;) {
      const std::size_t dot = text.find('.', start);
      id.PushId(DescLevel(ParameterId(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start), where)));
      if (dot == std::string::npos) return id;
      start = dot + 1;
    }
  }

  // "states": {"1000": ["locked"], "700.1": ["hidden"]}: the attribute manager's state of
  // each parameter named, as the element keeps it.
  static void BuildStates(BaseList2D* element, const json& node, const std::string& where) {
    if (!node.contains("states")) return;
    const json& states = node["states"];
    if (!states.is_object()) throw FormatError(where + ".states: expected an object of parameter id → [\"locked\", \"hidden\"]");
    for (const auto& [key, flags] : states.items()) {
      const std::string at = where + ".states." + key;
      const DescID id = DescIdOf(key, at);
      if (!flags.is_array()) throw FormatError(at + ": expected a list of \"locked\" and \"hidden\"");
      Int32 state = DESCIDSTATE_NONE;
      for (const json& flag : flags) {
        const std::string text = flag.is_string() ? flag.get<std::string>() : std::string();
        if (text == "locked") state |= DESCIDSTATE_LOCKED;
        else if (text == "hidden") state |= DESCIDSTATE_HIDDEN;
        else throw FormatError(at + ": expected \"locked\" or \"hidden\", not " + Shown(flag));
      }
      element->SetDescIDState(id, static_cast<DESCIDSTATE>(state));
    }
  }

  void SetOwnParameters(BaseList2D* element, const json& node, const std::string& where) {
    const DescribedParameters described = DescribedParametersOf(element);
    // A placeholder keeps the values the file held, no more.
    if (!host_scene::IsMissingPluginElement(element)) SetDefaults(element, described);
    if (!node.contains("parameters")) return;
    const json& values = node["parameters"];
    if (!values.is_object()) throw FormatError(where + ".parameters: expected an object of id → value");
    const bool isObject = dynamic_cast<BaseObject*>(element) != nullptr;
    const std::size_t linksBefore = links.size();
    std::vector<Edit> edits;
    // A save writes back what the document stated, as it was written.
    std::vector<Int32> stated;
    stated.reserve(values.size());
    for (const auto& [key, value] : values.items()) {
      const std::string at = where + ".parameters." + key;
      const Int32 id = ParameterId(key, at);
      stated.push_back(id);
      const bool placement = isObject && (id == ID_BASEOBJECT_REL_POSITION || id == ID_BASEOBJECT_REL_ROTATION ||
                                          id == ID_BASEOBJECT_REL_SCALE);
      // A graph node's switch is the node's own, not its operator's (SetParameter puts it there).
      const bool nodeSwitch = id == GV_NODE_ENABLE && dynamic_cast<GvNode*>(element);
      // A placeholder of a missing plug-in's object holds its values as the file held them:
      // nothing is there to react to them as to an edit.
      const bool restored = stored || host_scene::IsMissingPluginElement(element);
      BaseContainer* restore = restored && !placement && !nodeSwitch ? ContainerOf(element) : nullptr;
      // A saved document leaves out the values a new element holds and writes null for one of
      // them the element did not hold: the loaded element does not hold it either.
      if (restore && value.is_null() && stored) {
        restore->RemoveData(id);
        continue;
      }
      ValuePlace place;
      place.owner = element;
      if (restore) place.settings = restore;
      else place.element = element;
      GeData data = ToData(place.Below(id), value, at);
      // A stored value of a registered data type is restored as the save wrote it, as a
      // host's loader restores a file: the description may still name another type until the
      // plug-in has read settings this same document carries (a renderer's metadata in its
      // search path), and checking against it made a saved document impossible to open again.
      const bool storedCustom = restore && value.is_object() && value.contains("data") &&
                                data.GetType() >= DA_CUSTOMDATATYPE;
      if (const hostapp::DescribedEntry* found = described.Find(id); found && !storedCustom)
        data = Fitted(element, id, *found, data, value, at);
      else if (const std::optional<Described> held = storedCustom ? std::nullopt : HeldKind(element, id))
        data = Fitted(element, id, {held->dtype, &held->settings}, data, value, at);
      if (data.IsNil()) continue;
      if (restore) restore->SetData(id, data);
      else edits.push_back({id, data, at});
    }
    host_documents_json::NoteStatedValues(element, std::move(stated));
    const bool linksOwnParameters =
        std::any_of(links.begin() + static_cast<std::ptrdiff_t>(linksBefore), links.end(),
                    [element](const PendingLink& link) { return IsParameterLink(link, element); });
    if (linksOwnParameters) editsAfterLinks.push_back({element, std::move(edits)});
    else ApplyEdits(element, edits);
  }

  // A link that is a parameter of the element itself (not a value inside one of its containers).
  static bool IsParameterLink(const PendingLink& link, const BaseList2D* element) {
    return link.place.element == element && link.place.path.size() == 1;
  }

  static void ApplyEdits(BaseList2D* element, const std::vector<Edit>& edits) {
    for (const Edit& edit : edits) element->SetParameter(DescID(edit.id), edit.value, DESCFLAGS_SET_NONE);
    KeepEditedValues(element, edits);
  }

  // Whether the element holds the value given (a whole number where a Bool or a Float was
  // given, a text where a file was, count as the same).
  static bool Holds(BaseList2D* element, const Edit& edit) {
    GeData held;
    if (!element->GetParameter(DescID(edit.id), held, DESCFLAGS_GET_NONE)) return false;
    if (held == edit.value) return true;
    const Int32 a = held.GetType();
    const Int32 b = edit.value.GetType();
    const auto number = [](Int32 type) { return type == DA_LONG || type == DA_LLONG || type == DA_REAL; };
    const auto text = [](const GeData& value) {
      return value.GetType() == DA_FILENAME ? value.GetFilename().GetString() : value.GetString();
    };
    if (number(a) && number(b)) return held.GetFloat() == edit.value.GetFloat();
    if ((a == DA_STRING || a == DA_FILENAME) && (b == DA_STRING || b == DA_FILENAME)) return text(held) == text(edit.value);
    return false;
  }

  // The keys of "parameters" are applied in the order they are read (the order of their
  // ids as texts), each as a user's edit, and an edit may reset what an earlier one set (a
  // shader node's type, chosen after a value of that type, writes the type's defaults): a
  // value that was reset is set again, as a user edits a node after choosing its kind, and one
  // that still does not stand is named with its place. A value set again may depend on another
  // one set again after it (a lock the type reset, then switched off again): the values are set
  // again while fewer and fewer stay lost.
  static void KeepEditedValues(BaseList2D* element, const std::vector<Edit>& edited) {
    const auto lost = [&] {
      std::vector<const Edit*> list;
      for (const Edit& edit : edited)
        if (!Holds(element, edit)) list.push_back(&edit);
      return list;
    };
    std::vector<const Edit*> reset = lost();
    if (reset.empty()) return;
    for (std::size_t before = edited.size() + 1; !reset.empty() && reset.size() < before;) {
      before = reset.size();
      for (const Edit* edit : reset) element->SetParameter(DescID(edit->id), edit->value, DESCFLAGS_SET_NONE);
      reset = lost();
    }
    for (const Edit& edit : edited)
      if (!Holds(element, edit))
        GePrint(String("Warning: " + edit.where + ": parameter " + std::to_string(edit.id) + " of \"" +
                       element->GetName().GetUtf8() + "\" does not keep the value given: another value of the element " +
                       "changes it"));
  }

  // {"level": n, "bytes": base64}: what the element's plug-in wrote of its own.
  void TakePluginData(BaseList2D* element, const json& node, const std::string& where) {
    if (!node.contains("pluginData")) return;
    const json& entry = node["pluginData"];
    const std::string at = where + ".pluginData";
    if (!entry.is_object() || !entry.contains("level") || !entry["level"].is_number_integer() || !entry.contains("bytes") ||
        !entry["bytes"].is_string() || entry["level"].get<Int64>() < 0 || entry["level"].get<Int64>() > INT32_MAX)
      throw FormatError(at + ": expected {\"level\": n, \"bytes\": base64}");
    WarnUnknownKeys(entry, {"level", "bytes"}, at);
    const bool placeholder = host_scene::IsMissingPluginElement(element);
    if (!element->GetNodeData() && !placeholder) throw FormatError(at + ": the element has no plug-in to read it");
    PendingPluginData pending{element, entry["level"].get<Int32>(), {}, at};
    if (!hostapp::DecodeBase64(entry["bytes"].get<std::string>(), pending.bytes)) throw FormatError(at + ".bytes: not base64");
    // The data of a plug-in that is not installed is kept unread, to be written back.
    if (placeholder)
      host_scene::KeepMissingPluginData(element, {pending.level, std::move(pending.bytes)});
    else
      pluginData.push_back(std::move(pending));
  }

  void ReadPluginData() {
    for (const PendingPluginData& pending : pluginData) {
      HyperFile file(pending.bytes);
      if (!pending.element->GetNodeData()->Read(pending.element, &file, pending.level))
        throw FormatError(pending.where + ": the plug-in could not read its data");
    }
  }

  // The "active" or "selected" mark of an element: it joins the document's selection (the
  // first selected of its kind is the active one).
  static bool Marked(const json& node, const std::string& where) {
    bool marked = false;
    for (const char* key : {"active", "selected"}) {
      if (!node.contains(key)) continue;
      if (!node[key].is_boolean()) throw FormatError(where + "." + key + ": expected true or false");
      marked = marked || node[key].get<bool>();
    }
    return marked;
  }

  static void SetName(BaseList2D* element, const json& node, const std::string& where) {
    if (!node.contains("name")) return;
    if (!node["name"].is_string()) throw FormatError(where + ".name: expected a text");
    element->SetName(String(node["name"].get<std::string>()));
  }

  // A key the host does not read (a misspelt "paramters") would leave the element as if it
  // were not there: each gets a console line naming its place.
  static void WarnUnknownKeys(const json& node, std::initializer_list<std::string_view> known, const std::string& where) {
    if (!node.is_object()) return;
    for (const auto& item : node.items())
      if (std::find(known.begin(), known.end(), item.key()) == known.end())
        GePrint(String("Warning: " + (where.empty() ? std::string() : where + ".") + item.key() + ": unknown key, ignored"));
  }

  static const json& ListOf(const json& node, const char* key, const std::string& where) {
    static const json empty = json::array();
    if (!node.contains(key)) return empty;
    if (!node[key].is_array()) throw FormatError(where + "." + key + ": expected a list");
    return node[key];
  }

  void BuildPolygon(PolygonObject* poly, const json& node, const std::string& where) {
    const json& points = ListOf(node, "points", where);
    const json& polygons = ListOf(node, "polygons", where);
    poly->ResizeObject(static_cast<Int32>(points.size()), static_cast<Int32>(polygons.size()));
    Vector* p = poly->GetPointW();
    for (std::size_t i = 0; i < points.size(); ++i)
      p[i] = ToVector(points[i], where + ".points[" + std::to_string(i) + "]");
    CPolygon* f = poly->GetPolygonW();
    for (std::size_t i = 0; i < polygons.size(); ++i) {
      const json& q = polygons[i];
      const std::string at = where + ".polygons[" + std::to_string(i) + "]";
      if (!q.is_array() || q.size() < 3 || q.size() > 4) throw FormatError(at + ": expected [a, b, c] or [a, b, c, d]");
      Int32 corner[4];
      for (std::size_t k = 0; k < q.size(); ++k) {
        if (!q[k].is_number_integer() || q[k].get<Int64>() < 0 || q[k].get<Int64>() >= static_cast<Int64>(points.size()))
          throw FormatError(at + ": point index out of range");
        corner[k] = q[k].get<Int32>();
      }
      f[i] = q.size() == 3 ? CPolygon(corner[0], corner[1], corner[2]) : CPolygon(corner[0], corner[1], corner[2], corner[3]);
    }
  }

  std::vector<Vector> Vectors(const json& node, const char* key, const std::string& where) {
    const json& list = ListOf(node, key, where);
    std::vector<Vector> out;
    for (std::size_t i = 0; i < list.size(); ++i)
      out.push_back(ToVector(list[i], where + "." + key + "[" + std::to_string(i) + "]"));
    return out;
  }

  // A spline's points and its segments: point counts, or {"count", "closed"} records.
  void BuildSpline(SplineObject* spline, const json& node, const std::string& where) {
    const std::vector<Vector> points = Vectors(node, "points", where);
    spline->ResizePoints(static_cast<Int32>(points.size()));
    std::copy(points.begin(), points.end(), spline->GetPointW());
    const json& list = ListOf(node, "segments", where);
    if (list.empty()) return;
    std::vector<Segment> segments;
    Int64 total = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = where + ".segments[" + std::to_string(i) + "]";
      WarnUnknownKeys(list[i], {"count", "closed"}, at);
      const json& count = list[i].is_object() ? list[i].value("count", json()) : list[i];
      if (!count.is_number_integer() || count.get<Int64>() < 1) throw FormatError(at + ": expected a point count of at least 1");
      segments.push_back({count.get<Int32>(), list[i].is_object() && list[i].value("closed", false)});
      total += count.get<Int64>();
    }
    if (total != static_cast<Int64>(points.size()))
      throw FormatError(where + ".segments: the counts add up to " + std::to_string(total) + ", not the " +
                        std::to_string(points.size()) + " points");
    spline->SetSegments(segments);
  }

  // A particle group's particles: its points, with the particle system's id of each (in
  // order, 0, 1, ..., unless "particleIds" lists them, one per point).
  void BuildParticleGroup(ParticleGroupObject* group, const json& node, const std::string& where) {
    const std::vector<Vector> points = Vectors(node, "points", where);
    group->ResizePoints(static_cast<Int32>(points.size()));
    std::copy(points.begin(), points.end(), group->GetPointW());
    std::vector<Int32> ids(points.size());
    const json& given = ListOf(node, "particleIds", where);
    if (!given.empty() && given.size() != points.size())
      throw FormatError(where + ".particleIds: " + std::to_string(given.size()) + " ids for " + std::to_string(points.size()) +
                        " points");
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (given.empty()) {
        ids[i] = static_cast<Int32>(i);
        continue;
      }
      if (!given[i].is_number_integer() || given[i].get<Int64>() < 0 || given[i].get<Int64>() > std::numeric_limits<Int32>::max())
        throw FormatError(where + ".particleIds[" + std::to_string(i) + "]: expected an id from 0 to 2147483647");
      ids[i] = given[i].get<Int32>();
    }
    group->SetParticleIds(ids);
  }

  // The particle system's groups (nested under "groups") and their particles: "matrix" or
  // "position", "alive" (true), "velocity", "size", "mass", "scale", "color" and "age" (seconds).
  // The document's Substance assets as the host's Substance library read their files: each
  // {"name", "selected", "graphs": [{"name", "outputs": [{"uid", "name", "type", "color"}]}]}.
  void BuildSubstances(const json& list) {
    for (std::size_t i = 0; i < list.size(); ++i) BuildSubstance(list[i], "substances[" + std::to_string(i) + "]");
  }

  // One asset, inserted last in the document's list (and kept in lastSubstance, so that a caller
  // can take a half-built one out again).
  BaseList2D* BuildSubstance(const json& node, const std::string& at) {
    if (!node.is_object()) throw FormatError(at + ": expected an object");
    WarnUnknownKeys(node, {"name", "selected", "graphs"}, at);
    BaseList2D* asset = AllocSubstanceAsset();
    if (!asset || !InsertLastSubstance(doc, asset)) {
      BaseList2D::Free(asset);
      throw FormatError(at + ": no Substance asset could be made");
    }
    lastSubstance = asset;
    SetName(asset, node, at);
    if (node.contains("selected")) {
      if (!node["selected"].is_boolean()) throw FormatError(at + ".selected: expected true or false");
      if (node["selected"].get<bool>()) asset->SetBit(BIT_ACTIVE);
    }
    std::vector<host_scene::SubstanceGraphData> graphs;
    const json& graphList = ListOf(node, "graphs", at);
    for (std::size_t g = 0; g < graphList.size(); ++g) {
      const std::string gat = at + ".graphs[" + std::to_string(g) + "]";
      const json& entry = graphList[g];
      if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
        throw FormatError(gat + ": expected an object with a \"name\"");
      WarnUnknownKeys(entry, {"name", "outputs"}, gat);
      host_scene::SubstanceGraphData& graph = graphs.emplace_back();
      graph.name = entry["name"].get<std::string>();
      const json& outputs = ListOf(entry, "outputs", gat);
      for (std::size_t o = 0; o < outputs.size(); ++o) {
        const std::string oat = gat + ".outputs[" + std::to_string(o) + "]";
        const json& out = outputs[o];
        if (!out.is_object() || !out.contains("uid") || !out["uid"].is_number_integer() || out["uid"].get<Int64>() < INT32_MIN ||
            out["uid"].get<Int64>() > INT32_MAX)
          throw FormatError(oat + ": expected an object with a whole-number \"uid\"");
        WarnUnknownKeys(out, {"uid", "name", "type", "color"}, oat);
        host_scene::SubstanceOutputData& output = graph.outputs.emplace_back();
        output.uid = out["uid"].get<Int32>();
        if (out.contains("name")) {
          if (!out["name"].is_string()) throw FormatError(oat + ".name: expected a text");
          output.name = out["name"].get<std::string>();
        }
        if (out.contains("type")) {
          if (!out["type"].is_number_integer() || out["type"].get<Int64>() < -1 || out["type"].get<Int64>() > INT32_MAX)
            throw FormatError(oat + ".type: expected an output type from -1");
          output.type = out["type"].get<Int32>();
        }
        if (out.contains("color")) output.color = ToVector(out["color"], oat + ".color");
      }
    }
    host_scene::SetSubstanceAssetGraphs(asset, graphs);
    return asset;
  }

  void BuildParticleGroups(const json& list, TP_PGroup* parent, const std::string& where) {
    if (list.empty()) return;
    auto* system = dynamic_cast<TP_MasterSystem*>(doc->FindSceneHook(ID_THINKINGPARTICLES));
    if (!system) throw FormatError(where + ": the document has no particle system");
    const NestingLevel level(nesting, where);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = where + "[" + std::to_string(i) + "]";
      const json& node = list[i];
      if (!node.is_object() || !node.contains("name") || !node["name"].is_string())
        throw FormatError(at + ": expected an object with a \"name\"");
      WarnUnknownKeys(node, {"name", "particles", "groups"}, at);
      TP_PGroup* group = system->AllocParticleGroup(String(node["name"].get<std::string>()), parent);
      const json& particles = ListOf(node, "particles", at);
      for (std::size_t k = 0; k < particles.size(); ++k) {
        const std::string pat = at + ".particles[" + std::to_string(k) + "]";
        const json& p = particles[k];
        if (!p.is_object()) throw FormatError(pat + ": expected an object");
        WarnUnknownKeys(p, {"matrix", "position", "alive", "velocity", "size", "mass", "scale", "color", "age"}, pat);
        Matrix m = p.contains("matrix") ? ToMatrix(p["matrix"], pat + ".matrix") : Matrix();
        if (p.contains("position")) m.off = ToVector(p["position"], pat + ".position");
        const Int32 id = system->AllocParticle(group, m);
        if (p.contains("alive")) {
          if (!p["alive"].is_boolean()) throw FormatError(pat + ".alive: expected true or false");
          system->SetAlive(id, p["alive"].get<bool>());
        }
        if (p.contains("velocity")) system->SetVelocity(id, ToVector(p["velocity"], pat + ".velocity"));
        if (p.contains("size")) system->SetSize(id, FloatOf(p["size"], pat + ".size"));
        if (p.contains("mass")) system->SetMass(id, FloatOf(p["mass"], pat + ".mass"));
        if (p.contains("scale")) system->SetScale(id, ToVector(p["scale"], pat + ".scale"));
        if (p.contains("color")) system->SetColor(id, ToVector(p["color"], pat + ".color"));
        if (p.contains("age")) system->SetAge(id, BaseTime(FloatOf(p["age"], pat + ".age")));
      }
      BuildParticleGroups(ListOf(node, "groups", at), group, at + ".groups");
    }
  }

  // A multi-instance's matrices, one per instance.
  void BuildInstances(InstanceObject* instance, const json& node, const std::string& where) {
    const json& list = ListOf(node, "instances", where);
    std::vector<Matrix> matrices;
    for (std::size_t i = 0; i < list.size(); ++i)
      matrices.push_back(ToMatrix(list[i], where + ".instances[" + std::to_string(i) + "]"));
    if (!matrices.empty()) instance->SetInstances(matrices);
  }

  // The strands a hair object's library generates: guides of "segments" segments, their
  // points guide after guide, and the thickness from "root" to "tip".
  void BuildHair(BaseObject* hair, const json& node, const std::string& where) {
    if (!node.contains("guides")) return;
    const json& guides = node["guides"];
    const std::string at = where + ".guides";
    if (!guides.is_object()) throw FormatError(at + ": expected an object");
    WarnUnknownKeys(guides, {"segments", "points", "root", "tip"}, at);
    const json segments = guides.value("segments", json());
    if (!segments.is_number_integer() || segments.get<Int64>() < 1 || segments.get<Int64>() > 100000)
      throw FormatError(at + ".segments: expected a segment count of at least 1");
    const std::vector<Vector> points = Vectors(guides, "points", at);
    if (points.size() % static_cast<std::size_t>(segments.get<Int64>() + 1) != 0)
      throw FormatError(at + ".points: expected segments + 1 points per guide");
    const bool thickness = guides.contains("root") || guides.contains("tip");
    const auto number = [&](const char* key) {
      if (!guides.contains(key)) return 0.0;
      if (!guides[key].is_number()) throw FormatError(at + "." + key + ": expected a number");
      return guides[key].get<double>();
    };
    hosttest::SetHairStrands(hair, segments.get<Int32>(), points, {}, thickness, number("root"), number("tip"));
  }

  void BuildTags(BaseObject* op, const json& node, const std::string& where) {
    const json& tags = ListOf(node, "tags", where);
    BaseTag* pred = nullptr;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      const std::string at = where + ".tags[" + std::to_string(i) + "]";
      WarnUnknownKeys(tags[i], {"type", "name", "id", "shaders", "parameters", "userData", "states", "tracks", "active", "selected", "material", "values", "colors", "polygonColors", "elements", "pluginData"}, at);
      const Int32 type = TypeOf(tags[i], at);
      BaseTag* tag = BaseTag::Alloc(type);
      if (!tag && !host_registry::FindElementType(type)) {
        // As an object of a plug-in that is not installed: kept as a placeholder, and named.
        tag = host_scene::AllocMissingPluginTag(type);
        NameMissingPluginElement(tags[i], "a tag", type, at);
      }
      if (!tag) throw FormatError(at + ".type: " + UnmadeType(type, PLUGINTYPE_TAG, "a tag type"));
      Built();
      op->InsertTag(tag, pred);
      pred = tag;
      SetName(tag, tags[i], at);
      Identify(tag, tags[i], at);
      ReplaceShaders(tag, tags[i], at);
      SetParameters(tag, tags[i], at);
      BuildTracks(tag, tags[i], at);
      if (Marked(tags[i], at)) doc->SetActiveTag(tag, SELECTION_ADD);
      if (tags[i].contains("material")) {
        auto* textureTag = type == Ttexture ? static_cast<TextureTag*>(tag) : nullptr;
        if (!textureTag || !tags[i]["material"].is_string())
          throw FormatError(at + ".material: only texture tags name a material");
        tagMaterials.push_back({textureTag, tags[i]["material"].get<std::string>(), at + ".material"});
      }
      if (tags[i].contains("values")) SetVertexMapValues(tag, tags[i]["values"], at + ".values");
      if (tags[i].contains("elements")) SetSelectedElements(tag, tags[i]["elements"], at + ".elements");
      if (tags[i].contains("colors") || tags[i].contains("polygonColors")) SetVertexColors(tag, tags[i], at);
    }
  }

  // An RGBA colour, [r, g, b] (opaque) or [r, g, b, a].
  static ColorA32 ColorOf(const json& value, const std::string& where) {
    if (!value.is_array() || value.size() < 3 || value.size() > 4)
      throw FormatError(where + ": expected [r, g, b] or [r, g, b, a]");
    Float32 c[4] = {0, 0, 0, 1};
    for (std::size_t k = 0; k < value.size(); ++k) {
      if (!value[k].is_number()) throw FormatError(where + ": expected [r, g, b] or [r, g, b, a]");
      c[k] = static_cast<Float32>(FloatOf(value[k], where));
    }
    return ColorA32(c[0], c[1], c[2], c[3]);
  }

  // A vertex colour tag's colours: "colors", one per point of its object in point order, or
  // "polygonColors", the four corner colours (a, b, c, d) of each polygon.
  void SetVertexColors(BaseTag* tag, const json& node, const std::string& where) {
    if (tag->GetType() != Tvertexcolor) throw FormatError(where + ": only vertex colour tags take colours");
    if (node.contains("colors") && node.contains("polygonColors"))
      throw FormatError(where + ": a vertex colour tag holds \"colors\" per point or \"polygonColors\", not both");
    auto* colors = static_cast<VertexColorTag*>(tag);
    const bool perPoint = node.contains("colors");
    const std::string at = where + (perPoint ? ".colors" : ".polygonColors");
    const json& list = node[perPoint ? "colors" : "polygonColors"];
    if (!list.is_array()) throw FormatError(at + ": expected a list of colours");
    colors->SetPerPointMode(perPoint, static_cast<Int32>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string item = at + "[" + std::to_string(i) + "]";
      if (perPoint) {
        colors->SetPointColor(static_cast<Int32>(i), ColorOf(list[i], item));
        continue;
      }
      if (!list[i].is_array() || list[i].size() != 4) throw FormatError(item + ": expected the colours of four corners");
      for (Int32 corner = 0; corner < 4; ++corner)
        colors->SetPolygonColor(static_cast<Int32>(i), corner, ColorOf(list[i][corner], item + "[" + std::to_string(corner) + "]"));
    }
  }

  // A selection tag's selected points, polygons or edges: their indices.
  void SetSelectedElements(BaseTag* tag, const json& elements, const std::string& where) {
    const Int32 type = tag->GetType();
    if (type != Tpolygonselection && type != Tpointselection && type != Tedgeselection)
      throw FormatError(where + ": only selection tags take elements");
    if (!elements.is_array()) throw FormatError(where + ": expected a list of indices");
    BaseSelect* select = static_cast<SelectionTag*>(tag)->GetBaseSelect();
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const json& index = elements[i];
      if (!index.is_number_integer() || index.get<Int64>() < 0 || index.get<Int64>() > 2147483647)
        throw FormatError(where + "[" + std::to_string(i) + "]: expected an index from 0");
      select->Select(index.get<Int32>());
    }
  }

  // A vertex map's weights, one number per point of its object, in point order.
  void SetVertexMapValues(BaseTag* tag, const json& values, const std::string& where) {
    if (tag->GetType() != Tvertexmap) throw FormatError(where + ": only vertex map tags take values");
    if (!values.is_array()) throw FormatError(where + ": expected a list of numbers, one per point");
    auto* map = static_cast<VariableTag*>(tag);
    map->Resize(static_cast<Int32>(values.size()));
    auto* weights = static_cast<Float32*>(map->GetLowlevelDataAddressW());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string at = where + "[" + std::to_string(i) + "]";
      if (!values[i].is_number()) throw FormatError(at + ": expected a number");
      weights[i] = static_cast<Float32>(FloatOf(values[i], at));
    }
  }

  // The graph-view network an element owns (its node branch), filled from "graph": nodes
  // with their type, name, place and parameters; connections from a node's output port to
  // an input port of another node ("to": null for a port of the network's root).
  void BuildGraph(BaseList2D* owner, const json& node, const std::string& where) {
    if (!node.contains("graph")) return;
    const std::string at = where + ".graph";
    const json& graph = node["graph"];
    if (!graph.is_object()) throw FormatError(at + ": expected an object with \"nodes\" and \"connections\"");
    WarnUnknownKeys(graph, {"nodes", "connections"}, at);
    maxon::BaseArray<BranchInfo> branches;
    owner->GetBranchInfo(branches, GETBRANCHINFO_NONE);
    GvNode* root = nullptr;
    for (Int i = 0; i < branches.GetCount(); ++i)
      if (branches[i].id == ID_GV_NODE && branches[i].head) root = static_cast<GvNode*>(branches[i].head->GetFirst());
    GvNodeMaster* master = root ? root->GetNodeMaster() : nullptr;
    if (!master) throw FormatError(at + ": the element owns no graph-view network");
    std::map<std::string, GvNode*> byName;
    const json& nodes = ListOf(graph, "nodes", at);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const std::string nat = at + ".nodes[" + std::to_string(i) + "]";
      const json& entry = nodes[i];
      if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
        throw FormatError(nat + ": expected an object with a \"name\"");
      WarnUnknownKeys(entry, {"type", "name", "position", "parameters", "shaders"}, nat);
      Built();
      const Vector place = entry.contains("position") ? ToVector(entry["position"], nat + ".position") : Vector();
      GvNode* gv = master->CreateNode(master->GetRoot(), TypeOf(entry, nat), nullptr, static_cast<Int32>(place.x),
                                      static_cast<Int32>(place.y));
      if (!gv) throw FormatError(nat + ".type: unknown graph-view operator");
      SetName(gv, entry, nat);
      SetParameters(gv, entry, nat);
      // After its values: a node's own shaders (a host-shader node's, made when its type is
      // chosen) give way to those the document lists.
      ReplaceShaders(gv, entry, nat);
      byName[entry["name"].get<std::string>()] = gv;
    }
    const json& connections = ListOf(graph, "connections", at);
    for (std::size_t i = 0; i < connections.size(); ++i) {
      const std::string cat = at + ".connections[" + std::to_string(i) + "]";
      const json& c = connections[i];
      WarnUnknownKeys(c, {"from", "to", "output", "input"}, cat);
      const auto nodeNamed = [&](const char* key) -> GvNode* {
        if (!c.contains(key) || c[key].is_null()) return master->GetRoot();
        const auto it = c[key].is_string() ? byName.find(c[key].get<std::string>()) : byName.end();
        if (it == byName.end()) throw FormatError(cat + "." + key + ": no graph node of that name");
        return it->second;
      };
      const auto portOf = [&](const char* key) {
        if (!c.contains(key) || !c[key].is_number_integer()) throw FormatError(cat + "." + key + ": expected a port id");
        return c[key].get<Int32>();
      };
      GvNode* from = nodeNamed("from");
      GvNode* to = nodeNamed("to");
      const Int32 outId = c.contains("output") ? portOf("output") : 0;
      const Int32 inId = portOf("input");
      GvPort* out = from->GetOutPortFirstMainID(outId);
      if (!out) out = from->AddPort(GV_PORT_OUTPUT, outId);
      // The network's result enters its root (a group) through the root's output ports.
      const GvPortIO side = to == master->GetRoot() ? GV_PORT_OUTPUT : GV_PORT_INPUT;
      GvPort* in = side == GV_PORT_OUTPUT ? to->GetOutPortFirstMainID(inId) : to->GetInPortFirstMainID(inId);
      if (!in) in = to->AddPort(side, inId);
      if (!out || !in || !to->CreateConnection(from, out, to, in)) throw FormatError(cat + ": the ports do not connect");
    }
  }

  // Animation tracks: "tracks": [{"id": [903, 1000], "keys": [{"frame": f, "value": v}]}].
  void BuildTracks(BaseList2D* element, const json& node, const std::string& where) {
    const json& tracks = ListOf(node, "tracks", where);
    const Int32 fps = doc->GetFps();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const std::string at = where + ".tracks[" + std::to_string(i) + "]";
      const json& t = tracks[i];
      if (!t.is_object() || !t.contains("id") || !t["id"].is_array() || t["id"].empty())
        throw FormatError(at + ".id: expected a list of description ids");
      WarnUnknownKeys(t, {"id", "keys"}, at);
      DescID id;
      for (const json& level : t["id"]) {
        if (!level.is_number_integer()) throw FormatError(at + ".id: expected whole numbers");
        id.PushId(DescLevel(level.get<Int32>()));
      }
      CTrack* track = CTrack::Alloc(element, id);
      if (!track || !InsertTrackSorted(element, track)) {
        CTrack::Free(track);
        throw FormatError(at + ".id: the element has a track of that id");
      }
      CCurve* curve = track->GetCurve(true);
      const json& keys = ListOf(t, "keys", at);
      for (std::size_t k = 0; k < keys.size(); ++k) {
        const json& key = keys[k];
        if (!key.is_object() || !key.contains("frame") || !key["frame"].is_number() || !key.contains("value") ||
            !key["value"].is_number())
          throw FormatError(at + ".keys[" + std::to_string(k) + "]: expected a frame and a value");
        const std::string kat = at + ".keys[" + std::to_string(k) + "]";
        WarnUnknownKeys(key, {"frame", "value"}, kat);
        CKey* made = curve->AddKey(BaseTime(FrameOf(key["frame"], kat + ".frame"), fps));
        if (!made) throw FormatError(kat + ": two keys at one frame");
        made->SetValue(curve, FloatOf(key["value"], kat + ".value"));
      }
    }
  }

  // Counts one level of nesting while it lives; past kMaxNesting the document is refused.
  struct NestingLevel {
    NestingLevel(int& depth, const std::string& where) : depth_(depth) {
      if (++depth_ > kMaxNesting) {
        --depth_;
        // The place of a deep level is long: the message names its start.
        throw FormatError(where.substr(0, where.find('.')) + ": elements nest deeper than " +
                          std::to_string(kMaxNesting) + " levels");
      }
    }
    ~NestingLevel() { --depth_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    int& depth_;
  };
  int nesting = 0;

  void BuildObjects(const json& list, BaseObject* parent, const std::string& where) {
    if (list.empty()) return;
    const NestingLevel level(nesting, where);
    BaseObject* pred = nullptr;
    for (std::size_t i = 0; i < list.size(); ++i) pred = BuildObject(list[i], parent, pred, where + "[" + std::to_string(i) + "]");
  }

  // The object that BuildObject inserted last, so that a caller can take it out again when
  // building it failed half-way.
  BaseObject* lastInserted = nullptr;
  // The Substance asset that BuildSubstance inserted last, likewise.
  BaseList2D* lastSubstance = nullptr;

  // An object's editor or render visibility: "on", "off" or "default" (its parent decides).
  static MODE ToVisibility(const json& value, const std::string& where) {
    if (value.is_string()) {
      const std::string text = value.get<std::string>();
      if (text == "on") return MODE_ON;
      if (text == "off") return MODE_OFF;
      if (text == "default") return MODE_UNDEF;
    }
    throw FormatError(where + ": expected \"on\", \"off\" or \"default\", not " + value.dump());
  }

  // The console line of an element kept as a placeholder of a plug-in that is not installed.
  static void NameMissingPluginElement(const json& node, const char* kind, Int32 type, const std::string& where) {
    const std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "";
    GePrint(String("Warning: " + where + ": \"" + name + "\" is " + kind + " of type " + std::to_string(type) +
                   ", which no installed plug-in provides; it is kept as it was"));
  }

  // Why an element of a registered type was not made: the type is of another kind, or its
  // plug-in refused.
  static std::string UnmadeType(Int32 type, PLUGINTYPE kind, const char* expected) {
    const PluginRegistration* registration = host_registry::FindElementType(type);
    return std::to_string(type) + (registration && registration->type != kind ? std::string(" is not ") + expected
                                                                               : std::string(": its plug-in could not make it"));
  }

  // One object with its tags and children, inserted under parent after pred (first when null).
  BaseObject* BuildObject(const json& node, BaseObject* parent, BaseObject* pred, const std::string& at) {
    if (!node.is_object()) throw FormatError(at + ": expected an object");
    WarnUnknownKeys(node, {"type", "name", "id", "shaders", "matrix", "position", "rotation", "scale", "points", "polygons", "segments",
                           "instances", "guides", "particleIds", "parameters", "userData", "states", "rotationOrder", "pluginData", "tags", "graph", "tracks", "active", "selected",
                           "editor", "render", "children"},
                    at);
    const Int32 type = TypeOf(node, at);
    BaseObject* op = BaseObject::Alloc(type);
    if (!op && !host_registry::FindElementType(type)) {
      // A type no installed plug-in registers: the host keeps the object as a placeholder
      // with what the file holds of it, and says so.
      op = host_scene::AllocMissingPluginObject(type);
      NameMissingPluginElement(node, "an object", type, at);
    }
    if (!op) throw FormatError(at + ".type: " + UnmadeType(type, PLUGINTYPE_OBJECT, "an object type"));
    Built();
    doc->InsertObject(op, pred ? nullptr : parent, pred);
    lastInserted = op;
    SetName(op, node, at);
    Identify(op, node, at);
    ReplaceShaders(op, node, at);
    if (node.contains("matrix")) op->SetMl(ToMatrix(node["matrix"], at + ".matrix"));
    if (node.contains("position")) op->SetRelPos(ToVector(node["position"], at + ".position"));
    if (node.contains("rotation")) {
      const Vector hpb = ToVector(node["rotation"], at + ".rotation");
      op->SetRelRot(Vector(DegToRad(hpb.x), DegToRad(hpb.y), DegToRad(hpb.z)));
    }
    if (node.contains("scale")) op->SetRelScale(ToVector(node["scale"], at + ".scale"));
    if (node.contains("editor")) op->SetEditorMode(ToVisibility(node["editor"], at + ".editor"));
    if (node.contains("render")) op->SetRenderMode(ToVisibility(node["render"], at + ".render"));
    if (node.contains("rotationOrder")) {
      const json& order = node["rotationOrder"];
      if (!order.is_number_integer() || order.get<Int64>() < 0 || order.get<Int64>() > 6)
        throw FormatError(at + ".rotationOrder: expected a rotation order from 0 to 6");
      op->SetRotationOrder(static_cast<ROTATIONORDER>(order.get<Int32>()));
    }
    if (type == Opolygon) BuildPolygon(static_cast<PolygonObject*>(op), node, at);
    if (type == Ospline) BuildSpline(static_cast<SplineObject*>(op), node, at);
    if (type == Oinstance) BuildInstances(static_cast<InstanceObject*>(op), node, at);
    if (type == Ohair) BuildHair(op, node, at);
    if (type == Oparticlegroup || type == Oparticlemultigroup) BuildParticleGroup(static_cast<ParticleGroupObject*>(op), node, at);
    SetParameters(op, node, at);
    BuildTags(op, node, at);
    BuildGraph(op, node, at);
    BuildTracks(op, node, at);
    if (Marked(node, at)) doc->SetActiveObject(op, SELECTION_ADD);
    BuildObjects(ListOf(node, "children", at), op, at + ".children");
    return op;
  }

  // The shaders a document lists for an element replace those the element made itself (an
  // imager video post makes its imager), as a loaded file's do.
  void ReplaceShaders(BaseList2D* owner, const json& node, const std::string& where) {
    if (!node.contains("shaders")) return;
    const json& list = ListOf(node, "shaders", where);
    while (BaseShader* own = owner->GetFirstShader()) {
      own->Remove();
      BaseShader::Free(own);
    }
    BuildShaders(owner, list, where + ".shaders");
  }

  void BuildShaders(BaseList2D* owner, const json& list, const std::string& where) {
    if (list.empty()) return;
    const NestingLevel level(nesting, where);
    BaseShader* pred = nullptr;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = where + "[" + std::to_string(i) + "]";
      WarnUnknownKeys(list[i], {"type", "name", "id", "parameters", "userData", "states", "tracks", "shaders", "pluginData"}, at);
      const Int32 type = TypeOf(list[i], at);
      BaseShader* shader = BaseShader::Alloc(type);
      if (!shader && !host_registry::FindElementType(type)) {
        shader = host_scene::AllocMissingPluginShader(type);
        NameMissingPluginElement(list[i], "a shader", type, at);
      }
      if (!shader) throw FormatError(at + ".type: " + UnmadeType(type, PLUGINTYPE_SHADER, "a shader type"));
      owner->InsertShader(shader, pred);
      pred = shader;
      SetName(shader, list[i], at);
      Identify(shader, list[i], at);
      if (list[i].contains("name")) shaders[list[i]["name"].get<std::string>()] = shader;
      SetParameters(shader, list[i], at);
      BuildTracks(shader, list[i], at);
      BuildShaders(shader, ListOf(list[i], "shaders", at), at + ".shaders");
    }
  }

  void BuildMaterials(const json& list) {
    BaseMaterial* pred = nullptr;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = "materials[" + std::to_string(i) + "]";
      WarnUnknownKeys(list[i], {"type", "name", "id", "shaders", "parameters", "userData", "states", "graph", "nodeGraphs", "tracks", "active", "selected", "pluginData"},
                      at);
      const Int32 type = TypeOf(list[i], at);
      BaseMaterial* material = BaseMaterial::Alloc(type);
      if (!material && !host_registry::FindElementType(type)) {
        material = host_scene::AllocMissingPluginMaterial(type);
        NameMissingPluginElement(list[i], "a material", type, at);
      }
      if (!material) throw FormatError(at + ".type: " + UnmadeType(type, PLUGINTYPE_MATERIAL, "a material type"));
      Built();
      doc->InsertMaterial(material, pred);
      pred = material;
      SetName(material, list[i], at);
      Identify(material, list[i], at);
      ReplaceShaders(material, list[i], at);
      SetParameters(material, list[i], at);
      BuildGraph(material, list[i], at);
      if (list[i].contains("nodeGraphs")) {
        const std::string failed = host_documents_json::BuildNodeGraphs(*material, list[i]["nodeGraphs"], at, portLinks, stored);
        if (!failed.empty()) throw FormatError(failed);
      }
      BuildTracks(material, list[i], at);
      if (Marked(list[i], at)) doc->SetActiveMaterial(material, SELECTION_ADD);
    }
  }

  void BuildRenderData(const json& list, RenderData* parent, const std::string& where) {
    if (list.empty()) return;
    const NestingLevel level(nesting, where);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json& node = list[i];
      const std::string at = where + "[" + std::to_string(i) + "]";
      WarnUnknownKeys(node, {"type", "name", "id", "parameters", "userData", "states", "videoPosts", "active", "children", "pluginData"}, at);
      RenderData* rd = RenderData::Alloc();
      if (parent)
        doc->InsertRenderData(rd, parent, parent->GetDownLast() ? static_cast<RenderData*>(parent->GetDownLast()) : nullptr);
      else
        doc->InsertRenderDataLast(rd);
      SetName(rd, node, at);
      Identify(rd, node, at);
      SetParameters(rd, node, at);
      const json& posts = ListOf(node, "videoPosts", at);
      for (std::size_t k = 0; k < posts.size(); ++k) {
        const std::string vat = at + ".videoPosts[" + std::to_string(k) + "]";
        WarnUnknownKeys(posts[k], {"type", "name", "id", "enabled", "shaders", "parameters", "userData", "states", "pluginData"}, vat);
        const Int32 type = TypeOf(posts[k], vat);
        BaseVideoPost* vp = BaseVideoPost::Alloc(type);
        if (!vp && !host_registry::FindElementType(type)) {
          vp = host_scene::AllocMissingPluginVideoPost(type);
          NameMissingPluginElement(posts[k], "a video post", type, vat);
        }
        if (!vp) throw FormatError(vat + ".type: " + UnmadeType(type, PLUGINTYPE_VIDEOPOST, "a video post type"));
        rd->InsertVideoPostLast(vp);
        SetName(vp, posts[k], vat);
        Identify(vp, posts[k], vat);
        if (!posts[k].value("enabled", true)) vp->SetBit(BIT_VPDISABLED);
        ReplaceShaders(vp, posts[k], vat);
        SetParameters(vp, posts[k], vat);
      }
      if (node.value("active", false)) doc->SetActiveRenderData(rd);
      BuildRenderData(ListOf(node, "children", at), rd, at + ".children");
    }
  }

  // A shader of that name below the element (its own shaders first).
  static BaseShader* OwnShader(const BaseList2D* element, const std::string& name) {
    for (BaseShader* shader = element ? element->GetFirstShader() : nullptr; shader; shader = shader->GetNext()) {
      if (shader->GetName().GetUtf8() == name) return shader;
      if (BaseShader* below = OwnShader(shader, name)) return below;
    }
    return nullptr;
  }

  // A tag of that name on the element's own object (the element itself, or the object that
  // carries the tag): a tag's link to a vertex map of its object, say.
  static BaseTag* OwnObjectTag(const BaseList2D* element, const std::string& name) {
    const BaseObject* op = dynamic_cast<const BaseObject*>(element);
    if (const auto* tag = dynamic_cast<const BaseTag*>(element)) op = tag->GetObject();
    for (BaseTag* tag = op ? op->GetFirstTag() : nullptr; tag; tag = tag->GetNext())
      if (tag->GetName().GetUtf8() == name) return tag;
    return nullptr;
  }

  BaseList2D* FindByName(const std::string& name) const {
    if (BaseObject* op = doc->SearchObject(String(name))) return op;
    if (BaseMaterial* material = doc->SearchMaterial(String(name))) return material;
    const auto it = shaders.find(name);
    if (it != shaders.end()) return it->second;
    if (BaseList2D* tag = hostapp::FirstTagNamed(doc->GetFirstObject(), String(name))) return tag;
    for (BaseList2D* asset = GetFirstSubstance(doc); asset; asset = asset->GetNext())
      if (asset->GetName().GetUtf8() == name) return asset;
    return nullptr;
  }

  // "takes": {"name", "current", "overrides", "takes"}: the take tree below the document's main
  // take. A take is {"name", "overrides", "takes"}, each override {"element": {"link": name} or
  // {"linkId": n}, "parameters": {id: value}}; the main take's own "overrides" are the values
  // that takes in force replaced (a save made while another take was current writes them). The
  // current take is chosen once the document is whole.
  void BuildTakes(const json& node) {
    if (!node.is_object()) throw FormatError("takes: expected {\"current\": name, \"takes\": [...]}");
    WarnUnknownKeys(node, {"name", "current", "overrides", "takes"}, "takes");
    TakeData* takes = doc->GetTakeData();
    BaseTake* main = takes->GetMainTake();
    SetName(main, node, "takes");
    BuildOverrides(main, node, "takes");
    BuildTakeList(takes, main, ListOf(node, "takes", "takes"), "takes.takes");
    if (node.contains("current")) {
      if (!node["current"].is_string()) throw FormatError("takes.current: expected the name of a take");
      currentTake = hostapp::FirstNamedInTree(main, String(node["current"].get<std::string>()));
      if (!currentTake) throw FormatError("takes.current: no take named \"" + node["current"].get<std::string>() + "\"");
    }
    hasTakes = true;
  }

  void BuildTakeList(TakeData* takes, BaseTake* parent, const json& list, const std::string& where) {
    if (list.empty()) return;
    const NestingLevel level(nesting, where);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = where + "[" + std::to_string(i) + "]";
      const json& entry = list[i];
      if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
        throw FormatError(at + ": expected {\"name\": text, \"overrides\": [...], \"takes\": [...]}");
      WarnUnknownKeys(entry, {"name", "overrides", "takes"}, at);
      BaseTake* take = takes->AddTake(String(entry["name"].get<std::string>()), parent);
      BuildOverrides(take, entry, at);
      BuildTakeList(takes, take, ListOf(entry, "takes", at), at + ".takes");
    }
  }

  // A take's overrides; the values are read as the element's parameters are, in their own
  // types and limits. Links among them are set once every element exists.
  void BuildOverrides(BaseTake* take, const json& node, const std::string& where) {
    const json& list = ListOf(node, "overrides", where);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = where + ".overrides[" + std::to_string(i) + "]";
      const json& entry = list[i];
      if (!entry.is_object()) throw FormatError(at + ": expected {\"element\": {\"link\": name}, \"parameters\": {...}}");
      WarnUnknownKeys(entry, {"element", "parameters"}, at);
      BaseList2D* element = OverriddenElement(entry, at);
      if (!entry.contains("parameters") || !entry["parameters"].is_object())
        throw FormatError(at + ".parameters: expected an object of id → value");
      const DescribedParameters described = DescribedParametersOf(element);
      for (const auto& [key, value] : entry["parameters"].items()) {
        const std::string vat = at + ".parameters." + key;
        const Int32 id = ParameterId(key, vat);
        // A parameter the element neither describes nor holds (a mistyped id, say) is named, as
        // an unknown key is; the take keeps it as given, as a take may give an element a value
        // of its own.
        const bool mainTakeNull = value.is_null() && take == doc->GetTakeData()->GetMainTake();
        if (!mainTakeNull && !described.Find(id) && !HoldsParameter(element, id))
          GePrint(String("Warning: " + vat + ": take \"" + take->GetName().GetUtf8() + "\" overrides parameter " +
                         std::to_string(id) + ", which element \"" + element->GetName().GetUtf8() +
                         "\" does not have"));
        // The override holds the value (an empty one until a link in it is set).
        BaseOverride* override = take->FindOrAddOverrideParam(nullptr, element, DescID(id), GeData());
        // The main take's null: the parameter had no value before a take set one.
        if (value.is_null() && take == doc->GetTakeData()->GetMainTake()) {
          override->GetValuesInstance().SetData(id, GeData());
          continue;
        }
        ValuePlace place;
        place.owner = element;
        place.settings = &override->GetValuesInstance();
        GeData data = ToData(place.Below(id), value, vat);
        if (const hostapp::DescribedEntry* found = described.Find(id))
          data = Fitted(element, id, *found, data, value, vat);
        else if (const std::optional<Described> held = HeldKind(element, id))
          data = Fitted(element, id, {held->dtype, &held->settings}, data, value, vat);
        if (!data.IsNil()) override->GetValuesInstance().SetData(id, data);
      }
    }
  }

  BaseList2D* OverriddenElement(const json& entry, const std::string& where) {
    const json* element = entry.contains("element") ? &entry["element"] : nullptr;
    if (element && element->is_object() && element->size() == 1 && element->contains("linkId"))
      return Identified(IdentityOf((*element)["linkId"], where + ".element.linkId"), where + ".element");
    if (!element || !element->is_object() || element->size() != 1 || !element->contains("link") ||
        !(*element)["link"].is_string())
      throw FormatError(where + ".element: expected {\"link\": name} or {\"linkId\": n}, the element overridden");
    const std::string name = (*element)["link"].get<std::string>();
    BaseList2D* target = FindByName(name);
    if (!target) throw FormatError(where + ".element.link: no element named \"" + name + "\"");
    hostapp::WarnSharedName(doc, target, where + ".element");
    return target;
  }

  bool hasTakes = false;
  BaseTake* currentTake = nullptr;

  // Sets a link where its value stands: an element's parameter, or inside a container.
  static void SetLink(const ValuePlace& place, BaseList2D* target) { SetValue(place, GeData(target)); }

  // Sets a value where it stands: an element's parameter, or inside a container.
  static void SetValue(const ValuePlace& place, const GeData& value) {
    if (place.path.empty()) return;
    if (place.element && place.path.size() == 1) {
      place.element->SetParameter(DescID(place.path[0]), value, DESCFLAGS_SET_NONE);
      return;
    }
    GeData top;
    BaseContainer* bc = place.settings;
    size_t first = 0;
    if (place.element) {
      place.element->GetParameter(DescID(place.path[0]), top, DESCFLAGS_GET_NONE);
      bc = top.GetContainer();
      first = 1;
    }
    for (size_t i = first; bc && i + 1 < place.path.size(); ++i) bc = bc->GetContainerInstance(place.path[i]);
    if (!bc) return;
    bc->SetData(place.path.back(), value);
    if (place.element) place.element->SetParameter(DescID(place.path[0]), top, DESCFLAGS_SET_NONE);
  }

  // The node of that name (as a saved "graph" names it) in the network of the element named
  // `owner`.
  BaseList2D* GraphNodeNamed(const std::string& owner, const std::string& node, const std::string& where) const {
    BaseList2D* element = FindByName(owner);
    if (!element) throw FormatError(where + ".graph: no element named \"" + owner + "\"");
    hostapp::WarnSharedName(doc, element, where + ".graph");
    GvNode* root = hostapp::GraphRootOf(element);
    if (!root) throw FormatError(where + ".graph: \"" + owner + "\" owns no graph-view network");
    for (const auto& [gv, name] : hostapp::GraphNodeNames(root))
      if (name == node) return const_cast<GvNode*>(gv);
    throw FormatError(where + ".link: the network of \"" + owner + "\" has no node named \"" + node + "\"");
  }

  void ResolveLink(const PendingLink& link) {
    if (link.id) {
      SetLink(link.place, Identified(*link.id, link.where));
      return;
    }
    if (link.graph) {
      SetLink(link.place, GraphNodeNamed(*link.graph, link.target, link.where));
      return;
    }
    BaseList2D* target = OwnShader(link.place.owner, link.target);
    if (!target) target = OwnObjectTag(link.place.owner, link.target);
    if (!target) target = FindByName(link.target);
    if (!target) throw FormatError(link.where + ".link: no element named \"" + link.target + "\"");
    hostapp::WarnSharedName(doc, target, link.where + ".link");
    SetLink(link.place, target);
  }

  // The links of elements' own parameters first, then the edits that waited for them, then the
  // links inside containers (set into the containers those edits gave).
  void ResolveLinks() {
    for (const PendingLink& link : links)
      if (link.place.element && link.place.path.size() == 1) ResolveLink(link);
    for (const PendingEdits& pending : editsAfterLinks) ApplyEdits(pending.element, pending.edits);
    editsAfterLinks.clear();
    for (const PendingLink& link : links)
      if (!link.place.element || link.place.path.size() != 1) ResolveLink(link);
    for (const PendingList& pending : lists) {
      InExcludeData list;
      for (const auto& [name, flags, graph, id] : pending.entries) {
        BaseList2D* target = id      ? Identified(*id, pending.where)
                             : graph ? GraphNodeNamed(*graph, name, pending.where)
                                     : OwnShader(pending.place.owner, name);
        if (!target) target = FindByName(name);
        if (!target) throw FormatError(pending.where + ": no element named \"" + name + "\"");
        if (!list.InsertObject(target, flags)) throw FormatError(pending.where + ": \"" + name + "\" is listed twice");
      }
      SetValue(pending.place, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
    }
    for (const host_documents_json::PendingPortLink& link : portLinks) {
      BaseList2D* target = link.targetId ? Identified(link.targetId, link.where) : OwnShader(link.material, link.target);
      if (!target) target = FindByName(link.target);
      if (!target) throw FormatError(link.where + ".link: no element named \"" + link.target + "\"");
      if (!link.targetId) hostapp::WarnSharedName(doc, target, link.where + ".link");
      const std::string failed = host_documents_json::SetPortLink(link, target);
      if (!failed.empty()) throw FormatError(failed);
    }
    for (const PendingMaterial& pending : tagMaterials) {
      BaseMaterial* material = doc->SearchMaterial(String(pending.material));
      if (!material) throw FormatError(pending.where + ": no material named \"" + pending.material + "\"");
      hostapp::WarnSharedName(doc, material, pending.where);
      pending.tag->SetMaterial(material);
    }
  }

  void Build(const json& root) {
    if (!root.is_object()) throw FormatError("the document must be a JSON object");
    WarnUnknownKeys(root, {"name", "stored", "fps", "minFrame", "maxFrame", "frame", "materials", "objects", "renderData",
                           "settings", "camera", "level", "particleGroups", "substances", "takes"},
                    "");
    if (root.contains("stored")) {
      if (!root["stored"].is_boolean()) throw FormatError("stored: expected true or false");
      stored = root["stored"].get<bool>();
    }
    if (root.contains("fps")) {
      if (!root["fps"].is_number_integer() || root["fps"].get<Int64>() <= 0 || root["fps"].get<Int64>() > INT32_MAX)
        throw FormatError("fps: expected a positive whole number");
      doc->SetFps(root["fps"].get<Int32>());
    }
    const Int32 fps = doc->GetFps();
    auto frameOf = [&](const char* key) { return BaseTime(FrameOf(root[key], key), fps); };
    if (root.contains("minFrame")) doc->SetMinTime(frameOf("minFrame"));
    if (root.contains("maxFrame")) doc->SetMaxTime(frameOf("maxFrame"));
    if (root.contains("frame")) doc->SetTime(frameOf("frame"));
    SetName(doc, root, "document");
    const auto listed = [&root](const char* key) { return root.contains(key) ? CountedElements(root[key]) : 0; };
    progress = std::make_unique<host_console::ProgressLines>("loading", listed("materials") + listed("objects"), "elements");
    BuildSubstances(ListOf(root, "substances", "document"));
    BuildMaterials(ListOf(root, "materials", "document"));
    BuildParticleGroups(ListOf(root, "particleGroups", "document"), nullptr, "particleGroups");
    BuildObjects(ListOf(root, "objects", "document"), nullptr, "objects");
    if (root.contains("renderData")) {
      // The document's own default render data gives way to the listed ones.
      std::vector<RenderData*> defaults;
      for (RenderData* rd = doc->GetFirstRenderData(); rd; rd = rd->GetNext()) defaults.push_back(rd);
      BuildRenderData(ListOf(root, "renderData", "document"), nullptr, "renderData");
      for (RenderData* rd : defaults) {
        rd->Remove();
        RenderData::Free(rd);
      }
      if (!doc->GetActiveRenderData()) doc->SetActiveRenderData(doc->GetFirstRenderData());
    } else {
      // The document's own render settings, as the host makes them, with their defaults.
      for (RenderData* rd = doc->GetFirstRenderData(); rd; rd = rd->GetNext()) SetDefaults(rd, DescribedParametersOf(rd));
    }
    if (root.contains("settings")) {
      const json& settings = root["settings"];
      if (!settings.is_object()) throw FormatError("settings: expected an object of kind → parameters");
      for (const auto& [key, values] : settings.items()) {
        const Int32 kind = ParameterId(key, "settings");
        BaseContainer* bc = doc->GetSettingsInstance(kind);
        if (!bc) throw FormatError("settings." + key + ": unknown settings kind");
        ValuePlace place;
        place.settings = bc;
        FillContainer(*bc, place, values, "settings." + key, 0);
      }
    }
    if (root.contains("takes")) BuildTakes(root["takes"]);
    ResolveLinks();
    ReadPluginData();
    // The document shows its current take (the main take's values where none is named).
    if (hasTakes) doc->GetTakeData()->SetCurrentTake(currentTake ? currentTake : doc->GetTakeData()->GetMainTake());
    if (root.contains("camera")) {
      if (!root["camera"].is_string()) throw FormatError("camera: expected the name of a camera object");
      BaseObject* camera = doc->SearchObject(String(root["camera"].get<std::string>()));
      if (!camera || !camera->IsInstanceOf(Ocamera))
        throw FormatError("camera: no camera object named \"" + root["camera"].get<std::string>() + "\"");
      hostapp::WarnSharedName(doc, camera, "camera");
      doc->GetRenderBaseDraw()->SetSceneCamera(camera);
    }
    if (root.contains("level")) {
      if (!root["level"].is_number_integer() || root["level"].get<Int64>() < 0 || root["level"].get<Int64>() > INT32_MAX)
        throw FormatError("level: expected a whole number from 0");
      ReadAtLevel(root["level"].get<Int32>());
    }
  }

  // As a document stored at that data level is loaded: every element's plug-in reads its
  // loaded settings (NodeData::Read with the level), then its shaders theirs. A loaded file
  // always hands Read a file; a JSON document stores no plug-in data of its own, so each
  // element gets an empty one, from which a block it expects cannot be read.
  void ReadElement(BaseList2D* element, Int32 level) const {
    const bool ownData = std::any_of(pluginData.begin(), pluginData.end(),
                                     [element](const PendingPluginData& pending) { return pending.element == element; });
    if (NodeData* data = element->GetNodeData(); data && !ownData) {
      HyperFile nothingStored;
      data->Read(element, &nothingStored, level);
    }
    for (BaseShader* shader = element->GetFirstShader(); shader; shader = shader->GetNext()) ReadElement(shader, level);
  }
  void ReadObjects(BaseObject* op, Int32 level) const {
    for (; op; op = op->GetNext()) {
      ReadElement(op, level);
      for (BaseTag* tag = op->GetFirstTag(); tag; tag = tag->GetNext()) ReadElement(tag, level);
      ReadObjects(op->GetDown(), level);
    }
  }
  void ReadRenderData(RenderData* rd, Int32 level) const {
    for (; rd; rd = rd->GetNext()) {
      ReadElement(rd, level);
      for (BaseVideoPost* vp = rd->GetFirstVideoPost(); vp; vp = vp->GetNext()) ReadElement(vp, level);
      ReadRenderData(rd->GetDown(), level);
    }
  }
  void ReadAtLevel(Int32 level) {
    for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
      ReadElement(material, level);
    ReadObjects(doc->GetFirstObject(), level);
    ReadRenderData(doc->GetFirstRenderData(), level);
    for (BaseSceneHook* hook = doc->GetFirstSceneHook(); hook; hook = hook->GetNext()) ReadElement(hook, level);
  }
};

}  // namespace

namespace hostapp {

BaseDocument* ParseDocumentJson(const std::string& text, const std::string& folder, std::string* error) {
  if (std::string deep = JsonNestingError(text); !deep.empty()) {
    if (error) *error = std::move(deep);
    return nullptr;
  }
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    // Syntax errors and numbers beyond the range of a double alike.
    if (error) *error = std::string("not valid JSON: ") + e.what();
    return nullptr;
  }
  Builder builder;
  builder.doc = BaseDocument::Alloc();
  if (!builder.doc) {
    if (error) *error = "out of memory";
    return nullptr;
  }
  builder.doc->SetDocumentPath(Filename(String(folder)));
  try {
    builder.Build(root);
  } catch (const FormatError& e) {
    if (error) *error = e.what();
    BaseDocument::Free(builder.doc);
    return nullptr;
  } catch (const json::exception& e) {
    if (error) *error = e.what();
    BaseDocument::Free(builder.doc);
    return nullptr;
  }
  return builder.doc;
}

namespace {

// Runs a step of the builder on a loaded document and resolves the links it met; false with
// the reason when the JSON does not fit.
template <typename Step>
bool BuildInto(BaseDocument* doc, std::string* error, Step step) {
  Builder builder;
  builder.doc = doc;
  try {
    step(builder);
    builder.ResolveLinks();
    return true;
  } catch (const FormatError& e) {
    if (error) *error = e.what();
  } catch (const json::exception& e) {
    if (error) *error = e.what();
  }
  return false;
}

bool ParseJson(const std::string& text, json& value, std::string* error) {
  if (std::string deep = JsonNestingError(text); !deep.empty()) {
    if (error) *error = std::move(deep);
    return false;
  }
  try {
    value = json::parse(text);
    return true;
  } catch (const json::exception& e) {
    if (error) *error = std::string("not valid JSON: ") + e.what();
    return false;
  }
}

}  // namespace

bool SetParametersJson(BaseDocument* doc, BaseList2D* element, const std::string& parameters, const std::string& where,
                       std::string* error) {
  json values;
  if (!doc || !element || !ParseJson(parameters, values, error)) return false;
  const json node = {{"parameters", values}};
  return BuildInto(doc, error, [&](Builder& builder) { builder.SetParameters(element, node, where); });
}

bool AddUserDataJson(BaseDocument* doc, BaseList2D* element, const std::string& entry, const std::string& where,
                     std::string* error) {
  json parsed;
  if (!doc || !element || !ParseJson(entry, parsed, error)) return false;
  const json node = {{"userData", json::array({parsed})}};
  return BuildInto(doc, error, [&](Builder& builder) {
    for (const Builder::UserDataValue& value : builder.BuildUserData(element, node, where))
      builder.SetUserDataValue(element, value);
  });
}

bool FillContainerJson(BaseDocument* doc, BaseContainer& bc, const std::string& values, const std::string& where,
                       std::string* error) {
  json parsed;
  if (!doc || !ParseJson(values, parsed, error)) return false;
  return BuildInto(doc, error, [&](Builder& builder) {
    Builder::ValuePlace place;
    place.settings = &bc;
    builder.FillContainer(bc, place, parsed, where, 0);
  });
}

BaseObject* InsertObjectJson(BaseDocument* doc, const std::string& object, BaseObject* parent, const std::string& where,
                             std::string* error) {
  json node;
  if (!doc || !ParseJson(object, node, error)) return nullptr;
  BaseObject* built = nullptr;
  BaseObject* partial = nullptr;
  const bool ok = BuildInto(doc, error, [&](Builder& builder) {
    try {
      built = builder.BuildObject(node, parent, nullptr, where);
    } catch (...) {
      partial = builder.lastInserted;
      throw;
    }
  });
  if (ok) return built;
  if (!partial && built) partial = built;  // links of a whole object that did not resolve
  if (partial) {
    // Whatever was built of it goes again: the document is left as it was.
    while (partial->GetUp() && partial->GetUp() != parent) partial = partial->GetUp();
    partial->Remove();
    BaseObject::Free(partial);
  }
  return nullptr;
}

BaseList2D* InsertSubstanceJson(BaseDocument* doc, const std::string& asset, const std::string& where, std::string* error) {
  json node;
  if (!doc || !ParseJson(asset, node, error)) return nullptr;
  BaseList2D* built = nullptr;
  BaseList2D* partial = nullptr;
  const bool ok = BuildInto(doc, error, [&](Builder& builder) {
    try {
      built = builder.BuildSubstance(node, where);
    } catch (...) {
      partial = builder.lastSubstance;
      throw;
    }
  });
  if (ok) return built;
  if (partial) {
    // A half-built asset goes again: the document is left as it was.
    partial->Remove();
    BaseList2D::Free(partial);
  }
  return nullptr;
}

BaseDocument* LoadDocumentJson(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open document \"" + path + "\"";
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const fs::path file(path);
  std::error_code ec;
  const fs::path folder = fs::absolute(file, ec).parent_path();
  BaseDocument* doc = ParseDocumentJson(text.str(), folder.string(), error);
  if (!doc) return nullptr;
  doc->SetDocumentName(Filename(String(file.filename().string())));
  // Loaded: the elements have read their settings at the stored level; now the hooks hear of it.
  host_documents::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_LOAD, nullptr, Filename(String(path)));
  return doc;
}

}  // namespace hostapp

namespace {
std::atomic<bool> g_documentLoadsFail{false};
}  // namespace

BaseDocument* LoadDocument(const Filename& file, Int32 filter, BaseThread* thread) {
  return LoadDocument(file, filter, thread, nullptr);
}

// An element document (an asset's file, also through its "asset:" URL) or a JSON document;
// `sayWhy`: an element document that cannot be read says why on the console.
static BaseDocument* LoadAnyDocument(const std::string& name, std::string* error, bool sayWhy) {
  std::string path = name;
  if (path.rfind("asset://", 0) == 0) {
    path = hostapp::ResolveAssetDocument(name);
    if (path.empty()) {
      *error = "unknown asset \"" + name + "\"";
      return nullptr;
    }
  }
  // A folder opens as a stream that reads nothing: without this its load ended in "not valid
  // JSON ... unexpected end of input".
  std::error_code folderError;
  if (fs::is_directory(path, folderError)) {
    *error = "\"" + path + "\" is a folder";
    return nullptr;
  }
  // Values of data types no installed plug-in provides are kept; each type is named once.
  const host_values::UnknownDataTypeNotices notices(path);
  std::ifstream in(path, std::ios::binary);
  char head[sizeof(hostapp::kElementDocumentMagic) - 1] = {};
  in.read(head, sizeof(head));
  if (!in || !hostapp::IsElementDocument(std::string(head, sizeof(head)))) return hostapp::LoadDocumentJson(path, error);
  in.seekg(0);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const fs::path file(path);
  std::error_code ec;
  const fs::path folder = fs::absolute(file, ec).parent_path();
  BaseDocument* doc = hostapp::ReadElementDocument(bytes.str(), folder.string(), error);
  if (!doc) {
    if (sayWhy) GePrint(String("Document \"" + path + "\" not loaded: " + *error));
    return nullptr;
  }
  // As a JSON document's load: the document lies where its file is, and the hooks hear of it.
  doc->SetDocumentPath(Filename(String(folder.string())));
  doc->SetDocumentName(Filename(String(file.filename().string())));
  host_documents::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_LOAD, nullptr, Filename(String(path)));
  return doc;
}

BaseDocument* LoadDocument(const Filename& file, Int32, BaseThread*, maxon::String* errorText) {
  std::string error;
  BaseDocument* doc = g_documentLoadsFail ? (error = "the document could not be read", nullptr)
                                          : LoadAnyDocument(file.GetString().GetUtf8(), &error, true);
  if (!doc && errorText) *errorText = maxon::String(error);
  return doc;
}

BaseDocument* hostapp::LoadDocumentFile(const std::string& path, std::string* error) {
  return LoadAnyDocument(path, error, false);
}

namespace hosttest {
void FailDocumentLoads(bool fail) { g_documentLoadsFail = fail; }
}  // namespace hosttest

Bool LoadFile(const Filename& name, Bool) {
  BaseDocument* doc = LoadDocument(name, SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, nullptr, nullptr);
  if (!doc) return false;
  InsertBaseDocument(doc);
  SetActiveDocument(doc);
  return true;
}
