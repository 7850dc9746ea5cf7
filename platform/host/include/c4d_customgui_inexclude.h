// The host's in/exclude list gadget (custom GUI 1009290): a list of linked elements the user
// fills by dropping, removes from and selects in. Its value is an InExcludeData. Every entry
// has a per-entry data container; the gadget keeps IN_EXCLUDE_DATA_SELECTION (10) true in it
// while the user has the entry selected. Settings: IN_EXCLUDE_FLAG_SEND_SELCHANGE_MSG (2066)
// makes a change of the selection reach the dialog as the gadget's action; entry 17 is a
// container of accepted element types (as the link box's). Each user action is reported to
// the dialog as the gadget's action with the list under BFM_ACTION_VALUE. Main thread only.
#pragma once
#pragma GCC visibility push(default)
#include <set>
#include <vector>

#include "c4d_customdata.h"
#include "c4d_gedialog.h"

constexpr Int32 CUSTOMGUI_INEXCLUDE_LIST = 1009290;
constexpr Int32 IN_EXCLUDE_FLAG_SEND_SELCHANGE_MSG = 2066;
constexpr Int32 IN_EXCLUDE_FLAG_ACCEPT = 17;
constexpr Int32 IN_EXCLUDE_DATA_SELECTION = 10;

class InExcludeCustomGui : public BaseCustomGui {
 public:
  using BaseCustomGui::BaseCustomGui;
  // An InExcludeData value replaces the list (selections of elements still listed stay);
  // anything else is refused.
  Bool SetData(const GeData& data) override;
  GeData GetData() override;
  // The per-entry data container of the entry at index (empty past the end).
  BaseContainer GetEntryData(Int32 index) const;

  // ---- the user (tests act through these) ----
  // Drops an element on the list: appended when accepted and not listed yet.
  Bool UserDrop(BaseList2D* element);
  Bool UserRemove(Int32 index);
  // Selects exactly the entries at these indices.
  void UserSelect(const std::vector<Int32>& indices);

 private:
  Bool Accepts(const BaseList2D* element) const;

  InExcludeData list_;
  std::set<const BaseList2D*> selected_;  // compared only, never dereferenced
};
#pragma GCC visibility pop
