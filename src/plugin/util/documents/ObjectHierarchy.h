// Walks over the host document's object tree and node lists: sibling positions, hierarchy
// paths, the logical parent of generated objects, render visibility, caches and searches by
// type and name.
#pragma once
#include <array>
#include <vector>

#include "c4d_types.h"

class BaseDocument;
class BaseList2D;
class BaseMaterial;
class BaseObject;
class BaseTag;
class GeListNode;
class PolygonObject;
class String;
class TextureTag;

// Data-container id of the link from a generated copy back to its source object.
inline constexpr Int32 kSourceObjectLinkId = 99887766;

// Sibling indices from a node (element 0) up to its top-level ancestor.
constexpr Int32 kMaxHierarchyDepth = 32;
using HierarchyPath = std::array<Int32, kMaxHierarchyDepth>;

Int32 GetSiblingIndex(const GeListNode* node);
GeListNode* GetNthNextSibling(GeListNode* node, Int32 count);
// Fills the path and returns its depth; 0 for null or a node deeper than the path holds.
Int32 GetHierarchyPath(const GeListNode* node, HierarchyPath& path);
GeListNode* FollowHierarchyPath(GeListNode* first, const HierarchyPath& path, Int32 depth);

// The logical parent: the hierarchy parent, the generator of a cache object, or (for a
// generated copy outside any document) the parent of the source object it links back to.
BaseObject* GetParentObject(const BaseObject* object);
// The custom-AOV and object-mask tags of the object and of its logical parents, the object's
// first.
void CollectAovTagsOf(const BaseObject* object, std::vector<BaseTag*>& tags);
// True when p is q or lies logically below it.
bool IsSameOrChildOf(const BaseObject* p, const BaseObject* q);
// Whether the object takes part in rendering (enabled, layer, render modes and display tags
// up the logical-parent chain).
bool IsObjectRenderable(BaseObject* object);
// Whether the host's viewport shows the object: enabled, its layer's view switch on, and its
// editor visibility up the logical-parent chain not off (on decides, undefined asks the
// parent; a display tag that hides the object hides it too).
bool IsShownInEditor(BaseObject* object);
// IsObjectRenderable, and no enabled generator that consumes its children lies between the
// object and the ancestor.
bool IsRenderableUpTo(BaseObject* object, const BaseObject* ancestor);
// Depth-first position of the object in its cache parent's cache; -1 when not found.
void GetCacheIndex(const BaseObject* object, Int32& index);
bool HasDeformCache(const BaseObject* object, bool searchCaches, bool searchChildren);
PolygonObject* GetDeformedPolygonObject(const BaseObject* object);
bool IsSplineGeneratorWithLineCache(const BaseObject* object);
// Frees the object with all its descendants.
void FreeObjectTree(BaseObject* object);

// Searches. Preorder: a node, its children's subtrees, then the next sibling's subtree.
GeListNode* FindChildOfType(const GeListNode* node, Int32 type);
bool CountNodesUntil(const GeListNode* node, const GeListNode* target, Int32& counter);
GeListNode* FindObjectOfTypeInTree(GeListNode* node, Int32 type);
BaseObject* FindFirstObjectOfType(const BaseDocument* doc, Int32 type);
GeListNode* FindDescendantByTypeAndName(const GeListNode* node, Int32 type, const String& name);
BaseList2D* FindNodeByNameFrom(BaseList2D* node, const char* name);
BaseList2D* FindPolygonObjectByNameFrom(BaseList2D* node, const char* name);
BaseList2D* FindPolygonObjectByName(const BaseDocument* doc, const char* name);
BaseList2D* FindObjectByNameAndTypeFrom(BaseList2D* node, const char* name, Int32 baseType);
BaseList2D* FindObjectByName(const char* name, Int32 baseType);
TextureTag* FindTextureTagUpParents(const BaseMaterial* material, const BaseObject* object);
// The tag's place among its object's tags of the same type, as the object's tag lookup by
// type and index counts them; 0 without an object.
Int32 SameTypeTagIndex(const BaseTag* tag);
