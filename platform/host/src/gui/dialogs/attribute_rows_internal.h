// The attribute manager's rows that show a parameter through a custom GUI with a layout of its
// own: the row lays the GUI out with the parameter's settings, hands it the element's value, and
// stores what the GUI reports (its action message) into the element, as one undo step followed by
// EventAdd; then it shows the stored value again. A node's element (the one that stands for a
// graph node) stores into the node's port, the undo step kept by the graph's owner.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "c4d_baselist.h"

class BaseContainer;
class GeDialog;

namespace host_gui {

// The row's own gadget, the custom GUI; the GUI's gadgets keep their ids inside it.
constexpr Int32 kAttributeRowGadget = 1;
// Why a row is not made when the element's description lacks the parameter.
inline constexpr const char* kNoSuchParameter = "show no such parameter";

class AttributeRows {
 public:
  AttributeRows();
  ~AttributeRows();
  AttributeRows(const AttributeRows&) = delete;
  AttributeRows& operator=(const AttributeRows&) = delete;

  // The row of the element's parameter, made on first use and kept while the rows live (the
  // GUI keeps what the user did in it, such as a text cursor); null with the reason when the
  // element's description shows no such parameter or shows it without a custom GUI of a
  // plug-in.
  GeDialog* Reach(BaseList2D& element, const DescID& id, std::string& problem);
  // Why the last value a row was handed was not stored; empty when it was. Cleared by reading.
  std::string TakeRefusal();
  // Switches the row's custom GUI to a layout mode, as the user clicks the layout switch the
  // attribute manager shows beside a GUI that offers one (bit 0 of its registration info);
  // why not, when it offers none.
  std::string SwitchLayout(GeDialog& row, Int32 mode);

 private:
  class Row;
  friend void DeliverCoreMessageToAttributeRows(Int32 id, const BaseContainer& msg);
  std::vector<std::unique_ptr<Row>> rows_;
  std::string refusal_;
};

// Hands a core message to every row's GUI, its sub-dialogs and its user areas attached with
// flag 4, as the attribute manager's gadgets get them.
void DeliverCoreMessageToAttributeRows(Int32 id, const BaseContainer& msg);

}  // namespace host_gui
