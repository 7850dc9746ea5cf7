/*
 * Fills a pixel filter's parameter defaults the first time that filter is chosen.
 */
#include "plugin/parameters/OstrelFilterData.h"

#include <string>

#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/host/HostConversions.h"

void OstrelFilterData::SetFilterType(Int32 filterType) {
  type = filterType;
  EnsureDefaults();
}

void OstrelFilterData::EnsureDefaults() {
  if (HasDefaults()) return;
  C4DOxFilters* filters = C4DOxFilters::GetInstance(true);
  // An unknown filter returns unmarked, so a later call can still fill its defaults once it is
  // registered.
  if (!filters || !filters->Find(type)) return;
  const std::string entry = StringToStdString(filters->GetEntryName(type));
  SharedTranslatorUtil()->SetEntryDefaults(&params, entry.c_str());
  MarkDefaults();
}
