#include "plugin/translators/scene/OxOperatorTranslator.h"

OxOperatorTranslator::OxOperatorTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("OxOperatorTranslator", element, context) {}

const char* OxOperatorTranslator::GetNodeEntryName() { return nullptr; }
