// Answers files: what a user does in the windows a command opens, as the `host` program's
// -answers reads them (the format is described in platform/host/README.md). Reading only;
// AnswersPlayer carries the steps to the dialogs.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "c4d_types.h"

#pragma GCC visibility push(default)

namespace hostapp {

// A value the user gives a gadget: a check box's state, a number, a text (a field's text, a
// combo entry's text or a file name), or a colour field's colour.
struct AnswerValue {
  enum class Kind { Bool, Number, Text, Color };
  Kind kind = Kind::Bool;
  bool flag = false;
  double number = 0;
  bool whole = false;  // the number was written without a fraction or exponent
  std::string text;
  std::array<double, 3> color{};  // red, green, blue, each 0 to 1
};

// One step: what the user does next.
struct AnswerStep {
  enum class Action {
    Set,          // gives the gadget a value
    Press,        // presses a button (clicks the gadget)
    Menu,         // chooses an entry of the dialog's menu (by its id, or by its text)
    OpenPopup,    // opens the popup of a button (its small arrow); a popupMenu step answers it
    Close,        // the window's close box
    TreeClick,    // clicks a row of a tree view
    TreeRename,   // double-clicks a row of a tree view and confirms a new name
    TreeMenu,     // right-clicks a row of a tree view and chooses an entry of its context menu
    Drop,         // drags an element of the document onto a link box or an in/exclude list
    WaitClosed,   // waits, as events arrive, until the dialog has closed
    WaitShown,    // waits, as events arrive, until a gadget of the dialog shows (work on a thread has ended)
    MessageBox,   // answers the message box the step before opened
    PopupMenu,    // chooses an entry of the popup menu the step before opened
    FileRequest,  // answers the file selector the step before opened
    PressElementButton,  // presses a button of a document element's description (its attributes)
    SetElementValue,     // edits a parameter of a document element in its attributes
    Mouse,     // clicks, double-clicks or drags with a mouse button in a user area
    Hover,     // moves the pointer over a user area without a button
    Key,       // presses a key in the focused gadget (or a user area), then the dialog
    AreaDrop,  // drops a document element or a tree view's row onto a user area at a point
    Read,      // reads what a gadget shows: the text (or a user area's colour at a point) goes to the console
    WaitColour,  // waits, as events arrive, until a user area shows a colour at a point
    Layout,    // switches an attributes row's custom GUI to its compact or expanded layout
    PluginMessage,     // sends a plug-in message to every plug-in, as GePluginMessage does
    SceneHookMessage,  // sends the active document's scene hook a message with a container
    Select,    // selects a document element as a click in its manager does (the only one of its kind)
    ListClick,  // clicks (or double-clicks) a row of a list view
    Command,   // chooses a command of the host's menus (CallCommand), as the user runs it
  };
  Action action = Action::Press;
  std::string where;  // "steps[2]", for messages
  // The dialog: by its title, or by the id it was opened with (not for message boxes, popup
  // menus and file selectors).
  std::string dialogTitle;
  Int32 dialogId = 0;
  // The gadget of the dialog that shows a sub-dialog ("panel"): the step works in that panel,
  // whose gadget ids are its own (0: the dialog, whose sub-dialogs' gadgets are found after its own).
  Int32 panel = 0;
  Int32 gadget = 0;             // the gadget, menu entry, tree view or description button; WaitShown: the gadget; Command: the command
  AnswerValue value;            // Set
  std::string row;              // TreeClick, TreeRename, TreeMenu: the row's name; ListClick: a text the row shows
  Int32 rowColumn = -1;         // TreeClick, TreeRename, TreeMenu: the row is the one whose cell in this column shows `row`
  std::string name;             // TreeRename: the new name
  std::string element;          // Drop, PressElementButton, SetElementValue, Mouse onto: the document element's name
  std::string parameters;       // SetElementValue: {"id": value} in the document's JSON form (JSON text)
  Int32 button = 0;             // MessageBox: GEMB_R_...
  Int32 entryId = 0;            // PopupMenu, TreeMenu: the entry by its id, or (0) by its text
  std::string entryText;        // PopupMenu, Menu, TreeMenu: the entry's text (Menu: after the titles of its sub-menus, " > " between)
  std::optional<std::string> file;  // FileRequest: the file; nothing: cancelled. Drop, AreaDrop: the file dropped
  std::vector<std::string> assets;  // AreaDrop, Drop: the asset browser's entries of these names (its selection) are dragged
  // Drop: the shader this parameter of `element`'s attributes links is dragged from its link
  // field (0: none)
  Int32 shaderParameter = 0;
  Int32 timeoutMilliseconds = 60000;  // WaitClosed, WaitShown
  std::optional<std::string> shownText;  // WaitShown: until the gadget also shows this text
  Int32 colour[3] = {0, 0, 0};           // WaitColour: 8-bit RGB, each within kColourTolerance
  static constexpr Int32 kColourTolerance = 8;
  Int32 layoutMode = 0;                  // Layout: LAYOUTMODE_MINIMIZED or LAYOUTMODE_MAXIMIZED
  // PluginMessage: the message id; SceneHookMessage: the message type, sent to the scene hook
  // of id sceneHook.
  Int32 message = 0;
  Int32 sceneHook = 0;
  // PluginMessage: the data is a pointer to this value (a whole number as an Int32, or a
  // Bool); none: no data.
  std::optional<AnswerValue> messageData;
  // SceneHookMessage: the container's values, id → value in the document's form (JSON text).
  std::string container;
  // Mouse, Hover, Key and AreaDrop: how the user acts in the user area; Press: the keys held
  // (qualifier); ListClick: a double click (doubleClick).
  struct Input {
    Int32 x = 0, y = 0;  // the point, in the area's own coordinates (onScreen: the screen's)
    bool atPoint = false;  // the step names the point (Read: the colour there is read)
    bool onScreen = false;  // the points (x, y and toX, toY) are on the screen, where the window shows
    bool drags = false;  // Mouse: the button is held while the pointer moves to (toX, toY)
    Int32 toX = 0, toY = 0;
    Int32 button = 1;          // Mouse: BFM_INPUT_MOUSELEFT, ...RIGHT or ...MIDDLE
    bool doubleClick = false;  // Mouse
    Int32 wheel = 0;           // Mouse: the wheel turns by this value (BFM_INPUT_VALUE) in place of a press
    Int32 qualifier = 0;       // the qualifier keys held (QSHIFT, QCTRL, QALT)
    Int32 key = 0;             // Key: the key's channel
    Int32 inGadget = 0;        // Key: the gadget clicked first to take the focus (0: the focused one)
    Int32 fromTree = 0;        // AreaDrop: the tree view whose row (`row`) is dragged; 0: `element`
    Int32 ontoParameter = 0;   // Mouse: a drag the gadget starts is let go on this parameter of `element`'s attributes
    // Mouse: ... or over the user area ontoGadget of another open window (by its title, or the
    // id it was opened with), at (ontoX, ontoY) in the area's own coordinates.
    std::string ontoDialogTitle;
    Int32 ontoDialogId = 0;
    Int32 ontoGadget = 0;
    Int32 ontoX = 0, ontoY = 0;
    bool OntoWindow() const { return ontoDialogId != 0 || !ontoDialogTitle.empty(); }
  } input;

  // In place of a dialog, a row of the attribute manager: the custom GUI that shows the
  // element's parameter (by its id), or the port of the node the element stands for (by the
  // port's id: a node the node editor shows selected).
  struct Attributes {
    std::string element;
    Int32 parameter = 0;
    std::string port;
  } attributes;
  bool InAttributes() const { return !attributes.element.empty(); }

  // In place of a dialog, a page of the host's preferences window (a plug-in's page among
  // them): by its id, or by its title.
  struct Preferences {
    Int32 page = 0;
    std::string title;
  } preferences;
  bool InPreferences() const { return preferences.page != 0 || !preferences.title.empty(); }

  // Mouse and Hover: in place of a dialog's user area, the active document's open view (its
  // point in the view's own pixels), whose scene hooks take the input.
  bool inView = false;

  // How the step names its dialog, for messages: "\"Title\"", "1051627", the attributes
  // row: "attributes \"Name\" (parameter 5)", or the preferences page: "\"Title\"", "1036062".
  std::string DialogName() const;
};

class DialogAnswers {
 public:
  // An answers file's text; nothing, with the reason (and the step) in *error, when it is
  // not valid JSON or a step is malformed.
  static std::optional<DialogAnswers> Parse(const std::string& text, std::string* error);
  // The same for a file; a file that cannot be read is an error too.
  static std::optional<DialogAnswers> Load(const std::string& path, std::string* error);

  const std::vector<AnswerStep>& Steps() const { return steps_; }

 private:
  std::vector<AnswerStep> steps_;
};

}  // namespace hostapp

#pragma GCC visibility pop
