// The host's link box (custom GUI 1009415): a field that holds a link to one element. The
// settings may restrict what it accepts: entry LINKBOX_ACCEPT_MESSAGE_CONTAINER (17) is a
// container whose ids are element types (Mbase 5702 any material, Obase 5155 any object, a
// plug-in type id, ...) and whose Bool true values accept them; without such a container (or
// with an empty one) any element is accepted. An element dropped on the box that it accepts
// becomes the link and is reported to the dialog as the gadget's action with a link value
// under BFM_ACTION_VALUE; one it refuses changes nothing. Main thread only.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"
#include "c4d_gedialog.h"

constexpr Int32 CUSTOMGUI_LINKBOX = 1009415;
constexpr Int32 LINKBOX_ACCEPT_MESSAGE_CONTAINER = 17;

class LinkBoxGui : public BaseCustomGui {
 public:
  using BaseCustomGui::BaseCustomGui;
  // Links the element (null clears the box). Refused (false, box unchanged) when the
  // settings do not accept its type.
  Bool SetLink(BaseList2D* element);
  // The linked element when it is alive and (with doc) part of that document and, with
  // instanceOf, of that type; else null.
  BaseList2D* GetLink(const BaseDocument* doc, Int32 instanceOf = 0) const;
  // A link value links its element (as SetLink); any other value clears the box. True
  // when the box shows the value.
  Bool SetData(const GeData& data) override;
  // Several elements' links at once (BaseCustomGui): mixed ones leave the box empty.
  using BaseCustomGui::SetData;
  // The link as a link value.
  GeData GetData() override;
  // Whether the settings accept the element's type (null: false).
  Bool Accepts(const BaseList2D* element) const;

 private:
  BaseLink link_;
};
#pragma GCC visibility pop
