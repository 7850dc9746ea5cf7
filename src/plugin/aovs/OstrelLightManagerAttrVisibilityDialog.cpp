/*
 * Turns a bit mask into a column of check boxes and back: bit n is the box with id kFirstCheckbox
 * + n. InitValues ticks the boxes from the mask and the OK button collects them again.
 */
#include "plugin/aovs/OstrelLightManagerAttrVisibilityDialog.h"

namespace {

constexpr Int32 kFitBoth = BFH_SCALEFIT | BFV_SCALEFIT;
// Indexed by bit, so the order is fixed by the mask: "Intensity" is entry 3 and stands for 1 << 3
// = 8.
const char* const kLabels[OstrelLightManagerAttrVisibilityDialog::kBits] = {
    "Set as camera", "Type",    "Color",    "Intensity", "Exposure", "Samples",  "Cast shadows", "Shadow density",
    "Shadow color",  "Diffuse", "Specular", "SSS",       "Indirect", "Volume",   "Mute & solo"};

}  // namespace

Bool OstrelLightManagerAttrVisibilityDialog::CreateLayout() {
  GroupBegin(100, kFitBoth, 1, 1, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  for (Int32 bit = 0; bit < kBits; ++bit) AddCheckbox(kFirstCheckbox + bit, kFitBoth, 10, 10, String(kLabels[bit]));
  GroupEnd();
  GroupBegin(101, kFitBoth, 1, 1, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  AddButton(kOkButton, 0, 120, 10, String("OK"));
  GroupEnd();
  return true;
}

Bool OstrelLightManagerAttrVisibilityDialog::InitValues() {
  SetTitle(String("Attributes"));
  for (Int32 bit = 0; bit < kBits; ++bit) SetBool(kFirstCheckbox + bit, (flags_ >> bit) & 1);
  return true;
}

Bool OstrelLightManagerAttrVisibilityDialog::Command(Int32 id, const BaseContainer&) {
  if (id != kOkButton) return true;
  // Collected from zero, so bits from kBits upwards are dropped from the mask.
  Int32 flags = 0;
  for (Int32 bit = 0; bit < kBits; ++bit) {
    Bool ticked = false;
    GetBool(kFirstCheckbox + bit, ticked);
    if (ticked) flags |= 1 << bit;
  }
  flags_ = flags;
  Close();
  return true;
}
