// Texts that name a host object or material so that it can be found again (also in a
// reloaded document), and change stamps of objects.
#pragma once
#include <string>
#include <vector>
#include "c4d_types.h"
#include "plugin/util/ids/PluginSharedIds.h"

class BaseDocument;
class BaseList2D;
class BaseObject;

// "classification;type;name;uid". Gives the node a persistent unique id when it has none.
std::string MakeNodeReference(BaseList2D* node);
// The object or material that a reference names: by unique id first, then by type and name.
BaseList2D* FindNodeByReference(const BaseDocument* doc, const std::string& reference);
BaseList2D* MatchNodeUniqueId(BaseList2D* node, const std::string& uniqueId, bool searchDescendants);
BaseList2D* FindDescendantByUniqueId(BaseList2D* node, const std::string& uniqueId);

// An object and its change counter at the time of the stamp.
struct ObjectDirtyStamp {
  const BaseObject* object = nullptr;
  UInt32 count = 0;

  void Reset();
  void Set(const BaseObject* stamped);
  bool Equals(const ObjectDirtyStamp& other) const;
  bool Differs(const ObjectDirtyStamp& other) const { return !Equals(other); }
};

// Stamps of the object and all its descendants, in preorder.
void CollectObjectDirtyStamps(const BaseObject* object, std::vector<ObjectDirtyStamp>& stamps);
// The wrapping sum of the object's change counters of every change class.
UInt32 GetObjectDirtySum(const BaseObject* object);
