/*
 * Passes the constructor its owner's element, or null without an owner, and forwards node requests
 * to that owner.
 */
#include "plugin/translators/shaders/DefaultShaderTranslator.h"

DefaultShaderTranslator::DefaultShaderTranslator(AbstractTranslator* owner, RenderContext* context)
    : AbstractTranslator("DefaultShaderTranslator", owner ? owner->GetElement() : nullptr, context), _owner(owner) {}

OtNode* DefaultShaderTranslator::GetNode() const { return _owner ? _owner->AssignDefaultShader() : nullptr; }
