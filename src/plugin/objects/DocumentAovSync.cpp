/*
 * Carries a change of an AOV's name or type from one carrier to the others, matching carriers by
 * name. SyncAovType finds the type already in force and passes it to SetAovType, which writes it
 * to tags and AOV objects. EnsureAovObject asks IsAovNameUsed whether the old name is free, then
 * adjusts the AOV objects driver by driver. No function here opens an undo step, so the caller has
 * to hold one open for the changes that are recorded.
 */
#include "plugin/objects/DocumentAovSync.h"

#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_graphview.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/AovWriteEntries.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The two tag types keep their AOV type under different ids. Every tag that is not a custom-AOV
// tag is taken for an object mask, so pass only tags that AovTags collected.
Int32 TagTypeSetting(const BaseTag* tag) {
  return tag->GetType() == kOstrelCustomAovTagId ? Int32(CUSTOM_AOV_TYPE) : Int32(OBJECT_MASK_TYPE);
}

TagArray AovTags(BaseDocument* doc) {
  TagArray tags;
  CollectTagsOfTypes(doc, tags, kOstrelCustomAovTagId, kOstrelObjectMaskTagId, kOstrelObjectMaskTagId);
  return tags;
}

ObjectArray AovObjects(BaseDocument* doc) {
  ObjectArray objects;
  CollectObjectsOfType(objects, kOstrelAovObjectId, true, doc);
  return objects;
}

// The aov_name setting id of an aov_write node's type, 0 for other nodes.
Int32 AovWriteNameSetting(Int32 nodeType) {
  // The setting's id is the hash of the full parameter name, the entry name followed by
  // ".aov_name". The result 0 tells NodesUseName that the node writes no AOV.
  for (const char* entry : kAovWriteEntries)
    if (nodeType == ParamIdHash(entry)) return ParamIdHash(std::string(entry) + ".aov_name");
  return 0;
}

bool NodesUseName(BaseMaterial* material, const String& name, const BaseList2D* except) {
  std::vector<GvNode*> nodes;
  OstrelShaderNetwork::GetGvNodes(material, nodes);
  for (GvNode* node : nodes) {
    if (!node || node == except) continue;
    const Int32 setting = AovWriteNameSetting(OstrelShaderNetwork::GetGvNodeTypeId(node));
    if (setting != 0 && node->GetOpContainerInstance()->GetString(setting).Compare(name) == 0) return true;
  }
  return false;
}

bool SameName(const String& a, const String& b) { return a.Compare(b) == 0; }

}  // namespace

// AOV objects are not asked: an AOV object alone does not keep a name in use, which is what allows
// EnsureAovObject to rename or remove it.
bool IsAovNameUsed(BaseDocument* doc, const String& name, BaseList2D* except) {
  if (!doc) return false;
  for (BaseTag* tag : AovTags(doc))
    if (tag != except && SameName(GetTagAovName(tag), name)) return true;
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    if (material->GetType() == kOstrelShaderNetworkMaterialId && NodesUseName(material, name, except)) return true;
  return false;
}

void SetAovType(BaseDocument* doc, const String& name, Int32 type) {
  if (!doc) return;
  for (BaseTag* tag : AovTags(doc)) {
    if (!SameName(GetTagAovName(tag), name)) continue;
    // A tag stores an index that depends on the tag's type, while an AOV object stores the type
    // itself; hence the conversion here and the reverse one in SyncAovType.
    tag->GetDataInstance()->SetInt32(TagTypeSetting(tag), GetTagAovTypeIndex(type, tag->GetType()));
    if (BaseObject* object = tag->GetObject()) object->SetDirty(DIRTYFLAGS_CACHE);
  }
  for (BaseObject* object : AovObjects(doc)) {
    if (!SameName(GetAovObjectName(object), name)) continue;
    // The undo is recorded before the change because the host saves the object's state at this
    // moment.
    doc->AddUndo(UNDOTYPE_CHANGE, object);
    object->SetParameter(DescID(AOV_OBJECT_TYPE), GeData(type), DESCFLAGS_SET_NONE);
  }
}

void SyncAovType(BaseDocument* doc, BaseTag* except, const String& name) {
  if (!doc) return;
  for (BaseObject* object : AovObjects(doc)) {
    if (!SameName(GetAovObjectName(object), name)) continue;
    const Int32 type = object->GetDataInstance()->GetInt32(AOV_OBJECT_TYPE);
    // The first AOV object of the name decides. A type of 0 or more is spread to all carriers, -1
    // means the object gives no type and the tags are asked instead, and any other negative value
    // ends the call with nothing changed.
    if (type != -1) {
      if (type >= 0) SetAovType(doc, name, type);
      return;
    }
    break;
  }
  // The changed tag is passed over as a source, but SetAovType still writes to it, so it takes on
  // the type of the first other tag with the name.
  for (BaseTag* tag : AovTags(doc)) {
    if (tag == except || !SameName(GetTagAovName(tag), name)) continue;
    SetAovType(doc, name, GetTagAovType(tag->GetDataInstance()->GetInt32(TagTypeSetting(tag)), tag->GetType()));
    return;
  }
}

void EnsureAovObject(BaseDocument* doc, const String& newName, const String& oldName, Int32 type, BaseList2D* except) {
  if (!doc) return;
  // The element being renamed is excepted, so its own use of the old name does not block the
  // replacement. An empty old name replaces nothing.
  const bool mayReplaceOld = !oldName.IsEmpty() && !IsAovNameUsed(doc, oldName, except);

  std::vector<BaseObject*> drivers;
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) CollectDriverObjects(top, drivers, false);

  BaseObject* displayDriver = nullptr;
  for (BaseObject* driver : drivers) {
    if (driver->GetDataInstance()->GetInt32(DRIVER_OBJECT_ENTRY) == kDisplayDriverEntryId) displayDriver = driver;
    BaseObject* newObject = nullptr;
    BaseObject* oldObject = nullptr;
    for (BaseObject* child = driver->GetDown(); child; child = child->GetNext()) {
      if (child->GetType() != kOstrelAovObjectId) continue;
      const String childName = GetAovObjectName(child);
      if (SameName(childName, newName)) newObject = child;
      if (SameName(childName, oldName)) oldObject = child;
    }

    // Renaming "a" to "b" while "a" is free: a driver with only "a" has that object renamed,
    // keeping its settings and type; a driver with neither gets a new "b" of the given type; a
    // driver with both loses "a". If "a" is still used elsewhere, it stays and "b" is made beside
    // it. An empty new name only removes.
    if (!newObject && !newName.IsEmpty()) {
      if (oldObject && mayReplaceOld) {
        oldObject->SetName(newName);
      } else if (BaseObject* created = CreateAovObject(driver, newName, true)) {
        created->GetDataInstance()->SetInt32(AOV_OBJECT_TYPE, type);
      }
    } else if (oldObject && mayReplaceOld) {
      const Int32 oldId = ParamIdHash(StringToStdString(oldName));
      for (BaseObject* child = driver->GetDown(); child; child = child->GetNext()) {
        if (child->GetType() != kOstrelAovObjectId) continue;
        if (ParamIdHash(NormalizeAovName(StringToStdString(child->GetName()).c_str())) != oldId) continue;
        BaseDocument* owner = driver->GetDocument();
        const bool recorded = owner && owner->AddUndo(UNDOTYPE_DELETEOBJ, child);
        child->Remove();
        // A recorded deletion belongs to the undo step; otherwise nothing else keeps it.
        if (!recorded) BaseObject::Free(child);
        // The loop has to end here, because the child is unlinked, and perhaps freed, so its next
        // sibling can no longer be asked for.
        break;
      }
    }
  }

  // When none of the drivers visited was a display driver, one is made to carry the new AOV; an
  // empty name does not bring one into being.
  if (!displayDriver && !newName.IsEmpty()) {
    if (BaseObject* display = CreateDisplayDriverObject(doc))
      if (BaseObject* created = CreateAovObject(display, newName, true))
        created->GetDataInstance()->SetInt32(AOV_OBJECT_TYPE, type);
  }
}
