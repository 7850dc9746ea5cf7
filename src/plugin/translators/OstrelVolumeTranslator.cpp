/*
 * Adds only a class name to AbstractTranslator and returns a null entry name.
 */
#include "plugin/translators/OstrelVolumeTranslator.h"

OstrelVolumeTranslator::OstrelVolumeTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OstrelVolumeTranslator", element, context) {}

const char* OstrelVolumeTranslator::GetNodeEntryName() { return nullptr; }
