// The translator factory of the built-in module: the system's own translator for a host
// element, by the element's kind and type. Each kind has a table of rows (type → class).
#pragma once

class AbstractTranslator;
class BaseDocument;
class BaseList2D;
class RenderContext;

// Null when the system has no translator for the element; the user data is not read.
AbstractTranslator* BuiltinTranslatorFactory(BaseList2D* element, RenderContext* context, void* userData);

// The factories of each kind; null for a null element or a type without translator.
AbstractTranslator* CreateObjectTranslator(BaseList2D* element, RenderContext* context);
AbstractTranslator* CreateShaderTranslator(BaseList2D* element, RenderContext* context);
AbstractTranslator* CreateMaterialTranslator(BaseList2D* element, RenderContext* context);
AbstractTranslator* CreateTagTranslator(BaseList2D* element, RenderContext* context);
AbstractTranslator* CreateShaderNodeTranslator(BaseList2D* node, RenderContext* context);
// The translator of an object-mask tag on the background or an environment object: its mask
// is written only where the background is seen. Null for a null element or another type.
AbstractTranslator* CreateBackgroundMaskTranslator(BaseList2D* tag, RenderContext* context);
// The translator of the document's second object hierarchy (the scene-node hook's); null when
// the document has no such hook: one on no element would link nothing, yet an interactive
// render would take it for a lost element and queue its removal on its first scan.
AbstractTranslator* CreateSceneNodeTranslator(BaseDocument* document, RenderContext* context);
