// The preview scene of a material swatch: the host loads it into a preview document and the
// material adapts it to what its root shader is, scales it to the material's preview units
// and brings the active document's renderer settings into it.
#pragma once
#include "c4d.h"

struct MatPreviewPrepareScene;

// The first object, depth-first from object on (children, then following siblings), that
// carries a texture tag without a material; null when there is none.
BaseObject* FindPreviewObject(BaseObject* object);
// The preview object of the document; null for a null document.
BaseObject* GetPreviewObject(BaseDocument* doc);
// Multiplies the intensity of the object's lights and of its descendants' by scale².
void ScaleLightIntensities(BaseObject* object, Float scale);
// Adapts the preview document to the material (its classification bits and metres per
// scene unit) and answers the material the preview object shall carry; null without an
// active document.
BaseMaterial* SetupPreviewScene(BaseMaterial* material, Int32 classification, BaseDocument* preview, Float scale);
// The preparation message of the host's swatch loop for a material of the plug-in: false
// when the document is not the scene the material's settings name (the settings are then
// reset to "Ostrel Sphere", once for a material and scene whose name never matches).
Bool PreparePreviewScene(BaseMaterial* material, MatPreviewPrepareScene& data);
