/*
 * Holds the settings of an object mask and keeps the tag's AOV name in step with the document.
 * Init starts with a float mask named by the object and clears the document state. That state is
 * then passed to the name sync in Message and to the release in Free, so it has to live as long as
 * the tag. The panel hides the fields that the chosen mode and type do not use.
 */
#include "plugin/tag/OstrelObjectMaskTag.h"

#include "c4d_basetag.h"
#include "c4d_description.h"
#include "plugin/util/ids/HostElementIds.h"

namespace {
// Older tags have no synchronised name, and older masks become float AOV masks.
constexpr Int32 kSyncedNameLevel = 1000139;

// An id that the description does not contain is skipped.
void Hide(Description* description, Int32 id, bool hide) {
  if (BaseContainer* settings = description->GetParameterI(DescID(id))) settings->SetBool(DESC_HIDE, hide);
}
}  // namespace

Bool OstrelObjectMaskTag::Init(GeListNode* node, Bool) {
  auto* tag = static_cast<BaseTag*>(node);
  tag->SetName(String("Ostrel Object Mask"));
  BaseContainer* bc = tag->GetDataInstance();
  bc->SetInt32(OBJECT_MASK_MODE, OBJECT_MASK_NAMED_BY_OBJECT);
  bc->SetString(OBJECT_MASK_AOV_NAME, String());
  bc->SetString(AOV_TAG_SYNCED_NAME, String());
  bc->SetInt32(OBJECT_MASK_TYPE, OBJECT_MASK_TYPE_FLOAT);
  bc->SetBool(OBJECT_MASK_RED, true);
  bc->SetBool(OBJECT_MASK_GREEN, false);
  bc->SetBool(OBJECT_MASK_BLUE, false);
  bc->SetBool(OBJECT_MASK_ALPHA, false);
  bc->SetBool(OBJECT_MASK_BLEND_OPACITY, false);
  _document.Clear();
  return true;
}

// Gives the name up while the tag's container and the document state can still be read.
void OstrelObjectMaskTag::Free(GeListNode* node) { ReleaseAovTagName(static_cast<BaseTag*>(node), _document); }

Bool OstrelObjectMaskTag::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  const Bool result = TagData::Read(node, hf, level);
  if (result && level < kSyncedNameLevel) {
    BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    // Older data gets the type and mode set outright, whatever Init left there.
    bc->SetInt32(OBJECT_MASK_TYPE, OBJECT_MASK_TYPE_FLOAT);
    bc->SetInt32(OBJECT_MASK_MODE, OBJECT_MASK_NAMED_BY_TAG);
    // The synced name starts equal to the tag's own: a tag saved with "mask1" holds "mask1" in
    // both fields.
    bc->SetString(AOV_TAG_SYNCED_NAME, bc->GetString(OBJECT_MASK_AOV_NAME));
  }
  return result;
}

Bool OstrelObjectMaskTag::Message(GeListNode* node, Int32 type, void* data) {
  auto* tag = static_cast<BaseTag*>(node);
  if (type == MSG_DESCRIPTION_POSTSETPARAMETER) {
    const DescID* id = data ? static_cast<DescriptionPostSetValue*>(data)->descid : nullptr;
    // Only a change of the type parameter counts; a message without data or with an empty id is
    // ignored.
    if (id && id->GetDepth() > 0 && (*id)[0].id == OBJECT_MASK_TYPE) ApplyAovTagTypeChoice(tag, OBJECT_MASK_TYPE);
  } else if (type == MSG_MARK_MATERIALS) {
    SyncAovTagName(tag, OBJECT_MASK_TYPE, _document);
  }
  return true;
}

Bool OstrelObjectMaskTag::GetDDescription(const GeListNode* node, Description* description,
                                          DESCFLAGS_DESC& flags) const {
  const auto* tag = static_cast<const BaseTag*>(node);
  if (!description || !description->LoadDescription(tag->GetType())) return false;
  const BaseContainer* bc = tag->GetDataInstance();
  const Int32 typeChoice = bc->GetInt32(OBJECT_MASK_TYPE);
  Hide(description, OBJECT_MASK_AOV_NAME, bc->GetInt32(OBJECT_MASK_MODE) != OBJECT_MASK_NAMED_BY_TAG);
  // The channel item shows for RGB and RGBA, and alpha for RGBA alone. A float mask hides both.
  Hide(description, OBJECT_MASK_TYPE_ITEM, typeChoice != OBJECT_MASK_TYPE_RGB && typeChoice != OBJECT_MASK_TYPE_RGBA);
  Hide(description, OBJECT_MASK_ALPHA, typeChoice != OBJECT_MASK_TYPE_RGBA);
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return true;
}

EXECUTIONRESULT OstrelObjectMaskTag::Execute(BaseTag*, BaseDocument*, BaseObject*, BaseThread*, Int32, EXECUTIONFLAGS) {
  return EXECUTIONRESULT_OK;
}
