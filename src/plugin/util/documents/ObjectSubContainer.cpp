/*
 * Finds a parameter's record two container levels down, adding whichever level is missing when
 * create is set.
 */
#include "plugin/util/documents/ObjectSubContainer.h"

#include "c4d_basecontainer.h"

BaseContainer* GetObjectSubContainer(BaseContainer* settings, Int32 id, bool create) {
  if (!settings) return nullptr;
  BaseContainer* records = settings->GetContainerInstance(kObjectRecordsId);
  if (!records) {
    if (!create) return nullptr;
    settings->SetContainer(kObjectRecordsId, BaseContainer());
    records = settings->GetContainerInstance(kObjectRecordsId);
  }
  BaseContainer* record = records ? records->GetContainerInstance(id) : nullptr;
  if (!record && create && records) {
    BaseContainer fresh;
    fresh.SetInt32(101, 1);
    records->SetContainer(id, fresh);
    // Fetched again because the caller needs the stored container to edit, not the local one it
    // was set from.
    record = records->GetContainerInstance(id);
  }
  return record;
}
