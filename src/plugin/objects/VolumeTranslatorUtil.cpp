#include "plugin/objects/VolumeTranslatorUtil.h"

#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/AbstractOxNodeEntries.h"

void VolumeTranslatorUtil::BuildEntryRecord(const char* entryName, TranslatorUtilEntry& record) {
  TranslatorUtil::BuildEntryRecord(entryName, record);
  const OtNodeEntry* box = OxNodeEntryLookUp(OtString("box"));
  if (!box || !record.params || !entryName) return;
  OtParamIterator* it = OxNodeEntryGetParamIterator(box);
  while (!OxParamIteratorFinished(it)) {
    const OtParamEntry* param = OxParamIteratorGetNext(it);
    const std::string name = std::string(entryName) + "." + OxParamGetName(param).c_str();
    if (C4DOxParam* descriptor = record.params->GetParam(ParamIdHash(name))) {
      descriptor->visible = false;
      descriptor->exportable = false;
    }
  }
  OxParamIteratorDestroy(it);
}

VolumeTranslatorUtil* GetVolumeTranslatorUtil() {
  static VolumeTranslatorUtil util;
  return &util;
}
