/*
 * Reads and adjusts settings of host nodes through their containers and descriptions. The two sync
 * functions run after an edit: they take the id that changed, work out which value should win, and
 * write it over its partners in the same container. Type lookup walks a node's description under a
 * guard that frees the browse handle on every exit. The other functions hold no state between
 * calls.
 */
#include "plugin/util/documents/NodeParameters.h"

#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_description.h"
#include "c4d_filerequest.h"
#include "c4d_gedata.h"
#include "c4d_graphview.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Releases a description browse when the search ends.
class DescriptionBrowse {
public:
  // The handle belongs to the description it came from, so the description must outlive this
  // object. Copying is disabled because two copies would free the same handle.
  explicit DescriptionBrowse(Description& description) : description_(description), handle_(description.BrowseInit()) {}
  ~DescriptionBrowse() { description_.BrowseFree(handle_); }
  DescriptionBrowse(const DescriptionBrowse&) = delete;
  DescriptionBrowse& operator=(const DescriptionBrowse&) = delete;
  bool Next(const BaseContainer*& settings, DescID& id) {
    DescID group;
    return description_.GetNext(handle_, &settings, id, group);
  }

private:
  Description& description_;
  void* handle_;
};

}  // namespace

BaseContainer* GetNodeDataContainer(BaseList2D* node) {
  if (!node) return nullptr;
  // Graph-view nodes keep their settings in the operator container; a node for which the cast
  // fails falls through to the ordinary data container.
  if (node->IsInstanceOf(ID_GV_NODE)) {
    if (auto* gvNode = dynamic_cast<GvNode*>(node)) return gvNode->GetOpContainerInstance();
  }
  return node->GetDataInstance();
}

// Types that share a storage form collapse into one, so a colour is carried as a vector and a file
// name as a string. Types not listed become DTYPE_OTHER.
Int32 MapParameterDataType(Int32 descriptionType) {
  switch (descriptionType) {
    case DTYPE_COLOR:
    case DTYPE_VECTOR:
    case kVertexColorDataTypeId: return DTYPE_VECTOR;
    case DTYPE_STATICTEXT:
    case DTYPE_STRING:
    case DTYPE_FILENAME: return DTYPE_STRING;
    case DTYPE_LONG:
    case DTYPE_REAL:
    case DTYPE_TIME:
    case DTYPE_MATRIX:
    case kClosureDataTypeId:
    case DTYPE_BOOL: return descriptionType;
    default: return DTYPE_OTHER;
  }
}

void SyncLockedVector(BaseContainer& data, Int32 changedId, Int32 vectorId, Int32 lockId) {
  if (changedId == vectorId) {
    if (!data.GetBool(lockId, false)) return;
    const Vector v = data.GetVector(vectorId);
    Float value;
    // The components were equal before the edit, so the odd one out is the new value. (2,2,5)
    // spreads z = 5, (2,5,2) spreads y = 5 and (5,2,2) spreads x = 5. If all three differ, x wins.
    if (v.x == v.y) value = v.z;
    else if (v.x != v.z) value = v.x;
    else value = v.y;
    data.SetVector(vectorId, Vector(value));
  } else if (changedId == lockId && data.GetBool(lockId, false)) {
    // Switching the lock on has no edited component to follow, so x decides: (3,7,9) becomes
    // (3,3,3).
    data.SetVector(vectorId, Vector(data.GetVector(vectorId).x));
  }
}

void SyncLockedFloatPair(BaseContainer& data, Int32 changedId, Int32 idA, Int32 idB, Int32 lockId) {
  if ((changedId == idA || changedId == idB) && data.GetBool(lockId, false)) {
    // The float just edited overwrites its partner. When the lock itself is switched on, A wins: A
    // = 2 and B = 7 become 2 and 2.
    if (changedId == idB) data.SetFloat(idA, data.GetFloat(idB, 0.0));
    else data.SetFloat(idB, data.GetFloat(idA, 0.0));
  } else if (changedId == lockId && data.GetBool(lockId, false)) {
    data.SetFloat(idB, data.GetFloat(idA, 0.0));
  }
}

Int32 GetParameterDataType(const BaseList2D* node, Int32 id) {
  if (!node) return 0;
  Description description;
  if (!node->GetDescription(&description, DESCFLAGS_DESC_NONE)) return 0;
  DescriptionBrowse browse(description);
  const BaseContainer* settings = nullptr;
  DescID descId;
  while (browse.Next(settings, descId)) {
    // The depth test comes first because an empty id has no level 0 to read.
    if (descId.GetDepth() < 1 || descId[0].id != id) continue;
    const Int32 type = descId[0].dtype;
    if (type == DTYPE_VECTOR && settings && settings->GetInt32(DESC_UNIT) == DESC_UNIT_METER) return kMetreVectorDataType;
    return type;
  }
  return 0;
}

void SetFilenameParameter(const BaseContainer* data, Int32 id, const Filename& file, FileListRequest* request,
                          bool flag) {
  if (!request) return;
  if (request->flags & FILELIST_FLAG_NOOWNER)
    AddFilenameParameter(request, file, nullptr, -1, flag, -1);
  else
    AddFilenameParameter(request, file, data, id, flag, -1);
}
