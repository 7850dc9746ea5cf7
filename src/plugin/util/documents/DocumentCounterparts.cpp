/*
 * Finds, for a node of one document, the node at the matching place in another. Objects are
 * matched by their path through the hierarchy, tags, materials and shaders by their index among
 * siblings, and video posts by type in the active render settings. FindCorrespondingNode chooses
 * the search from the node's base type, and the shader search calls back into it to find the
 * shader's owner. Null means that no counterpart was found.
 */
#include "plugin/util/documents/DocumentCounterparts.h"

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/util/documents/ObjectHierarchy.h"

BaseObject* FindCorrespondingObjectFrom(BaseObject* firstOther, const BaseObject* object) {
  if (!firstOther || !object) return nullptr;
  HierarchyPath path;
  const Int32 depth = GetHierarchyPath(object, path);
  GeListNode* found = FollowHierarchyPath(firstOther, path, depth);
  // The path says only where a node sits, so the type comparison rejects an unrelated object that
  // occupies the same place in the other tree.
  return found && found->GetType() == object->GetType() ? static_cast<BaseObject*>(found) : nullptr;
}

BaseObject* FindCorrespondingObject(const BaseDocument* other, const BaseObject* object) {
  if (!other) return nullptr;
  return FindCorrespondingObjectFrom(other->GetFirstObject(), object);
}

GeListNode* FindCounterpartBelow(const GeListNode* ancestor, const GeListNode* node, GeListNode* other) {
  if (!ancestor || !node || !other) return nullptr;
  if (node == ancestor) return other;
  Int32 levels = 0;
  const GeListNode* up = node;
  for (; up && up != ancestor; up = up->GetUp()) ++levels;
  // The climb ran past the root without meeting ancestor, so node does not lie below it.
  if (!up) return nullptr;
  GeListNode* current = other;
  for (Int32 i = 0; i < levels && current; ++i) current = current->GetDown();
  return GetNthNextSibling(current, GetSiblingIndex(node));
}

BaseTag* FindCorrespondingTag(const BaseDocument* other, const BaseTag* tag) {
  if (!other || !tag) return nullptr;
  const BaseObject* owner = tag->GetObject();
  if (!owner) return nullptr;
  BaseObject* counterpart = FindCorrespondingObject(other, owner);
  if (!counterpart || counterpart->GetType() != owner->GetType()) return nullptr;
  // The index carries over, so this relies on both objects keeping their tags in the same order.
  return static_cast<BaseTag*>(GetNthNextSibling(counterpart->GetFirstTag(), GetSiblingIndex(tag)));
}

BaseMaterial* FindCorrespondingMaterial(const BaseDocument* other, const BaseMaterial* material) {
  if (!other || !material) return nullptr;
  return static_cast<BaseMaterial*>(GetNthNextSibling(other->GetFirstMaterial(), GetSiblingIndex(material)));
}

BaseShader* FindCorrespondingShader(BaseDocument* other, const BaseShader* shader, BaseList2D* owner) {
  if (!other || !shader) return nullptr;
  if (!owner) {
    const BaseList2D* main = shader->GetMain();
    // A shader that is its own main node must not be looked up here: FindCorrespondingNode would
    // call this function again with the same arguments, without end.
    if (main && main != shader) owner = FindCorrespondingNode(other, main);
    // Without a counterpart of the owner, the search uses the shader list of the document itself.
    if (!owner) owner = other;
  }
  return static_cast<BaseShader*>(GetNthNextSibling(owner->GetFirstShader(), GetSiblingIndex(shader)));
}

BaseVideoPost* FindCorrespondingVideoPost(const BaseDocument* other, const BaseVideoPost* videoPost) {
  if (!other || !videoPost) return nullptr;
  const RenderData* renderData = other->GetActiveRenderData();
  if (!renderData) return nullptr;
  for (BaseVideoPost* vp = renderData->GetFirstVideoPost(); vp; vp = vp->GetNext()) {
    // Position plays no part here: if a type occurs twice, both posts map to the first one.
    if (vp->GetType() == videoPost->GetType()) return vp;
  }
  return nullptr;
}

BaseList2D* FindCorrespondingNode(BaseDocument* other, const BaseList2D* node) {
  if (!other || !node) return nullptr;
  if (node->IsInstanceOf(Obase)) return FindCorrespondingObject(other, static_cast<const BaseObject*>(node));
  if (node->IsInstanceOf(Tbase)) return FindCorrespondingTag(other, static_cast<const BaseTag*>(node));
  if (node->IsInstanceOf(Mbase)) return FindCorrespondingMaterial(other, static_cast<const BaseMaterial*>(node));
  if (node->IsInstanceOf(Xbase)) return FindCorrespondingShader(other, static_cast<const BaseShader*>(node));
  if (node->IsInstanceOf(VPbase)) return FindCorrespondingVideoPost(other, static_cast<const BaseVideoPost*>(node));
  return nullptr;
}
