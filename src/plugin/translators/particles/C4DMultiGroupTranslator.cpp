/*
 * Builds the particle group translator and registers this class's name on top of the base's.
 */
#include "plugin/translators/particles/C4DMultiGroupTranslator.h"

C4DMultiGroupTranslator::C4DMultiGroupTranslator(BaseList2D* element, RenderContext* context)
    : C4DParticleGroupTranslator(element, context) {
  AddClassName("C4DMultiGroupTranslator");
}
