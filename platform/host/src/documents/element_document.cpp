// Element documents of assets (layout in hostapp/element_document.h and the README).
#include "hostapp/element_document.h"

#include "document_json_save_internal.h"
#include "element_document_internal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_general.h"
#include "c4d_hosttypes.h"
#include "c4d_hyperfile.h"
#include "c4d_memory.h"
#include "c4d_particles.h"
#include "hostapp/document_json.h"
#include "host_testing_assets.h"
#include "host_testing_hair.h"
#include "nodegraphs/node_graph_storage.h"
#include "elements/registry_internal.h"
#include "scene/missing_plugin_internal.h"

namespace hostapp {
namespace {

constexpr size_t kMagicSize = sizeof(kElementDocumentMagic) - 1;
// Shaders and children nest at most this deep; deeper files are refused, not recursed into.
constexpr int kMaxDepth = 64;
// The smallest element on disk (type, its Write's type and name tags, two counts) is well
// over this; a count that the remaining bytes cannot hold is impossible.
constexpr Int kMinElementBytes = 8;
// Values in graphs nest (lists, dictionaries) at most this deep.
constexpr int kMaxValueDepth = 16;
// Section kinds of a document of now ("TKELDOC4"); the first: the document in its JSON form.
constexpr Int32 kDocumentSection = 1;
// A document of now has one section; a few more leave room for later kinds, a count beyond
// them is impossible.
constexpr Int32 kMaxSections = 16;

// The data level an element of the type is written with: its registration's.
Int32 CurrentLevel(Int32 type) {
  const PluginRegistration* registration = host_registry::FindElementType(type);
  return registration ? registration->level : 0;
}

// Kinds of stored graph values. Graph-model references live only in a running host and are
// stored as empty values, as are links to elements the document does not hold.
enum ValueKind : Int32 {
  kEmpty, kBool, kInt32, kInt64, kFloat64, kColor, kColorA, kVector, kVector2d, kMatrix, kString, kUrl, kTime, kId,
  kAssetId, kLink, kPath, kDictionary, kStruct, kCString, kUuid, kIds, kStrings, kValues, kPairs, kValueKinds
};

void WriteText(HyperFile& hf, const maxon::String& text) { hf.WriteString(String(text.GetUtf8().c_str())); }
void WriteId(HyperFile& hf, const maxon::Id& id) { WriteText(hf, id.ToString()); }

void WriteValue(HyperFile& hf, const maxon::Data& value, const std::function<Int32(const BaseList2D*)>& indexOf);

void WriteDictionary(HyperFile& hf, const maxon::DataDictionary& dictionary, const std::function<Int32(const BaseList2D*)>& indexOf) {
  const std::vector<maxon::Id> keys = dictionary.GetKeys();
  hf.WriteInt32(static_cast<Int32>(keys.size()));
  for (const maxon::Id& key : keys) {
    WriteId(hf, key);
    WriteValue(hf, *dictionary.Find(key), indexOf);
  }
}

void WriteValue(HyperFile& hf, const maxon::Data& value, const std::function<Int32(const BaseList2D*)>& indexOf) {
  if (const auto* v = value.GetTypedPtr<bool>()) hf.WriteInt32(kBool), hf.WriteBool(*v);
  else if (const auto* v = value.GetTypedPtr<Int32>()) hf.WriteInt32(kInt32), hf.WriteInt32(*v);
  else if (const auto* v = value.GetTypedPtr<Int64>()) hf.WriteInt32(kInt64), hf.WriteInt64(*v);
  else if (const auto* v = value.GetTypedPtr<Float64>()) hf.WriteInt32(kFloat64), hf.WriteFloat64(*v);
  else if (const auto* v = value.GetTypedPtr<maxon::Color>()) hf.WriteInt32(kColor), hf.WriteVector(Vector(v->r, v->g, v->b));
  else if (const auto* v = value.GetTypedPtr<maxon::ColorA>()) hf.WriteInt32(kColorA), hf.WriteVector(Vector(v->r, v->g, v->b)), hf.WriteFloat64(v->a);
  else if (const auto* v = value.GetTypedPtr<Vector>()) hf.WriteInt32(kVector), hf.WriteVector(*v);
  else if (const auto* v = value.GetTypedPtr<Vector2d>()) hf.WriteInt32(kVector2d), hf.WriteFloat64(v->x), hf.WriteFloat64(v->y);
  else if (const auto* v = value.GetTypedPtr<Matrix>()) hf.WriteInt32(kMatrix), hf.WriteMatrix(*v);
  else if (const auto* v = value.GetTypedPtr<maxon::String>()) hf.WriteInt32(kString), WriteText(hf, *v);
  else if (const auto* v = value.GetTypedPtr<maxon::Url>()) hf.WriteInt32(kUrl), WriteId(hf, v->GetScheme()), WriteText(hf, v->GetPath());
  else if (const auto* v = value.GetTypedPtr<maxon::TimeValue>()) hf.WriteInt32(kTime), hf.WriteFloat64(v->seconds);
  else if (const auto* v = value.GetTypedPtr<maxon::Id>()) hf.WriteInt32(kId), WriteId(hf, *v);
  else if (const auto* v = value.GetTypedPtr<maxon::AssetIdWithVersion>()) hf.WriteInt32(kAssetId), WriteId(hf, v->id), WriteId(hf, v->version);
  else if (const auto* v = value.GetTypedPtr<maxon::ElementLink>()) {
    const BaseList2D* target = v->anchor ? *v->anchor : nullptr;
    const Int32 index = target ? indexOf(target) : -1;
    if (index < 0) hf.WriteInt32(kEmpty);
    else hf.WriteInt32(kLink), hf.WriteInt32(index);
  } else if (const auto* v = value.GetTypedPtr<maxon::NodePath>()) {
    hf.WriteInt32(kPath);
    hf.WriteInt32(static_cast<Int32>(v->GetParts().size()));
    for (const maxon::Id& part : v->GetParts()) WriteId(hf, part);
  } else if (const auto* v = value.GetTypedPtr<maxon::DataDictionary>()) hf.WriteInt32(kDictionary), WriteDictionary(hf, *v, indexOf);
  else if (const auto* v = value.GetTypedPtr<maxon::StructValue>()) hf.WriteInt32(kStruct), WriteId(hf, v->type), WriteDictionary(hf, v->members, indexOf);
  else if (const auto* v = value.GetTypedPtr<maxon::CString>()) hf.WriteInt32(kCString), WriteText(hf, maxon::String(std::string_view(v->GetCString(), static_cast<size_t>(v->GetLength()))));
  else if (const auto* v = value.GetTypedPtr<maxon::Uuid>()) {
    hf.WriteInt32(kUuid);
    for (std::uint8_t byte : v->bytes) hf.WriteInt32(byte);
  } else if (const auto* v = value.GetTypedPtr<std::vector<maxon::Id>>()) {
    hf.WriteInt32(kIds), hf.WriteInt32(static_cast<Int32>(v->size()));
    for (const maxon::Id& id : *v) WriteId(hf, id);
  } else if (const auto* v = value.GetTypedPtr<std::vector<maxon::String>>()) {
    hf.WriteInt32(kStrings), hf.WriteInt32(static_cast<Int32>(v->size()));
    for (const maxon::String& text : *v) WriteText(hf, text);
  } else if (const auto* v = value.GetTypedPtr<std::vector<maxon::Data>>()) {
    hf.WriteInt32(kValues), hf.WriteInt32(static_cast<Int32>(v->size()));
    for (const maxon::Data& item : *v) WriteValue(hf, item, indexOf);
  } else if (const auto* v = value.GetTypedPtr<std::vector<std::pair<maxon::Id, maxon::Data>>>()) {
    hf.WriteInt32(kPairs), hf.WriteInt32(static_cast<Int32>(v->size()));
    for (const auto& [id, item] : *v) WriteId(hf, id), WriteValue(hf, item, indexOf);
  } else {
    hf.WriteInt32(kEmpty);  // empty, or a graph-model reference
  }
}

void WriteGraph(HyperFile& hf, const host_node_graphs::StoredGraph& graph, const std::function<Int32(const BaseList2D*)>& indexOf) {
  WriteId(hf, graph.space);
  hf.WriteInt64(graph.nextKey);
  hf.WriteInt32(static_cast<Int32>(graph.elements.size()));
  for (const host_node_graphs::StoredElement& element : graph.elements) {
    hf.WriteInt64(element.key);
    WriteId(hf, element.id);
    hf.WriteInt32(element.kind);
    hf.WriteInt64(element.parent);
    hf.WriteInt32(static_cast<Int32>(element.children.size()));
    for (Int64 child : element.children) hf.WriteInt64(child);
    hf.WriteInt32(static_cast<Int32>(element.attributes.size()));
    for (const auto& [id, value] : element.attributes) WriteId(hf, id), WriteValue(hf, value, indexOf);
    WriteId(hf, element.fixedType);
    WriteValue(hf, element.templateDefault, indexOf);
  }
  hf.WriteInt32(static_cast<Int32>(graph.connections.size()));
  for (const host_node_graphs::StoredConnection& connection : graph.connections)
    hf.WriteInt64(connection.source), hf.WriteInt64(connection.target), hf.WriteInt64(static_cast<Int64>(connection.wires));
}

class Writer {
public:
  HyperFile hf;

  void Element(const BaseList2D* element) {
    _index[element] = static_cast<Int32>(_order.size());
    _order.push_back(element);
    hf.WriteInt32(element->GetType());
    // A placeholder of a plug-in that is not installed writes back, at the level it was
    // written at, what that plug-in wrote of its own, as the plug-in would.
    const host_scene::MissingPluginData* kept = host_scene::MissingPluginDataOf(element);
    hf.WriteInt32(kept ? kept->level : CurrentLevel(element->GetType()));
    // The host's part of C4DAtom::Write, then the plug-in's part, each in a block of its own.
    HyperFile base;
    base.WriteInt32(element->GetType());
    base.WriteString(element->GetName());
    base.WriteContainer(*element->GetDataInstance());
    WriteBlock(base.GetBytes());
    HyperFile own;
    if (const NodeData* data = element->GetNodeData()) data->Write(element, &own);
    WriteBlock(kept ? kept->bytes : own.GetBytes());
    // An object's placement is the object's own, not its container's.
    if (const auto* object = dynamic_cast<const BaseObject*>(element)) {
      hf.WriteMatrix(object->GetMl());
      NameWhatIsNotKept(object);
    }
    std::vector<const BaseList2D*> shaders;
    for (BaseShader* s = element->GetFirstShader(); s; s = s->GetNext()) shaders.push_back(s);
    hf.WriteInt32(static_cast<Int32>(shaders.size()));
    for (const BaseList2D* s : shaders) Element(s);
    std::vector<const BaseList2D*> children;
    if (const auto* object = dynamic_cast<const BaseObject*>(element))
      for (BaseObject* c = object->GetDown(); c; c = c->GetNext()) children.push_back(c);
    hf.WriteInt32(static_cast<Int32>(children.size()));
    for (const BaseList2D* c : children) Element(c);
  }

  // Links between written elements, found in the elements' containers.
  void Links() {
    std::vector<std::array<Int32, 3>> links;
    for (size_t owner = 0; owner < _order.size(); ++owner) {
      const BaseContainer* bc = _order[owner]->GetDataInstance();
      for (Int i = 0; bc && i < bc->GetCount(); ++i) {
        const GeData* value = bc->GetIndexData(i);
        if (!value || value->GetType() != DA_ALIASLINK) continue;
        const auto target = _index.find(value->GetLink(nullptr));
        if (target != _index.end()) links.push_back({static_cast<Int32>(owner), bc->GetIndexId(i), target->second});
      }
    }
    hf.WriteInt32(static_cast<Int32>(links.size()));
    for (const auto& link : links)
      for (Int32 v : link) hf.WriteInt32(v);
  }

  // The node graphs of the written materials; their links to written elements by index.
  void Graphs() {
    std::vector<std::pair<Int32, host_node_graphs::StoredGraph>> graphs;
    for (size_t owner = 0; owner < _order.size(); ++owner)
      if (const auto* material = dynamic_cast<const BaseMaterial*>(_order[owner]))
        for (host_node_graphs::StoredGraph& graph : host_node_graphs::SaveNodeSpaces(*material))
          graphs.emplace_back(static_cast<Int32>(owner), std::move(graph));
    const auto indexOf = [this](const BaseList2D* element) {
      const auto found = _index.find(element);
      return found == _index.end() ? -1 : found->second;
    };
    hf.WriteInt32(static_cast<Int32>(graphs.size()));
    for (const auto& [owner, graph] : graphs) {
      hf.WriteInt32(owner);
      WriteGraph(hf, graph, indexOf);
    }
  }

  void NotKept(const BaseList2D* owner, const std::string& what) {
    GePrint(String("Not saved in the document: \"" + std::string(owner->GetName().GetUtf8()) + "\" (type " +
                   std::to_string(owner->GetType()) + ") " + what));
  }

private:
  void WriteBlock(const std::vector<unsigned char>& bytes) { hf.WriteMemory(bytes.data(), static_cast<Int>(bytes.size())); }

  // The format holds an object's container, placement, plug-in data, shaders and children; its
  // tags and the data the host keeps for it outside its container are named, never dropped
  // unsaid (in the words of the JSON document's save).
  void NameWhatIsNotKept(const BaseObject* object) {
    const auto count = [](Int32 n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    for (const BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
      NotKept(object, "its tag \"" + std::string(tag->GetName().GetUtf8()) + "\" (type " + std::to_string(tag->GetType()) + ")");
    if (object->GetType() == Opolygon) {
      const auto* poly = static_cast<const PolygonObject*>(object);
      if (poly->GetPointCount() > 0 || poly->GetPolygonCount() > 0)
        NotKept(object, "its " + count(poly->GetPointCount(), "point", "points") + " and " + count(poly->GetPolygonCount(), "polygon", "polygons"));
    } else if (object->GetType() == Ospline) {
      const auto* spline = static_cast<const SplineObject*>(object);
      if (spline->GetPointCount() > 0 || spline->GetSegmentCount() > 0)
        NotKept(object, "its " + count(spline->GetPointCount(), "point", "points") + " and " + count(spline->GetSegmentCount(), "segment", "segments"));
    } else if (object->GetType() == Oparticlegroup || object->GetType() == Oparticlemultigroup) {
      const auto* group = static_cast<const ParticleGroupObject*>(object);
      if (group->GetPointCount() > 0) NotKept(object, "its " + count(group->GetPointCount(), "particle", "particles"));
    } else if (object->GetType() == Oinstance) {
      const auto* instance = static_cast<const InstanceObject*>(object);
      if (instance->GetInstanceCount() > 0) NotKept(object, "its " + count(instance->GetInstanceCount(), "instance matrix", "instance matrices"));
    }
    Int32 segments = 0;
    std::vector<Vector> points;
    bool thickness = false;
    Float root = 0.0, tip = 0.0;
    if (hosttest::GetHairStrands(object, segments, points, thickness, root, tip))
      NotKept(object, "its hair guides (" + count(static_cast<Int32>(points.size()), "point", "points") + ")");
  }

  std::map<const BaseList2D*, Int32> _index;
  std::vector<const BaseList2D*> _order;
};

class Reader {
public:
  // version: 1, 2 or 3, the document's ("TKELDOC<version>").
  Reader(HyperFile& file, Int size, int version) : _hf(file), _size(size), _version(version) {}

  bool Count(Int32* count) {
    if (!_hf.ReadInt32(count)) return Fail("truncated");
    if (*count < 0 || static_cast<Int>(*count) * kMinElementBytes > _size) return Fail("impossible count " + std::to_string(*count));
    return true;
  }

  // kind: 0 material, 1 shader, 2 object; where: its place, as a JSON document names it.
  BaseList2D* Element(int kind, int depth, const std::string& where) {
    if (depth > kMaxDepth) return Fail("elements nest too deep"), nullptr;
    Int32 type = 0;
    if (!_hf.ReadInt32(&type)) return Fail("truncated"), nullptr;
    BaseList2D* element = kind == 0   ? static_cast<BaseList2D*>(BaseMaterial::Alloc(type))
                          : kind == 1 ? static_cast<BaseList2D*>(BaseShader::Alloc(type))
                                      : static_cast<BaseList2D*>(BaseObject::Alloc(type));
    // Only framed data can be kept unread: an element of a type no installed plug-in
    // registers becomes a placeholder in documents of now, and is refused in older ones.
    const bool missing = !element && _version >= 3 && !host_registry::FindElementType(type);
    if (missing)
      element = kind == 0   ? static_cast<BaseList2D*>(host_scene::AllocMissingPluginMaterial(type))
                : kind == 1 ? static_cast<BaseList2D*>(host_scene::AllocMissingPluginShader(type))
                            : static_cast<BaseList2D*>(host_scene::AllocMissingPluginObject(type));
    if (!element) {
      if (host_registry::FindElementType(type))
        return Fail("element type " + std::to_string(type) + " is not " + kKindNames[kind]), nullptr;
      return Fail("unknown element type " + std::to_string(type)), nullptr;
    }
    _order.push_back(element);
    // The element reads the data it wrote at its level; older documents were written at the
    // level its type has now.
    Int32 level = CurrentLevel(type);
    if (_version >= 2 && !_hf.ReadInt32(&level)) return Fail("truncated"), element;
    if (level < 0) return Fail("negative data level " + std::to_string(level) + " of element type " + std::to_string(type)), element;
    if (_version >= 3) {
      std::vector<unsigned char> base, own;
      if (!ReadBlock(&base) || !ReadBlock(&own)) return element;
      if (missing) {
        HyperFile file(std::move(base));
        if (!element->Read(&file, level)) return Fail("element data of type " + std::to_string(type) + " truncated or unreadable"), element;
        // Level 0 without data is what a placeholder without kept data writes.
        if (level != 0 || !own.empty()) host_scene::KeepMissingPluginData(element, {level, std::move(own)});
        GePrint(String("Warning: " + where + ": \"" + element->GetName().GetUtf8() + "\" is " + kKindNames[kind] + " of type " +
                       std::to_string(type) + ", which no installed plug-in provides; it is kept as it was"));
      } else {
        // The element's Write is the two parts in a row; a plug-in that reads less of its
        // part (an older level) leaves the rest of the document where it is.
        base.insert(base.end(), own.begin(), own.end());
        HyperFile file(std::move(base));
        if (!element->Read(&file, level)) return Fail("element data of type " + std::to_string(type) + " truncated or unreadable"), element;
      }
      if (kind == 2) {
        Matrix placement;
        if (!_hf.ReadMatrix(&placement)) return Fail("truncated"), element;
        static_cast<BaseObject*>(element)->SetMl(placement);
      }
    } else if (!element->Read(&_hf, level)) {
      return Fail("element data of type " + std::to_string(type) + " truncated or unreadable"), element;
    }
    Int32 shaders = 0;
    if (!Count(&shaders)) return element;
    for (Int32 i = 0; i < shaders; ++i) {
      BaseList2D* shader = Element(1, depth + 1, where + ".shaders[" + std::to_string(i) + "]");
      if (shader) element->InsertShader(static_cast<BaseShader*>(shader), static_cast<BaseShader*>(LastShader(element)));
      if (!_error.empty()) return element;
    }
    Int32 children = 0;
    if (!Count(&children)) return element;
    if (kind != 2 && children > 0) return Fail("a material or shader with children"), element;
    for (Int32 i = 0; i < children; ++i) {
      BaseList2D* child = Element(2, depth + 1, where + ".children[" + std::to_string(i) + "]");
      if (child) child->InsertUnderLast(element);
      if (!_error.empty()) return element;
    }
    return element;
  }

  bool Links() {
    Int32 count = 0;
    if (!Count(&count)) return false;
    for (Int32 i = 0; i < count; ++i) {
      Int32 owner = 0, id = 0, target = 0;
      if (!_hf.ReadInt32(&owner) || !_hf.ReadInt32(&id) || !_hf.ReadInt32(&target)) return Fail("truncated");
      if (owner < 0 || target < 0 || owner >= static_cast<Int32>(_order.size()) || target >= static_cast<Int32>(_order.size()))
        return Fail("link to element " + std::to_string(target) + " that does not exist");
      _order[static_cast<size_t>(owner)]->GetDataInstance()->SetLink(id, _order[static_cast<size_t>(target)]);
    }
    return true;
  }

  bool Graphs() {
    Int32 count = 0;
    if (!Count(&count)) return false;
    for (Int32 i = 0; i < count; ++i) {
      Int32 owner = 0;
      if (!_hf.ReadInt32(&owner)) return Fail("truncated");
      auto* material = owner >= 0 && owner < static_cast<Int32>(_order.size()) ? dynamic_cast<BaseMaterial*>(_order[static_cast<size_t>(owner)]) : nullptr;
      if (!material) return Fail("node graph of element " + std::to_string(owner) + ", which is not a material");
      host_node_graphs::StoredGraph graph;
      if (!Graph(graph)) return false;
      std::string reason;
      if (!host_node_graphs::LoadNodeSpace(*material, graph, &reason)) return Fail(reason);
    }
    return true;
  }

  bool Fail(const std::string& reason) {
    if (_error.empty()) _error = reason;
    return false;
  }
  const std::string& Error() const { return _error; }

private:
  static constexpr const char* kKindNames[] = {"a material", "a shader", "an object"};

  bool ReadBlock(std::vector<unsigned char>* bytes) {
    void* data = nullptr;
    Int size = 0;
    if (!_hf.ReadMemory(&data, &size)) return Fail("truncated");
    bytes->assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    DeleteMem(data);
    return true;
  }

  static BaseShader* LastShader(BaseList2D* element) {
    BaseShader* last = element->GetFirstShader();
    while (last && last->GetNext()) last = last->GetNext();
    return last;
  }

  bool ReadText(maxon::String* text) {
    String read;
    if (!_hf.ReadString(&read)) return Fail("truncated");
    *text = maxon::String(read.GetUtf8());
    return true;
  }

  bool ReadId(maxon::Id* id) {
    maxon::String text;
    if (!ReadText(&text)) return false;
    *id = maxon::Id(text);
    return true;
  }

  // A count of things each stored in more than four bytes (a value's tag and its kind).
  bool SmallCount(Int32* count) {
    if (!_hf.ReadInt32(count)) return Fail("truncated");
    if (*count < 0 || static_cast<Int>(*count) * 4 > _size) return Fail("impossible count " + std::to_string(*count));
    return true;
  }

  bool Dictionary(maxon::DataDictionary* dictionary, int depth) {
    Int32 count = 0;
    if (!SmallCount(&count)) return false;
    for (Int32 i = 0; i < count; ++i) {
      maxon::Id key;
      maxon::Data value;
      if (!ReadId(&key) || !Value(&value, depth + 1)) return false;
      dictionary->Set(key, value);
    }
    return true;
  }

  bool Value(maxon::Data* value, int depth) {
    if (depth > kMaxValueDepth) return Fail("graph values nest too deep");
    Int32 kind = 0;
    if (!_hf.ReadInt32(&kind)) return Fail("truncated");
    bool ok = true;
    switch (kind) {
      case kEmpty: *value = maxon::Data(); break;
      case kBool: { Bool v = false; ok = _hf.ReadBool(&v); *value = maxon::Data(static_cast<bool>(v)); break; }
      case kInt32: { Int32 v = 0; ok = _hf.ReadInt32(&v); *value = maxon::Data(v); break; }
      case kInt64: { Int64 v = 0; ok = _hf.ReadInt64(&v); *value = maxon::Data(v); break; }
      case kFloat64: { Float64 v = 0; ok = _hf.ReadFloat64(&v); *value = maxon::Data(v); break; }
      case kColor: { Vector v; ok = _hf.ReadVector(&v); *value = maxon::Data(maxon::Color{v.x, v.y, v.z}); break; }
      case kColorA: {
        Vector v;
        Float64 a = 0;
        ok = _hf.ReadVector(&v) && _hf.ReadFloat64(&a);
        *value = maxon::Data(maxon::ColorA{v.x, v.y, v.z, a});
        break;
      }
      case kVector: { Vector v; ok = _hf.ReadVector(&v); *value = maxon::Data(v); break; }
      case kVector2d: { Vector2d v; ok = _hf.ReadFloat64(&v.x) && _hf.ReadFloat64(&v.y); *value = maxon::Data(v); break; }
      case kMatrix: { Matrix v; ok = _hf.ReadMatrix(&v); *value = maxon::Data(v); break; }
      case kString: { maxon::String v; if (!ReadText(&v)) return false; *value = maxon::Data(v); break; }
      case kUrl: {
        maxon::Id scheme;
        maxon::String path;
        if (!ReadId(&scheme) || !ReadText(&path)) return false;
        *value = maxon::Data(maxon::Url(scheme, path));
        break;
      }
      case kTime: { Float64 v = 0; ok = _hf.ReadFloat64(&v); *value = maxon::Data(maxon::TimeValue{v}); break; }
      case kId: { maxon::Id v; if (!ReadId(&v)) return false; *value = maxon::Data(v); break; }
      case kAssetId: {
        maxon::AssetIdWithVersion v;
        if (!ReadId(&v.id) || !ReadId(&v.version)) return false;
        *value = maxon::Data(v);
        break;
      }
      case kLink: {
        Int32 index = 0;
        if (!_hf.ReadInt32(&index)) return Fail("truncated");
        if (index < 0 || index >= static_cast<Int32>(_order.size())) return Fail("graph link to element " + std::to_string(index) + " that does not exist");
        *value = maxon::Data(maxon::ElementLink{_order[static_cast<size_t>(index)]->GetAnchor()});
        break;
      }
      case kPath: {
        Int32 count = 0;
        if (!SmallCount(&count)) return false;
        std::vector<maxon::Id> parts(static_cast<size_t>(count));
        for (maxon::Id& part : parts)
          if (!ReadId(&part)) return false;
        *value = maxon::Data(maxon::NodePath(std::move(parts)));
        break;
      }
      case kDictionary: {
        maxon::DataDictionary v;
        if (!Dictionary(&v, depth)) return false;
        *value = maxon::Data(v);
        break;
      }
      case kStruct: {
        maxon::StructValue v;
        if (!ReadId(&v.type) || !Dictionary(&v.members, depth)) return false;
        *value = maxon::Data(v);
        break;
      }
      case kCString: { maxon::String v; if (!ReadText(&v)) return false; *value = maxon::Data(maxon::CString(std::string_view(v.GetUtf8()))); break; }
      case kUuid: {
        maxon::Uuid v;
        for (std::uint8_t& byte : v.bytes) {
          Int32 b = 0;
          if (!_hf.ReadInt32(&b) || b < 0 || b > 255) return Fail("truncated or impossible identifier");
          byte = static_cast<std::uint8_t>(b);
        }
        *value = maxon::Data(v);
        break;
      }
      case kIds:
      case kStrings:
      case kValues:
      case kPairs: {
        Int32 count = 0;
        if (!SmallCount(&count)) return false;
        std::vector<maxon::Id> ids;
        std::vector<maxon::String> texts;
        std::vector<maxon::Data> items;
        std::vector<std::pair<maxon::Id, maxon::Data>> pairs;
        for (Int32 i = 0; i < count; ++i) {
          maxon::Id id;
          maxon::Data item;
          maxon::String text;
          if (kind == kIds && !ReadId(&id)) return false;
          if (kind == kStrings && !ReadText(&text)) return false;
          if (kind == kPairs && !ReadId(&id)) return false;
          if ((kind == kValues || kind == kPairs) && !Value(&item, depth + 1)) return false;
          if (kind == kIds) ids.push_back(id);
          if (kind == kStrings) texts.push_back(text);
          if (kind == kValues) items.push_back(item);
          if (kind == kPairs) pairs.emplace_back(id, item);
        }
        *value = kind == kIds ? maxon::Data(ids) : kind == kStrings ? maxon::Data(texts) : kind == kValues ? maxon::Data(items) : maxon::Data(pairs);
        break;
      }
      default: return Fail("graph value of unknown kind " + std::to_string(kind));
    }
    return ok || Fail("truncated");
  }

  bool Graph(host_node_graphs::StoredGraph& graph) {
    Int32 elements = 0;
    if (!ReadId(&graph.space) || !_hf.ReadInt64(&graph.nextKey) || !SmallCount(&elements)) return Fail("truncated");
    for (Int32 e = 0; e < elements; ++e) {
      host_node_graphs::StoredElement& element = graph.elements.emplace_back();
      Int32 children = 0, attributes = 0;
      if (!_hf.ReadInt64(&element.key) || !ReadId(&element.id) || !_hf.ReadInt32(&element.kind) || !_hf.ReadInt64(&element.parent) ||
          !SmallCount(&children))
        return Fail("truncated");
      element.children.resize(static_cast<size_t>(children));
      for (Int64& child : element.children)
        if (!_hf.ReadInt64(&child)) return Fail("truncated");
      if (!SmallCount(&attributes)) return false;
      for (Int32 i = 0; i < attributes; ++i) {
        maxon::Id id;
        maxon::Data value;
        if (!ReadId(&id) || !Value(&value, 0)) return false;
        element.attributes.emplace_back(id, value);
      }
      if (!ReadId(&element.fixedType) || !Value(&element.templateDefault, 0)) return false;
    }
    Int32 connections = 0;
    if (!SmallCount(&connections)) return false;
    graph.connections.resize(static_cast<size_t>(connections));
    for (host_node_graphs::StoredConnection& connection : graph.connections) {
      Int64 wires = 0;
      if (!_hf.ReadInt64(&connection.source) || !_hf.ReadInt64(&connection.target) || !_hf.ReadInt64(&wires)) return Fail("truncated");
      connection.wires = static_cast<maxon::Wires>(wires);
    }
    return true;
  }

  HyperFile& _hf;
  Int _size;
  int _version;
  std::vector<BaseList2D*> _order;
  std::string _error;
};

}  // namespace

// An asset's document as hosts before "TKELDOC4" wrote it: materials and objects alone.
static std::vector<unsigned char> WriteOlderAssetDocument(const BaseMaterial* material, const BaseObject* object) {
  Writer writer;
  writer.hf.WriteInt32(material ? 1 : 0);
  if (material) writer.Element(material);
  writer.hf.WriteInt32(object ? 1 : 0);
  if (object) writer.Element(object);
  writer.Links();
  writer.Graphs();
  std::vector<unsigned char> bytes(kElementDocumentMagicV3, kElementDocumentMagicV3 + kMagicSize);
  bytes.insert(bytes.end(), writer.hf.GetBytes().begin(), writer.hf.GetBytes().end());
  return bytes;
}

std::vector<unsigned char> WriteElementDocument(const BaseMaterial* material, const BaseObject* object) {
  // An asset keeps its element whole, as a saved document keeps it: a document of its own holds
  // a copy of the element, and an object's copy brings the materials its texture tags use, so
  // that the tags keep them. Links among the copies point at the copies.
  const std::unique_ptr<BaseDocument, void (*)(BaseDocument*)> doc(BaseDocument::Alloc(), [](BaseDocument* d) { BaseDocument::Free(d); });
  std::vector<const BaseMaterial*> materials;
  if (material) materials.push_back(material);
  // The object, then its children at any depth (its neighbours are not the asset's).
  const std::function<void(const BaseObject*, bool)> collect = [&](const BaseObject* o, bool withNeighbours) {
    for (; o; o = withNeighbours ? o->GetNext() : nullptr) {
      for (const BaseTag* tag = o->GetFirstTag(); tag; tag = tag->GetNext()) {
        if (tag->GetType() != Ttexture) continue;
        const BaseMaterial* used = static_cast<const TextureTag*>(tag)->GetMaterial(true);
        if (used && std::find(materials.begin(), materials.end(), used) == materials.end()) materials.push_back(used);
      }
      collect(o->GetDown(), true);
    }
  };
  collect(object, false);
  AliasTrans trans;
  BaseMaterial* lastMaterial = nullptr;
  for (const BaseMaterial* m : materials)
    if (auto* copy = static_cast<BaseMaterial*>(m->GetClone(COPYFLAGS_NONE, &trans))) {
      doc->InsertMaterial(copy, lastMaterial);
      lastMaterial = copy;
    }
  if (object)
    if (auto* copy = static_cast<BaseObject*>(object->GetClone(COPYFLAGS_NONE, &trans))) doc->InsertObject(copy, nullptr, nullptr);
  trans.Translate(true);
  return WriteElementDocument(*doc, nullptr);
}

std::vector<unsigned char> WriteElementDocument(const BaseDocument& doc) { return WriteElementDocument(doc, nullptr); }

std::vector<unsigned char> WriteElementDocument(const BaseDocument& doc, int* notSaved) {
  std::vector<unsigned char> bytes;
  WriteElementDocument(
      doc, notSaved,
      [&bytes](std::string_view piece) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        return true;
      },
      [&bytes](std::size_t offset, std::string_view piece) {
        std::memcpy(bytes.data() + offset, piece.data(), piece.size());
        return true;
      });
  return bytes;
}

bool WriteElementDocument(const BaseDocument& doc, int* notSaved, const std::function<bool(std::string_view)>& write,
                          const std::function<bool(std::size_t, std::string_view)>& patch) {
  // The whole document in its JSON form, so that the host's own format keeps all that one
  // keeps (tags, objects' own data, tracks, settings, render settings, Substance assets,
  // particle groups, placeholders' bytes) by the same rules. The text goes out as the JSON
  // writer makes it; the section's length, which stands before it, is known only at its end
  // and written then into the place kept for it (the file's layout is that of a text built
  // whole, so every host that reads the format reads it).
  HyperFile hf;
  hf.WriteInt32(1);
  hf.WriteInt32(kDocumentSection);
  hf.WriteMemory(nullptr, 0);  // the block's kind and a length of 0, set below
  std::string head(kElementDocumentMagic, kMagicSize);
  head.append(reinterpret_cast<const char*>(hf.GetBytes().data()), hf.GetBytes().size());
  const std::size_t lengthAt = head.size() - sizeof(Int64);
  bool written = write(head);
  Int64 length = 0;
  int dropped = 0;
  // The SDK's getters the writer uses are not const; it changes nothing.
  WriteDocumentJson(const_cast<BaseDocument*>(&doc), &dropped, [&](std::string_view piece) {
    length += static_cast<Int64>(piece.size());
    written = written && write(piece);
  });
  if (notSaved) *notSaved = dropped;
  char bytes[sizeof length];
  std::memcpy(bytes, &length, sizeof length);  // as the stream keeps a block's length
  return written && patch(lengthAt, std::string_view(bytes, sizeof bytes));
}

namespace {

// The version of the document the bytes start with; 0 for none.
int VersionOf(const std::string& bytes) {
  if (bytes.size() < kMagicSize) return 0;
  const char* magics[] = {kElementDocumentMagicV1, kElementDocumentMagicV2, kElementDocumentMagicV3, kElementDocumentMagic};
  for (int version = 1; version <= 4; ++version)
    if (std::memcmp(bytes.data(), magics[version - 1], kMagicSize) == 0) return version;
  return 0;
}

// The document of a "TKELDOC4" file: its sections, each Int32 kind and a memory block, of
// which the document section holds the document in its JSON form; null with the reason when
// a section is truncated, of an unknown kind or repeated, or the document in it is broken.
BaseDocument* ReadSections(HyperFile& hf, const std::string& folder, std::string* error) {
  const auto fail = [error](const std::string& reason) -> BaseDocument* {
    if (error) *error = reason;
    return nullptr;
  };
  // Offsets a user can check against the file's size: the magic counts. Each value is its
  // kind's byte, then its bytes: a count 1 + 4, a section 1 + 4 (kind) and 1 + 8 + its size.
  const auto at = [](Int position) { return std::to_string(static_cast<Int>(kMagicSize) + position); };
  const std::string end = at(static_cast<Int>(hf.GetBytes().size()));
  Int start = 5;
  Int32 count = 0;
  if (!hf.ReadInt32(&count)) return fail("truncated: the file ends at byte " + end + ", before its section count");
  if (count < 1 || count > kMaxSections) return fail("impossible section count " + std::to_string(count));
  std::string text;
  bool found = false;
  for (Int32 i = 0; i < count; ++i) {
    Int32 kind = 0;
    void* data = nullptr;
    Int size = 0;
    const bool kindRead = hf.ReadInt32(&kind);
    if (!kindRead || !hf.ReadMemory(&data, &size)) {
      const std::string part = "section " + std::to_string(i + 1) + " of " + std::to_string(count);
      if (start == static_cast<Int>(hf.GetBytes().size()))
        return fail("truncated: the file ends at byte " + end + ", where its " + part + " should begin");
      const std::string what = !kindRead ? "" : kind == kDocumentSection ? "the document, " : "of kind " + std::to_string(kind) + ", ";
      if (hf.GetError() == FILEERROR_WRONG_VALUE)
        return fail("damaged: its " + part + " (" + what + "from byte " + at(start) + ") does not hold a section's values");
      return fail("truncated: the file ends at byte " + end + ", inside its " + part + " (" + what + "from byte " + at(start) + ")");
    }
    start += 5 + 9 + size;
    const std::string block(static_cast<const char*>(data), static_cast<size_t>(size));
    DeleteMem(data);
    if (kind != kDocumentSection) return fail("section " + std::to_string(i) + " of unknown kind " + std::to_string(kind));
    if (found) return fail("a second document section");
    text = block;
    found = true;
  }
  std::string reason;
  BaseDocument* doc = ParseDocumentJson(text, folder, &reason);
  if (!doc) return fail("document section: " + reason);
  return doc;
}

}  // namespace

bool IsElementDocument(const std::string& bytes) { return VersionOf(bytes) != 0; }

BaseDocument* ReadElementDocument(const std::string& bytes, std::string* error) { return ReadElementDocument(bytes, std::string(), error); }

BaseDocument* ReadElementDocument(const std::string& bytes, const std::string& folder, std::string* error) {
  if (!IsElementDocument(bytes)) {
    if (error) *error = "not an element document";
    return nullptr;
  }
  HyperFile hf(std::vector<unsigned char>(bytes.begin() + kMagicSize, bytes.end()));
  const int version = VersionOf(bytes);
  if (version == 4) return ReadSections(hf, folder, error);
  Reader reader(hf, static_cast<Int>(bytes.size()), version);
  std::vector<BaseMaterial*> materials;
  std::vector<BaseObject*> objects;
  Int32 count = 0;
  if (reader.Count(&count))
    for (Int32 i = 0; i < count && reader.Error().empty(); ++i)
      if (BaseList2D* m = reader.Element(0, 0, "materials[" + std::to_string(i) + "]")) materials.push_back(static_cast<BaseMaterial*>(m));
  if (reader.Error().empty() && reader.Count(&count))
    for (Int32 i = 0; i < count && reader.Error().empty(); ++i)
      if (BaseList2D* o = reader.Element(2, 0, "objects[" + std::to_string(i) + "]")) objects.push_back(static_cast<BaseObject*>(o));
  if (reader.Error().empty()) reader.Links();
  if (reader.Error().empty() && version >= 2) reader.Graphs();
  if (!reader.Error().empty()) {
    for (BaseMaterial* m : materials) BaseMaterial::Free(m);
    for (BaseObject* o : objects) BaseObject::Free(o);
    if (error) *error = reader.Error();
    return nullptr;
  }
  BaseDocument* doc = BaseDocument::Alloc();
  BaseMaterial* lastMaterial = nullptr;
  for (BaseMaterial* m : materials) {
    doc->InsertMaterial(m, lastMaterial);
    lastMaterial = m;
  }
  BaseObject* lastObject = nullptr;
  for (BaseObject* o : objects) {
    doc->InsertObject(o, nullptr, lastObject);
    lastObject = o;
  }
  return doc;
}

}  // namespace hostapp

namespace hosttest {

std::vector<unsigned char> WriteOlderAssetDocument(const BaseMaterial* material, const BaseObject* object) {
  return hostapp::WriteOlderAssetDocument(material, object);
}

}  // namespace hosttest
