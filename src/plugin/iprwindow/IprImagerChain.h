// The interactive-render window's edits of the imager chain: the imager video posts of the
// active render settings, in order. Imagers are named by their node unique ids, so an edit
// reaches the right imager after the list was rebuilt; an id that is no longer in the
// chain changes nothing. Every edit reads the chain afresh and ends with EventAdd; a null
// document does nothing. Main thread only.
#pragma once
#include <set>
#include <vector>

#include "c4d_types.h"

class BaseDocument;
class BaseVideoPost;

// The chain as C4DOxImagers lists it.
std::vector<BaseVideoPost*> IprImagerChain(BaseDocument* doc);
// The chain imager with that id, or null.
BaseVideoPost* FindIprImager(BaseDocument* doc, UInt32 id);

void SetIprImagerEnabled(BaseDocument* doc, UInt32 id, bool on);
void SetAllIprImagersEnabled(BaseDocument* doc, bool on);
bool AnyIprImagerEnabled(BaseDocument* doc);
// Remembers the enabled imagers (ids under 100, 101, ... of sub-container 1153 of the
// renderer video post's data) and switches them off.
void SuspendIprImagers(BaseDocument* doc);
// Switches the remembered imagers back on; when none of them is left, all imagers.
void RestoreIprImagers(BaseDocument* doc);
// One undo step; an empty set does nothing.
void RemoveIprImagers(BaseDocument* doc, const std::set<UInt32>& ids);
// Every imager, in one undo step.
void RemoveAllIprImagers(BaseDocument* doc);
// Moves the dragged imagers right before the target (or to the end of the chain for 0 or
// an id not in the chain), keeping their chain order; other video posts before the first
// imager stay in front, the imagers follow them. One undo step.
void MoveIprImagers(BaseDocument* doc, const std::vector<UInt32>& dragged, UInt32 target);
// The new order of chain ids for a move, without touching the document.
std::vector<UInt32> ReorderIprImagerIds(const std::vector<UInt32>& chain, const std::vector<UInt32>& dragged,
                                        UInt32 target);
