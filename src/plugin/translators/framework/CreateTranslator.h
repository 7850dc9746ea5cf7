// The one way a translator comes into being: the translator factories of the modules, in
// module order; the first translator offered wins.
#pragma once

class AbstractTranslator;
class BaseList2D;
class RenderContext;

// A new translator for the element (owned by the caller, not registered anywhere), with
// Init run when asked; null for a null element or when no module handles it.
AbstractTranslator* CreateTranslator(BaseList2D* element, RenderContext* context, bool callInit);
