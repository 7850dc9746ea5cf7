/*
 * Hands element and context to the base translator; its null entry name stands for no node type.
 */
#include "plugin/translators/C4DParticleGroupTranslator.h"

C4DParticleGroupTranslator::C4DParticleGroupTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("C4DParticleGroupTranslator", element, context) {}

const char* C4DParticleGroupTranslator::GetNodeEntryName() { return nullptr; }
