#include "plugin/registry/C4DOxDrivers.h"

#include "plugin/util/core/RendererSession.h"
#include "plugin/util/ids/RendererIds.h"

C4DOxDrivers* C4DOxDrivers::GetInstance(bool build) { return Instance<C4DOxDrivers>(build); }

void C4DOxDrivers::Build() {
  std::lock_guard lock(mutex);
  BeginRendererSession(0, true, true, nullptr);
  AbstractOxNodeEntries::Build();
  if (const OtNodeEntry* deepExr = OxNodeEntryLookUp(OtString(EntryNames::kDriverDeepexr))) {
    static const OtString kDefault("default");
    OxMetaDataGetFlt(deepExr, OtString("layer_tolerance"), kDefault, &layerTolerance);
    OxMetaDataGetBool(deepExr, OtString("layer_half_precision"), kDefault, &layerHalfPrecision);
    OxMetaDataGetBool(deepExr, OtString("layer_enable_filtering"), kDefault, &layerEnableFiltering);
  }
  EndRendererSession();
}

void C4DOxDrivers::FillChoiceList(BaseContainer* target) {
  BaseContainer sorted(-1);
  AbstractOxNodeEntries::FillChoiceList(&sorted);
  // The display driver heads the choice, apart from the file drivers, with its display
  // name also when its metadata hides it from the sorted list: its text from that list would
  // then be empty and the first entry of the choice blank.
  const NodeEntryInfo* display = Find(kDisplayDriverEntryId);
  target->SetString(kDisplayDriverEntryId, display ? String(display->GetDisplayName()) : String());
  target->InsData(0, GeData(String()));
  for (Int index = 0; index < sorted.GetCount(); ++index) {
    const Int32 id = sorted.GetIndexId(index);
    if (id != kDisplayDriverEntryId) target->InsData(id, *sorted.GetIndexData(index));
  }
}
