/*
 * Hands a volume set and its context to the translator base, without a node entry name.
 */
#include "plugin/translators/VolumeSetTranslator.h"

VolumeSetTranslator::VolumeSetTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("VolumeSetTranslator", element, context) {}

const char* VolumeSetTranslator::GetNodeEntryName() { return nullptr; }
