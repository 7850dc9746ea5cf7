/*
 * Adds only its class name to the common base, with null as node entry.
 */
#include "plugin/translators/BitmapShaderTranslator.h"

BitmapShaderTranslator::BitmapShaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("BitmapShaderTranslator", element, context) {}

const char* BitmapShaderTranslator::GetNodeEntryName() { return nullptr; }
