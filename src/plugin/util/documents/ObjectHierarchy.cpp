/*
 * Answers questions about the host's object tree by following links between nodes: up to logical
 * parents, down into children and caches, and sideways through siblings. GetParentObject is the
 * shared upward step for visibility, ancestry, AOV tags and texture lookup; it also climbs from a
 * cache to its generator and from a copy to its source's parent. The downward searches return the
 * first match. Apart from FreeObjectTree, the functions leave the tree unchanged.
 */
#include "plugin/util/documents/ObjectHierarchy.h"

#include <set>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_layers.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Links between generated copies may form a cycle; no sound chain is this long.
constexpr int kMaxLinkHops = 256;

// The display tag's (Tdisplay) visibility: its switch and the value, 0 when the object is hidden.
constexpr Int32 kDisplayTagUseVisibility = 1012;
constexpr Int32 kDisplayTagVisibility = 1006;

// The link may name another kind of node, so it is cast only after the Obase test; an empty link
// or a node that is no object gives null.
BaseObject* SourceObjectOf(const BaseObject* object) {
  BaseList2D* linked = object->GetDataInstance()->GetLink(kSourceObjectLinkId, nullptr);
  return linked && linked->IsInstanceOf(Obase) ? static_cast<BaseObject*>(linked) : nullptr;
}

// The enabled switch (ID_BASEOBJECT_GENERATOR_FLAG); `missing` is the answer when the object has no such parameter.
bool ReadEnabled(BaseObject* object, bool missing) {
  // Read for every shape on every change scan of the interactive render: the id is made once.
  static const DescID kEnabled(ID_BASEOBJECT_GENERATOR_FLAG);
  GeData value;
  if (!object->GetParameter(kEnabled, value)) return missing;
  return value.GetBool();
}

bool ConsumesChildren(const BaseObject* object) {
  const Int32 info = object->GetInfo();
  return (info & OBJECT_GENERATOR) && (info & OBJECT_INPUT);
}

// The value counts only when its switch is on, and only exactly 0 hides: 0.01 still shows. With
// the switch on and no stored value, the default 0 hides too.
bool HiddenByDisplayTag(const BaseObject* object) {
  const BaseTag* tag = object->GetTag(Tdisplay);
  if (!tag) return false;
  const BaseContainer* data = tag->GetDataInstance();
  return data->GetBool(kDisplayTagUseVisibility, false) && data->GetFloat(kDisplayTagVisibility, 0.0) == 0.0;
}

bool NameEquals(const BaseList2D* node, const char* name) { return node->GetName() == String(name); }

// The walk of the render and the editor visibility alike: the enabled switch, the layer's
// switch, then the object's and its logical parents' modes (on decides, off hides, undefined
// asks the parent, a hiding display tag hides).
bool IsVisibleBy(BaseObject* object, Bool LayerData::*layerSwitch, MODE (BaseObject::*modeOf)() const) {
  if (!object) return false;
  // An object without the enabled parameter counts as enabled here, while IsRenderableUpTo takes a
  // missing one as off.
  if (!ReadEnabled(object, true)) return false;
  if (BaseDocument* doc = object->GetDocument()) {
    const LayerData* layer = GetLayerData(object, doc);
    if (layer && !(layer->*layerSwitch)) return false;
  }
  // The nearest explicit mode wins: with the object undefined, its parent on and its grandparent
  // off, the answer is true. Modes are read first, so an object set to on is not hidden by its own
  // display tag.
  for (const BaseObject* current = object; current; current = GetParentObject(current)) {
    const MODE mode = (current->*modeOf)();
    if (mode == MODE_OFF) return false;
    if (mode == MODE_ON) return true;
    if (HiddenByDisplayTag(current)) return false;
  }
  return true;
}

// The preorder search below a node (its own subtree, the node itself left out).
template <class Matches>
GeListNode* FindDescendant(const GeListNode* node, const Matches& matches) {
  if (!node) return nullptr;
  for (GeListNode* child = node->GetDown(); child; child = child->GetNext()) {
    if (matches(child)) return child;
    if (GeListNode* found = FindDescendant(child, matches)) return found;
  }
  return nullptr;
}

// True when q is p, one of the sources p links back to, or a logical parent of any of these.
// Sources are tried first, each with its own parents, and the depth limit ends longer cycles that
// the self-link test does not catch.
bool SameOrChildOf(const BaseObject* p, const BaseObject* q, int depth) {
  if (!p || !q || depth > kMaxLinkHops) return false;
  if (p == q) return true;
  const BaseObject* source = SourceObjectOf(p);
  if (source && source != p && SameOrChildOf(source, q, depth + 1)) return true;
  for (const BaseObject* parent = GetParentObject(p); parent; parent = GetParentObject(parent)) {
    if (parent == q) return true;
  }
  return false;
}

}  // namespace

Int32 GetSiblingIndex(const GeListNode* node) {
  if (!node) return -1;
  Int32 index = 0;
  for (const GeListNode* pred = node->GetPred(); pred; pred = pred->GetPred()) ++index;
  return index;
}

GeListNode* GetNthNextSibling(GeListNode* node, Int32 count) {
  if (!node || count < 0) return nullptr;
  for (Int32 i = 0; i < count && node; ++i) node = node->GetNext();
  return node;
}

// Writes the node's own index first and its top-level ancestor's last. The second child of the
// third top-level object gives path[0] = 1, path[1] = 2 and depth 2. The limit is tested before
// the write, so 32 levels fit and a 33rd gives 0.
Int32 GetHierarchyPath(const GeListNode* node, HierarchyPath& path) {
  Int32 depth = 0;
  for (; node; node = node->GetUp()) {
    if (depth == kMaxHierarchyDepth) return 0;
    path[depth++] = GetSiblingIndex(node);
  }
  return depth;
}

// Reads the path backwards, from the top level to the node. With {1, 2} and depth 2 it moves two
// siblings on from first, steps down, then moves one on. The indices count from the start of a
// level, so first must be the first sibling of its own.
GeListNode* FollowHierarchyPath(GeListNode* first, const HierarchyPath& path, Int32 depth) {
  if (depth < 1 || depth > kMaxHierarchyDepth) return nullptr;
  GeListNode* current = first;
  for (Int32 level = depth - 1; level >= 0; --level) {
    if (!current || path[level] < 0) return nullptr;
    current = GetNthNextSibling(current, path[level]);
    if (!current) return nullptr;
    if (level == 0) return current;
    current = current->GetDown();
  }
  return nullptr;
}

namespace {

// The parent of a generated copy outside any document: through the copies' source links,
// which may form a cycle. Out of line, so that the usual answers stay a few instructions.
[[gnu::noinline]] BaseObject* ParentThroughSources(const BaseObject* object) {
  std::set<const BaseObject*> visited{object};
  for (object = SourceObjectOf(object); object; object = SourceObjectOf(object)) {
    if (BaseObject* parent = object->GetUp()) return parent;
    if (BaseObject* generator = object->GetCacheParent()) return generator;
    // A parentless source inside a document is top level, so there is no logical parent to find; a
    // source met twice means a cycle.
    if (object->GetDocument() || !visited.insert(object).second) return nullptr;
  }
  return nullptr;
}

}  // namespace

BaseObject* GetParentObject(const BaseObject* object) {
  // Asked for every level of every shape on each change scan of the interactive render: a
  // parent, a cache's generator or a document's top level answer without the walk through
  // the sources.
  if (!object) return nullptr;
  if (BaseObject* parent = object->GetUp()) return parent;
  if (BaseObject* generator = object->GetCacheParent()) return generator;
  if (object->GetDocument()) return nullptr;
  return ParentThroughSources(object);
}

void CollectAovTagsOf(const BaseObject* object, std::vector<BaseTag*>& tags) {
  for (const BaseObject* current = object; current; current = GetParentObject(current))
    for (BaseTag* tag = current->GetFirstTag(); tag; tag = tag->GetNext())
      if (tag->GetType() == kOstrelCustomAovTagId || tag->GetType() == kOstrelObjectMaskTagId) tags.push_back(tag);
}

bool IsSameOrChildOf(const BaseObject* p, const BaseObject* q) { return SameOrChildOf(p, q, 0); }

bool IsObjectRenderable(BaseObject* object) {
  return IsVisibleBy(object, &LayerData::render, &BaseObject::GetRenderMode);
}

bool IsShownInEditor(BaseObject* object) {
  return IsVisibleBy(object, &LayerData::view, &BaseObject::GetEditorMode);
}

// Visibility is settled first; then only real parents are climbed with GetUp, not generators of
// caches. The ancestor is tested before the loop stops, so an enabled generator that consumes its
// children answers false even when it is the ancestor itself.
bool IsRenderableUpTo(BaseObject* object, const BaseObject* ancestor) {
  const bool renderable = IsObjectRenderable(object);
  if (!renderable || object == ancestor) return renderable;
  for (BaseObject* parent = object->GetUp(); parent; parent = parent->GetUp()) {
    if (ConsumesChildren(parent) && ReadEnabled(parent, false)) return false;
    if (parent == ancestor) break;
  }
  return true;
}

void GetCacheIndex(const BaseObject* object, Int32& index) {
  index = -1;
  if (!object) return;
  const BaseObject* generator = object->GetCacheParent();
  const BaseObject* first = generator ? generator->GetCache() : nullptr;
  if (!first) return;
  // The top-level cache objects in order, each followed by its subtree: the first is number 0.
  Int32 counter = 0;
  // CountNodesUntil adds the whole subtree of each top object it finds nothing in. If the first
  // has two descendants, counter is 3 when the second is reached, and 3 is the second's index.
  for (const BaseObject* top = first; top; top = top->GetNext()) {
    if (top == object || CountNodesUntil(top, object, counter)) {
      index = counter;
      return;
    }
  }
}

// Caches are searched fully, with their own caches and children, whatever searchChildren says;
// children take over the caller's searchCaches.
bool HasDeformCache(const BaseObject* object, bool searchCaches, bool searchChildren) {
  if (!object) return false;
  if (object->GetDeformCache()) return true;
  if (searchCaches) {
    for (const BaseObject* cache = object->GetCache(); cache; cache = cache->GetNext()) {
      if (HasDeformCache(cache, true, true)) return true;
    }
  }
  if (searchChildren) {
    for (const BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
      if (HasDeformCache(child, searchCaches, true)) return true;
    }
  }
  return false;
}

// The object's own deform cache goes first, then that of the first object in its cache. If the one
// found is not an Opolygon, the answer is null and no other is tried.
PolygonObject* GetDeformedPolygonObject(const BaseObject* object) {
  if (!object) return nullptr;
  BaseObject* deformed = object->GetDeformCache();
  if (!deformed && object->GetCache()) deformed = object->GetCache()->GetDeformCache();
  return deformed && deformed->GetType() == Opolygon ? static_cast<PolygonObject*>(deformed) : nullptr;
}

bool IsSplineGeneratorWithLineCache(const BaseObject* object) {
  if (!object) return false;
  const Int32 info = object->GetInfo();
  if (!(info & OBJECT_GENERATOR) || !(info & OBJECT_ISSPLINE)) return false;
  const BaseObject* cache = object->GetCache();
  return cache && cache->GetType() == Oline;
}

// Children are freed first, from the last one back. Each call unlinks its object with Remove
// before freeing it, which lets the parent's loop come to an end. The caller's pointer is invalid
// afterwards.
void FreeObjectTree(BaseObject* object) {
  if (!object) return;
  while (BaseObject* child = object->GetDownLast()) FreeObjectTree(child);
  object->Remove();
  BaseObject::Free(object);
}

GeListNode* FindChildOfType(const GeListNode* node, Int32 type) {
  return FindDescendant(node, [type](const GeListNode* child) { return child->GetType() == type; });
}

// Adds to counter without resetting it: one for the node and one for each descendant passed before
// the target, which is not counted itself. The node is not compared with the target, so
// GetCacheIndex does that first.
bool CountNodesUntil(const GeListNode* node, const GeListNode* target, Int32& counter) {
  if (!node) return false;
  ++counter;
  for (const GeListNode* child = node->GetDown(); child; child = child->GetNext()) {
    if (child == target) return true;
    if (CountNodesUntil(child, target, counter)) return true;
  }
  return false;
}

GeListNode* FindObjectOfTypeInTree(GeListNode* node, Int32 type) {
  if (!node) return nullptr;
  if (node->GetType() == type) return node;
  return FindChildOfType(node, type);
}

BaseObject* FindFirstObjectOfType(const BaseDocument* doc, Int32 type) {
  if (!doc) return nullptr;
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) {
    if (GeListNode* found = FindObjectOfTypeInTree(top, type)) return static_cast<BaseObject*>(found);
  }
  return nullptr;
}

GeListNode* FindDescendantByTypeAndName(const GeListNode* node, Int32 type, const String& name) {
  return FindDescendant(node, [type, &name](const GeListNode* child) {
    return child->GetType() == type && static_cast<const BaseList2D*>(child)->GetName() == name;
  });
}

BaseList2D* FindNodeByNameFrom(BaseList2D* node, const char* name) { return FindObjectByNameAndTypeFrom(node, name, -1); }

BaseList2D* FindPolygonObjectByNameFrom(BaseList2D* node, const char* name) {
  if (!name) return nullptr;
  for (; node; node = node->GetNext()) {
    if (node->GetType() == Opolygon && NameEquals(node, name)) return node;
    if (BaseList2D* found = FindNodeByNameFrom(static_cast<BaseList2D*>(node->GetDown()), name)) return found;
  }
  return nullptr;
}

BaseList2D* FindPolygonObjectByName(const BaseDocument* doc, const char* name) {
  return doc ? FindPolygonObjectByNameFrom(doc->GetFirstObject(), name) : nullptr;
}

// Covers the node, its later siblings and the subtrees below them. A base type of -1 accepts every
// type; otherwise IsInstanceOf decides, so derived types match too.
BaseList2D* FindObjectByNameAndTypeFrom(BaseList2D* node, const char* name, Int32 baseType) {
  if (!name) return nullptr;
  for (; node; node = node->GetNext()) {
    if (NameEquals(node, name) && (baseType == -1 || node->IsInstanceOf(baseType))) return node;
    if (BaseList2D* found = FindObjectByNameAndTypeFrom(static_cast<BaseList2D*>(node->GetDown()), name, baseType)) {
      return found;
    }
  }
  return nullptr;
}

BaseList2D* FindObjectByName(const char* name, Int32 baseType) {
  const BaseDocument* doc = GetActiveDocument();
  if (!name || !doc) return nullptr;
  return FindObjectByNameAndTypeFrom(doc->GetFirstObject(), name, baseType);
}

// The nearest object wins, and on one object the first matching tag in list order.
TextureTag* FindTextureTagUpParents(const BaseMaterial* material, const BaseObject* object) {
  for (; object; object = GetParentObject(object)) {
    for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
      if (tag->GetType() != Ttexture) continue;
      TextureTag* textureTag = static_cast<TextureTag*>(tag);
      if (textureTag->GetMaterial() == material) return textureTag;
    }
  }
  return nullptr;
}

// Counting stops at the tag itself: in a list with types A, B, A, the last tag gets 1.
Int32 SameTypeTagIndex(const BaseTag* tag) {
  const BaseObject* owner = tag ? tag->GetObject() : nullptr;
  Int32 index = 0;
  if (owner)
    for (const BaseTag* other = owner->GetFirstTag(); other && other != tag; other = other->GetNext())
      if (other->GetType() == tag->GetType()) ++index;
  return index;
}
