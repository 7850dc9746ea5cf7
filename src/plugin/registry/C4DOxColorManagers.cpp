#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/util/ids/IprEvents.h"
#include "plugin/util/ids/PluginSharedIds.h"

C4DOxColorManagers* C4DOxColorManagers::GetInstance(bool build) { return Instance<C4DOxColorManagers>(build); }

void C4DOxColorManagers::PostRefreshEvents() const {
  // The colour-space GUI refreshes on the same value as the IPR window.
  SpecialEventAdd(kColorSpaceCustomGuiId, kIprEventDisplayTransformChanged);
  SpecialEventAdd(kIprWindowId, kIprEventDisplayTransformChanged);
}

void C4DOxColorManagers::FillChoiceList(BaseContainer* target) {
  target->SetString(EntryIds::kColorManagerC4d, String("Cinema 4D (Project Settings)"));
  target->InsData(0, GeData(String()));
  target->SetString(EntryIds::kColorManagerDefault, String("default (OCIO / ACES)"));
  // A core entry under the id of one of the program's own choices would overwrite its text.
  AppendSortedChoices(target, [](const NodeEntryInfo* info) {
    return info->id != EntryIds::kColorManagerC4d && info->id != EntryIds::kColorManagerDefault && info->id != EntryIds::kColorManagerBuiltin;
  });
  target->InsData(0, GeData(String()));
  target->SetString(EntryIds::kColorManagerBuiltin, String("legacy"));
}
