/*
 * Compares a tag's current AOV name with the stored one and passes both to the routines that keep
 * the AOV objects. The stored name is written last, so the next call with an unchanged name
 * returns early.
 */
#include "plugin/tag/AovTagSync.h"

#include "c4d_basedocument.h"
#include "c4d_basetag.h"
#include "plugin/registry/AovNames.h"
#include "plugin/objects/DocumentAovSync.h"

void AovTagDocument::Set(BaseDocument* doc) { _link.SetLink(doc); }

void AovTagDocument::Clear() { _link.SetLink(nullptr); }

BaseDocument* AovTagDocument::GetActive() const {
  auto* doc = static_cast<BaseDocument*>(_link.ForceGetLink());
  return doc && doc == GetActiveDocument() ? doc : nullptr;
}

void ApplyAovTagTypeChoice(BaseTag* tag, Int32 typeSetting) {
  SetAovType(tag->GetDocument(), GetTagAovName(tag),
             GetTagAovType(tag->GetDataInstance()->GetInt32(typeSetting), tag->GetType()));
}

void SyncAovTagName(BaseTag* tag, Int32 typeSetting, AovTagDocument& document) {
  BaseDocument* doc = tag->GetDocument();
  // Set before the early return, so that a later release checks the document the tag was last seen
  // in, even if the name never changed.
  document.Set(doc);
  BaseContainer* bc = tag->GetDataInstance();
  const String name = GetTagAovName(tag);
  const String synced = bc->GetString(AOV_TAG_SYNCED_NAME);
  if (name.Compare(synced) == 0) return;
  // Must come before the type setting is read below, since the tag may adopt another type here.
  SyncAovType(doc, tag, name);
  EnsureAovObject(doc, name, synced, GetTagAovType(bc->GetInt32(typeSetting), tag->GetType()), tag);
  bc->SetString(AOV_TAG_SYNCED_NAME, name);
}

void ReleaseAovTagName(BaseTag* tag, const AovTagDocument& document) {
  BaseDocument* doc = document.GetActive();
  if (!doc) return;
  EnsureAovObject(doc, String(), tag->GetDataInstance()->GetString(AOV_TAG_SYNCED_NAME), 0, tag);
}
