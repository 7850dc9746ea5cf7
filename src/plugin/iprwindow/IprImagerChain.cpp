/*
 * Looks up, switches, removes and reorders the imager video posts of a document. Each edit starts
 * from a fresh snapshot of the chain and matches it against node unique ids, so posts can be
 * unlinked while the snapshot is walked. Suspending and restoring work as a pair through a list of
 * ids kept in the renderer video post's data. A move first computes the new order on ids alone,
 * then unlinks all imagers and inserts them again.
 */
#include "plugin/iprwindow/IprImagerChain.h"

#include <algorithm>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_general.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/translators/scene/ImagerTranslatorUtil.h"
#include "plugin/util/host/NodeUniqueId.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// The renderer video post's record of the imagers the imager button switched off.
constexpr Int32 kSuspendedImagersKey = 1153;
// Entries are numbered from here without gaps, because the reader stops at the first missing one.
constexpr Int32 kFirstSuspendedEntry = 100;

bool Contains(const std::vector<UInt32>& ids, UInt32 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

std::vector<BaseVideoPost*> IprImagerChain(BaseDocument* doc) {
  std::vector<BaseVideoPost*> chain;
  C4DOxImagers::GetImagerChain(doc, chain);
  return chain;
}

// Walks the chain on every call, so the pointer should be used at once and not kept across edits.
BaseVideoPost* FindIprImager(BaseDocument* doc, UInt32 id) {
  for (BaseVideoPost* imager : IprImagerChain(doc))
    if (GetNodeUniqueId(imager) == id) return imager;
  return nullptr;
}

void SetIprImagerEnabled(BaseDocument* doc, UInt32 id, bool on) {
  if (!doc) return;
  BaseVideoPost* imager = FindIprImager(doc, id);
  if (!imager) return;
  SetVideoPostEnabled(imager, on);
  EventAdd();
}

void SetAllIprImagersEnabled(BaseDocument* doc, bool on) {
  if (!doc) return;
  for (BaseVideoPost* imager : IprImagerChain(doc)) SetVideoPostEnabled(imager, on);
  EventAdd();
}

bool AnyIprImagerEnabled(BaseDocument* doc) {
  for (BaseVideoPost* imager : IprImagerChain(doc))
    if (IsVideoPostEnabled(imager)) return true;
  return false;
}

// Imagers that are already off are not recorded and so stay off after a restore. With ids 7 on, 8
// off and 9 on, entry 100 holds 7 and entry 101 holds 9. If none is on, an empty list is stored,
// and a restore then switches on all.
void SuspendIprImagers(BaseDocument* doc) {
  if (!doc) return;
  BaseContainer suspended;
  Int32 entry = kFirstSuspendedEntry;
  for (BaseVideoPost* imager : IprImagerChain(doc)) {
    if (!IsVideoPostEnabled(imager)) continue;
    // The container has no unsigned type here, so the id's bits are stored as Int32;
    // RestoreIprImagers casts them back, which also brings back ids above the Int32 range.
    suspended.SetInt32(entry++, static_cast<Int32>(GetNodeUniqueId(imager)));
    SetVideoPostEnabled(imager, false);
  }
  // The record is replaced as a whole, so a shorter list leaves no entries of an earlier one
  // behind.
  if (BaseContainer* data = GetVideoPostContainer(kRendererVideoPostId, doc, true))
    data->SetContainer(kSuspendedImagersKey, suspended);
}

void RestoreIprImagers(BaseDocument* doc) {
  if (!doc) return;
  BaseContainer suspended;
  if (BaseContainer* data = GetVideoPostContainer(kRendererVideoPostId, doc, false))
    suspended = data->GetContainer(kSuspendedImagersKey);
  std::vector<UInt32> ids;
  for (Int32 entry = kFirstSuspendedEntry; suspended.GetDataPointer(entry); ++entry)
    ids.push_back(static_cast<UInt32>(suspended.GetInt32(entry)));
  bool matched = false;
  for (BaseVideoPost* imager : IprImagerChain(doc)) {
    // Remembered ids whose imager has gone simply match nothing.
    if (!Contains(ids, GetNodeUniqueId(imager))) continue;
    SetVideoPostEnabled(imager, true);
    matched = true;
  }
  if (!matched) {
    SetAllIprImagersEnabled(doc, true);
    return;
  }
}

void RemoveIprImagers(BaseDocument* doc, const std::set<UInt32>& ids) {
  if (!doc || ids.empty()) return;
  doc->StartUndo();
  for (BaseVideoPost* imager : IprImagerChain(doc)) {
    if (!ids.count(GetNodeUniqueId(imager))) continue;
    // A post recorded for deletion belongs to the undo step once unlinked.
    const bool recorded = doc->AddUndo(UNDOTYPE_DELETEOBJ, imager);
    // The undo has to be recorded before this, while the post still has its place in the list.
    imager->Remove();
    if (!recorded) BaseVideoPost::Free(imager);
  }
  doc->EndUndo();
  EventAdd();
}

// One undo step like the other removals, so that a slip of "Remove All" loses no imager.
void RemoveAllIprImagers(BaseDocument* doc) {
  if (!doc) return;
  std::set<UInt32> ids;
  for (BaseVideoPost* imager : IprImagerChain(doc)) ids.insert(GetNodeUniqueId(imager));
  // An empty chain still announces a change but opens no undo step.
  if (ids.empty()) {
    EventAdd();
    return;
  }
  RemoveIprImagers(doc, ids);
}

// The result is a permutation of the chain; dragged ids not in it are dropped, and the order
// within dragged does not count. Chain 1 2 3 4 with 4 and 1 dragged before 3: kept becomes 2 3,
// moved 1 4, insertAt 1, giving 2 1 4 3.
std::vector<UInt32> ReorderIprImagerIds(const std::vector<UInt32>& chain, const std::vector<UInt32>& dragged,
                                        UInt32 target) {
  std::vector<UInt32> moved, kept;
  size_t insertAt = 0;
  bool targetMet = false;
  for (UInt32 id : chain) {
    const bool isMoved = Contains(dragged, id);
    (isMoved ? moved : kept).push_back(id);
    if (id == target && target != 0) {
      targetMet = true;
      // Counts the kept ids in front of the target. A kept target has just been pushed and is
      // subtracted; a dragged one is not in kept. Dragging 1 and 3 onto 3 in 1 2 3 4 gives
      // insertAt 1 and 2 1 3 4.
      insertAt = isMoved ? kept.size() : kept.size() - 1;
    }
  }
  if (!targetMet) {
    kept.insert(kept.end(), moved.begin(), moved.end());
  } else {
    kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(insertAt), moved.begin(), moved.end());
  }
  return kept;
}

void MoveIprImagers(BaseDocument* doc, const std::vector<UInt32>& dragged, UInt32 target) {
  if (!doc) return;
  RenderData* renderData = doc->GetActiveRenderData();
  if (!renderData) return;
  const std::vector<BaseVideoPost*> chain = IprImagerChain(doc);
  if (chain.empty()) return;
  std::vector<UInt32> ids;
  for (BaseVideoPost* imager : chain) ids.push_back(GetNodeUniqueId(imager));
  const std::vector<UInt32> order = ReorderIprImagerIds(ids, dragged, target);

  doc->StartUndo();
  // The imagers go back right after the last other video post in front of the first imager.
  BaseVideoPost* anchor = nullptr;
  // Found before anything is unlinked; the anchor is no imager, so it stays in the list
  // throughout. It is null when an imager comes first. Other posts that stood between imagers end
  // up behind them all.
  for (BaseVideoPost* post = renderData->GetFirstVideoPost(); post; post = post->GetNext()) {
    if (post->GetType() == kOstrelImagerVideoPostId) break;
    anchor = post;
  }
  for (BaseVideoPost* imager : chain) {
    doc->AddUndo(UNDOTYPE_CHANGE, imager);
    imager->Remove();
  }
  // Each post goes directly behind the same anchor and pushes the earlier ones back, hence the
  // reverse walk: for order 2 1 3 the inserts run 3, 1, 2.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const auto found = std::find(ids.begin(), ids.end(), *it);
    // The search cannot fail, as order holds only ids taken from ids, and ids and chain share
    // their indices.
    BaseVideoPost* imager = chain[static_cast<size_t>(found - ids.begin())];
    renderData->InsertVideoPost(imager, anchor);
  }
  doc->EndUndo();
  EventAdd();
}
