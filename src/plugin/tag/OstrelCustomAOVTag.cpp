/*
 * Gives a new tag its defaults and turns host messages into AOV synchronisation. An edit of the
 * type is applied at once, the material-mark message synchronises the name, and freeing the tag
 * releases it. The _document member links the last two: the sync records the document that the
 * release later checks.
 */
#include "plugin/tag/OstrelCustomAOVTag.h"

#include "c4d_baselist.h"
#include "c4d_basetag.h"
#include "plugin/util/ids/HostElementIds.h"

namespace {
constexpr Int32 kSyncedNameLevel = 1000139;  // older tags have no synchronised name
}  // namespace

Bool OstrelCustomAOVTag::Init(GeListNode* node, Bool) {
  auto* tag = static_cast<BaseTag*>(node);
  tag->SetName(String("Ostrel Custom AOV"));
  BaseContainer* bc = tag->GetDataInstance();
  bc->SetString(CUSTOM_AOV_NAME, String());
  bc->SetInt32(CUSTOM_AOV_TYPE, CUSTOM_AOV_TYPE_VECTOR);
  bc->SetLink(CUSTOM_AOV_MATERIAL, nullptr);
  bc->SetBool(CUSTOM_AOV_BLEND_OPACITY, true);
  // Until the first sync there is no remembered document, so freeing the tag releases nothing.
  _document.Clear();
  return true;
}

void OstrelCustomAOVTag::Free(GeListNode* node) { ReleaseAovTagName(static_cast<BaseTag*>(node), _document); }

Bool OstrelCustomAOVTag::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  const Bool result = TagData::Read(node, hf, level);
  // Taking the current name as the synchronised one makes the first sync after loading see no
  // change.
  if (result && level < kSyncedNameLevel) {
    BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    bc->SetString(AOV_TAG_SYNCED_NAME, bc->GetString(CUSTOM_AOV_NAME));
  }
  return result;
}

Bool OstrelCustomAOVTag::Message(GeListNode* node, Int32 type, void* data) {
  auto* tag = static_cast<BaseTag*>(node);
  if (type == MSG_DESCRIPTION_POSTSETPARAMETER) {
    const DescID* id = data ? static_cast<DescriptionPostSetValue*>(data)->descid : nullptr;
    if (id && id->GetDepth() > 0 && (*id)[0].id == CUSTOM_AOV_TYPE) ApplyAovTagTypeChoice(tag, CUSTOM_AOV_TYPE);
  } else if (type == MSG_MARK_MATERIALS) {
    SyncAovTagName(tag, CUSTOM_AOV_TYPE, _document);
    // The linked material is marked only when the message carries no data; the name sync above
    // runs either way.
    if (!data)
      if (BaseList2D* material = tag->GetDataInstance()->GetLink(CUSTOM_AOV_MATERIAL, tag->GetDocument(), Mbase))
        material->SetBit(BIT_MATMARK);
  }
  return true;
}

Bool OstrelCustomAOVTag::GetDEnabling(const GeListNode* node, const DescID& id, const GeData&, DESCFLAGS_ENABLE,
                                      const BaseContainer*) const {
  // Opacity blending is greyed out for integer AOVs; every other parameter stays enabled.
  if (id.GetDepth() > 0 && id[0].id == CUSTOM_AOV_BLEND_OPACITY)
    return static_cast<const BaseList2D*>(node)->GetDataInstance()->GetInt32(CUSTOM_AOV_TYPE) != CUSTOM_AOV_TYPE_INTEGER;
  return true;
}

EXECUTIONRESULT OstrelCustomAOVTag::Execute(BaseTag*, BaseDocument*, BaseObject*, BaseThread*, Int32, EXECUTIONFLAGS) {
  return EXECUTIONRESULT_OK;
}
