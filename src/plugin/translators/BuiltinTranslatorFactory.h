// The translator factory of the built-in module: the system's own translator for a host
// element, by the element's type.
#pragma once

class AbstractTranslator;
class BaseList2D;
class RenderContext;

// Null when the system has no translator for the element; the user data is not read.
AbstractTranslator* BuiltinTranslatorFactory(BaseList2D* element, RenderContext* context, void* userData);
