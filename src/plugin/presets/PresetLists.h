// The presets of one listing: built-in, then user. Owns every preset in both vectors.
#pragma once

#include <vector>

#include "plugin/presets/OstrelPreset.h"

struct PresetLists {
  PresetLists() = default;
  ~PresetLists();
  PresetLists(const PresetLists&) = delete;
  PresetLists& operator=(const PresetLists&) = delete;

  // Lookups search builtIn from its first preset, then user; null when none matches.
  OstrelPreset* FindByKey(Int32 key) const;
  OstrelPreset* FindByName(const String& name) const;
  OstrelPreset* FindUserPresetByName(const String& name) const;

  std::vector<OstrelPreset*> builtIn;
  std::vector<OstrelPreset*> user;
};
