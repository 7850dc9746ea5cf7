// What the AOV-list GUI asks of the light-groups GUI (custom GUI 1039278) it embeds: take
// the elements from its owner, show the light groups that a String parameter of those
// elements lists (";"-separated names), and give back the list it holds for an element.
#pragma once
#include <vector>

#include "c4d.h"

inline constexpr Int32 kLightGroupsGuiId = 1039278;

class LightGroupsGui {
 public:
  virtual ~LightGroupsGui() = default;
  // With true the GUI edits the elements SetElements gives it, never its parent's.
  virtual void SetElementsFromOwner(bool fromOwner) = 0;
  virtual void SetElements(const std::vector<BaseList2D*>& elements, Int32 parameterId) = 0;
  // The group list the GUI holds for the element (empty when it does not edit it).
  virtual String GetGroupString(BaseList2D* element) = 0;
};
