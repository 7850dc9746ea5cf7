/*
 * Deletes the presets of a listing and finds them by linear search, where the first match wins.
 */
#include "plugin/presets/PresetLists.h"

// A preset may be in only one of the vectors, or it would be deleted twice. Grids and merged lists
// that borrowed these pointers must not use them afterwards.
PresetLists::~PresetLists() {
  for (OstrelPreset* preset : builtIn) delete preset;
  for (OstrelPreset* preset : user) delete preset;
}

OstrelPreset* PresetLists::FindByKey(Int32 key) const {
  for (const auto* list : {&builtIn, &user})
    for (OstrelPreset* preset : *list)
      if (preset && preset->GetKey() == key) return preset;
  return nullptr;
}

OstrelPreset* PresetLists::FindByName(const String& name) const {
  for (OstrelPreset* preset : builtIn)
    if (preset && preset->GetName().Compare(name) == 0) return preset;
  return FindUserPresetByName(name);
}

OstrelPreset* PresetLists::FindUserPresetByName(const String& name) const {
  for (OstrelPreset* preset : user)
    if (preset && preset->GetName().Compare(name) == 0) return preset;
  return nullptr;
}
