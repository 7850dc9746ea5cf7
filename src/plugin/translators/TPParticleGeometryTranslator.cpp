/*
 * Sets up the base translator for its element under its own class name, with a null node entry.
 */
#include "plugin/translators/TPParticleGeometryTranslator.h"

TPParticleGeometryTranslator::TPParticleGeometryTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("TPParticleGeometryTranslator", element, context) {}

const char* TPParticleGeometryTranslator::GetNodeEntryName() { return nullptr; }
