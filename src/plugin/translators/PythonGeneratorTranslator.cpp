/*
 * Hands a Python generator and its context to the base class; a null entry name means no node.
 */
#include "plugin/translators/PythonGeneratorTranslator.h"

PythonGeneratorTranslator::PythonGeneratorTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("PythonGeneratorTranslator", element, context) {}

const char* PythonGeneratorTranslator::GetNodeEntryName() { return nullptr; }
