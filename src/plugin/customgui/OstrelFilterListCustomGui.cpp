/*
 * Offers the renderer's filters in a combo box and keeps the choice as an id, although the
 * parameter itself holds a name. A name coming in through SetData is hashed to the id; a choice
 * going out through Command is turned back into a name by the filter registry. Both directions
 * agree only as long as the registry's ids are the hashes of its entry names.
 */
#include "plugin/customgui/OstrelFilterListCustomGui.h"

#include <limits>
#include <string>

#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/util/ids/HashName.h"

namespace {

// The longest entry name hashed; longer texts are cut as the host's fixed text did.
constexpr size_t kMaxFilterNameLength = 255;

// The name is not checked against the registry, so an unknown one still gives an id, just one
// without an entry.
Int32 FilterIdOfName(const String& name) {
  if (name.IsEmpty()) return kNoFilterId;
  // The limit counts UTF-8 bytes, not characters: a 300-byte name gets the same id as its first
  // 255 bytes.
  const std::string text = name.GetUtf8().substr(0, kMaxFilterNameLength);
  return ParamIdHash(text);
}

// An absent registry and an unknown id both give the empty name.
String EntryNameOf(Int32 id) {
  C4DOxFilters* filters = C4DOxFilters::GetInstance(true);
  return filters && filters->Find(id) ? filters->GetEntryName(id) : String();
}

}  // namespace

// The word SHOW_NONE in a description sets the flag that the gadget's constructor reads.
CustomProperty* OstrelFilterListCustomGuiData::GetProperties() {
  // The host takes the table as non-constant; it is never written.
  static CustomProperty properties[] = {{CUSTOMTYPE_FLAG, FILTERLIST_SHOW_NONE, "SHOW_NONE"},
                                        {CUSTOMTYPE_END, 0, nullptr}};
  return properties;
}

iOstrelFilterListCustomGui::iOstrelFilterListCustomGui(const BaseContainer& settings, GeDialog* parent,
                                                       Int32 gadgetId)
    : iBaseCustomGui(settings, parent, gadgetId, kFilterListCustomGuiId),
      showNone_(settings.GetBool(FILTERLIST_SHOW_NONE)) {}

Bool iOstrelFilterListCustomGui::CreateLayout() {
  AddComboBox(kSingleGadget, BFH_SCALEFIT | BFV_SCALEFIT, 0, 0);
  AddChildren(kSingleGadget, BuildEntries());
  return true;
}

Bool iOstrelFilterListCustomGui::InitValues() {
  // The ids are hashes and can lie anywhere in Int32, so a narrower range could alter them.
  SetInt32(kSingleGadget, filterId_, std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max(), 1);
  return true;
}

Bool iOstrelFilterListCustomGui::SetData(const TriState<GeData>& tristate) {
  const GeData& data = tristate.GetValue();
  if (data.GetType() == DA_STRING)
    filterId_ = FilterIdOfName(data.GetString());
  else if (data.GetType() == DA_LONG)
    filterId_ = data.GetInt32();
  InitValues();
  return true;
}

BaseContainer iOstrelFilterListCustomGui::BuildEntries() const {
  BaseContainer entries;
  if (showNone_) {
    entries.SetString(kNoFilterId, String("<none>"));
    entries.SetString(0, String());
  }
  C4DOxFilters* filters = C4DOxFilters::GetInstance(true);
  if (const BaseContainer* choices = filters ? filters->GetChoices() : nullptr) {
    // GetIndexId answers -1 past the last entry, which ends the loop; without a registry the list
    // has no filters.
    for (Int32 i = 0; choices->GetIndexId(i) != -1; ++i) {
      const Int32 id = choices->GetIndexId(i);
      entries.SetString(id, choices->GetString(id));
    }
  }
  return entries;
}

Bool iOstrelFilterListCustomGui::Command(Int32 id, const BaseContainer& msg) {
  if (id == kSingleGadget) filterId_ = msg.GetInt32(BFM_ACTION_VALUE);
  InitValues();
  // Sends the name, whereas GetData answers the id.
  SendParentMessage(CustomGuiAction(GetId(), GeData(EntryNameOf(filterId_))));
  return iBaseCustomGui::Command(id, msg);
}
