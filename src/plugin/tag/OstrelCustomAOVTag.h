// The custom-AOV tag (1036856): its object writes a named AOV of a chosen data type,
// optionally only where a material is used. The tag keeps the document's AOV objects in
// step with its AOV name (AovTagSync).
#pragma once
#include "c4d.h"
#include "plugin/tag/AovTagSync.h"

enum : Int32 {
  CUSTOM_AOV_NAME = 2100,      // String
  CUSTOM_AOV_TYPE = 2101,      // Int32 choice 1..6
  CUSTOM_AOV_MATERIAL = 2102,  // link to a material
  CUSTOM_AOV_SWITCH = 2103,    // Bool, enabled unless the type choice is 1
};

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
