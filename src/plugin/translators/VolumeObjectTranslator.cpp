/*
 * Hands a volume object and its context to the translator base; the entry name is null.
 */
#include "plugin/translators/VolumeObjectTranslator.h"

VolumeObjectTranslator::VolumeObjectTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("VolumeObjectTranslator", element, context) {}

const char* VolumeObjectTranslator::GetNodeEntryName() { return nullptr; }
