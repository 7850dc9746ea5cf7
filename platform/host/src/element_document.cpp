// Element documents of assets (layout in hostapp/element_document.h and the README).
#include "hostapp/element_document.h"

#include <array>
#include <cstring>
#include <map>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_hyperfile.h"

namespace hostapp {
namespace {

// Turns materials and objects, with their shaders, children and links, into one byte block that
// starts with a marker, and builds a document from such a block. The writer visits elements depth
// first and numbers them in that order; the reader allocates them in the same order, so a number
// names the same element on both sides. Links come last as triples of numbers, because a link may
// point to an element further on. The reader keeps its first error, and a document is made only
// once everything has been read without one.
constexpr size_t kMagicSize = sizeof(kElementDocumentMagic) - 1;
// Shaders and children nest at most this deep; deeper files are refused, not recursed into.
constexpr int kMaxDepth = 64;
// The smallest element on disk (type, its Write's type and name tags, two counts) is well
// over this; a count that the remaining bytes cannot hold is impossible.
constexpr Int kMinElementBytes = 8;

// Callers write the count of each root list straight into hf, pass each root to Element, and call
// Links once at the end, when every element has its number.
class Writer {
public:
  HyperFile hf;

  void Element(const BaseList2D* element) {
    // The number is taken before shaders and children are visited: a material with two plain
    // shaders is 0 and the shaders are 1 and 2. Reader::Element must add to its list at the same
    // point, or the links would land on other elements.
    _index[element] = static_cast<Int32>(_order.size());
    _order.push_back(element);
    hf.WriteInt32(element->GetType());
    element->Write(&hf);
    // Gathered first because the count is written ahead of the elements. A shader's own shaders
    // follow when Element recurses into it.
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
        // A link to an element outside the written set has no number and is left out, as is an
        // empty link.
        if (target != _index.end()) links.push_back({static_cast<Int32>(owner), bc->GetIndexId(i), target->second});
      }
    }
    hf.WriteInt32(static_cast<Int32>(links.size()));
    for (const auto& link : links)
      for (Int32 v : link) hf.WriteInt32(v);
  }

private:
  std::map<const BaseList2D*, Int32> _index;
  std::vector<const BaseList2D*> _order;
};

class Reader {
public:
  Reader(HyperFile& file, Int size) : _hf(file), _size(size) {}

  // The limit is the size of the whole input, not of what is left, so it is a coarse bound that
  // stops huge loops early. For 100 bytes a count of 12 passes (96) and 13 fails (104). Link
  // triples take 12 bytes each, so real link counts fit too.
  bool Count(Int32* count) {
    if (!_hf.ReadInt32(count)) return Fail("truncated");
    if (*count < 0 || static_cast<Int>(*count) * kMinElementBytes > _size) return Fail("impossible count " + std::to_string(*count));
    return true;
  }

  // kind: 0 material, 1 shader, 2 object.
  BaseList2D* Element(int kind, int depth) {
    // Roots come in at depth 0, so depth 64 is still read and 65 is refused. Null is returned only
    // while no element has been allocated.
    if (depth > kMaxDepth) return Fail("elements nest too deep"), nullptr;
    Int32 type = 0;
    if (!_hf.ReadInt32(&type)) return Fail("truncated"), nullptr;
    BaseList2D* element = kind == 0   ? static_cast<BaseList2D*>(BaseMaterial::Alloc(type))
                          : kind == 1 ? static_cast<BaseList2D*>(BaseShader::Alloc(type))
                                      : static_cast<BaseList2D*>(BaseObject::Alloc(type));
    if (!element) return Fail("unknown element type " + std::to_string(type)), nullptr;
    _order.push_back(element);
    // From here a failure still returns the element. The caller attaches it to its parent or root
    // list before looking at the error, so that freeing the roots also reaches half-read elements.
    if (!element->Read(&_hf, 0)) return Fail("element data of type " + std::to_string(type) + " truncated or unreadable"), element;
    Int32 shaders = 0;
    if (!Count(&shaders)) return element;
    for (Int32 i = 0; i < shaders; ++i) {
      BaseList2D* shader = Element(1, depth + 1);
      // Inserting behind the current last shader keeps the order of the file.
      if (shader) element->InsertShader(static_cast<BaseShader*>(shader), static_cast<BaseShader*>(LastShader(element)));
      if (!_error.empty()) return element;
    }
    Int32 children = 0;
    if (!Count(&children)) return element;
    // The writer stores a child count for materials and shaders as well, but there it is 0.
    if (kind != 2 && children > 0) return Fail("a material or shader with children"), element;
    for (Int32 i = 0; i < children; ++i) {
      BaseList2D* child = Element(2, depth + 1);
      if (child) child->InsertUnderLast(element);
      if (!_error.empty()) return element;
    }
    return element;
  }

  // Needs the complete element list, so it runs after both root lists have been read.
  bool Links() {
    Int32 count = 0;
    if (!Count(&count)) return false;
    for (Int32 i = 0; i < count; ++i) {
      Int32 owner = 0, id = 0, target = 0;
      if (!_hf.ReadInt32(&owner) || !_hf.ReadInt32(&id) || !_hf.ReadInt32(&target)) return Fail("truncated");
      // The numbers come from the input and index _order directly: with three elements only 0 to 2
      // pass.
      if (owner < 0 || target < 0 || owner >= static_cast<Int32>(_order.size()) || target >= static_cast<Int32>(_order.size()))
        return Fail("link to element " + std::to_string(target) + " that does not exist");
      _order[static_cast<size_t>(owner)]->GetDataInstance()->SetLink(id, _order[static_cast<size_t>(target)]);
    }
    return true;
  }

  // Only the first reason is kept, since later ones tend to follow from it. The constant false
  // lets callers return the call itself.
  bool Fail(const std::string& reason) {
    if (_error.empty()) _error = reason;
    return false;
  }
  const std::string& Error() const { return _error; }

private:
  static BaseShader* LastShader(BaseList2D* element) {
    BaseShader* last = element->GetFirstShader();
    while (last && last->GetNext()) last = last->GetNext();
    return last;
  }

  HyperFile& _hf;
  Int _size;
  // Position equals the number the writer gave. The list does not own the elements.
  std::vector<BaseList2D*> _order;
  std::string _error;
};

}  // namespace

// A missing material or object becomes a count of 0, so the layout matches that of a whole
// document with at most one root in each list.
std::vector<unsigned char> WriteElementDocument(const BaseMaterial* material, const BaseObject* object) {
  Writer writer;
  writer.hf.WriteInt32(material ? 1 : 0);
  if (material) writer.Element(material);
  writer.hf.WriteInt32(object ? 1 : 0);
  if (object) writer.Element(object);
  writer.Links();
  // kMagicSize is one less than the array's size, so the array's last byte is not written.
  std::vector<unsigned char> bytes(kElementDocumentMagic, kElementDocumentMagic + kMagicSize);
  bytes.insert(bytes.end(), writer.hf.GetBytes().begin(), writer.hf.GetBytes().end());
  return bytes;
}

std::vector<unsigned char> WriteElementDocument(const BaseDocument& doc) {
  Writer writer;
  std::vector<const BaseList2D*> materials, objects;
  for (const BaseMaterial* m = doc.GetFirstMaterial(); m; m = m->GetNext()) materials.push_back(m);
  for (const BaseObject* o = doc.GetFirstObject(); o; o = o->GetNext()) objects.push_back(o);
  // Materials go before objects, as ReadElementDocument expects. Numbering runs on across both
  // lists: after two materials without shaders the first object is 2.
  for (const auto* elements : {&materials, &objects}) {
    writer.hf.WriteInt32(static_cast<Int32>(elements->size()));
    for (const BaseList2D* element : *elements) writer.Element(element);
  }
  writer.Links();
  std::vector<unsigned char> bytes(kElementDocumentMagic, kElementDocumentMagic + kMagicSize);
  bytes.insert(bytes.end(), writer.hf.GetBytes().begin(), writer.hf.GetBytes().end());
  return bytes;
}

bool IsElementDocument(const std::string& bytes) {
  // The size is tested first, so the comparison cannot read past a short input.
  return bytes.size() >= kMagicSize && std::memcmp(bytes.data(), kElementDocumentMagic, kMagicSize) == 0;
}

BaseDocument* ReadElementDocument(const std::string& bytes, std::string* error) {
  if (!IsElementDocument(bytes)) {
    if (error) *error = "not an element document";
    return nullptr;
  }
  HyperFile hf(std::vector<unsigned char>(bytes.begin() + kMagicSize, bytes.end()));
  Reader reader(hf, static_cast<Int>(bytes.size()));
  std::vector<BaseMaterial*> materials;
  std::vector<BaseObject*> objects;
  Int32 count = 0;
  if (reader.Count(&count))
    for (Int32 i = 0; i < count && reader.Error().empty(); ++i)
      if (BaseList2D* m = reader.Element(0, 0)) materials.push_back(static_cast<BaseMaterial*>(m));
  if (reader.Error().empty() && reader.Count(&count))
    for (Int32 i = 0; i < count && reader.Error().empty(); ++i)
      if (BaseList2D* o = reader.Element(2, 0)) objects.push_back(static_cast<BaseObject*>(o));
  if (reader.Error().empty()) reader.Links();
  if (!reader.Error().empty()) {
    // No document holds the roots yet, so they are released here.
    for (BaseMaterial* m : materials) BaseMaterial::Free(m);
    for (BaseObject* o : objects) BaseObject::Free(o);
    if (error) *error = reader.Error();
    return nullptr;
  }
  BaseDocument* doc = BaseDocument::Alloc();
  BaseMaterial* lastMaterial = nullptr;
  // Each root goes in behind the previous one, which keeps the file's order.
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
