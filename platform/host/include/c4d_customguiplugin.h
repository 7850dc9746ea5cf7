// Custom GUIs with a layout of their own. An `iCustomGui` is a gadget and a dialog at once:
// the host lays it out inside the gadget (CreateLayout, InitValues), hands it the value of
// the parameter it shows (SetData, again after every outside change), asks for it (GetData)
// and frees it with its GUI's CustomGuiData::Free. Its own gadgets report to its Command;
// the GUI reports to the dialog that holds it with SendParentMessage. The host's description
// view and dialogs treat every such GUI alike; gadgets that lay out nothing still work.
// Main thread only.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_description.h"
#include "c4d_gedialog.h"

// Layout modes of a GUI that offers a switch (registration info bit 0): the compact one and
// the expanded one.
enum : Int32 { LAYOUTMODE_NONE = 0, LAYOUTMODE_MINIMIZED = 1, LAYOUTMODE_MAXIMIZED = 2 };

// The query a gadget sends its parent (SendParentMessage) for the elements whose parameter it
// shows: a container with id 30, 'meid' = the gadget id, 'meva' = 30 and under entry 2 the
// address of a CustomGuiElementQuery, which the parent fills. A parent that does not know the
// query leaves the record empty.
constexpr Int32 CUSTOMGUI_QUERY_ELEMENTS = 30;
constexpr Int32 CUSTOMGUI_QUERY_RECORD = 2;
struct CustomGuiElementQuery {
  DescID id;             // the parameter shown
  BaseContainer elements;  // links to the elements under 0, 1, 2, ...
};

class iCustomGui : public BaseCustomGui, public GeDialog {
 public:
  // guiId: the GUI the gadget belongs to (its registration info decides the layout switch).
  iCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId, Int32 guiId);

  // The parameter's value; base: refused. Reached through BaseCustomGui::SetData too.
  Bool SetData(const TriState<GeData>& tristate) override;
  Bool SetData(const GeData& data) final { return SetData(TriState<GeData>(data)); }
  // GetData stays the one of BaseCustomGui: the single value the gadget holds.

  // Bit 0 of the GUI's registration info.
  virtual Bool SupportLayoutSwitch();
  // Called by SetLayoutMode after the mode changed.
  virtual void LayoutModeChanged() {}
  Bool SetLayoutMode(Int32 mode);
  Int32 GetLayoutMode() const { return layoutMode_; }

  // The gadget id in the parent dialog.
  Int32 GetId() const { return GetGadgetId(); }
  Int32 GetGuiId() const { return guiId_; }
  // Sends the message to the parent dialog's Message; true when it answered non-zero.
  Bool SendParentMessage(const BaseContainer& msg);
  // The elements the parent shows the gadget's parameter for (the query above), resolved
  // from their links; stops at the first entry that is missing or does not resolve.
  std::vector<BaseList2D*> QueryElements(DescID* shownId = nullptr);
  // The parent's answer to that query as it stands: the parameter and the links, unresolved.
  CustomGuiElementQuery QueryElementRecord();

  // ---- layout and value calls of the host's dialogs that the GUIs' own layouts use -------
  // The entries of a combo box or popup button: every String entry of the container, in
  // order (sub-containers and separators are the popup's own matter).
  Bool AddChildren(Int32 id, const BaseContainer& entries);
  // The path of a file-name gadget (the host's GUI 1000478) or a text field.
  Bool SetFilename(Int32 id, const Filename& file);
  Bool GetFilename(Int32 id, Filename& file) const;
  // One handler for the gadget's messages and its own dialog's: the dialog's default.
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override { return GeDialog::Message(msg, result); }

 private:
  Int32 guiId_;
  Int32 layoutMode_ = LAYOUTMODE_NONE;
};

// The base of GUIs that edit one parameter value (as opposed to a list or popup of choices).
class iBaseCustomGui : public iCustomGui {
 public:
  using iCustomGui::iCustomGui;
};

// The action message a gadget sends for a user change: 'bACT' with its id and the value.
BaseContainer CustomGuiAction(Int32 gadgetId, const GeData& value);
#pragma GCC visibility pop
