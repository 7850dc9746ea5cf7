// The AOV iterator over the declared AOV table.
#include "ox/aovs.h"

#include "aov_table.h"

// Holds just the index of the next table row.
struct OtAOVIterator {
  std::size_t next = 0;
};

OtAOVIterator* OxUniverseGetAOVIterator(const OtUniverse*) { return new OtAOVIterator(); }

// A null or finished iterator returns false and leaves the outputs untouched. Any output pointer
// may be null.
bool OxAOVIteratorGetNext(OtAOVIterator* iter, OtString* name, uint8_t* type, OtString* expression) {
  if (!iter || iter->next >= ox::AovTable().size()) return false;
  const ox::AovRow& row = ox::AovTable()[iter->next++];
  if (name) *name = OtString(row.name);
  if (type) *type = row.type;
  if (expression) *expression = OtString(row.expression);
  return true;
}

// Null counts as finished, so a loop over it ends at once.
bool OxAOVIteratorFinished(const OtAOVIterator* iter) { return !iter || iter->next >= ox::AovTable().size(); }

void OxAOVIteratorDestroy(OtAOVIterator* iter) { delete iter; }
