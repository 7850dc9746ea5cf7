// Collections of objects, tags and materials of a host document, and the geometry that
// represents an object tree for rendering.
#pragma once
#include <set>
#include <vector>
#include "c4d_types.h"

class BaseContainer;
class BaseDocument;
class BaseList2D;
class BaseMaterial;
class BaseObject;
class BaseTag;

using ObjectArray = std::vector<BaseObject*>;
using TagArray = std::vector<BaseTag*>;
using NodeSet = std::set<BaseList2D*>;

// Preorder: a node, then its first child's subtree, then its next sibling's subtree. A null
// document means the active document.
void CollectObjectAndDescendants(BaseObject* object, ObjectArray& out);
void CollectDescendants(BaseObject* object, ObjectArray& out);
// The object and its subtree, stopping at generators that consume their children unless
// includeInputs is set.
void CollectObjectHierarchy(BaseObject* object, ObjectArray& out, bool includeInputs);
void CollectCacheObjects(BaseObject* object, ObjectArray& out);
void CollectCacheObjectsDeep(BaseObject* object, ObjectArray& out);
void CollectObjectsAndCaches(BaseObject* object, ObjectArray& out);
void CollectGenerators(BaseObject* object, ObjectArray& out);
void CollectObjectsOfType(ObjectArray& out, Int32 type, bool recursive, BaseDocument* doc);
// Every object of the document (not of caches), each once, parents before their children.
void CollectDocumentObjects(BaseDocument* doc, ObjectArray& out);
void CollectObjectsOfTypeBelow(ObjectArray& out, BaseObject* object, Int32 type, bool recursive);
// types is ended by a 0 entry; an object is appended once per matching entry.
void CollectObjectsOfTypes(ObjectArray& out, const Int32* types, bool recursive, BaseDocument* doc);
void CollectObjectsOfTypesBelow(ObjectArray& out, BaseObject* object, const Int32* types, bool recursive);
void CollectTagsOfTypes(BaseDocument* doc, TagArray& out, Int32 typeA, Int32 typeB, Int32 typeC);
void CollectTagsOfTypesBelow(BaseObject* object, TagArray& out, Int32 typeA, Int32 typeB, Int32 typeC);
// Objects once per texture tag that uses the material.
void CollectObjectsUsingMaterial(ObjectArray& out, const BaseMaterial* material, BaseDocument* doc);
void CollectLinkedMaterials(const BaseContainer& data, const BaseDocument* doc, NodeSet& out);
void CollectObjectSet(NodeSet& out, BaseDocument* doc);
void CollectObjectSetBelow(NodeSet& out, BaseObject* object);
// All siblings of the object but itself, in order: predecessors go to the front.
void CollectSiblings(BaseObject* object, ObjectArray& out);

// Runs the current-state command on each object and frees what it returns.
void ApplyObjectCommand(const ObjectArray& objects, BaseDocument* doc);
void ApplyObjectCommandToGenerators(BaseObject* object, BaseDocument* doc);
// Appends the editable objects made of the object; they belong to the caller.
void MakeEditableObjects(BaseObject* object, BaseDocument* doc, ObjectArray& out);
void MakeEditableCopy(BaseObject* object, ObjectArray& out);
void MakeEditableCopyChecked(BaseObject* object, ObjectArray& out);
// Appends the geometry of the object tree to geometry; copies made here also go to created
// and belong to the caller.
void CollectRenderGeometry(BaseObject* object, ObjectArray& geometry, ObjectArray& created, bool makeSplinesEditable);
