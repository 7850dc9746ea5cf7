/*
 * Reads a 32-bit id from an element's container and creates one on first request, so even a plain
 * lookup may write to the element.
 */
#include "plugin/util/host/NodeUniqueId.h"

#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_uuid.h"

UInt32 GetNodeUniqueId(BaseList2D* element) {
  if (!element) return 0;
  const UInt32 stored = static_cast<UInt32>(element->GetDataInstance()->GetInt32(kNodeUniqueIdKey));
  return stored != 0 ? stored : AssignNewNodeUniqueId(element);
}

UInt32 AssignNewNodeUniqueId(BaseList2D* element) {
  if (!element) return 0;
  BaseContainer* data = element->GetDataInstance();
  UInt32 id = 0;
  while (id == 0) {  // 0 means "none"
    C4DUuid uuid;
    uuid.CreateId();
    const UInt64 hash = uuid.GetHashCode();
    // Folds both halves of the hash into 32 bits; a result of zero draws another uuid.
    id = static_cast<UInt32>(hash ^ (hash >> 32));
  }
  data->SetInt32(kNodeUniqueIdKey, static_cast<Int32>(id));
  return id;
}
