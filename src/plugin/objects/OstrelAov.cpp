/*
 * Keeps an AOV object's settings in step with the registry entry its name leads to. Values flow
 * both ways: the setup request and a rename copy from the entry to the object, while an edited
 * expression goes from the object to the entry and to the document's other AOV objects of that
 * name. Changes under the display driver are also announced by events. The member _lastName
 * carries the name from one GetVirtualObjects call to the next, which is how a rename is noticed.
 */
#include "plugin/objects/OstrelAov.h"

#include <string>

#include "c4d_description.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererFolders.h"

namespace {

constexpr Int32 kDefaultDataType = OX_TYPE_RGBA;

struct LegacyName {
  const char* oldName;
  const char* newName;
};
// Read compares these names exactly, including case, and replaces them only in scenes of an old
// enough level.
constexpr LegacyName kLegacyNames[] = {
    {"direct_diffuse", "diffuse_direct"},   {"direct_specular", "specular_direct"},
    {"direct_sss", "sss_direct"},           {"direct_transmission", "transmission_direct"},
    {"indirect_diffuse", "diffuse_indirect"}, {"indirect_specular", "specular_indirect"},
    {"indirect_sss", "sss_indirect"},       {"refraction", "transmission"},
};

// Null when the registry does not know the object's AOV; each caller has to handle that.
C4DOxAovInfo* FindAov(const BaseObject* op) {
  return static_cast<C4DOxAovInfo*>(C4DOxAovs::GetInstance(true)->Find(GetAovId(op)));
}

// The filter data is written for the default choice too, so the setting holds a valid filter type
// even while its field is disabled.
void StoreFilter(BaseContainer* bc, Int32 choice, Int32 filterId) {
  bc->SetInt32(AOV_FILTER_CHOICE, choice);
  OstrelFilterData filter;
  filter.SetFilterType(filterId);
  bc->SetData(AOV_FILTER, GeData(kOstrelFilterDataType, filter));
}

bool IsUnderDisplayDriver(const BaseObject* op) {
  const BaseObject* parent = op->GetUp();
  return parent && parent->GetType() == kOstrelDriverObjectId &&
         parent->GetDataInstance()->GetInt32(DRIVER_TYPE) == kDisplayDriverEntryId;
}

void PostDisplayNotice(BaseObject* op) {
  if (IsUnderDisplayDriver(op))
    SpecialEventAdd(kIprWindowId, kIprEventAovPixelTypeChanged, reinterpret_cast<UInt64>(op));
}

Int32 NameHash(const String& name) { return ParamIdHash(StringToStdString(name)); }

}  // namespace

Bool OstrelAov::Init(GeListNode* node, Bool isCloneInit) {
  BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
  bc->SetInt32(AOV_DATA_TYPE, kDefaultDataType);
  bc->SetString(AOV_EXPRESSION, String());
  bc->SetBool(AOV_USE_FILE, false);
  bc->SetFilename(AOV_FILE, Filename());
  bc->SetBool(AOV_USE_TEXT, false);
  bc->SetString(AOV_TEXT, String());
  StoreFilter(bc, kAovFilterDefault, kGaussianFilterId);
  bc->SetBool(AOV_IMAGE_LAYER, true);
  bc->SetBool(AOV_LIGHT_GROUP_LAYERS, false);
  bc->SetString(AOV_LIGHT_GROUPS, String());
  // An empty last name marks the object as not yet seen, so the first GetVirtualObjects call only
  // notes the name and does not take it for a rename.
  _lastName = String();
  return ObjectData::Init(node, isCloneInit);
}

void OstrelAov::Free(GeListNode*) {}

void OstrelAov::ApplyAovDefaults(BaseObject* op) {
  BaseContainer* bc = op->GetDataInstance();
  // Without an entry the type becomes the default and the filter the Gaussian one. The expression
  // is written only when the entry has one, so otherwise the object's present expression stays.
  const C4DOxAovInfo* info = FindAov(op);
  bc->SetInt32(AOV_DATA_TYPE, info ? info->type : kDefaultDataType);
  if (info && info->hasExpression) bc->SetString(AOV_EXPRESSION, String(info->expression.c_str()));
  if (info && !info->filter.empty())
    StoreFilter(bc, kAovFilterOwn, ParamIdHash(info->filter));
  else
    StoreFilter(bc, kAovFilterDefault, kGaussianFilterId);
}

void OstrelAov::ShareExpression(BaseObject* op) {
  C4DOxAovInfo* info = FindAov(op);
  if (!info) return;
  const String expression = op->GetDataInstance()->GetString(AOV_EXPRESSION);
  // Clearing the expression resets only the flag; the entry's old text remains, so the text counts
  // only while hasExpression is true.
  info->hasExpression = false;
  if (!expression.IsEmpty()) {
    info->hasExpression = true;
    info->expression = StringToStdString(expression);
  }
  ObjectArray aovs;
  CollectObjectsOfType(aovs, kOstrelAovObjectId, true, op->GetDocument());
  // The other objects' containers are written directly, which sends them no parameter message, so
  // they do not start sharing in turn.
  for (BaseObject* other : aovs)
    if (other != op && other->GetName() == op->GetName()) other->GetDataInstance()->SetString(AOV_EXPRESSION, expression);
  PostDisplayNotice(op);
}

Bool OstrelAov::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  auto* op = static_cast<BaseObject*>(node);
  BaseContainer* bc = op->GetDataInstance();
  if (level <= 1000099) {
    const std::string name = StringToStdString(op->GetName());
    for (const LegacyName& legacy : kLegacyNames)
      if (name == legacy.oldName) {
        op->SetName(String(legacy.newName));
        break;
      }
  }
  // Older type numbers are mapped to the present ones: 8 becomes 7, and 11 or more becomes 6. The
  // values 9, 10 and those below 8 stay. The level check keeps newer scenes, where these numbers
  // are already current, from being converted again.
  if (level <= 1000106) {
    const Int32 type = bc->GetInt32(AOV_DATA_TYPE);
    if (type == 8)
      bc->SetInt32(AOV_DATA_TYPE, 7);
    else if (type >= 11)
      bc->SetInt32(AOV_DATA_TYPE, 6);
  }
  return ObjectData::Read(node, hf, level);
}

Bool OstrelAov::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  if (!description || !description->LoadDescription(kOstrelAovObjectId)) return false;
  // The flag tells the host that the description is loaded.
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return ObjectData::GetDDescription(node, description, flags);
}

Bool OstrelAov::GetDEnabling(const GeListNode* node, const DescID& id, const GeData&, DESCFLAGS_ENABLE,
                             const BaseContainer*) const {
  const auto* op = static_cast<const BaseObject*>(node);
  const BaseContainer* bc = op->GetDataInstance();
  // An empty id has no first level to read, so it becomes 0 and ends in the default case, enabled.
  switch (id.GetDepth() > 0 ? id[0].id : 0) {
    case AOV_FILTER:
      return bc->GetInt32(AOV_FILTER_CHOICE) == kAovFilterOwn;
    case AOV_DATA_TYPE:
    case AOV_EXPRESSION: {
      const C4DOxAovInfo* info = FindAov(op);
      // Entries marked persistent fix the type and expression; an AOV unknown to the registry can
      // be edited freely.
      return !info || !info->persistent;
    }
    case AOV_FILE:
      return bc->GetBool(AOV_USE_FILE);
    case AOV_TEXT:
      return bc->GetBool(AOV_USE_TEXT);
    case AOV_LIGHT_GROUP_LAYERS:
      return !bc->GetString(AOV_EXPRESSION).IsEmpty();
    case AOV_LIGHT_GROUPS:
      // The list of light groups needs an expression and is locked while layers for light groups
      // are on.
      return !bc->GetString(AOV_EXPRESSION).IsEmpty() && !bc->GetBool(AOV_LIGHT_GROUP_LAYERS);
    default:
      return true;
  }
}

Bool OstrelAov::Message(GeListNode* node, Int32 type, void* data) {
  auto* op = static_cast<BaseObject*>(node);
  switch (type) {
    case MSG_OSTREL_REQUEST:
      if (data && static_cast<BaseContainer*>(data)->GetInt32(OSTREL_REQUEST_CODE) == OSTREL_REQUEST_SETUP_AOV_OBJECT)
        ApplyAovDefaults(op);
      break;
    case MSG_DESCRIPTION_COMMAND: {
      const Int32 id = data ? static_cast<DescriptionCommand*>(data)->_descId[0].id : 0;
      if (id == AOV_EXPRESSION_HELP) GeOpenHTML(ExpressionAovHelpUrl());
      if (id == AOV_LIGHT_MANAGER) CallCommand(kLightManagerId, 0);
      break;
    }
    case MSG_DESCRIPTION_POSTSETPARAMETER: {
      const DescID* id = data ? static_cast<DescriptionPostSetValue*>(data)->descid : nullptr;
      if (!id) return true;
      // ShareExpression posts the display notice itself, so the other branch serves the remaining
      // parameters and no change is announced twice. It does so only when the registry knows the
      // AOV.
      if (id->GetDepth() > 0 && (*id)[0].id == AOV_EXPRESSION)
        ShareExpression(op);
      else
        PostDisplayNotice(op);
      break;
    }
    default:
      break;
  }
  return ObjectData::Message(node, type, data);
}

// The object generates no geometry; the host's call serves as the occasion to notice that the name
// has changed since the last one.
BaseObject* OstrelAov::GetVirtualObjects(BaseObject* op, const HierarchyHelp*) {
  const String name = op->GetName();
  if (!_lastName.IsEmpty() && _lastName != name) {
    C4DOxAovs* aovs = C4DOxAovs::GetInstance(true);
    auto* info = static_cast<C4DOxAovInfo*>(aovs->Find(GetAovId(op)));
    // A new name may belong to an AOV not indexed yet, so the index is rebuilt once from the
    // active document before the second lookup. If the AOV is still unknown, the settings stay as
    // they are.
    if (!info) {
      aovs->RebuildIndex(GetActiveDocument());
      info = static_cast<C4DOxAovInfo*>(aovs->Find(GetAovId(op)));
    }
    if (info) {
      BaseContainer* bc = op->GetDataInstance();
      // The type is taken over only from a persistent entry, but the expression is always
      // replaced, and emptied when the entry has none, so that the old name's expression does not
      // linger.
      if (info->persistent) bc->SetInt32(AOV_DATA_TYPE, info->type);
      bc->SetString(AOV_EXPRESSION, info->hasExpression ? String(info->expression.c_str()) : String());
    }
    if (IsUnderDisplayDriver(op)) {
      // The receiving view frees the record (DeleteMem).
      AovRenameRecord* record = NewMemClear<AovRenameRecord>(1);
      // An event carries only plain numbers, so the two ids travel in a heap record whose address
      // is sent. If the allocation fails, the rename goes unannounced but the settings are still
      // updated.
      if (record) {
        record->oldId = NameHash(_lastName);
        record->newId = NameHash(name);
        SpecialEventAdd(kOstrelAovObjectId, kAovRenamedValue, reinterpret_cast<UInt64>(record));
      }
    }
  }
  // Noted on every call, so that each rename is handled once.
  _lastName = name;
  return nullptr;
}
