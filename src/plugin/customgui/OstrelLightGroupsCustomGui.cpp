/*
 * Shows a semicolon-separated list of light group names as check boxes and writes clicks back into
 * the edited elements. SetElements reads each element's list into a set of hashed names and
 * derives one state per group; InitValues shows those states. A click in Command reads the
 * elements again, changes their sets and writes each list anew from the groups the scene has. The
 * table of groups is refreshed before it is used, since groups may change between calls.
 */
#include "plugin/customgui/OstrelLightGroupsCustomGui.h"

#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// Listed names are matched with the scene's groups through this hash alone, so it has to give the
// same id as the table holds for a group of that name. The same id also serves as the check box's
// gadget id.
Int32 GroupId(const std::string& name) { return static_cast<Int32>(HashName(name.c_str())); }

}  // namespace

iOstrelLightGroupsCustomGui::iOstrelLightGroupsCustomGui(const BaseContainer& settings, GeDialog* parent,
                                                         Int32 gadgetId)
    : iBaseCustomGui(settings, parent, gadgetId, kLightGroupsGuiId) {}

void iOstrelLightGroupsCustomGui::RefreshGroups() {
  BaseDocument* doc = GetActiveDocument();
  if (groups_.NeedsUpdate(doc)) groups_.Collect(doc);
}

iOstrelLightGroupsCustomGui::Edited* iOstrelLightGroupsCustomGui::FindEdited(BaseList2D* element) {
  if (!element) return nullptr;
  // The link is resolved on each comparison, so an entry whose element is gone matches nothing.
  for (Edited& edited : edited_)
    if (edited.link.ForceGetLink() == element) return &edited;
  return nullptr;
}

Int32 iOstrelLightGroupsCustomGui::GetState(Int32 groupId) const {
  const auto it = states_.find(groupId);
  return it == states_.end() ? kLightGroupUnchecked : it->second;
}

void iOstrelLightGroupsCustomGui::SetElements(const std::vector<BaseList2D*>& elements, Int32 parameterId) {
  edited_.clear();
  states_.clear();
  RefreshGroups();
  // Every group of the scene starts unchecked, so groups that no element lists get a state too.
  for (LightGroupName* group : groups_.GetGroups()) states_[group->id] = kLightGroupUnchecked;
  parameterId_ = parameterId;
  std::set<Int32> listed;
  for (BaseList2D* element : elements) {
    if (!element) continue;
    Edited edited;
    edited.link.SetLink(element);
    const String value = element->GetDataInstance()->GetString(parameterId_);
    std::vector<std::string> names;
    if (!value.IsEmpty()) SplitByChar(value.GetUtf8().c_str(), ';', names);
    for (const std::string& name : names) {
      const Int32 id = GroupId(name);
      // A set, so a name listed twice in one element counts once in the tally below.
      edited.ids.insert(id);
      listed.insert(id);
      if (!groups_.Contains(id) && !name.empty()) edited.unknown.push_back(name);
    }
    edited_.push_back(std::move(edited));
  }
  for (Int32 id : listed) {
    size_t listing = 0;
    for (const Edited& edited : edited_) listing += edited.ids.count(id);
    // With three edited elements, a group listed by all three is checked and one listed by two is
    // mixed. Null elements were skipped above and do not count towards the total.
    states_[id] = listing == edited_.size() ? kLightGroupChecked : listing == 0 ? kLightGroupUnchecked : kLightGroupMixed;
  }
  InitValues();
}

String iOstrelLightGroupsCustomGui::JoinGroups(const Edited& edited) {
  std::string joined;
  auto append = [&joined](const std::string& name) {
    if (!joined.empty()) joined += ';';
    joined += name;
  };
  // The written order follows the ids, not the order in which the element listed the names. Ids
  // without a group in the scene add nothing.
  for (Int32 id : edited.ids)  // ascending
    if (const LightGroupName* group = groups_.FindById(id)) append(group->name);
  return String(joined.c_str());
}

// The listed names that no group of the scene has: a write leaves them out.
std::string iOstrelLightGroupsCustomGui::DroppedNames(const Edited& edited) {
  std::string dropped;
  std::set<std::string> named;
  for (const std::string& name : edited.unknown) {
    // Asks the table again, because a group of that name may have been created since SetElements
    // collected the unknown names. The set keeps a repeated name from being told twice.
    if (groups_.Contains(GroupId(name)) || !named.insert(name).second) continue;
    // Only the inner quotes are added here: names A and B give A", "B, and the log format supplies
    // the outer pair.
    if (!dropped.empty()) dropped += "\", \"";
    dropped += name;
  }
  return dropped;
}

String iOstrelLightGroupsCustomGui::GetGroupString(BaseList2D* element) {
  RefreshGroups();
  if (element) {
    const Edited* edited = FindEdited(element);
    // An element that is not being edited gives an empty string, not its current list.
    return edited ? JoinGroups(*edited) : String();
  }
  // A temporary entry without a link, so both cases share JoinGroups. Mixed groups are left out.
  Edited checked;
  for (const auto& [id, state] : states_)
    if (state == kLightGroupChecked) checked.ids.insert(id);
  return JoinGroups(checked);
}

void iOstrelLightGroupsCustomGui::FetchElements() {
  if (elementsFromOwner_) return;
  DescID shown;
  const std::vector<BaseList2D*> elements = QueryElements(&shown);
  // Only the first level of the description id is used; an empty one gives parameter 0.
  SetElements(elements, shown.GetDepth() > 0 ? shown[0].id : 0);
}

Bool iOstrelLightGroupsCustomGui::CreateLayout() {
  GroupBegin(LIGHTGROUPS_BOXES, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  BuildCheckboxes(false, false);
  GroupEnd();
  return true;
}

void iOstrelLightGroupsCustomGui::BuildCheckboxes(bool rebuild, bool refresh) {
  RefreshGroups();
  const std::vector<LightGroupName*> sorted = groups_.GetSortedGroups();
  // CreateLayout passes false because its group is still open and empty. A rebuild has to flush
  // first, or the new boxes would be added to the old ones.
  if (rebuild) LayoutFlushGroup(LIGHTGROUPS_BOXES);
  if (sorted.empty()) {
    AddStaticText(LIGHTGROUPS_NONE_TEXT, BFH_SCALEFIT | BFV_SCALEFIT, 0, 0, String("No light groups defined"), 0);
  } else {
    const LightGroupName* defaultGroup = nullptr;
    for (const LightGroupName* group : sorted) {
      if (group->name == LightGroupTable::kDefaultGroup) {
        // Held back so that the default group comes last, whatever its place in the sorted list.
        defaultGroup = group;
        continue;
      }
      AddCheckbox(group->id, BFH_SCALEFIT | BFV_SCALEFIT, 0, 0, String(group->name.c_str()));
    }
    if (defaultGroup) AddCheckbox(defaultGroup->id, BFH_SCALEFIT | BFV_SCALEFIT, 0, 0, String("default"));
  }
  if (rebuild) LayoutChanged(LIGHTGROUPS_BOXES);
  if (refresh) InitValues();
}

Bool iOstrelLightGroupsCustomGui::InitValues() {
  // A mixed state is passed as value 0 with the tristate flag set.
  for (const auto& [id, state] : states_)
    SetInt32(id, state == kLightGroupChecked ? 1 : 0, 0, 1, 1, state == kLightGroupMixed, 0, 1);
  return true;
}

Bool iOstrelLightGroupsCustomGui::CoreMessage(Int32 id, const BaseContainer& msg) {
  if (IsSceneChangeMessage(id, nullptr, GetActiveDocument())) BuildCheckboxes(true, true);
  return iBaseCustomGui::CoreMessage(id, msg);
}

Bool iOstrelLightGroupsCustomGui::Command(Int32 id, const BaseContainer& msg) {
  RefreshGroups();
  if (!groups_.FindById(id)) return iBaseCustomGui::Command(id, msg);
  // Reads the elements' lists again before the change, so that edits made elsewhere since the last
  // fetch are not overwritten. It refills the entries, so it has to come before the loop below.
  // When the owner supplies the elements, the entries stay as they were handed in.
  FetchElements();
  const bool checked = msg.GetBool(BFM_ACTION_VALUE);
  for (Edited& edited : edited_) {
    if (checked)
      edited.ids.insert(id);
    else
      edited.ids.erase(id);
  }
  // After a click all edited elements agree on this group, so it can no longer be mixed.
  states_[id] = checked ? kLightGroupChecked : kLightGroupUnchecked;
  InitValues();

  // Elements deleted since they were handed in are skipped.
  std::vector<std::pair<BaseList2D*, const Edited*>> writes;
  for (const Edited& edited : edited_)
    if (BaseList2D* element = edited.link.ForceGetLink()) writes.emplace_back(element, &edited);
  if (!writes.empty()) {
    BaseDocument* doc = writes.front().first->GetDocument();
    // One bracket around all the writes makes them a single undo step. It is opened on the first
    // live element's document.
    if (doc) doc->StartUndo();
    for (const auto& [element, edited] : writes) {
      // Has to precede SetString, since a change undo records the element as it is at this moment.
      if (doc) doc->AddUndo(UNDOTYPE_CHANGE, element);
      // The list is written anew from the scene's groups; what it named beyond them is told.
      const std::string dropped = DroppedNames(*edited);
      if (!dropped.empty())
        LogWarning("Light groups of \"%s\": \"%s\" named no light group of the scene and left the list",
                   element->GetName().GetUtf8().c_str(), dropped.c_str());
      element->GetDataInstance()->SetString(parameterId_, GetGroupString(element));
      element->Message(MSG_DATA_UPDATE);
    }
    if (doc) doc->EndUndo();
    EventAdd();
  }
  return iBaseCustomGui::Command(id, msg);
}

Bool iOstrelLightGroupsCustomGui::SetData(const TriState<GeData>&) {
  FetchElements();
  return true;
}
