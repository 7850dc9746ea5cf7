// A node entry's own lookups.
#include "base/core_internal.h"

const OtParamEntry* OtNodeEntry::FindParam(OtString param_name) const {
  for (auto& p : params)
    if (p->name == param_name) return p.get();
  return nullptr;
}
