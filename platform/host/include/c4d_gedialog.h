// Dialogs of the headless host. A `GeDialog` builds a tree of gadgets in `CreateLayout`
// (groups with their children, texts, buttons, combo boxes, user areas, custom GUIs); the
// host keeps that tree with every value, entry, flag, colour and relayout, and tests
// inspect it and act as a user through host_testing_dialogs.h. No window ever opens.
//
// Life of a dialog: `Open` lays it out (`CreateLayout`, then `InitValues`) and registers it
// as open; a modal open returns only after the dialog was closed. `Close` (or the close box
// when `AskClose` answers false) sends the message BFM_DESTROY and calls `DestroyWindow`,
// once, and from then on the host calls nothing of the dialog until it is opened again.
// Core messages (`SpecialEventAdd`) reach `CoreMessage` of every open dialog on the main
// thread; each dialog is checked to be alive and open right before its call, so a handler
// may close or delete other dialogs. Every call of this header is main-thread only.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_datatypeplugin.h"
#include "c4d_gedata.h"
#include "c4d_general.h"
#include "c4d_math.h"
#include "c4d_resource.h"
#include "c4d_string.h"
#include "c4d_types.h"

class GeUserArea;

// ---- messages of GeDialog::Message and their entries ----------------------------------
constexpr Int32 BFM_ACTION = HostFourCC("bACT");        // a gadget reported a change or a press
constexpr Int32 BFM_ACTION_ID = HostFourCC("meid");     // Int32: the gadget id
constexpr Int32 BFM_ACTION_VALUE = HostFourCC("meva");  // the gadget's value
constexpr Int32 BFM_ACTION_INDRAG = HostFourCC("medr");  // Bool: the change is still in progress (a drag)
constexpr Int32 BFM_ACTION_STRCHG = HostFourCC("mest");  // Bool: the text is still being edited
constexpr Int32 BFM_INIT = HostFourCC("bINI");          // the dialog's window is being made; a GUI is set up
constexpr Int32 BFM_LOSTFOCUS = HostFourCC("bLFC");     // the dialog lost the keyboard focus
constexpr Int32 BFM_DESTROY = HostFourCC("dsty");       // the window is being destroyed
constexpr Int32 BFM_INPUT = HostFourCC("bIPN");         // an input event
constexpr Int32 BFM_INPUT_DEVICE = HostFourCC("ipdv");
constexpr Int32 BFM_INPUT_CHANNEL = HostFourCC("ipca");
constexpr Int32 BFM_INPUT_QUALIFIER = HostFourCC("ipqa");
constexpr Int32 BFM_SETSTATUSBAR = HostFourCC("stat");  // a status-bar gadget's state, sent to it
constexpr Int32 BFM_STATUSBAR_PROGRESSON = 1;            // Bool: the bar shows a progress
constexpr Int32 BFM_STATUSBAR_PROGRESS = 3;              // Float: the progress, 0 to 1
constexpr Int32 BFM_STATUSBAR_TINTCOLOR = 7;             // Vector: the progress bar's colour
constexpr Int32 BFM_INPUT_MODIFIERS = HostFourCC("ipmo");
constexpr Int32 BFM_INPUT_VALUE = HostFourCC("ipva");
constexpr Int32 BFM_INPUT_VALUE_REAL = HostFourCC("ipvA");
constexpr Int32 BFM_INPUT_ASC = HostFourCC("kasc");
constexpr Int32 BFM_INPUT_DOUBLECLICK = HostFourCC("ipdb");  // Bool: a double click
// Dialog messages of the window: shown, resized, its visibility changed, scrolled, a split
// group's weights changed (entry BFM_WEIGHTS_CHANGED names the group).
constexpr Int32 BFM_VISIBLE_ON = HostFourCC("bVIN");
constexpr Int32 BFM_SIZED = HostFourCC("bISI");
constexpr Int32 BFM_VISIBILITY_CHANGED = HostFourCC("visT");
constexpr Int32 BFM_SCROLLGROUP_SCROLLED = HostFourCC("srcs");
constexpr Int32 BFM_WEIGHTS_CHANGED = HostFourCC("wChg");
constexpr Int32 BFM_INPUT_KEYBOARD = HostFourCC("keyb");
constexpr Int32 BFM_INPUT_MOUSE = HostFourCC("mous");
constexpr Int32 KEY_F2 = 61442;
constexpr Int32 KEY_ENTER = 61709;
constexpr Int32 KEY_TAB = 61705;
constexpr Int32 KEY_PGUP = 61828;
constexpr Int32 KEY_PGDOWN = 61829;
// Drag and drop onto a dialog: the message and its entries (the pointer in the dialog's
// coordinates), the drag types and the cursors of SetDragDestination.
constexpr Int32 BFM_DRAGRECEIVE = 10003;
constexpr Int32 BFM_DRAG_SCREENX = 1;
constexpr Int32 BFM_DRAG_SCREENY = 2;
constexpr Int32 BFM_DRAG_FINISHED = 5;  // Bool: the user let go
constexpr Int32 BFM_DRAG_LOST = 7;      // Bool: the drag left or was cancelled
constexpr Int32 DRAGTYPE_ATOMARRAY = 201;  // an AtomArray of host elements
constexpr Int32 DRAGTYPE_TREE_ITEM = 400007003;  // an item of a node tree or a tree view's row
constexpr Int32 MOUSE_FORBIDDEN = 8;
constexpr Int32 MOUSE_POINT_HAND = 12;
constexpr Int32 BFM_INTERACTSTART = HostFourCC("inta");  // the user starts working with a gadget
// Messages of the host to a custom GUI gadget: the dialog set the gadget's value (entry
// BFM_SETVALUE_VALUE), the host asks for it, the host hands in the entries of a list
// (BFM_SETCHILDREN_ENTRIES, a container of id -> label).
constexpr Int32 BFM_SETVALUE = HostFourCC("vint");
constexpr Int32 BFM_SETVALUE_VALUE = HostFourCC("valu");
constexpr Int32 BFM_GETVALUE = HostFourCC("gVAL");
constexpr Int32 BFM_SETCHILDREN = 1936748400;  // 'pops'
constexpr Int32 BFM_SETCHILDREN_ENTRIES = HostFourCC("chld");
// Gadget messages (GeDialog::SendMessage).
constexpr Int32 BFM_EDITFIELD_GETCURSORPOS = HostFourCC("getc");  // answers the cursor index
constexpr Int32 BFM_REQUIRERESULT = HostFourCC("reqr");           // Bool: an answer is wanted
constexpr Int32 BFM_MULTILINE_SCROLLTO = HostFourCC("srng");      // 1: line, 2: column

// ---- layout flags: vertical (low three bits) and horizontal placement --------------------
constexpr Int32 BFV_CENTER = 0, BFV_TOP = 1, BFV_BOTTOM = 2, BFV_FIT = 3, BFV_SCALE = 4, BFV_SCALEFIT = 7;
constexpr Int32 BFH_CENTER = 0, BFH_LEFT = 8, BFH_RIGHT = 16, BFH_FIT = 24, BFH_SCALE = 32, BFH_SCALEFIT = 56;
// Border styles of a group (GroupBorderNoTitle).
constexpr Int32 BORDER_NONE = 0;
constexpr Int32 BORDER_THIN_IN = 1;
// Flags of AttachUserArea: the area receives core messages.
constexpr Int32 USERAREA_COREMESSAGE = 4;
// Scroll flags of ScrollGroupBegin: the directions it scrolls, a sunken border, and a scroll
// bar shown only while the content is larger than the group.
constexpr Int32 SCROLLGROUP_VERT = 1 << 2;
constexpr Int32 SCROLLGROUP_HORIZ = 1 << 3;
constexpr Int32 SCROLLGROUP_BORDERIN = 1 << 6;
constexpr Int32 SCROLLGROUP_AUTOHORIZ = 1 << 8;
constexpr Int32 SCROLLGROUP_AUTOVERT = 1 << 9;
// Directions of AddArrowButton.
constexpr Int32 ARROW_LEFT = 1, ARROW_RIGHT = 2, ARROW_UP = 3, ARROW_DOWN = 4;

// Colour ids of the host's colour table used by dialogs.
constexpr Int32 COLOR_TEXT = 1003;
constexpr Int32 COLOR_PROGRESSBAR = 1321;

// Units of a number gadget (SetFloat): a plain number, a percentage, an angle, a length.
constexpr Int32 FORMAT_REAL = HostFourCC("frea");
constexpr Int32 FORMAT_PERCENT = HostFourCC("fpct");
constexpr Int32 FORMAT_DEGREE = HostFourCC("fdgr");
constexpr Int32 FORMAT_METER = HostFourCC("fmet");

// Modes of a multi-line text field (SetMultiLineMode): plain text, or code that the field
// colours and numbers as its style says.
constexpr Int32 MULTILINE_MODE_TEXT = 0;
constexpr Int32 MULTILINE_MODE_CODE = 1;

// A value shown for one element or for several: the first value given, and whether a later
// one differed (mixed, the host's tristate).
template <class T>
class TriState {
 public:
  TriState() = default;
  TriState(const T& value) { Add(value); }  // NOLINT: a single value converts implicitly
  void Add(const T& value) {
    if (!populated_) {
      value_ = value;
      populated_ = true;
    } else if (!(value_ == value)) {
      mixed_ = true;
    }
  }
  const T& GetValue() const { return value_; }
  Bool GetTri() const { return mixed_; }
  Bool IsPopulated() const { return populated_; }

 private:
  T value_{};
  bool populated_ = false;
  bool mixed_ = false;
};

enum class DLG_TYPE : Int32 {
  MODAL = 10,
  MODAL_RESIZEABLE = 11,
  ASYNC = 20,            // non-modal, restorable in the host's layout
  ASYNC_POPUP = 21,      // a pop-up at the mouse
  ASYNC_INFORMATION = 22,
};

// A gadget of a dialog as the plug-in holds it. Custom GUIs are gadgets too: AddCustomGui
// returns the GUI object, which the caller casts to the GUI's class.
class C4DGadget {
 public:
  C4DGadget() = default;
  C4DGadget(const C4DGadget&) = delete;
  C4DGadget& operator=(const C4DGadget&) = delete;
  virtual ~C4DGadget() = default;
};

class GeDialog {
 public:
  GeDialog();
  GeDialog(const GeDialog&) = delete;
  GeDialog& operator=(const GeDialog&) = delete;
  virtual ~GeDialog();

  // ---- the dialog's slots ------------------------------------------------------------
  virtual Bool CreateLayout();                                 // true
  virtual Bool InitValues();                                   // true
  virtual Bool CoreMessage(Int32 id, const BaseContainer& msg);  // true
  virtual Bool Command(Int32 id, const BaseContainer& msg);    // false
  // Asked when the user closes the window; true keeps it open. Default false.
  virtual Bool AskClose();
  virtual void Timer(const BaseContainer& msg);
  virtual void DestroyWindow();
  // Default dispatch: BFM_ACTION goes to Command (its answer as 0/1); the rest answers 0.
  virtual Int32 Message(const BaseContainer& msg, BaseContainer& result);

  // ---- opening and closing -------------------------------------------------------------
  // Lays out and opens; modal types return after the (scripted) session closed the dialog.
  // An open dialog opened again only comes to the front. False when CreateLayout fails.
  Bool Open(DLG_TYPE type, Int32 pluginid, Int32 xpos = -1, Int32 ypos = -1, Int32 defaultw = 0,
            Int32 defaulth = 0, Int32 subid = 0);
  // Reopens the dialog from the host's saved layout (as an asynchronous open).
  Bool RestoreLayout(Int32 pluginid, Int32 subid, void* secret);
  // Closes without asking: BFM_DESTROY, then DestroyWindow. False when not open.
  Bool Close();
  Bool IsOpen() const;

  // ---- coordinates ----------------------------------------------------------------------
  // A point in the dialog's own coordinates (from the top-left corner of its content, those of
  // its input messages) and the same point on the screen. The window shows at the position it
  // was opened at; one opened at a negative position is placed by the host, centred on the
  // screen. False, the point unchanged, while the dialog is not open.
  Bool Local2Screen(Int32* x, Int32* y) const;
  Bool Screen2Local(Int32* x, Int32* y) const;

  // ---- layout (inside CreateLayout, or after LayoutFlushGroup) ----------------------------
  Bool GroupBegin(Int32 id, Int32 flags, Int32 cols, Int32 rows, const String& title, Int32 groupflags,
                  Int32 initw = 0, Int32 inith = 0);
  Bool GroupEnd();
  Bool GroupBorderSpace(Int32 left, Int32 top, Int32 right, Int32 bottom);
  Bool GroupBorderNoTitle(Int32 borderstyle);
  Bool GroupSpace(Int32 spacex, Int32 spacey);
  C4DGadget* AddStaticText(Int32 id, Int32 flags, Int32 initw, Int32 inith, const String& name, Int32 borderstyle);
  C4DGadget* AddEditText(Int32 id, Int32 flags, Int32 initw = 0, Int32 inith = 0, Int32 editflags = 0);
  C4DGadget* AddMultiLineEditText(Int32 id, Int32 flags, Int32 initw = 0, Int32 inith = 0, Int32 style = 0);
  C4DGadget* AddEditNumberArrows(Int32 id, Int32 flags, Int32 initw = 0, Int32 inith = 0);
  // A number field with a slider (kind "slider"); its value is set with SetFloat or SetInt32
  // like a number field's.
  C4DGadget* AddEditSlider(Int32 id, Int32 flags, Int32 initw = 0, Int32 inith = 0);
  // A small colour field (kind "colorfield") and the large colour chooser ("colorchooser"):
  // the colour is set with SetColorField, and the user's pick reaches Command like any edit.
  C4DGadget* AddColorField(Int32 id, Int32 flags, Int32 initw = 0, Int32 inith = 0, Int32 colorflags = 0);
  C4DGadget* AddColorChooser(Int32 id, Int32 flags, Int32 initw, Int32 inith, Int32 layoutflags,
                             const BaseContainer& settings);
  C4DGadget* AddButton(Int32 id, Int32 flags, Int32 initw = 0, Int32 inith = 0, const String& name = String());
  C4DGadget* AddCheckbox(Int32 id, Int32 flags, Int32 initw, Int32 inith, const String& name);
  C4DGadget* AddComboBox(Int32 id, Int32 flags, Int32 initw = 0, Int32 inith = 0, Bool specialalign = false);
  // A button that shows a popup menu (SetPopup) and holds the id last chosen from it.
  C4DGadget* AddPopupButton(Int32 id, Int32 flags, Int32 initw = 0, Int32 inith = 0);
  // A small button with an arrow (ARROW_* direction in its style).
  C4DGadget* AddArrowButton(Int32 id, Int32 flags, Int32 initw, Int32 inith, Int32 arrowtype);
  C4DGadget* AddSeparatorH(Int32 initw, Int32 flags = BFH_FIT);
  C4DGadget* AddSeparatorV(Int32 inith, Int32 flags = BFV_FIT);
  // A tab group: its value is the id of the page (child group) shown.
  Bool TabGroupBegin(Int32 id, Int32 flags, Int32 tabtype = 0);
  // A group whose content scrolls (recorded as a group).
  Bool ScrollGroupBegin(Int32 id, Int32 flags, Int32 scrollflags, Int32 initw = 0, Int32 inith = 0);
  // An entry of a combo box.
  Bool AddChild(Int32 id, Int32 subid, const String& child);
  Bool FreeChildren(Int32 id);
  C4DGadget* AddUserArea(Int32 id, Int32 flags, Int32 initw = 0, Int32 inith = 0);
  // Lets the area draw the user-area gadget id; the host calls its Init and InitValues.
  Bool AttachUserArea(GeUserArea& ua, Int32 id, Int32 userareaflags = 0);
  // A custom GUI gadget: a plug-in's (RegisterCustomGuiPlugin) or one of the host's own.
  // Null for an unknown GUI id.
  C4DGadget* AddCustomGui(Int32 id, Int32 pluginid, const String& name, Int32 flags, Int32 minw, Int32 minh,
                          const BaseContainer& customdata);
  C4DGadget* FindCustomGui(Int32 id, Int32 pluginid);
  // Builds the layout from the dialog resource id of a module's resources (the calling
  // module's by default): "<res>/dialogs/<id>.dlg", format in the host's README.
  Bool LoadDialogResource(Int32 id, GeResource* lr = nullptr, Int32 flags = 0) {
    return LoadDialogResourceFrom(id, lr ? *lr : g_resource, flags);
  }
  Bool LoadDialogResourceFrom(Int32 id, const GeResource& resource, Int32 flags);
  // Removes the children of a group; the following Add calls go into it.
  Bool LayoutFlushGroup(Int32 id);
  // Tells the host that a group's content or visibility changed (counted).
  Bool LayoutChanged(Int32 id);

  // ---- menu bar (inside CreateLayout) ---------------------------------------------------
  Bool MenuFlushAll();
  Bool MenuSubBegin(const String& title);
  Bool MenuSubEnd();
  Bool MenuAddString(Int32 id, const String& text);
  Bool MenuAddSeparator();
  Bool MenuFinished();
  // Enables an entry and sets its check mark; false for an id the menu bar does not hold.
  Bool MenuInitString(Int32 id, Bool enabled, Bool checked);

  // ---- group weights (split positions of groups the user can resize) ----------------------
  // A weights container holds the number of columns under GROUPWEIGHTS_COLUMN_COUNT and column
  // i's share (per cent) under GROUPWEIGHTS_COLUMNS + i, the rows likewise.
  enum : Int32 {
    GROUPWEIGHTS_COLUMN_COUNT = 2000,
    GROUPWEIGHTS_COLUMNS = 2001,
    GROUPWEIGHTS_ROW_COUNT = 3000,
    GROUPWEIGHTS_ROWS = 3001,
  };
  Bool GroupWeightsLoad(Int32 id, const BaseContainer& weights);
  Bool GroupWeightsSave(Int32 id, BaseContainer& weights);

  // ---- state of gadgets -----------------------------------------------------------------
  Bool SetTitle(const String& title);
  Bool SetTimer(Int32 milliseconds);  // 0 switches the timer off
  Bool HideElement(Int32 id, Bool hide);
  Bool Enable(Int32 id, Bool enabled);
  Bool IsEnabled(Int32 id) const;
  // Gives the gadget the keyboard focus.
  Bool Activate(Int32 id);
  // The mode of a multi-line text field (MULTILINE_MODE_*).
  Bool SetMultiLineMode(Int32 id, Int32 mode);
  // tristate: the field shows mixed values (several elements with different texts).
  Bool SetString(Int32 id, const String& text, Bool tristate = false);
  Bool GetString(Int32 id, String& text) const;
  // Number gadgets (fields, arrows, sliders) take two ranges: min and max bound the slider
  // or the arrows, min2 and max2 what the user may type (both 0, the default: min and max).
  // tristate shows mixed values; a Float's format is its unit (FORMAT_REAL, ...). On a custom
  // GUI gadget the value also reaches the GUI (BFM_SETVALUE), and GetInt32 answers the GUI's
  // own Int32 value (GetData) when it has one.
  Bool SetInt32(Int32 id, Int32 value, Int32 min = std::numeric_limits<Int32>::min(),
                Int32 max = std::numeric_limits<Int32>::max(), Int32 step = 1, Bool tristate = false,
                Int32 min2 = 0, Int32 max2 = 0);
  Bool GetInt32(Int32 id, Int32& value) const;
  Bool SetFloat(Int32 id, Float value, Float min = -1e300, Float max = 1e300, Float step = 1.0,
                Int32 format = FORMAT_REAL, Float min2 = 0.0, Float max2 = 0.0, Bool tristate = false);
  Bool GetFloat(Int32 id, Float& value) const;
  Bool SetBool(Int32 id, Bool value);
  Bool GetBool(Int32 id, Bool& value) const;
  // Colour fields: the colour (0..1 per channel) and its brightness.
  Bool SetColorField(Int32 id, const Vector& color, Float brightness, Float maxbrightness, Int32 flags);
  Bool GetColorField(Int32 id, Vector& color, Float& brightness) const;
  // A colour of the host's colour table, components 0 to 255.
  Bool GetColorRGB(Int32 colorid, Int32& r, Int32& g, Int32& b);
  // The visible area of a gadget in pixels (as the user sized the window; 0 x 0 until then).
  Bool GetItemDim(Int32 id, Int32* x, Int32* y, Int32* w, Int32* h) const;
  // The part of a gadget that shows on screen, in its own coordinates: for a scroll group the
  // part of its content scrolled into view (from where it was scrolled to, as large as the
  // group is).
  Bool GetVisibleArea(Int32 id, Int32* x1, Int32* y1, Int32* x2, Int32* y2) const;
  // Scrolls a scroll group so that its content from (x1, y1) on shows (the group keeps its
  // size; negative positions count as 0). False for an id that is no group.
  Bool SetVisibleArea(Int32 scrollgroupid, Int32 x1, Int32 y1, Int32 x2, Int32 y2);
  // The menu of a popup button.
  Bool SetPopup(Int32 id, const BaseContainer& menu);
  // Drag and drop: whether the drag of a BFM_DRAGRECEIVE message lies over a gadget, what
  // is dragged, and the cursor that tells the user whether a drop is accepted.
  Bool CheckDropArea(Int32 id, const BaseContainer& msg, Bool horiz, Bool vert) const;
  Bool GetDragObject(const BaseContainer& msg, Int32* type, void** object) const;
  Bool SetDragDestination(Int32 cursor);
  // Colour slot colorid (COLOR_TEXT, ...) of a gadget.
  Bool SetDefaultColor(Int32 id, Int32 colorid, const Vector& color);
  // A gadget message: BFM_EDITFIELD_GETCURSORPOS answers the field's cursor position (-1
  // when the field has none); other messages are recorded and answer nothing.
  GeData SendMessage(Int32 id, const BaseContainer& msg);
  // The state of an input channel (BFM_INPUT_VALUE), as the user holds it now.
  Bool GetInputState(Int32 askdevice, Int32 askchannel, BaseContainer& res);

  struct State;

 private:
  std::unique_ptr<State> state_;
  friend State& DialogState(const GeDialog& dialog);
};

// ---- custom GUIs ----------------------------------------------------------------------

// Base of every custom GUI gadget. The host creates one per AddCustomGui with the settings
// container and the dialog that holds it.
class BaseCustomGui : public C4DGadget {
 public:
  BaseCustomGui(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId);
  // The value the GUI shows; base: nil / refused.
  virtual Bool SetData(const GeData& data);
  // The value of several elements at once, mixed when they differ; base: SetData of the
  // value, or of an empty one when mixed (no single value shows), recording the mixed state.
  virtual Bool SetData(const TriState<GeData>& value);
  virtual GeData GetData();
  // Messages of the gadget (BFM_INTERACTSTART when clicked); base: 0.
  virtual Int32 Message(const BaseContainer& msg, BaseContainer& result);
  // The GUI reports a change of its value to its dialog as the action of its gadget id.
  void NotifyDialog(const GeData& value);
  const BaseContainer& GetSettings() const { return settings_; }
  GeDialog* GetDialog() const { return dialog_; }
  Int32 GetGadgetId() const { return gadgetId_; }

 private:
  BaseContainer settings_;
  GeDialog* dialog_;
  Int32 gadgetId_;
};

// A plug-in's custom GUI kind: builds the gadget objects for AddCustomGui.
class CustomGuiData {
 public:
  virtual ~CustomGuiData() = default;
  virtual Int32 GetId() = 0;
  // A new GUI object (allocated with NewObjClear or new); the host frees it with Free.
  virtual BaseCustomGui* Alloc(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) = 0;
  virtual void Free(BaseCustomGui* gui) = 0;
  // The symbol word of the GUI in description resources; null when none.
  virtual const Char* GetResourceSym() { return nullptr; }
  // The property words a description resource may give a parameter shown by the GUI (a
  // table ended by a row of kind CUSTOMTYPE_END); null when it takes none.
  virtual CustomProperty* GetProperties() { return nullptr; }
  // The data types the GUI can show; their number.
  virtual Int32 GetResourceDataType(const Int32*& table) {
    table = nullptr;
    return 0;
  }
};

// The library record every custom GUI publishes under its GUI id (InstallLibrary, 520
// bytes): the host's standard entries through which others reach the GUI's gadgets.
struct CustomGuiLib : C4DLibrary {
  void (*entries[64])();
};
static_assert(sizeof(CustomGuiLib) == 520, "the custom GUI library record is 520 bytes");
// Fills a cleared record with the host's standard entries.
void FillBaseCustomGui(CustomGuiLib& library);

// Registers a custom GUI kind; the host owns data from then on. False when id is taken.
Bool RegisterCustomGuiPlugin(const String& name, Int32 info, CustomGuiData* data);

// The host's section bar (tab-bar gadget 1000495 with the setting 'bar' = 1): entry 0 is
// the bar itself, open or closed. Settings: 'btit' the title, 'subg' a sub-group bar.
constexpr Int32 CUSTOMGUI_QUICKTAB = 1000495;
constexpr Int32 QUICKTAB_BAR = HostFourCC("\0bar");
constexpr Int32 QUICKTAB_BARTITLE = HostFourCC("btit");
constexpr Int32 QUICKTAB_BARSUBGROUP = HostFourCC("subg");
// The host's bitmap button (gadget 1000479): an icon button, optionally a toggle with a
// second icon. A click reports the gadget's action to the dialog; a popup callback, when one
// is installed, runs when the user opens the button's popup (its small arrow).
constexpr Int32 CUSTOMGUI_BITMAPBUTTON = 1000479;
constexpr Int32 BITMAPBUTTON_BUTTON = 1000;  // Bool setting: behaves as a button
constexpr Int32 BITMAPBUTTON_TOGGLE = 1002;  // Bool setting: toggles between two icons
class BitmapButtonCustomGui : public BaseCustomGui {
 public:
  using BaseCustomGui::BaseCustomGui;
  // The icon (a registered host icon id); secondState sets the toggle's second icon.
  void SetImage(Int32 iconId, Bool secondState = false);
  Int32 GetImage(Bool secondState = false) const { return secondState ? secondIcon_ : icon_; }
  void SetToggleState(Bool on) { toggled_ = on; }
  Bool GetToggleState() const { return toggled_; }
  void SetTooltip(const String& text) { tooltip_ = text; }
  const String& GetTooltip() const { return tooltip_; }
  void SetPopupCallback(std::function<void()> callback) { popup_ = std::move(callback); }
  Bool HasPopupCallback() const { return static_cast<bool>(popup_); }
  // The user opens the popup: runs the callback; false without one.
  Bool OpenPopup();
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

 private:
  Int32 icon_ = 0;
  Int32 secondIcon_ = 0;
  Bool toggled_ = false;
  String tooltip_;
  std::function<void()> popup_;
};

// The host's description view (gadget 1000469): the attributes of one element, or of several
// together, as the attribute manager shows them. The view keeps the elements it was given (the
// caller keeps them alive or gives it others); a user edit sets the parameter on every shown
// element under one undo step per document (hosttest::EditDescriptionValue).
constexpr Int32 CUSTOMGUI_DESCRIPTION = 1000469;
// Bool settings of the view (its custom GUI settings): groups fold, the title line shows, edits
// make no undo steps, the attributes of one element are shown.
constexpr Int32 DESCRIPTION_ALLOWFOLDING = HostFourCC("fldg");
constexpr Int32 DESCRIPTION_SHOWTITLE = HostFourCC("titl");
constexpr Int32 DESCRIPTION_NOUNDO = HostFourCC("noun");
constexpr Int32 DESCRIPTION_ONEELEMENT = HostFourCC("onid");
class C4DAtom;
class AtomArray;
class DescriptionCustomGui : public BaseCustomGui {
 public:
  using BaseCustomGui::BaseCustomGui;
  // Shows the element alone; null shows nothing.
  void SetObject(C4DAtom* element);
  // Shows the elements of the array together (a multi-selection); null or empty shows nothing.
  void SetObjects(const AtomArray* elements);
  // Redraws with the elements' current values (counted).
  void Refresh() { ++refreshes_; }
  const std::vector<C4DAtom*>& GetObjects() const { return elements_; }
  Int32 GetRefreshCount() const { return refreshes_; }

 private:
  std::vector<C4DAtom*> elements_;
  Int32 refreshes_ = 0;
};

class QuickTabCustomGui : public BaseCustomGui {
 public:
  using BaseCustomGui::BaseCustomGui;
  // The strings the bar shows (a bar: its title), each with its id and check mark.
  struct Entry {
    Int32 id = 0;
    String text;
    Bool checked = false;
  };
  void ClearStrings() { strings_.clear(); }
  void AppendString(Int32 id, const String& text, Bool checked) { strings_.push_back(Entry{id, text, checked}); }
  const std::vector<Entry>& GetStrings() const { return strings_; }
  // Opens (true) or closes entry id.
  void Select(Int32 id, Bool select);
  Bool IsSelected(Int32 id) const;
  // Applies the selection to the layout (counted as a relayout of the gadget).
  void DoLayoutChange();
  GeData GetData() override { return GeData(IsSelected(0)); }

 private:
  Bool open_ = true;
  std::vector<Entry> strings_;
};
#pragma GCC visibility pop
