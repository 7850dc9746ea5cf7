/*
 * Passes an X-Particles shader node and its context to the base, with a null node entry name.
 */
#include "plugin/translators/XparticlesShaderTranslator.h"

XparticlesShaderTranslator::XparticlesShaderTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("XparticlesShaderTranslator", element, context) {}

const char* XparticlesShaderTranslator::GetNodeEntryName() { return nullptr; }
