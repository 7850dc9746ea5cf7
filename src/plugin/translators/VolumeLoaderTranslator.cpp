/*
 * Hands a volume loader and its context to the translator base and names no node entry.
 */
#include "plugin/translators/VolumeLoaderTranslator.h"

VolumeLoaderTranslator::VolumeLoaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("VolumeLoaderTranslator", element, context) {}

const char* VolumeLoaderTranslator::GetNodeEntryName() { return nullptr; }
