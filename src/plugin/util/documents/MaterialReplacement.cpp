/*
 * Walks an object and its descendants and swaps one material for another in their texture tags.
 * Two entry points reject a null old material, then share one recursive worker. The worker also
 * accepts an object outside a document, in which case no undo is recorded.
 */
#include "plugin/util/documents/MaterialReplacement.h"

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"

void ReplaceTextureTagMaterials(BaseObject* object, BaseMaterial* oldMaterial, BaseMaterial* newMaterial) {
  if (!object) return;
  BaseDocument* doc = object->GetDocument();
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (tag->GetType() != Ttexture) continue;
    TextureTag* textureTag = static_cast<TextureTag*>(tag);
    if (textureTag->GetMaterial() != oldMaterial) continue;
    // The undo step must come before the change, because the host records the tag's state at this
    // moment.
    if (doc) doc->AddUndo(UNDOTYPE_CHANGE, textureTag);
    textureTag->SetMaterial(newMaterial);
  }
  // With a null old material, the loop above has filled this object's tags that had no material;
  // its descendants are left alone.
  if (!oldMaterial) return;
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
    ReplaceTextureTagMaterials(child, oldMaterial, newMaterial);
  }
}

void ReplaceMaterialInObjectTree(BaseObject* object, BaseMaterial* oldMaterial, BaseMaterial* newMaterial) {
  if (!object || !oldMaterial) return;
  ReplaceTextureTagMaterials(object, oldMaterial, newMaterial);
}

void ReplaceMaterialInTextureTags(BaseDocument* doc, BaseMaterial* oldMaterial, BaseMaterial* newMaterial) {
  if (!doc || !oldMaterial) return;
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) {
    ReplaceTextureTagMaterials(top, oldMaterial, newMaterial);
  }
}
