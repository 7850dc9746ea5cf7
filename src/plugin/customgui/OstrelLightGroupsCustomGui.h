// The light-groups GUI (1039278): a String parameter that lists light groups by name
// (";"-separated) shown as one check box per light group of the active document, checked
// when every edited element lists the group, mixed when only some do. A check box writes the
// edited elements itself, in one undo step, and sends no action: names that no group has yet
// are kept (after the known ones), and elements are re-resolved before they are written.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_customguiplugin.h"

#include "plugin/customgui/LightGroupsGui.h"
#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/registry/LightGroupTable.h"

// Gadgets of the GUI's layout: the group of check boxes (each has its group's id) and the
// text shown when the document has no group.
enum : Int32 { LIGHTGROUPS_BOXES = 1000, LIGHTGROUPS_NONE_TEXT = 1001 };
enum : Int32 { kLightGroupUnchecked = 0, kLightGroupChecked = 1, kLightGroupMixed = 2 };

class iOstrelLightGroupsCustomGui : public iBaseCustomGui, public LightGroupsGui {
public:
  iOstrelLightGroupsCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);

  Bool CreateLayout() override;
  Bool InitValues() override;
  // A scene change rebuilds the check boxes (groups may have come or gone).
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // The value is not read: the states come from the elements the parent shows.
  Bool SetData(const TriState<GeData>& tristate) override;
  // The groups checked for every edited element.
  GeData GetData() override { return GeData(GetGroupString(nullptr)); }

  void SetElementsFromOwner(bool fromOwner) override { elementsFromOwner_ = fromOwner; }
  bool IsElementsFromOwner() const { return elementsFromOwner_; }
  void SetElements(const std::vector<BaseList2D*>& elements, Int32 parameterId) override;
  // For an element: the list written into it; for null: the groups checked for all.
  String GetGroupString(BaseList2D* element) override;

  // Asks the parent for the edited elements (unless the owner supplies them).
  void FetchElements();
  void BuildCheckboxes(bool rebuild, bool refresh);
  void RefreshGroups();
  // 0 unchecked, 1 checked, 2 mixed; 0 for a group no element lists.
  Int32 GetState(Int32 groupId) const;

private:
  struct Edited {
    BaseLink link;
    std::set<Int32> ids;               // every listed name, hashed
    std::vector<std::string> unknown;  // listed names no group has, in their order
  };
  // The list of one edited element: the groups of the scene it lists, by ascending id.
  String JoinGroups(const Edited& edited);
  // The listed names no group of the scene has, quoted and joined for a log line.
  std::string DroppedNames(const Edited& edited);
  // The element's entry, or null.
  Edited* FindEdited(BaseList2D* element);

  LightGroupTable groups_;
  std::map<Int32, Int32> states_;
  std::vector<Edited> edited_;
  Int32 parameterId_ = 0;
  bool elementsFromOwner_ = false;
};

class OstrelLightGroupsCustomGuiData : public OstrelCustomGuiDataOf<iOstrelLightGroupsCustomGui> {
public:
  Int32 GetId() override { return kLightGroupsGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_LIGHTGROUPS"; }
  CustomProperty* GetProperties() override { return NoGuiProperties(); }
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {DA_STRING};
    return ResourceDataTypes(kTypes, table);
  }
};
