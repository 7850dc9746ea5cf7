// The object-mask tag (1034693): its object writes a mask, in mode 0 into an AOV of the
// tag's own name (kept in step with the document's AOV objects, AovTagSync), in the other
// modes as the mask translators decide.
#pragma once
#include "c4d.h"
#include "plugin/tag/AovTagSync.h"

enum : Int32 {
  OBJECT_MASK_MODE = 2107,       // Int32: 0 writes the AOV named in 2100
  OBJECT_MASK_AOV_NAME = 2100,   // String, shown in mode 0
  OBJECT_MASK_TYPE = 2102,       // Int32 choice 0..2
  OBJECT_MASK_TYPE_ITEM = 2001,  // description item shown for type choices 1 and 2
  OBJECT_MASK_SWITCH_A = 2103,   // Bool, default true
  OBJECT_MASK_SWITCH_B = 2104,
  OBJECT_MASK_SWITCH_C = 2105,
  OBJECT_MASK_SWITCH_D = 2106,  // shown for type choice 2
  OBJECT_MASK_SWITCH_E = 2101,
};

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
