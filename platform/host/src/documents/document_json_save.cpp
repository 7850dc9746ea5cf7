// Writes host documents in the JSON document format (the host's save of kJsonDocumentFormat):
// everything the JSON loader reads, so that a saved document loads back equal.
#include "hostapp/document_json.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/progress_lines_internal.h"
#include "elements/animation_internal.h"
#include "elements/element_internal.h"
#include "elements/registry_internal.h"
#include "c4d_animation.h"
#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_memory.h"
#include "c4d_particles.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "c4d_description.h"
#include "c4d_general.h"
#include "c4d_hosttypes.h"
#include "c4d_graphview.h"
#include "c4d_hyperfile.h"
#include "c4d_nodedata.h"
#include "c4d_renderdata.h"
#include "c4d_takes.h"
#include "c4d_videopost.h"
#include "document_json_nodes_internal.h"
#include "document_json_save_defaults_internal.h"
#include "document_stated_values_internal.h"
#include "document_json_save_internal.h"
#include "document_names_internal.h"
#include "document_values_internal.h"
#include "host_testing_hair.h"
#include "c4d_substance.h"
#include "scene/missing_plugin_internal.h"
#include "scene/substance_internal.h"

using json = nlohmann::json;

namespace {

// Document settings kinds the host keeps (general, modelling, document, animation).
constexpr Int32 kSettingsKinds[] = {0, 1, 2, 3};
// Layout sub-container of a graph node (1001 → 1000) with its place (x 100, y 101).
constexpr Int32 kNodeLayout = 1001, kNodeBox = 1000, kNodeX = 100, kNodeY = 101;

json VectorJson(const Vector& v) { return json::array({v.x, v.y, v.z}); }

json MatrixJson(const Matrix& m) {
  return {{"offset", VectorJson(m.off)}, {"v1", VectorJson(m.v1)}, {"v2", VectorJson(m.v2)}, {"v3", VectorJson(m.v3)}};
}

class Writer {
public:
  explicit Writer(BaseDocument* doc) : _doc(doc) {}

  // A free container's values, as a "parameters" object holds them.
  json Container(const BaseContainer& bc) const { return Values(bc, nullptr); }

  // The groups right below parent (the top groups without one; the system's list starts with
  // the parent itself), each with its particles and its own subgroups.
  static json ParticleGroups(const TP_MasterSystem& system, TP_PGroup* parent) {
    json out = json::array();
    TP_PGroupArray list;
    system.GetParticleGroups(parent, &list, TP_MasterSystem::kAllGroups, false);
    for (Int64 i = 0; i < list.count; ++i) {
      TP_PGroup* group = list.elements[i];
      if (group == parent) continue;
      json particles = json::array();
      for (Int32 k = 0; k < group->GetParticleCount(); ++k) {
        const Int32 id = group->GetParticleId(k);
        particles.push_back({{"matrix", MatrixJson(system.GetMatrix(id))},
                             {"alive", static_cast<bool>(system.Alive(id))},
                             {"velocity", VectorJson(system.Velocity(id))},
                             {"size", system.Size(id)},
                             {"mass", system.Mass(id)},
                             {"scale", VectorJson(system.Scale(id))},
                             {"color", VectorJson(system.Color(id))},
                             {"age", system.Age(id).Get()}});
      }
      json node = {{"name", group->GetName().GetUtf8()}, {"particles", particles}};
      json children = ParticleGroups(system, group);
      if (!children.empty()) node["groups"] = children;
      out.push_back(node);
    }
    if (list.capacity > 0) DeleteMem(list.elements);
    return out;
  }

  // A Substance asset with what the Substance library read of its file.
  static json Substance(BaseList2D* asset) {
    json graphs = json::array();
    for (const host_scene::SubstanceGraphData& graph : host_scene::SubstanceAssetGraphs(asset)) {
      json outputs = json::array();
      for (const host_scene::SubstanceOutputData& output : graph.outputs) {
        json entry = {{"uid", output.uid}, {"name", output.name}, {"type", output.type}};
        if (output.color) entry["color"] = VectorJson(*output.color);
        outputs.push_back(entry);
      }
      graphs.push_back({{"name", graph.name}, {"outputs", outputs}});
    }
    json node = {{"name", asset->GetName().GetUtf8()}, {"graphs", graphs}};
    if (asset->GetBit(BIT_ACTIVE)) node["selected"] = true;
    return node;
  }

  // Where the document's text goes, piece by piece.
  using Sink = std::function<void(std::string_view)>;

  // Written three times: the first two, silent, passes only look (at the linked elements a
  // name cannot find, an element without a name, say, which the last gives an "id" that their
  // links name); the last writes the document element by element as it goes, so that no more
  // than one top-level element's tree is held at a time.
  void Document(const Sink& write) {
    _quiet = true;
    // A first look counts the names of the shaders written, which a link by name meets before
    // tags; the silent pass then decides which links a name finds.
    Body(nullptr);
    for (const BaseList2D* element : _written)
      if (dynamic_cast<const BaseShader*>(element)) ++_shaderNames[element->GetName().GetUtf8()];
    _written.clear();
    _unnamed.clear();
    _nodesSeen = 0;
    Body(nullptr);
    _quiet = false;
    Int32 next = 1;
    for (const BaseList2D* element : _written)
      if (_unnamed.count(element) && !_ids.count(element)) _ids[element] = next++;
    _progress = std::make_unique<host_console::ProgressLines>("saving", _written.size() + _nodesSeen, "elements");
    Body(&write);
  }

private:
  // A line at most this long holds a list or an object whole, as a user writes a vector or a
  // node's few values; a longer one is written one entry a line.
  static constexpr std::size_t kLineWidth = 160;

  // Appends the value's text on one line ("[0.1, 0.2, 0.9]", {"200": 314733630}); false (what
  // was appended then unfinished) once it grows past kLineWidth.
  static bool OneLine(const json& value, std::string& out, std::size_t start) {
    if (out.size() - start > kLineWidth) return false;
    if (!value.is_structured()) {
      out += value.dump();
      return true;
    }
    const bool object = value.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!first) out += ", ";
      first = false;
      if (object) out += json(it.key()).dump() + ": ";
      if (!OneLine(*it, out, start)) return false;
    }
    out += object ? '}' : ']';
    return out.size() - start <= kLineWidth;
  }

  // Appends the value's text as it stands at `depth` levels of two spaces.
  static void Text(const json& value, int depth, std::string& out) {
    const bool object = value.is_object();
    if (!value.is_structured()) {
      out += value.dump();
      return;
    }
    if (value.empty()) {
      out += object ? "{}" : "[]";
      return;
    }
    const std::size_t start = out.size();
    if (OneLine(value, out, start)) return;
    out.resize(start);
    const std::string margin(static_cast<std::size_t>(depth + 1) * 2, ' ');
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      out += first ? "\n" : ",\n";
      first = false;
      out += margin;
      if (object) out += json(it.key()).dump() + ": ";
      Text(*it, depth + 1, out);
    }
    out += "\n";
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += object ? '}' : ']';
  }

  // The document's keys in order of their names (as a tree's text lists them), "materials" and
  // "objects" written one element at a time; `write` null: a silent pass, which writes nothing.
  void Body(const Sink* write) const {
    std::string buffer;
    const auto flush = [&] {
      if (write && !buffer.empty()) (*write)(buffer);
      buffer.clear();
    };
    bool firstKey = true;
    const auto key = [&](const char* name) {
      buffer += firstKey ? "{\n  \"" : ",\n  \"";
      buffer += name;
      buffer += "\": ";
      firstKey = false;
    };
    const auto put = [&](const char* name, const json& value) {
      key(name);
      Text(value, 1, buffer);
    };
    const auto list = [&](const char* name, const std::function<bool(json&)>& next) {
      if (write) key(name);
      json element;
      bool first = true;
      while (next(element)) {
        if (write) {
          buffer += first ? "[\n    " : ",\n    ";
          Text(element, 2, buffer);
          if (buffer.size() > kFlushBytes) flush();
        }
        first = false;
      }
      if (write) buffer += first ? "[]" : "\n  ]";
    };

    json substances = json::array();
    for (BaseList2D* asset = GetFirstSubstance(_doc); asset; asset = asset->GetNext()) substances.push_back(Substance(asset));
    const Int32 fps = _doc->GetFps();
    if (BaseDraw* view = _doc->GetRenderBaseDraw())
      if (BaseObject* camera = view->GetSceneCamera(_doc); camera && write) put("camera", camera->GetName().GetUtf8());
    if (write) put("fps", fps), put("frame", FrameNumber(_doc->GetTime()));
    BaseMaterial* material = _doc->GetFirstMaterial();
    list("materials", [&](json& out) {
      if (!material) return false;
      out = Material(material);
      material = material->GetNext();
      return true;
    });
    if (write) {
      put("maxFrame", FrameNumber(_doc->GetMaxTime()));
      put("minFrame", FrameNumber(_doc->GetMinTime()));
      put("name", _doc->GetName().GetUtf8());
    }
    BaseObject* object = _doc->GetFirstObject();
    list("objects", [&](json& out) {
      if (!object) return false;
      out = Object(object);
      object = object->GetNext();
      return true;
    });
    if (auto* system = dynamic_cast<TP_MasterSystem*>(_doc->FindSceneHook(ID_THINKINGPARTICLES))) {
      json groups = ParticleGroups(*system, nullptr);
      if (system->GetDataChannelCount() > 0)
        Dropped(nullptr, "the particle system's " + std::to_string(system->GetDataChannelCount()) + " data channels");
      if (!groups.empty() && write) put("particleGroups", groups);
    }
    json renderData = json::array();
    for (RenderData* rd = _doc->GetFirstRenderData(); rd; rd = rd->GetNext()) renderData.push_back(Render(rd));
    if (write) put("renderData", renderData);
    json settings = json::object();
    for (Int32 kind : kSettingsKinds) {
      // The frame rate and the frames are the document's own keys.
      const std::set<Int32> own = kind == DOCUMENTSETTINGS_GENERAL
                                      ? std::set<Int32>{DOCUMENT_FPS, DOCUMENT_TIME, DOCUMENT_MINTIME, DOCUMENT_MAXTIME}
                                      : std::set<Int32>{};
      json values = Values(_doc->GetDocumentData(kind), nullptr, own);
      if (!values.empty()) settings[std::to_string(kind)] = values;
    }
    json takes = Takes();
    if (!write) return;
    if (!settings.empty()) put("settings", settings);
    put("stored", true);  // values as the elements store them: restored, not edited, on loading
    if (!substances.empty()) put("substances", substances);
    if (!takes.is_null()) put("takes", takes);
    buffer += "\n}\n";
    flush();
  }

  // A written document's text goes out in pieces of about this size.
  static constexpr std::size_t kFlushBytes = 1 << 20;

  // The take tree, when the document has more than its main take. The elements are written
  // as they show the current take; the main take's overrides keep the values it replaced.
  json Takes() const {
    const TakeData* takes = _doc->GetTakeData();
    BaseTake* main = takes->GetMainTake();
    if (!main->GetDown() && main->GetOverrideCount() == 0) return nullptr;
    json node = {{"name", main->GetName().GetUtf8()}};
    if (json overrides = Overrides(main); !overrides.empty()) node["overrides"] = std::move(overrides);
    node["takes"] = TakeList(main->GetDown());
    if (const BaseTake* current = takes->GetCurrentTake(); current != main) {
      node["current"] = current->GetName().GetUtf8();
      if (hostapp::FirstNamedInTree(main, current->GetName()) != current)
        Dropped(current, "the choice of this take as the current one: a take found before it has its name");
    }
    return node;
  }

  json TakeList(const BaseTake* take) const {
    json list = json::array();
    for (; take; take = take->GetNext()) {
      json node = {{"name", take->GetName().GetUtf8()}};
      if (json overrides = Overrides(take); !overrides.empty()) node["overrides"] = std::move(overrides);
      if (take->GetDown()) node["takes"] = TakeList(take->GetDown());
      list.push_back(std::move(node));
    }
    return list;
  }

  json Overrides(const BaseTake* take) const {
    json list = json::array();
    for (Int32 i = 0; i < take->GetOverrideCount(); ++i) {
      const BaseOverride* override = take->GetOverride(i);
      BaseList2D* element = override->GetSceneNode();
      std::string dropped;
      json link = element ? Link(GeData(element), &dropped) : json();
      if (link.is_null() || link.contains("graph")) {
        Dropped(take, "override " + std::to_string(i) + ": " +
                          (!element          ? std::string("its element is gone")
                           : dropped.empty() ? std::string("it overrides a graph node")
                                             : "its element is named by " + dropped));
        continue;
      }
      json parameters = Values(override->GetValues(), element, {}, take);
      // The main take also keeps that a parameter had no value before a take set one (null),
      // so that a load chooses the current take from the same values.
      if (take == _doc->GetTakeData()->GetMainTake())
        for (Int j = 0; j < override->GetValues().GetCount(); ++j)
          if (override->GetValues().GetIndexData(j)->IsNil()) parameters[std::to_string(override->GetValues().GetIndexId(j))] = nullptr;
      list.push_back({{"element", std::move(link)}, {"parameters", std::move(parameters)}});
    }
    return list;
  }

  json FrameNumber(const BaseTime& time) const {
    const double frame = time.Get() * _doc->GetFps();
    if (frame == std::round(frame)) return static_cast<Int64>(std::llround(frame));
    return frame;
  }

  // A link by its target's name; null (with the reason in `dropped`) when the target cannot
  // be named in a document.
  json Link(const GeData& value, std::string* dropped) const {
    BaseList2D* target = value.GetLink(nullptr);
    if (!target) return nullptr;
    if (auto* node = dynamic_cast<GvNode*>(target)) return NodeLink(node, dropped);
    // A tag is found by its name among the tags of the linking element's own object, else as
    // the document's first tag of that name where no object or material takes the name.
    const auto* tag = dynamic_cast<BaseTag*>(target);
    const bool ownTag = tag && tag->GetObject() && tag->GetObject() == OwnObject(_owner);
    const bool named = dynamic_cast<BaseObject*>(target) || dynamic_cast<BaseMaterial*>(target) ||
                       (dynamic_cast<BaseShader*>(target) && FoundByName(static_cast<BaseShader*>(target))) ||
                       target->GetType() == ID_SUBSTANCE_ASSET || ownTag ||
                       (tag && FoundByName(tag));
    if (!named || target->GetName().GetUtf8().empty()) {
      // Kept by identity when the document holds the element (known from the first pass).
      if (const auto id = _ids.find(target); id != _ids.end()) return {{"linkId", id->second}};
      _unnamed.insert(target);
      if (!named)
        *dropped = tag ? "a link to a tag that shares its name with an element found before it"
                   : dynamic_cast<BaseShader*>(target)
                       ? "a link to a shader that shares its name with another element"
                       : "a link to an element other than an object, a material, a shader or a Substance asset";
      else
        *dropped = "a link to an element without a name";
      return nullptr;
    }
    return {{"link", target->GetName().GetUtf8()}};
  }

  // Whether a document's link by this tag's name finds it: the first tag of its name, objects
  // taken depth first, and no object or material of that name.
  bool FoundByName(const BaseTag* tag) const {
    const String name = tag->GetName();
    if (_doc->SearchObject(name) || _doc->SearchMaterial(name) || _shaderNames.count(name.GetUtf8())) return false;
    return hostapp::FirstTagNamed(_doc->GetFirstObject(), name) == tag;
  }
  // Whether a document's link by this shader's name finds it: no object or material of its
  // name, and no other shader of it (a graph node's shader is named after its node).
  bool FoundByName(const BaseShader* shader) const {
    const String name = shader->GetName();
    if (_doc->SearchObject(name) || _doc->SearchMaterial(name)) return false;
    const auto count = _shaderNames.find(name.GetUtf8());
    return count == _shaderNames.end() || count->second == 1;
  }

  // The object an element belongs to: itself, or the object that carries the tag.
  static const BaseObject* OwnObject(const BaseList2D* element) {
    if (const auto* tag = dynamic_cast<const BaseTag*>(element)) return tag->GetObject();
    return dynamic_cast<const BaseObject*>(element);
  }

  // A link to a node of a graph-view network: the node's name in the network, as "graph"
  // writes it, and the element that owns the network, {"link": node, "graph": owner}.
  static json NodeLink(GvNode* node, std::string* dropped) {
    GvNodeMaster* master = node->GetNodeMaster();
    BaseList2D* owner = master ? master->GetOwner() : nullptr;
    const bool named = dynamic_cast<BaseObject*>(owner) || dynamic_cast<BaseMaterial*>(owner);
    if (!named || node == master->GetRoot()) {
      *dropped = "a link to a node of a network that no object or material owns";
      return nullptr;
    }
    if (owner->GetName().GetUtf8().empty()) {
      *dropped = "a link to a node of a network whose owner has no name";
      return nullptr;
    }
    const std::map<const GvNode*, std::string> names = hostapp::GraphNodeNames(master->GetRoot());
    const auto found = names.find(node);
    if (found == names.end()) {
      *dropped = "a link to a node below a group of its network";
      return nullptr;
    }
    return {{"link", found->second}, {"graph", owner->GetName().GetUtf8()}};
  }

  // An in/exclude list as {"inexclude": [{"link": name, "flags": n}, ...]}: its elements by
  // name; an entry whose element a document cannot name is left out (named in `dropped`).
  json InExclude(const GeData& value, std::string* dropped) const {
    const auto* list = value.GetCustomDataType<InExcludeData>(CUSTOMDATATYPE_INEXCLUDE_LIST);
    json entries = json::array();
    for (Int32 i = 0; list && i < list->GetObjectCount(); ++i) {
      BaseList2D* element = list->ObjectFromIndex(_doc, i);
      std::string reason;
      json link = element ? Link(GeData(element), &reason) : json();
      if (link.is_null()) {
        if (!element) reason = "an entry whose element is gone";
        if (!dropped->empty()) *dropped += "; ";
        *dropped += "list entry " + std::to_string(i) + ": " + reason;
        continue;
      }
      link["flags"] = list->GetFlags(i);
      entries.push_back(std::move(link));
    }
    return {{"inexclude", std::move(entries)}};
  }

  // A value in the document's form; null for what a document cannot hold (a pointer, a
  // link to an unnamed element or one of another kind, a value whose type cannot write),
  // with the reason in `dropped` where a value was there to lose.
  json Value(const GeData& value, Int32 dtype, std::string* dropped) const {
    switch (value.GetType()) {
      case DA_NIL:
      case DA_VOID: return nullptr;
      case DA_LONG:
        if (dtype == DTYPE_BOOL) return value.GetInt32() != 0;
        return value.GetInt32();
      case DA_LLONG: return value.GetInt64();
      case DA_REAL: {
        const Float v = value.GetFloat();
        if (!std::isfinite(v)) {
          *dropped = "a number that is not finite";
          return nullptr;
        }
        return v;
      }
      case DA_VECTOR: return VectorJson(value.GetVector());
      case DA_MATRIX: return {{"matrix", MatrixJson(value.GetMatrix())}};
      case DA_STRING: return value.GetString().GetUtf8();
      case DA_FILENAME: return {{"file", value.GetFilename().GetString().GetUtf8()}};
      case DA_TIME: {
        const BaseTime time = value.GetTime();
        if (time.GetDenominator() == _doc->GetFps()) return {{"frame", time.GetNumerator()}};
        return {{"seconds", time.Get()}};
      }
      case DA_CONTAINER: return {{"container", Values(*value.GetContainer(), nullptr, {}, _owner)}};
      case DA_ALIASLINK: return Link(value, dropped);
      case CUSTOMDATATYPE_INEXCLUDE_LIST: return InExclude(value, dropped);
      case CUSTOMDATATYPE_LAYERSET: {
        const auto* layers = static_cast<const LayerSet*>(value.GetCustomDataType(CUSTOMDATATYPE_LAYERSET));
        if (!layers) return nullptr;
        const Int32 mode = layers->GetMode();
        json names = json::array();
        for (const String& name : layers->GetNames()) names.push_back(name.GetUtf8());
        if (mode == LAYERSETMODE_LAYERS || mode == LAYERSETMODE_ALPHAS || mode == LAYERSETMODE_LAYERMASKS)
          return {{"layerSet", {{"mode", mode == LAYERSETMODE_LAYERS ? "layers" : mode == LAYERSETMODE_ALPHAS ? "alphas" : "masks"},
                                {"names", names}}}};
        return DataBytes(value, dropped);  // a mode the document form has no word for
      }
      default: return DataBytes(value, dropped);
    }
  }

  // A value of a registered data type as its own write stores it.
  static json DataBytes(const GeData& value, std::string* dropped) {
    std::vector<unsigned char> bytes;
    if (!hostapp::WriteCustomValue(value, bytes)) {
      *dropped = "a value of data type " + std::to_string(value.GetType()) + " that cannot be written";
      return nullptr;
    }
    return {{"data", {{"type", value.GetType()}, {"bytes", hostapp::EncodeBase64(bytes)}}}};
  }

  // The values of a container as id → value; Bool parameters of the `described` element as
  // true and false. A value the document cannot hold is named on the console, with the
  // element that owns it.
  //
  // With the values a new element of the owner's kind holds (`defaults`), a value is written
  // only where it differs from them or the document the element came from stated it, as a
  // user writes a document by hand: the loader restores the values into a new element, which
  // holds the rest already. A value the new element holds and this one does not is written as
  // null, so that the loaded element does not hold it either.
  json Values(const BaseContainer& bc, BaseList2D* described, const std::set<Int32>& skip = {},
              const BaseList2D* owner = nullptr, const BaseContainer* defaults = nullptr) const {
    const BaseList2D* const outer = _owner;
    _owner = owner;
    json values = json::object();
    const std::vector<Int32> stated = defaults ? host_documents_json::StatedValuesOf(owner) : std::vector<Int32>();
    for (Int i = 0; i < bc.GetCount(); ++i) {
      const Int32 id = bc.GetIndexId(i);
      if (skip.count(id)) continue;
      const GeData& data = *bc.GetIndexData(i);
      if (_quiet && !MayLink(data)) continue;
      if (defaults && AsNew(bc, i, *defaults, stated)) continue;
      // Only a whole number's form depends on its parameter's type.
      const Int32 dtype = described && data.GetType() == DA_LONG ? DataTypeOf(described, id) : DTYPE_NONE;
      std::string dropped;
      json value = Value(data, dtype, &dropped);
      if (!value.is_null()) values[std::to_string(id)] = std::move(value);
      if (!dropped.empty()) Dropped(owner, "value " + std::to_string(id) + ": " + dropped);
    }
    if (defaults) Removed(bc, *defaults, skip, values);
    _owner = outer;
    return values;
  }

  // Whether writing the value may name another element: the silent passes look at links alone
  // (they find the elements a link cannot name), the writing pass at every value.
  static bool MayLink(const GeData& value) {
    const Int32 type = value.GetType();
    return type == DA_ALIASLINK || type == DA_CONTAINER || type == CUSTOMDATATYPE_INEXCLUDE_LIST;
  }

  // The new element's value of the id at index i of bc. An element keeps the values its Init
  // wrote in their order (a value set later goes last), so they are found by index first.
  static const GeData* DefaultAt(const BaseContainer& bc, Int i, const BaseContainer& defaults) {
    const Int32 id = bc.GetIndexId(i);
    if (i < defaults.GetCount() && defaults.GetIndexId(i) == id) return defaults.GetIndexData(i);
    return defaults.GetDataPointer(id);
  }

  // Whether the value at index i is the one a new element holds, and its document did not state it.
  static bool AsNew(const BaseContainer& bc, Int i, const BaseContainer& defaults, const std::vector<Int32>& stated) {
    const GeData* held = DefaultAt(bc, i, defaults);
    return held && *held == *bc.GetIndexData(i) && !std::binary_search(stated.begin(), stated.end(), bc.GetIndexId(i));
  }

  // Null for each value a new element holds that the element no longer does.
  static void Removed(const BaseContainer& bc, const BaseContainer& defaults, const std::set<Int32>& skip, json& values) {
    // The element starts with all of them in their order: nothing to look for.
    bool all = bc.GetCount() >= defaults.GetCount();
    for (Int i = 0; all && i < defaults.GetCount(); ++i) all = bc.GetIndexId(i) == defaults.GetIndexId(i);
    if (all) return;
    for (Int i = 0; i < defaults.GetCount(); ++i) {
      const Int32 id = defaults.GetIndexId(i);
      if (!skip.count(id) && !bc.GetDataPointer(id)) values[std::to_string(id)] = nullptr;
    }
  }

  // One console line per thing the document leaves out, counted.
  void Dropped(const BaseList2D* owner, const std::string& what) const {
    if (_quiet) return;
    ++_dropped;
    const std::string name = owner ? owner->GetName().GetUtf8() : std::string();
    GePrint(String("Not saved in the document: " +
                   (owner ? "\"" + name + "\" (type " + std::to_string(owner->GetType()) + ") " : std::string()) + what));
  }

  // The data type the element's description gives the parameter (DTYPE_NONE for none): what a
  // new element of its kind describes, else the element's own description, asked once per
  // save and only then (the passes write each element three times, and a description can be
  // dear: a renderer shader node's has hundreds of parameters).
  Int32 DataTypeOf(BaseList2D* element, Int32 id) const {
    const std::map<Int32, Int32>& kind = _defaults.DataTypesOf(element);
    if (const auto found = kind.find(id); found != kind.end()) return found->second;
    auto known = _dataTypes.find(element);
    if (known == _dataTypes.end()) {
      known = _dataTypes.emplace(element, std::map<Int32, Int32>()).first;
      for (const auto& [described, parameter] : hostapp::DescribedParametersOf(element)) known->second[described] = parameter.dtype;
    }
    const auto found = known->second.find(id);
    return found == known->second.end() ? DTYPE_NONE : found->second;
  }

  // Type, name, parameters and tracks: what every element has.
  json Element(BaseList2D* element, const std::set<Int32>& skip = {}) const {
    json node = json::object();
    node["type"] = element->GetType();
    // A name is a value like the others: a new element of its kind has one already.
    const String* freshName = _defaults.NameOf(element);
    if (!freshName || *freshName != element->GetName()) node["name"] = element->GetName().GetUtf8();
    if (_quiet) _written.push_back(element);
    else if (_progress) _progress->Advance();
    if (const auto id = _ids.find(element); id != _ids.end()) node["id"] = id->second;
    json parameters = Values(*element->GetDataInstance(), element, skip, element, _defaults.Of(element));
    if (!parameters.empty()) node["parameters"] = parameters;
    json userData = UserData(element);
    if (!userData.empty()) node["userData"] = std::move(userData);
    if (_quiet) return node;  // the silent passes look for links alone, which these do not hold
    json tracks = Tracks(element);
    if (!tracks.empty()) node["tracks"] = tracks;
    if (element->GetBit(BIT_ACTIVE)) node["active"] = true;
    json own = PluginData(element);
    if (!own.is_null()) node["pluginData"] = own;
    json states = States(element);
    if (!states.empty()) node["states"] = std::move(states);
    return node;
  }

  // "1000" or "700.2": a parameter id by its levels.
  static std::string DescIdText(const DescID& id) {
    std::string text;
    for (Int32 level = 0; level < id.GetDepth(); ++level) text += (level ? "." : "") + std::to_string(id[level].id);
    return text;
  }

  // The element's user data entries, [{"id", "type", "name", "settings"}], in the order the
  // element keeps them; their values are in its parameter 700 (ID_USERDATA).
  json UserData(BaseList2D* element) const {
    json list = json::array();
    DynamicDescription* entries = element->GetDynamicDescription();
    if (!entries) return list;
    void* handle = entries->BrowseInit();
    DescID id;
    const BaseContainer* settings = nullptr;
    while (entries->BrowseGetNext(handle, &id, &settings)) {
      json entry = {{"id", id[1].id}, {"type", settings->GetId()}, {"name", settings->GetString(DESC_NAME).GetUtf8()}};
      json rest = Values(*settings, nullptr, {DESC_NAME}, element);
      if (!rest.empty()) entry["settings"] = std::move(rest);
      list.push_back(std::move(entry));
    }
    entries->BrowseFree(handle);
    return list;
  }

  // The attribute manager's states of the element's parameters (described ones and user data),
  // {"1000": ["locked"], "700.1": ["hidden"]}.
  static json States(const BaseList2D* element) {
    json states = json::object();
    for (const DescID& stated : ElementFactory::StatedDescIDs(*element)) {
      const DESCIDSTATE state = element->GetDescIDState(stated);
      if (state == DESCIDSTATE_NONE) continue;
      json flags = json::array();
      if (state & DESCIDSTATE_LOCKED) flags.push_back("locked");
      if (state & DESCIDSTATE_HIDDEN) flags.push_back("hidden");
      states[DescIdText(stated)] = std::move(flags);
    }
    return states;
  }

  // What the element's plug-in writes of its own (NodeData::Write) with the data level of
  // its registration, for its Read on loading. An element that owns a node network writes
  // that network, which the document holds as its "graph" (links by name, which a plug-in's
  // own data cannot keep); what such an element keeps beside it is a cache of the network.
  json PluginData(BaseList2D* element) const {
    // A placeholder of a missing plug-in's object writes back what the file held.
    if (const host_scene::MissingPluginData* kept = host_scene::MissingPluginDataOf(element))
      return {{"level", kept->level}, {"bytes", hostapp::EncodeBase64(kept->bytes)}};
    const NodeData* data = element->GetNodeData();
    if (!data || GraphRoot(element)) return nullptr;
    HyperFile file;
    if (!data->Write(element, &file) || file.GetError() != FILEERROR_NONE) {
      Dropped(element, "the plug-in's own data: it could not be written");
      return nullptr;
    }
    if (file.GetBytes().empty()) return nullptr;
    const PluginRegistration* registration = host_registry::FindElementType(element->GetType());
    return {{"level", registration ? registration->level : 0}, {"bytes", hostapp::EncodeBase64(file.GetBytes())}};
  }

  static GvNode* GraphRoot(BaseList2D* owner) { return hostapp::GraphRootOf(owner); }

  static json Tracks(BaseList2D* element) {
    json tracks = json::array();
    for (CTrack* track : host_animation::TracksOf(element)) {
      json id = json::array();
      const DescID& descId = track->GetDescriptionID();
      for (Int32 level = 0; level < descId.GetDepth(); ++level) id.push_back(descId[level].id);
      json keys = json::array();
      if (CCurve* curve = track->GetCurve(false))
        for (Int32 k = 0; k < curve->GetKeyCount(); ++k) {
          const CKey* key = curve->GetKey(k);
          keys.push_back({{"frame", key->GetTime().Get() * element->GetDocument()->GetFps()}, {"value", key->GetValue()}});
        }
      tracks.push_back({{"id", id}, {"keys", keys}});
    }
    return tracks;
  }

  json Shaders(BaseList2D* owner) const {
    json list = json::array();
    for (BaseShader* shader = owner->GetFirstShader(); shader; shader = shader->GetNext()) {
      json node = Element(shader);
      json below = Shaders(shader);
      if (!below.empty()) node["shaders"] = below;
      list.push_back(node);
    }
    return list;
  }

  json Material(BaseMaterial* material) const {
    json node = Element(material);
    node["shaders"] = Shaders(material);
    json graph = Graph(material);
    if (!graph.is_null()) node["graph"] = graph;
    std::vector<std::string> dropped;
    const host_documents_json::LinkWriter linkOf = [this](BaseList2D* target, std::string& reason) {
      return Link(GeData(target), &reason);
    };
    json nodeGraphs = host_documents_json::WriteNodeGraphs(*material, linkOf, dropped);
    for (const std::string& what : dropped) Dropped(material, what);
    if (!nodeGraphs.empty()) node["nodeGraphs"] = nodeGraphs;
    return node;
  }

  // The graph-view network the element owns, when it has one with nodes.
  json Graph(BaseList2D* owner) const {
    GvNode* root = GraphRoot(owner);
    if (!root || !root->GetDown()) return nullptr;
    // Names unique in the graph: a repeated name gets a number.
    std::map<const GvNode*, std::string> names = hostapp::GraphNodeNames(root);
    json nodes = json::array();
    for (GvNode* node = root->GetDown(); node; node = node->GetNext()) {
      if (_quiet) ++_nodesSeen;
      else if (_progress) _progress->Advance();
      const std::string& name = names[node];
      const BaseContainer* box = node->GetDataInstance()->GetContainerInstance(kNodeLayout);
      box = box ? box->GetContainerInstance(kNodeBox) : nullptr;
      json entry = {{"type", node->GetOperatorID()},
                    {"name", name},
                    {"position", json::array({box ? box->GetInt32(kNodeX) : 0, box ? box->GetInt32(kNodeY) : 0, 0})}};
      json parameters = OperatorValues(*node->GetOpContainerInstance(), node);
      // A node switched off keeps its switch (kept beside its operator's values).
      if (const GeData* enable = node->GetDataInstance()->GetDataPointer(GV_NODE_ENABLE); enable && !enable->GetBool())
        parameters[std::to_string(GV_NODE_ENABLE)] = false;
      if (!parameters.empty()) entry["parameters"] = parameters;
      json shaders = Shaders(node);
      if (!shaders.empty()) entry["shaders"] = std::move(shaders);
      nodes.push_back(entry);
    }
    json connections = json::array();
    const auto addInto = [&](GvNode* to, GvPort* port) {
      GvNode* from = nullptr;
      GvPort* source = nullptr;
      if (!port->GetIncomingSource(from, source) || !from || !source || !names.count(from)) return;
      connections.push_back({{"from", names[from]},
                             {"to", to == root ? json(nullptr) : json(names[to])},
                             {"output", source->GetMainID()},
                             {"input", port->GetMainID()}});
    };
    for (GvNode* node = root->GetDown(); node; node = node->GetNext())
      for (Int32 i = 0; i < node->GetInPortCount(); ++i) addInto(node, node->GetInPort(i));
    for (Int32 i = 0; i < root->GetOutPortCount(); ++i) addInto(root, root->GetOutPort(i));
    return {{"nodes", nodes}, {"connections", connections}};
  }

  // Operator settings: links by name (a node's container holds no document-relative time).
  json OperatorValues(const BaseContainer& bc, const GvNode* node) const {
    const BaseList2D* const outer = _owner;
    _owner = node;
    json values = json::object();
    // What the node's operator writes into a new node is left out, as for other elements.
    const BaseContainer* defaults = _defaults.Of(const_cast<GvNode*>(node));
    const std::vector<Int32> stated = defaults ? host_documents_json::StatedValuesOf(node) : std::vector<Int32>();
    for (Int i = 0; i < bc.GetCount(); ++i) {
      const GeData& data = *bc.GetIndexData(i);
      if (_quiet && !MayLink(data)) continue;
      if (defaults && AsNew(bc, i, *defaults, stated)) continue;
      std::string dropped;
      json value = data.GetType() == DA_TIME ? json({{"seconds", data.GetTime().Get()}}) : Value(data, DTYPE_NONE, &dropped);
      if (value.is_null() && !dropped.empty()) Dropped(node, "graph node value " + std::to_string(bc.GetIndexId(i)) + ": " + dropped);
      if (!value.is_null()) values[std::to_string(bc.GetIndexId(i))] = std::move(value);
    }
    if (defaults) Removed(bc, *defaults, {}, values);
    _owner = outer;
    return values;
  }

  json Tags(BaseObject* op) const {
    json list = json::array();
    for (BaseTag* tag = op->GetFirstTag(); tag; tag = tag->GetNext()) {
      if (tag->GetType() == Tsegment && op->GetType() == Ospline) continue;  // the spline's "segments"
      if (tag->GetType() == Ttexture) {
        json node = Element(tag, {TEXTURETAG_MATERIAL});
        if (BaseMaterial* material = static_cast<TextureTag*>(tag)->GetMaterial()) node["material"] = material->GetName().GetUtf8();
        list.push_back(node);
      } else if (tag->GetType() == Tvertexmap) {
        json node = Element(tag);
        const auto* map = static_cast<const VariableTag*>(tag);
        const auto* weights = static_cast<const Float32*>(map->GetLowlevelDataAddressR());
        json values = json::array();
        for (Int32 i = 0; i < map->GetDataCount(); ++i) values.push_back(static_cast<double>(weights[i]));
        node["values"] = std::move(values);
        list.push_back(node);
      } else if (tag->GetType() == Tpolygonselection || tag->GetType() == Tpointselection ||
                 tag->GetType() == Tedgeselection) {
        json node = Element(tag);
        const BaseSelect* select = static_cast<const SelectionTag*>(tag)->GetBaseSelect();
        json elements = json::array();
        for (Int32 segment = 0; segment < select->GetSegments(); ++segment) {
          Int32 first = 0, last = -1;
          if (!select->GetRange(segment, 2147483647, &first, &last)) continue;
          for (Int32 index = first; index <= last; ++index) elements.push_back(index);
        }
        node["elements"] = std::move(elements);
        list.push_back(node);
      } else if (tag->GetType() == Tvertexcolor) {
        json node = Element(tag);
        const auto* colors = static_cast<const VertexColorTag*>(tag);
        const auto rgba = [](const ColorA32& c) { return json::array({c.x, c.y, c.z, c.w}); };
        json values = json::array();
        if (colors->IsPerPointColor()) {
          for (Int32 i = 0; i < colors->GetDataCount(); ++i) values.push_back(rgba(colors->GetPointColor(i)));
          node["colors"] = std::move(values);
        } else {
          for (Int32 i = 0; i < colors->GetDataCount() / 4; ++i)
            values.push_back(json::array({rgba(colors->GetPolygonColor(i, 0)), rgba(colors->GetPolygonColor(i, 1)),
                                          rgba(colors->GetPolygonColor(i, 2)), rgba(colors->GetPolygonColor(i, 3))}));
          node["polygonColors"] = std::move(values);
        }
        list.push_back(node);
      } else {
        list.push_back(Element(tag));
      }
      json shaders = Shaders(tag);
      if (!shaders.empty()) list.back()["shaders"] = std::move(shaders);
    }
    return list;
  }

  json Objects(BaseObject* first) const {
    json list = json::array();
    for (BaseObject* op = first; op; op = op->GetNext()) list.push_back(Object(op));
    return list;
  }

  json Object(BaseObject* op) const {
    json node = Element(op);
    // Position, rotation (radians) and scale as the object keeps them, through its
    // parameters: a matrix would be taken apart again on loading, not exactly. Each where it
    // differs from a new object's, or its document stated it, as the object's other values.
    const BaseContainer* fresh = _defaults.PlacementOf(op);
    const std::vector<Int32> stated = fresh ? host_documents_json::StatedValuesOf(op) : std::vector<Int32>();
    for (Int32 id : {ID_BASEOBJECT_REL_POSITION, ID_BASEOBJECT_REL_ROTATION, ID_BASEOBJECT_REL_SCALE}) {
      GeData value;
      if (!op->GetParameter(DescID(id), value, DESCFLAGS_GET_NONE) || value.GetType() != DA_VECTOR) continue;
      const GeData* held = fresh ? fresh->GetDataPointer(id) : nullptr;
      if (held && *held == value && !std::binary_search(stated.begin(), stated.end(), id)) continue;
      node["parameters"][std::to_string(id)] = VectorJson(value.GetVector());
    }
    // The visibilities a user (or a plug-in) set; the default, the parent's, is left out.
    const auto visibility = [](MODE mode) { return mode == MODE_ON ? "on" : "off"; };
    if (op->GetEditorMode() != MODE_UNDEF) node["editor"] = visibility(op->GetEditorMode());
    if (op->GetRenderMode() != MODE_UNDEF) node["render"] = visibility(op->GetRenderMode());
    if (op->GetRotationOrder() != ROTATIONORDER_DEFAULT) node["rotationOrder"] = static_cast<Int32>(op->GetRotationOrder());
    if (op->GetType() == Opolygon && !_quiet) {  // no link among them: nothing for the silent passes
      const auto* poly = static_cast<PolygonObject*>(op);
      json points = json::array(), polygons = json::array();
      for (Int32 i = 0; i < poly->GetPointCount(); ++i) points.push_back(VectorJson(poly->GetPointR()[i]));
      for (Int32 i = 0; i < poly->GetPolygonCount(); ++i) {
        const CPolygon& p = poly->GetPolygonR()[i];
        polygons.push_back(p.IsTriangle() ? json::array({p.a, p.b, p.c}) : json::array({p.a, p.b, p.c, p.d}));
      }
      node["points"] = points;
      node["polygons"] = polygons;
    }
    if (op->GetType() == Ospline) {
      const auto* spline = static_cast<SplineObject*>(op);
      json points = json::array(), segments = json::array();
      for (Int32 i = 0; i < spline->GetPointCount(); ++i) points.push_back(VectorJson(spline->GetPointR()[i]));
      for (Int32 i = 0; i < spline->GetSegmentCount(); ++i)
        segments.push_back({{"count", spline->GetSegmentR()[i].cnt}, {"closed", static_cast<bool>(spline->GetSegmentR()[i].closed)}});
      node["points"] = points;
      if (!segments.empty()) node["segments"] = segments;
    }
    if (op->GetType() == Oparticlegroup || op->GetType() == Oparticlemultigroup) {
      const auto* group = static_cast<ParticleGroupObject*>(op);
      json points = json::array();
      for (Int32 i = 0; i < group->GetPointCount(); ++i) points.push_back(VectorJson(group->GetPointR()[i]));
      node["points"] = points;
      const std::vector<Int32>& ids = group->GetParticleIds();
      bool inOrder = static_cast<Int32>(ids.size()) == group->GetPointCount();
      for (std::size_t i = 0; inOrder && i < ids.size(); ++i) inOrder = ids[i] == static_cast<Int32>(i);
      if (!inOrder) node["particleIds"] = ids;
    }
    if (op->GetType() == Oinstance) {
      const auto* instance = static_cast<InstanceObject*>(op);
      json matrices = json::array();
      for (Int32 i = 0; i < instance->GetInstanceCount(); ++i) matrices.push_back(MatrixJson(instance->GetInstanceMatrix(i)));
      if (!matrices.empty()) node["instances"] = matrices;
    }
    Int32 segments = 0;
    std::vector<Vector> points;
    bool thickness = false;
    Float root = 0.0, tip = 0.0;
    if (hosttest::GetHairStrands(op, segments, points, thickness, root, tip)) {
      json guides = {{"segments", segments}, {"points", json::array()}};
      for (const Vector& p : points) guides["points"].push_back(VectorJson(p));
      if (thickness) guides["root"] = root, guides["tip"] = tip;
      node["guides"] = guides;
    }
    json shaders = Shaders(op);
    if (!shaders.empty()) node["shaders"] = std::move(shaders);
    json tags = Tags(op);
    if (!tags.empty()) node["tags"] = tags;
    json graph = Graph(op);
    if (!graph.is_null()) node["graph"] = graph;
    json children = Objects(op->GetDown());
    if (!children.empty()) node["children"] = children;
    return node;
  }

  json Render(RenderData* rd) const {
    json node = Element(rd);
    node.erase("type");
    node.erase("active");
    if (_doc->GetActiveRenderData() == rd) node["active"] = true;
    json posts = json::array();
    for (BaseVideoPost* vp = rd->GetFirstVideoPost(); vp; vp = vp->GetNext()) {
      json post = Element(vp);
      if (vp->GetBit(BIT_VPDISABLED)) post["enabled"] = false;
      post["shaders"] = Shaders(vp);
      posts.push_back(post);
    }
    if (!posts.empty()) node["videoPosts"] = posts;
    json children = json::array();
    for (RenderData* child = rd->GetDown(); child; child = child->GetNext()) children.push_back(Render(child));
    if (!children.empty()) node["children"] = children;
    return node;
  }

public:
  // The things the last written document left out (each named on the console).
  int DroppedCount() const { return _dropped; }

private:
  BaseDocument* _doc;
  mutable int _dropped = 0;
  mutable host_documents_json::KindDefaults _defaults;
  // How far the writing pass is, once the counting pass knows how many there are.
  mutable std::unique_ptr<host_console::ProgressLines> _progress;
  mutable std::map<const BaseList2D*, std::map<Int32, Int32>> _dataTypes;
  mutable std::int64_t _nodesSeen = 0;  // the graph nodes the last silent pass wrote
  mutable const BaseList2D* _owner = nullptr;  // the element whose values are being written
  bool _quiet = false;                          // the first pass: nothing printed
  mutable std::vector<const BaseList2D*> _written;  // the elements the first pass wrote, in order
  mutable std::set<const BaseList2D*> _unnamed;     // linked elements no name finds
  std::map<std::string, Int32> _shaderNames;        // the written shaders' names, with their counts
  std::map<const BaseList2D*, Int32> _ids;          // the ids the document gives them
};

}  // namespace

namespace hostapp {

std::string WriteDocumentJson(BaseDocument* doc) { return WriteDocumentJson(doc, nullptr); }

std::string WriteDocumentJson(BaseDocument* doc, int* dropped) {
  std::string text;
  WriteDocumentJson(doc, dropped, [&text](std::string_view piece) { text.append(piece); });
  return text;
}

void WriteDocumentJson(BaseDocument* doc, int* dropped, const std::function<void(std::string_view)>& write) {
  Writer writer(doc);
  writer.Document(write);
  if (dropped) *dropped = writer.DroppedCount();
}

std::string WriteContainerJson(BaseDocument* doc, const BaseContainer& bc) { return Writer(doc).Container(bc).dump(); }

}  // namespace hostapp
