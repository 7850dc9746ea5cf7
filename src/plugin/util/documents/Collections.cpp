/*
 * Walks the object trees, caches, tags and materials of a document and appends what matches to
 * arrays or sets supplied by the caller, which are not cleared first. The document-wide collectors
 * loop over the top-level objects and hand each to a recursive helper that covers one subtree. On
 * top of these walks sits the geometry path: CollectRenderGeometry picks a representation for each
 * object, and generators are answered from their caches or, failing that, from a clone evaluated
 * in a scratch document. Arrays may therefore mix borrowed pointers with new copies, and the
 * separate created list tells which ones the caller has to free.
 */
#include "plugin/util/documents/Collections.h"

#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_modeling.h"
#include "plugin/util/documents/ObjectHierarchy.h"

namespace {

BaseDocument* DocumentOrActive(BaseDocument* doc) { return doc ? doc : GetActiveDocument(); }

bool IsGenerator(const BaseObject* object) { return (object->GetInfo() & OBJECT_GENERATOR) != 0; }

// Both flags are required: a generator without the input flag leaves its children as objects in
// their own right, so walks continue below it.
bool ConsumesChildren(const BaseObject* object) {
  const Int32 info = object->GetInfo();
  return (info & OBJECT_GENERATOR) && (info & OBJECT_INPUT);
}

void AppendForEachMatchingType(ObjectArray& out, BaseObject* object, const Int32* types) {
  // A null list matches nothing, and the 0 entry must be present because it alone ends the loop.
  for (const Int32* type = types; type && *type != 0; ++type) {
    if (object->GetType() == *type) out.push_back(object);
  }
}

// Covers the given object, its later siblings and everything below them. Siblings are handled by
// the loop and only children by recursion, so the call depth follows the depth of the tree, not
// its width.
void CollectObjectsUsingMaterialBelow(ObjectArray& out, const BaseMaterial* material, BaseObject* object) {
  for (; object; object = object->GetNext()) {
    for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
      if (tag->GetType() == Ttexture && static_cast<TextureTag*>(tag)->GetMaterial() == material) {
        out.push_back(object);
      }
    }
    CollectObjectsUsingMaterialBelow(out, material, object->GetDown());
  }
}

// Runs a modeling command and hands over the objects it made.
void RunModelingCommand(Int32 command, BaseObject* object, BaseDocument* doc, ObjectArray& made) {
  ModelingCommandData data;
  data.doc = doc;
  data.op = object;
  // A refused command and one without a result array look the same to the caller: made stays as it
  // was.
  if (!SendModelingCommand(command, data) || !data.result) return;
  for (Int32 i = 0; i < data.result->GetCount(); ++i) {
    C4DAtom* atom = data.result->GetIndex(i);
    if (atom) made.push_back(static_cast<BaseObject*>(atom));
  }
}

BaseObject* CloneWithGlobalMatrix(const BaseObject* object) {
  BaseObject* clone = static_cast<BaseObject*>(object->GetClone(COPYFLAGS_NONE));
  // The clone has no parent, so the local matrix it was copied with would no longer place it
  // correctly below a transformed parent; setting the global matrix keeps it where the source
  // stands.
  if (clone) clone->SetMg(object->GetMg());
  return clone;
}

void AppendEditableCopy(BaseObject* object, ObjectArray& geometry, ObjectArray& created) {
  ObjectArray made;
  MakeEditableCopy(object, made);
  // The same pointers go to both lists: geometry for use, created for freeing. Freeing the entries
  // of both would free each copy twice.
  geometry.insert(geometry.end(), made.begin(), made.end());
  created.insert(created.end(), made.begin(), made.end());
}

// Geometry of a generator: its cache objects, evaluated in a scratch document when the
// generator has no cache yet.
void CollectGeneratorGeometry(BaseObject* object, ObjectArray& geometry, ObjectArray& created,
                              bool makeSplinesEditable) {
  ObjectArray caches;
  BaseDocument* scratch = nullptr;
  BaseObject* clone = nullptr;
  // An existing cache is read in place. Otherwise the work is done on a clone, so the source
  // object and its document are left untouched.
  if (object->GetCache()) {
    CollectCacheObjectsDeep(object, caches);
  } else {
    scratch = BaseDocument::Alloc();
    clone = scratch ? CloneWithGlobalMatrix(object) : nullptr;
    if (clone) {
      // This puts the clone into the scratch document for the run and takes it out again, which is
      // why the clone is freed separately below.
      ApplyObjectCommandToGenerators(clone, scratch);
      CollectCacheObjectsDeep(clone, caches);
    }
  }
  for (BaseObject* entry : caches) {
    // Null objects only group others; what they hold has already been collected as entries of its
    // own.
    if (!entry || entry->GetType() == Onull) continue;
    if (makeSplinesEditable && IsSplineGeneratorWithLineCache(entry)) {
      AppendEditableCopy(entry, geometry, created);
      continue;
    }
    // A deform cache holds the shape after deformers have acted, so it takes precedence over the
    // undeformed entry.
    BaseObject* source = entry->GetDeformCache() ? entry->GetDeformCache() : entry;
    // Entries belong to the source object's cache or to the clone freed below, so the caller gets
    // copies that outlive both.
    BaseObject* copy = CloneWithGlobalMatrix(source);
    if (!copy) continue;
    geometry.push_back(copy);
    created.push_back(copy);
  }
  // The collected entries point into the clone, so it may go only after the loop has copied them.
  if (clone) FreeObjectTree(clone);
  if (scratch) BaseDocument::Free(scratch);
}

}  // namespace

void CollectObjectAndDescendants(BaseObject* object, ObjectArray& out) {
  if (!object) return;
  out.push_back(object);
  CollectDescendants(object, out);
}

void CollectDescendants(BaseObject* object, ObjectArray& out) {
  if (!object) return;
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
    CollectObjectAndDescendants(child, out);
  }
}

void CollectObjectHierarchy(BaseObject* object, ObjectArray& out, bool includeInputs) {
  if (!object) return;
  out.push_back(object);
  // The consuming generator itself has been appended; just its children are left out, since they
  // are input to its result.
  if (ConsumesChildren(object) && !includeInputs) return;
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
    CollectObjectHierarchy(child, out, includeInputs);
  }
}

// Takes the whole chain of cache roots with their children, but does not enter caches that those
// objects have themselves. CollectCacheObjectsDeep does.
void CollectCacheObjects(BaseObject* object, ObjectArray& out) {
  if (!object) return;
  for (BaseObject* cache = object->GetCache(); cache; cache = cache->GetNext()) {
    CollectObjectAndDescendants(cache, out);
  }
}

// The object itself is not appended. Each cache root is followed by its own nested caches and then
// by its children, which CollectObjectsAndCaches expands in the same way; the two functions call
// each other until no cache or child is left.
void CollectCacheObjectsDeep(BaseObject* object, ObjectArray& out) {
  if (!object) return;
  for (BaseObject* cache = object->GetCache(); cache; cache = cache->GetNext()) {
    out.push_back(cache);
    CollectCacheObjectsDeep(cache, out);
    for (BaseObject* child = cache->GetDown(); child; child = child->GetNext()) CollectObjectsAndCaches(child, out);
  }
}

void CollectObjectsAndCaches(BaseObject* object, ObjectArray& out) {
  if (!object) return;
  out.push_back(object);
  CollectCacheObjectsDeep(object, out);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) CollectObjectsAndCaches(child, out);
}

void CollectGenerators(BaseObject* object, ObjectArray& out) {
  if (!object) return;
  if (IsGenerator(object)) out.push_back(object);
  // The input flag alone ends the descent here, whether or not the object is a generator, unlike
  // in ConsumesChildren.
  if (object->GetInfo() & OBJECT_INPUT) return;
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) CollectGenerators(child, out);
}

void CollectDocumentObjects(BaseDocument* doc, ObjectArray& out) {
  if (!doc) return;
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) CollectObjectAndDescendants(top, out);
}

void CollectObjectsOfType(ObjectArray& out, Int32 type, bool recursive, BaseDocument* doc) {
  doc = DocumentOrActive(doc);
  if (!doc) return;
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) {
    if (top->GetType() == type) out.push_back(top);
    // Without recursive, only the top-level objects of the document are tested. With it, the
    // helper is told to go all the way down.
    if (!recursive) continue;
    for (BaseObject* child = top->GetDown(); child; child = child->GetNext()) {
      CollectObjectsOfTypeBelow(out, child, type, true);
    }
  }
}

void CollectObjectsOfTypeBelow(ObjectArray& out, BaseObject* object, Int32 type, bool recursive) {
  if (!object) return;
  if (object->GetType() == type) out.push_back(object);
  if (!recursive) return;
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
    CollectObjectsOfTypeBelow(out, child, type, true);
  }
}

void CollectObjectsOfTypes(ObjectArray& out, const Int32* types, bool recursive, BaseDocument* doc) {
  doc = DocumentOrActive(doc);
  if (!doc) return;
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) {
    AppendForEachMatchingType(out, top, types);
    if (!recursive) continue;
    for (BaseObject* child = top->GetDown(); child; child = child->GetNext()) {
      CollectObjectsOfTypesBelow(out, child, types, true);
    }
  }
}

void CollectObjectsOfTypesBelow(ObjectArray& out, BaseObject* object, const Int32* types, bool recursive) {
  if (!object) return;
  AppendForEachMatchingType(out, object, types);
  if (!recursive) return;
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
    CollectObjectsOfTypesBelow(out, child, types, true);
  }
}

void CollectTagsOfTypes(BaseDocument* doc, TagArray& out, Int32 typeA, Int32 typeB, Int32 typeC) {
  doc = DocumentOrActive(doc);
  if (!doc) return;
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) {
    CollectTagsOfTypesBelow(top, out, typeA, typeB, typeC);
  }
}

void CollectTagsOfTypesBelow(BaseObject* object, TagArray& out, Int32 typeA, Int32 typeB, Int32 typeC) {
  if (!object) return;
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    const Int32 type = tag->GetType();
    // One combined test appends a tag once even if the same type is passed twice, so a caller with
    // fewer than three types can repeat one.
    if (type == typeA || type == typeB || type == typeC) out.push_back(tag);
  }
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
    CollectTagsOfTypesBelow(child, out, typeA, typeB, typeC);
  }
}

void CollectObjectsUsingMaterial(ObjectArray& out, const BaseMaterial* material, BaseDocument* doc) {
  doc = DocumentOrActive(doc);
  if (!doc) return;
  CollectObjectsUsingMaterialBelow(out, material, doc->GetFirstObject());
}

void CollectLinkedMaterials(const BaseContainer& data, const BaseDocument* doc, NodeSet& out) {
  for (Int index = 0;; ++index) {
    const Int32 id = data.GetIndexId(index);
    // An id of -1 marks the end of the container, so the loop needs no count.
    if (id == -1) break;
    const GeData* value = data.GetIndexData(index);
    if (!value) continue;
    if (value->GetType() == DA_ALIASLINK) {
      BaseList2D* target = value->GetLink(doc);
      // A link that does not resolve in doc, or that leads to something other than a material, is
      // passed over. The set keeps a material linked from several entries once.
      if (target && target->IsInstanceOf(Mbase)) out.insert(target);
    } else if (value->GetType() == DA_CONTAINER && value->GetContainer()) {
      // Containers nested inside the data are searched too, so links stored in sub-containers are
      // found at any depth.
      CollectLinkedMaterials(*value->GetContainer(), doc, out);
    }
  }
}

void CollectObjectSet(NodeSet& out, BaseDocument* doc) {
  doc = DocumentOrActive(doc);
  if (!doc) return;
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) CollectObjectSetBelow(out, top);
}

// The set is ordered by pointer, so the tree order of the walk is lost; it suits membership tests
// rather than ordered processing.
void CollectObjectSetBelow(NodeSet& out, BaseObject* object) {
  if (!object) return;
  out.insert(object);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) CollectObjectSetBelow(out, child);
}

void CollectSiblings(BaseObject* object, ObjectArray& out) {
  if (!object) return;
  ObjectArray before;
  for (BaseObject* pred = object->GetPred(); pred; pred = pred->GetPred()) before.push_back(pred);
  // The walk back yields the nearest predecessor first. For A, B, C, D and the object C it gives
  // B, A, which is reversed to A, B; D is then added at the end. Anything already in out ends up
  // between B and D.
  std::reverse(before.begin(), before.end());
  out.insert(out.begin(), before.begin(), before.end());
  for (BaseObject* next = object->GetNext(); next; next = next->GetNext()) out.push_back(next);
}

void ApplyObjectCommand(const ObjectArray& objects, BaseDocument* doc) {
  for (BaseObject* object : objects) {
    ObjectArray made;
    RunModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, object, doc, made);
    // The command is run for the caches it leaves on the object, which CollectGeneratorGeometry
    // reads afterwards, so the returned objects are not needed.
    for (BaseObject* result : made) FreeObjectTree(result);
  }
}

void ApplyObjectCommandToGenerators(BaseObject* object, BaseDocument* doc) {
  if (!object) return;
  ObjectArray generators;
  CollectGenerators(object, generators);
  if (generators.empty()) return;
  // Only an object that is in no document is inserted, and only for the duration of the command.
  // Removing it afterwards hands ownership back to the caller; an object already in a document
  // stays where it is.
  const bool borrowed = !object->GetDocument() && doc;
  if (borrowed) doc->InsertObject(object, nullptr, nullptr);
  ApplyObjectCommand(generators, doc);
  if (borrowed) object->Remove();
}

void MakeEditableObjects(BaseObject* object, BaseDocument* doc, ObjectArray& out) {
  if (!object) return;
  RunModelingCommand(MCOMMAND_MAKEEDITABLE, object, doc, out);
}

void MakeEditableCopy(BaseObject* object, ObjectArray& out) {
  if (!object) return;
  BaseDocument* scratch = BaseDocument::Alloc();
  if (!scratch) return;
  BaseObject* clone = CloneWithGlobalMatrix(object);
  if (clone) {
    // The clone lives in the scratch document, which frees it at the end.
    scratch->InsertObject(clone, nullptr, nullptr);
    ObjectArray made;
    MakeEditableObjects(clone, scratch, made);
    for (BaseObject* result : made) {
      // A result still linked into the scratch document would be freed along with it below, so it
      // is detached before being handed to the caller.
      if (result->GetListHead() || result->GetUp()) result->Remove();
      out.push_back(result);
    }
  }
  BaseDocument::Free(scratch);
}

void MakeEditableCopyChecked(BaseObject* object, ObjectArray& out) {
  if (object) MakeEditableCopy(object, out);
}

// The tests run from the most specific shape to the most general: a deformed polygon object, then
// an object that stands for itself, then a spline generator to be made editable, then any other
// generator. Non-generators are appended whatever their type, so nulls can appear in geometry.
void CollectRenderGeometry(BaseObject* object, ObjectArray& geometry, ObjectArray& created, bool makeSplinesEditable) {
  if (!object) return;
  if (BaseObject* deformed = GetDeformedPolygonObject(object)) {
    // Borrowed from the object and therefore not listed in created; the caller must not free it.
    geometry.push_back(deformed);
  } else if (!IsGenerator(object) || object->IsInstanceOf(Ospline)) {
    geometry.push_back(object);
  } else if (makeSplinesEditable && IsSplineGeneratorWithLineCache(object)) {
    AppendEditableCopy(object, geometry, created);
  } else {
    CollectGeneratorGeometry(object, geometry, created, makeSplinesEditable);
  }
  // The children of a consuming generator are already represented by its result, so descending
  // would deliver their geometry a second time.
  if (ConsumesChildren(object)) return;
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
    CollectRenderGeometry(child, geometry, created, makeSplinesEditable);
  }
}
