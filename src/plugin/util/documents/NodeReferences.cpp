/*
 * Writes a node's identity as text and resolves such text back to an object or material in a
 * document. Writing may attach a unique id to the node, which is what lets a later lookup survive
 * a rename. Lookup parses the text, picks the object tree or the material list by classification,
 * and tries the unique id over the whole of it before falling back to type and name. A separate
 * group of functions records host change counters, so that two moments can be compared.
 */
#include "plugin/util/documents/NodeReferences.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_uuid.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// The stored unique id text (up to its first zero byte), or nothing.
bool ReadUniqueId(const BaseList2D* node, std::string& text) {
  const char* bytes = nullptr;
  Int size = 0;
  // A negative size is refused because the cast below would turn it into a huge length.
  if (!node->FindUniqueID(kNodeUniqueIdApplication, bytes, size) || !bytes || size < 0) return false;
  // Ids are stored with their terminating zero, which strnlen drops; it also stays within size
  // when there is no zero.
  text.assign(bytes, strnlen(bytes, static_cast<std::size_t>(size)));
  return true;
}

// An existing id is returned untouched, so references written earlier keep matching. Otherwise the
// hash of a fresh UUID is stored as decimal text; 64 bits need at most 20 digits, which fits the
// buffer with its terminator.
std::string EnsureUniqueId(BaseList2D* node) {
  std::string text;
  if (ReadUniqueId(node, text)) return text;
  C4DUuid uuid;
  uuid.CreateId();
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%" PRIu64, static_cast<std::uint64_t>(uuid.GetHashCode()));
  text = buffer;
  // The extra byte stores the terminating zero along with the digits.
  node->AddUniqueID(kNodeUniqueIdApplication, text.c_str(), static_cast<Int>(text.size() + 1));
  return text;
}

bool HasUniqueId(const BaseList2D* node, const std::string& uniqueId) {
  std::string text;
  return ReadUniqueId(node, text) && text == uniqueId;
}

// Integer field; 0 when missing or not a number.
Int32 ParseField(const std::vector<std::string>& fields, std::size_t index) {
  if (index >= fields.size()) return 0;
  Int32 value = 0;
  return ParseStringInt(String(fields[index]), value) ? value : 0;
}

struct Reference {
  Int32 classification = 0;
  Int32 type = 0;
  String name;
  std::string uniqueId;
};

// Classification and type are read from the left and the unique id from the right, so that a
// name that itself holds ';' reads back whole.
Reference ParseReference(const std::string& text) {
  std::vector<std::string> fields;
  SplitByChar(text.c_str(), ';', fields);
  Reference reference;
  reference.classification = ParseField(fields, 0);
  reference.type = ParseField(fields, 1);
  // For "1;2;a;b;77" there are five fields: the last, 77, is the unique id, and fields 2 and 3 are
  // joined again into the name "a;b".
  if (fields.size() >= 4) {
    reference.uniqueId = fields.back();
    std::string name = fields[2];
    for (std::size_t i = 3; i + 1 < fields.size(); ++i) name += ";" + fields[i];
    reference.name = String(name);
  } else if (fields.size() == 3) {
    // With three fields the last is taken as the name and the unique id stays empty.
    reference.name = String(fields[2]);
  }
  return reference;
}

// The id pass covers every tree before any name is compared; otherwise an earlier object with the
// same type and name could hide the one actually referenced.
BaseList2D* FindObject(const BaseDocument* doc, const Reference& reference) {
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) {
    if (BaseList2D* found = MatchNodeUniqueId(top, reference.uniqueId, true)) return found;
  }
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) {
    if (top->GetType() == reference.type && top->GetName() == reference.name) return top;
    if (GeListNode* found = FindDescendantByTypeAndName(top, reference.type, reference.name)) {
      return static_cast<BaseList2D*>(found);
    }
  }
  return nullptr;
}

// Uses the same two passes as the object search, but over a flat list, so descendants are not
// searched.
BaseList2D* FindMaterial(const BaseDocument* doc, const Reference& reference) {
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    if (MatchNodeUniqueId(material, reference.uniqueId, false)) return material;
  }
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    if (material->GetType() == reference.type && material->GetName() == reference.name) return material;
  }
  return nullptr;
}

}  // namespace

std::string MakeNodeReference(BaseList2D* node) {
  if (!node) return std::string();
  std::string text = std::to_string(node->GetClassification()) + ";" + std::to_string(node->GetType()) + ";";
  text += node->GetName().GetUtf8();
  // The id goes last because the parser takes it from the right-hand end. This call may modify the
  // node.
  text += ";" + EnsureUniqueId(node);
  return text;
}

BaseList2D* FindNodeByReference(const BaseDocument* doc, const std::string& reference) {
  if (!doc || reference.empty()) return nullptr;
  const Reference parsed = ParseReference(reference);
  // Classifications other than object and material have no search and give null.
  switch (parsed.classification) {
    case Obase: return FindObject(doc, parsed);
    case Mbase: return FindMaterial(doc, parsed);
    default: return nullptr;
  }
}

BaseList2D* MatchNodeUniqueId(BaseList2D* node, const std::string& uniqueId, bool searchDescendants) {
  if (!node) return nullptr;
  if (HasUniqueId(node, uniqueId)) return node;
  return searchDescendants ? FindDescendantByUniqueId(node, uniqueId) : nullptr;
}

// Searches depth first and returns the first match. The node itself is not tested;
// MatchNodeUniqueId does that before calling here.
BaseList2D* FindDescendantByUniqueId(BaseList2D* node, const std::string& uniqueId) {
  if (!node) return nullptr;
  for (GeListNode* child = node->GetDown(); child; child = child->GetNext()) {
    BaseList2D* element = static_cast<BaseList2D*>(child);
    if (HasUniqueId(element, uniqueId)) return element;
    if (BaseList2D* found = FindDescendantByUniqueId(element, uniqueId)) return found;
  }
  return nullptr;
}

void ObjectDirtyStamp::Reset() {
  object = nullptr;
  count = 0;
}

// A null object gives the same stamp as Reset, so the two compare equal.
void ObjectDirtyStamp::Set(const BaseObject* stamped) {
  object = stamped;
  count = stamped ? stamped->GetDirty(DIRTYFLAGS_ALL) : 0;
}

bool ObjectDirtyStamp::Equals(const ObjectDirtyStamp& other) const {
  // The object is compared by address and not dereferenced, so equality needs both the same object
  // and an unchanged counter.
  return object == other.object && count == other.count;
}

void CollectObjectDirtyStamps(const BaseObject* object, std::vector<ObjectDirtyStamp>& stamps) {
  if (!object) return;
  ObjectDirtyStamp stamp;
  stamp.Set(object);
  stamps.push_back(stamp);
  for (const BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
    CollectObjectDirtyStamps(child, stamps);
  }
}

// Adds the counters for bits 0 to 10, queried one at a time with the top bit set, to the counter
// for all flags. One change can raise several terms and the unsigned sum can wrap, so compare two
// sums for equality, not for order or distance.
UInt32 GetObjectDirtySum(const BaseObject* object) {
  if (!object) return 0;
  UInt32 sum = 0;
  for (int i = 0; i <= 10; ++i) sum += object->GetDirty(static_cast<Int32>((1u << i) | 0x80000000u));
  return sum + object->GetDirty(DIRTYFLAGS_ALL);
}
