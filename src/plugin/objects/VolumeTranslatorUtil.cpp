#include "plugin/objects/VolumeTranslatorUtil.h"

#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/ids/RendererIds.h"

// The rule runs at every build of a record rather than once when the util is made: the records
// are rebuilt after a renderer reload, and a rule applied once would be lost with them.
void VolumeTranslatorUtil::BuildEntryRecord(const char* entryName, TranslatorUtilEntry& record) {
  if (!entryName || !*entryName) return;
  // One session for the record and the look-up of "box" (the base's nests inside it).
  BeginRendererSession(0, true, true, nullptr);
  TranslatorUtil::BuildEntryRecord(entryName, record);
  const OtNodeEntry* box = record.params ? OxNodeEntryLookUp(OtString(EntryNames::kBox)) : nullptr;
  OtParamIterator* it = box ? OxNodeEntryGetParamIterator(box) : nullptr;
  while (it && !OxParamIteratorFinished(it)) {
    const OtParamEntry* param = OxParamIteratorGetNext(it);
    const std::string name = std::string(entryName) + "." + OxParamGetName(param).c_str();
    if (C4DOxParam* descriptor = record.params->GetParam(ParamIdHash(name))) {
      // Not exportable keeps them out of the generic export; not visible too, because the
      // description and the defaults go by the visible flag alone.
      descriptor->visible = false;
      descriptor->exportable = false;
    }
  }
  if (it) OxParamIteratorDestroy(it);
  EndRendererSession();
}

VolumeTranslatorUtil* GetVolumeTranslatorUtil() {
  static VolumeTranslatorUtil util;
  return &util;
}
