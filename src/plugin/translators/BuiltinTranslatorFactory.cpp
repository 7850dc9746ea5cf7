#include "plugin/translators/BuiltinTranslatorFactory.h"

AbstractTranslator* BuiltinTranslatorFactory(BaseList2D*, RenderContext*, void*) {
  // No host type has a built-in translator yet.
  return nullptr;
}
