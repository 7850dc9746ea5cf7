// Replacing a material in the texture tags of objects, each change preceded by an undo entry.
#pragma once

class BaseDocument;
class BaseMaterial;
class BaseObject;

void ReplaceTextureTagMaterials(BaseObject* object, BaseMaterial* oldMaterial, BaseMaterial* newMaterial);
void ReplaceMaterialInObjectTree(BaseObject* object, BaseMaterial* oldMaterial, BaseMaterial* newMaterial);
void ReplaceMaterialInTextureTags(BaseDocument* doc, BaseMaterial* oldMaterial, BaseMaterial* newMaterial);
