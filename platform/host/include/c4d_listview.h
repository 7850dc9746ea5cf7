// A list view of a dialog: rows of texts, each row with a numeric id, and a selection of rows.
// `AddListView` adds the gadget (custom GUI CUSTOMGUI_LISTVIEW) and a `SimpleListView` the
// dialog keeps is attached to it; rows are set by id (SetItem: column texts under 1, 2, ...
// in a container), removed by id and read by line. The selection holds the selected rows' ids;
// tests act as the user with SetSelection and read the rows with GetItemLine. Main thread only.
#pragma once
#pragma GCC visibility push(default)
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_basetag.h"
#include "c4d_gedialog.h"

constexpr Int32 CUSTOMGUI_LISTVIEW = 1000465;
// Column layout entries (SetLayout): column ids with their kind.
constexpr Int32 LV_COLUMN_TEXT = HostFourCC("\0txt");  // the three characters 'txt'
// List property (SetProperty): 1 lets the user select several rows, 0 only one.
constexpr Int32 SLV_MULTIPLESELECTION = 1;
// What the view reports to its dialog as the gadget's action (BFM_ACTION_VALUE): the user's
// click moved the selection, or the user double-clicked a row.
constexpr Int32 LV_SIMPLE_SELECTIONCHANGED = 100;
constexpr Int32 LV_SIMPLE_DOUBLECLICK = 104;

// Adds the list view gadget; null when the host made none.
C4DGadget* AddListView(GeDialog& dialog, Int32 id, Int32 flags, Int32 initw = 0, Int32 inith = 0);

class GeListView {
 public:
  virtual ~GeListView() = default;
  Bool AttachListView(GeDialog* dialog, Int32 id);
  Bool IsAttached() const { return dialog_ != nullptr; }
  // The rows changed: the view redraws (counted).
  void DataChanged() { ++changes_; }
  Int32 GetDataChangedCount() const { return changes_; }
  // A property of the view (SLV_MULTIPLESELECTION, ...); 0 when never set.
  Bool SetProperty(Int32 id, Int32 value);
  Int32 GetProperty(Int32 id) const;

 protected:
  GeDialog* dialog_ = nullptr;
  Int32 gadgetId_ = 0;
  Int32 changes_ = 0;
  BaseContainer properties_;
};

class SimpleListView : public GeListView {
 public:
  // The number of columns and their kinds (column id -> LV_COLUMN_TEXT, ...).
  Bool SetLayout(Int32 columns, const BaseContainer& layout);
  Int32 GetColumnCount() const { return columns_; }
  // Sets the row with that id (appended when new); data holds the column texts by column id.
  Bool SetItem(Int32 id, const BaseContainer& data);
  Bool RemoveItem(Int32 id);
  Int32 GetItemCount() const { return static_cast<Int32>(rows_.size()); }
  // The row of a line: its id and data; false past the end.
  Bool GetItemLine(Int32 line, Int32* id, BaseContainer* data) const;
  // The ids of the selected rows; answers how many there are.
  Int32 GetSelection(BaseSelect* selection) const;
  // The user selects rows by their ids.
  Bool SetSelection(const BaseSelect& selection);
  // Scrolls the view so that the row with that id shows; false for an unknown id.
  Bool ShowCell(Int32 id);
  // The id of the row last scrolled into view (0: none).
  Int32 GetShownItem() const { return shown_; }

 private:
  struct Row {
    Int32 id;
    BaseContainer data;
  };
  std::vector<Row> rows_;
  BaseSelect selection_;
  Int32 columns_ = 0;
  Int32 shown_ = 0;
};
#pragma GCC visibility pop
