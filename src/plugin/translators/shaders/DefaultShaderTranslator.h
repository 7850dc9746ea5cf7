// Stands for the universe's default shader in a shape's shader lists ("default_shader", or
// "default_volume_shader" for volumes) without a node of its own: its node is the owner's
// shared fall-back shader, so links to it connect to that node. Owned by its geometry
// translator; exports nothing.
#pragma once
#include "plugin/translators/framework/AbstractTranslator.h"

class DefaultShaderTranslator : public AbstractTranslator {
public:
  DefaultShaderTranslator(AbstractTranslator* owner, RenderContext* context);

  OtNode* GetNode() const override;
  const char* GetNodeEntryName() override { return ""; }
  AbstractTranslator* GetOwner() const { return _owner; }

private:
  AbstractTranslator* _owner;  // not owned
};
