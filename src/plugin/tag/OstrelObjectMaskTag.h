// The object-mask tag (1034693): its object writes a mask, in mode 0 into an AOV of the
// tag's own name (kept in step with the document's AOV objects, AovTagSync), in the other
// modes as the mask translators decide.
#pragma once
#include "c4d.h"
#include "plugin/util/documents/AovTagIds.h"
#include "plugin/tag/AovTagSync.h"

class OstrelObjectMaskTag : public TagData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelObjectMaskTag>(); }

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode* node) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  EXECUTIONRESULT Execute(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseThread* bt, Int32 priority,
                          EXECUTIONFLAGS flags) override;

private:
  AovTagDocument _document;
};
