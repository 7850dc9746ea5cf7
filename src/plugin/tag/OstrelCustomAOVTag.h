// The custom-AOV tag (1036856): its object writes a named AOV of a chosen data type,
// optionally only where a material is used. The tag keeps the document's AOV objects in
// step with its AOV name (AovTagSync).
#pragma once
#include "c4d.h"
#include "plugin/util/documents/AovTagIds.h"
#include "plugin/tag/AovTagSync.h"

class OstrelCustomAOVTag : public TagData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelCustomAOVTag>(); }

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode* node) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  EXECUTIONRESULT Execute(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseThread* bt, Int32 priority,
                          EXECUTIONFLAGS flags) override;

private:
  AovTagDocument _document;
};
