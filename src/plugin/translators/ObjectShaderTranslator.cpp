/*
 * Leaves element and context to the base translator and gives a null entry name.
 */
#include "plugin/translators/ObjectShaderTranslator.h"

ObjectShaderTranslator::ObjectShaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("ObjectShaderTranslator", element, context) {}

const char* ObjectShaderTranslator::GetNodeEntryName() { return nullptr; }
