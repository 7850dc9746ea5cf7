// The combo popup (custom GUI 1054817): an Int32 chooser that shows only the current entry
// and opens the whole list as a popup menu when clicked. The list is either handed in by the
// host ('pops') or produced on demand by a fill callback that the gadget's owner installs;
// with a choice callback the owner handles every choice itself.
#pragma once
#include "c4d.h"
#include "c4d_customguiplugin.h"

#include "plugin/customgui/OstrelCustomGuiData.h"

inline constexpr Int32 kComboPopupCustomGuiId = 1054817;

// Fills the (empty) container with the menu; answers the container.
using ComboPopupFillCallback = BaseContainer* (*)(BaseContainer* entries, void* userData);
// An entry the user chose from the popup.
using ComboPopupChoiceCallback = void (*)(Int32 id, void* userData);

// The gadget of the combo box.
inline constexpr Int32 COMBOPOPUP_COMBO = 1100;

class iOstrelComboPopupCustomGui : public iCustomGui {
 public:
  iOstrelComboPopupCustomGui(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId);

  // Stores the three; nothing else. An owner that goes before the gadget clears them
  // (SetCallbacks(nullptr, nullptr, nullptr)).
  void SetCallbacks(void* userData, ComboPopupFillCallback fill, ComboPopupChoiceCallback choice);

  Bool CreateLayout() override;
  Bool InitValues() override;
  // The combo box's choice becomes the value and reaches the dialog.
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // An Int32 becomes the value; any other type leaves it as it was.
  Bool SetData(const TriState<GeData>& tristate) override;
  GeData GetData() override { return GeData(value_); }
  // 'inta' opens the popup, 'vint' sets the value silently, 'pops' hands in new entries,
  // 'gVAL' answers the value.
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  // What the combo box shows: the value and its label (the list's first label when the value
  // has none).
  Int32 GetShownId() const { return shownId_; }
  const String& GetShownLabel() const { return shownLabel_; }
  const BaseContainer& GetEntries() const { return entries_; }

 private:
  // The combo box's single child: the current value with its label.
  void RebuildChild();
  void ShowPopup();
  // The value chosen in the gadget itself: stored, shown and reported to the dialog.
  void Choose(Int32 id);

  BaseContainer entries_;
  void* userData_ = nullptr;
  ComboPopupFillCallback fill_ = nullptr;
  ComboPopupChoiceCallback choice_ = nullptr;
  Int32 value_ = 0;
  Int32 shownId_ = 0;
  String shownLabel_;
};

class OstrelComboPopupCustomGuiData : public OstrelCustomGuiDataOf<iOstrelComboPopupCustomGui> {
 public:
  Int32 GetId() override { return kComboPopupCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_COMBOPOPUP"; }
  CustomProperty* GetProperties() override { return NoGuiProperties(); }
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {DA_LONG};
    return ResourceDataTypes(kTypes, table);
  }
};

// Registers the combo popup with the host (once).
void RegisterOstrelComboPopupCustomGui();
