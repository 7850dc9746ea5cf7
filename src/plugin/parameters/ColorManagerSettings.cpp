/*
 * Copies the chosen colour manager's shown parameters between two settings containers, going from
 * the manager's id to its registry entry and then to its parameter list.
 */
#include "plugin/parameters/ColorManagerSettings.h"

#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"

void CopyShownColorManagerSettings(const BaseContainer& from, BaseContainer& to) {
  C4DOxColorManagers* managers = C4DOxColorManagers::GetInstance(true);
  const NodeEntryInfo* entry = managers ? managers->Find(from.GetInt32(kColorManagerKindId)) : nullptr;
  if (!entry || entry->name.empty()) return;
  TranslatorUtil* util = SharedTranslatorUtil();
  const C4DOxParamSet* params = util ? util->GetEntryParameters(entry->name.c_str()) : nullptr;
  if (!params) return;
  // The kind itself is not copied by this step unless it is among the parameters, so the target's
  // own choice of manager otherwise stands.
  for (const C4DOxParam* param : params->GetParams())
    if (param && util->IsParameterShown(param))
      if (const GeData* value = from.GetDataPointer(param->hostId)) to.SetData(param->hostId, *value);
}
