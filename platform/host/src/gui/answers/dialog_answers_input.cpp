// Steps in user areas: where the pointer is, the button, the keys held, the key pressed and
// what is dropped (platform/host/README.md, "Answers files").
#include "dialog_answers_input.h"

#include <cctype>
#include <limits>
#include <nlohmann/json.hpp>
#include <tuple>
#include <utility>
#include <vector>

#include "c4d_gedialog.h"
#include "c4d_gui.h"
#include "c4d_treeview.h"

namespace {

using json = nlohmann::json;
using Action = hostapp::AnswerStep::Action;

// Puts the step's path before the message, as in "<where>.at[0]: takes a whole number". Because it
// never returns, the checks below act as guards: the code after a failed test can rely on what was
// tested, and ReadKey can end without a return.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw host_gui::AnswersFormatError(where + ": " + what);
}

// Which input keys each action takes.
struct InputKeyRow {
  const char* key;
  std::vector<Action> actions;
};

// One table serves two callers: IsInputKey looks only at the names, while ReadInputStep also
// compares the actions. An input key without a row here is unknown to both, so it would be neither
// recognised nor refused on the wrong kind of step.
const std::vector<InputKeyRow>& InputKeys() {
  static const std::vector<InputKeyRow> rows = {
      {"at", {Action::Mouse, Action::Hover, Action::AreaDrop, Action::Read}},
      {"screen", {Action::Mouse, Action::Hover, Action::AreaDrop}},
      {"to", {Action::Mouse}},
      {"onto", {Action::Mouse}},
      {"button", {Action::Mouse}},
      {"double", {Action::Mouse}},
      {"holding", {Action::Mouse}},
      {"wheel", {Action::Mouse}},
      {"qualifiers", {Action::Mouse, Action::Hover, Action::Key, Action::AreaDrop}},
      {"in", {Action::Key}},
      {"from", {Action::AreaDrop}},
  };
  return rows;
}

// Names match exactly, case included. ReadKey lists them in this order in its error message.
const std::vector<std::pair<const char*, Int32>>& KeyNames() {
  static const std::vector<std::pair<const char*, Int32>> names = {
      {"Up", KEY_UP},       {"Down", KEY_DOWN},   {"Left", KEY_LEFT},     {"Right", KEY_RIGHT},   {"PageUp", KEY_PGUP},
      {"PageDown", KEY_PGDOWN}, {"Enter", KEY_ENTER}, {"Tab", KEY_TAB}, {"Delete", KEY_DELETE}, {"Space", ' '},
  };
  return names;
}

Int32 ReadWhole(const json& value, const std::string& where) {
  // A whole number above the Int64 range wraps when read as Int64: 18446744073709551615 becomes -1
  // and passes both signed checks, so unsigned values are compared a second time as UInt64. A
  // value such as 3.0 is stored as a float and is refused.
  if (!value.is_number_integer() || value.get<Int64>() < std::numeric_limits<Int32>::min() ||
      value.get<Int64>() > std::numeric_limits<Int32>::max() ||
      (value.is_number_unsigned() && value.get<UInt64>() > static_cast<UInt64>(std::numeric_limits<Int32>::max())))
    Fail(where, "takes a whole number");
  return static_cast<Int32>(value.get<Int64>());
}

std::pair<Int32, Int32> ReadPoint(const json& value, const std::string& where) {
  if (!value.is_array() || value.size() != 2) Fail(where, "takes a point [x, y]");
  // The index is added to the path so that the message tells which coordinate is bad; x is read
  // first, so it is reported first.
  return {ReadWhole(value[0], where + "[0]"), ReadWhole(value[1], where + "[1]")};
}

// The bits are combined with OR, so order and repeats do not matter: ["shift", "ctrl", "shift"]
// gives QSHIFT | QCTRL. An empty list gives 0, no keys held.
Int32 ReadQualifiers(const json& value, const std::string& where) {
  if (!value.is_array()) Fail(where, "takes a list of the keys held (\"shift\", \"ctrl\", \"alt\")");
  Int32 qualifier = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const json& name = value[i];
    // An entry that is not a string equals none of the names, so it ends as 0 and fails below like
    // an unknown name.
    const Int32 bit = name == "shift" ? QSHIFT : name == "ctrl" ? QCTRL : name == "alt" ? QALT : 0;
    if (!bit) Fail(where + "[" + std::to_string(i) + "]", "takes \"shift\", \"ctrl\" or \"alt\", not " + name.dump());
    qualifier |= bit;
  }
  return qualifier;
}

// A key by its name, its character (a letter as its capital) or its channel number.
Int32 ReadKey(const json& value, const std::string& where) {
  // The JSON type decides the meaning: the number 5 is channel 5, while the string "5" is the
  // character, code 53.
  if (value.is_number_integer()) {
    const Int32 channel = ReadWhole(value, where);
    if (channel <= 0) Fail(where, "a key's channel is above 0");
    return channel;
  }
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    // Names go before single characters. "Space" and " " both end as the code of a space, the
    // first here and the second through the test below.
    for (const auto& [name, channel] : KeyNames())
      if (text == name) return channel;
    // The size counts bytes, so a character that takes several bytes in UTF-8 is refused. The
    // casts matter because isprint and toupper are undefined for a negative char. "a" and "A" both
    // give 65.
    if (text.size() == 1 && std::isprint(static_cast<unsigned char>(text[0])))
      return std::toupper(static_cast<unsigned char>(text[0]));
  }
  std::string names;
  for (const auto& [name, channel] : KeyNames()) names += std::string(names.empty() ? "" : ", ") + name;
  Fail(where, "takes a key: " + names + ", one character or a channel number, not " + value.dump());
}

// {"dialog": title or id, "drop": gadget, "at": [x, y]}: the drag let go over a user area of
// another open window.
void ReadOntoWindow(const json& onto, const std::string& where, hostapp::AnswerStep::Input& input) {
  // Unknown keys are refused before any value is read, so a misspelt key is reported by its name
  // and not as a missing one.
  for (const auto& item : onto.items())
    if (item.key() != "dialog" && item.key() != "drop" && item.key() != "at") Fail(where, "unknown key \"" + item.key() + "\"");
  const json& dialog = onto.at("dialog");
  // A text that is not empty is a title, and anything else must be an id. Just one of
  // ontoDialogTitle and ontoDialogId is filled here.
  if (dialog.is_string() && !dialog.get<std::string>().empty()) {
    input.ontoDialogTitle = dialog.get<std::string>();
  } else {
    // An empty title, a float or any other type becomes 0 and shares the failure of a literal 0,
    // which is therefore not usable as an id.
    input.ontoDialogId = dialog.is_number_integer() ? ReadWhole(dialog, where + ".dialog") : 0;
    if (input.ontoDialogId == 0) Fail(where + ".dialog", "takes the dialog's title or id");
  }
  if (!onto.contains("drop") || !onto.contains("at")) Fail(where, "names the user area (\"drop\": gadget) and the point (\"at\": [x, y])");
  input.ontoGadget = ReadWhole(onto.at("drop"), where + ".drop");
  std::tie(input.ontoX, input.ontoY) = ReadPoint(onto.at("at"), where + ".at");
}

}  // namespace

namespace host_gui {

// Gives other files the reader that is local to this one, so held keys are spelt and checked the
// same way everywhere.
Int32 ReadHeldQualifiers(const json& value, const std::string& where) { return ReadQualifiers(value, where); }

bool IsInputKey(const std::string& key) {
  for (const InputKeyRow& row : InputKeys())
    if (key == row.key) return true;
  return false;
}

void ReadDraggedAssets(const json& step, const std::string& where, hostapp::AnswerStep& out) {
  // One name, or the names of the browser's selection.
  const json& names = step.at("asset");
  // A single name is wrapped in a list of one, so both forms pass the same checks. Names are
  // appended to out.assets, which is not cleared first.
  for (const json& name : names.is_array() ? names : json::array({names})) {
    if (!name.is_string() || name.get<std::string>().empty())
      Fail(where + ".asset", "takes the name the asset browser shows, or a list of them");
    out.assets.push_back(name.get<std::string>());
  }
  // An empty list never enters the loop, so it has to be caught here.
  if (out.assets.empty()) Fail(where + ".asset", "takes the name the asset browser shows, or a list of them");
}

// Needs out.action, out.where and out.inView set beforehand, and the step must hold the key its
// action reads: at() on a missing key throws the JSON library's exception, not AnswersFormatError.
// Fields are filled as they are read, so a failure can leave out partly written.
void ReadInputStep(const json& step, hostapp::AnswerStep& out) {
  const std::string& where = out.where;
  // Keys on the wrong kind of step are refused before any value is read, for example "wheel" on a
  // key step. The code below can then ignore keys foreign to the action.
  for (const InputKeyRow& row : InputKeys()) {
    if (!step.contains(row.key)) continue;
    bool takes = false;
    for (Action action : row.actions) takes = takes || action == out.action;
    if (!takes) Fail(where, std::string("\"") + row.key + "\" belongs to another kind of step");
  }
  hostapp::AnswerStep::Input& input = out.input;
  // Each action but Key needs exactly one point. Read can only give "at", since the table has
  // already refused "screen" for it.
  if (out.action != Action::Key) {
    // The point in the area, or where the user sees it on the screen (a dialog's window only).
    input.onScreen = step.contains("screen");
    if (input.onScreen && out.inView) Fail(where, "a step in the \"view\" names the point in it (\"at\": [x, y])");
    if (input.onScreen && step.contains("at")) Fail(where, "names the point once: in the area (\"at\") or on the screen (\"screen\")");
    if (!input.onScreen && !step.contains("at"))
      Fail(where, std::string("names the point in the area (\"at\": [x, y])") +
                      (out.inView ? "" : " or on the screen (\"screen\": [x, y])"));
    const char* key = input.onScreen ? "screen" : "at";
    std::tie(input.x, input.y) = ReadPoint(step.at(key), where + "." + key);
    input.atPoint = true;
  }
  if (step.contains("qualifiers")) input.qualifier = ReadQualifiers(step.at("qualifiers"), where + ".qualifiers");
  switch (out.action) {
    case Action::Mouse:
      // A step in the view has no gadget to name, so the value of "mouse" is not read there.
      if (!out.inView) out.gadget = ReadWhole(step.at("mouse"), where + ".mouse");
      if (step.contains("to")) {
        // Set before "onto" and "double" are handled, because both test it to refuse a mix with
        // "to".
        input.drags = true;
        std::tie(input.toX, input.toY) = ReadPoint(step.at("to"), where + ".to");
      }
      // A key held down with the button (input.key, which a mouse step does not press).
      if (step.contains("holding")) input.key = ReadKey(step.at("holding"), where + ".holding");
      if (step.contains("button")) {
        const json& button = step.at("button");
        // An unknown name gives 0, which the next check turns into a failure. Without "button" the
        // field keeps the value it came with.
        input.button = button == "left" ? BFM_INPUT_MOUSELEFT
                       : button == "right" ? BFM_INPUT_MOUSERIGHT
                       : button == "middle" ? BFM_INPUT_MOUSEMIDDLE
                                            : 0;
        if (!input.button) Fail(where + ".button", "takes \"left\", \"right\" or \"middle\", not " + button.dump());
      }
      if (step.contains("onto")) {
        const json& onto = step.at("onto");
        // The presence of "dialog" alone picks the form, so an object that mixes both forms is
        // read as a window and fails there on its unknown keys.
        if (onto.is_object() && onto.contains("dialog")) {
          ReadOntoWindow(onto, where + ".onto", input);
        } else {
          // Two entries with both names present means exactly these keys, so no extra key can slip
          // in.
          if (!onto.is_object() || onto.size() != 2 || !onto.contains("element") || !onto.contains("parameter"))
            Fail(where + ".onto",
                 "takes {\"element\": name, \"parameter\": id}: the parameter of the element's attributes the drag is let go "
                 "on, or {\"dialog\": title or id, \"drop\": gadget, \"at\": [x, y]}: a user area of another window");
          if (!onto.at("element").is_string() || onto.at("element").get<std::string>().empty())
            Fail(where + ".onto.element", "takes an element's name");
          out.element = onto.at("element").get<std::string>();
          input.ontoParameter = ReadWhole(onto.at("parameter"), where + ".onto.parameter");
          if (input.ontoParameter == 0) Fail(where + ".onto.parameter", "takes a parameter's id, not 0");
        }
        // "onto" does not set drags itself, so a true value here comes from "to".
        if (input.drags) Fail(where, "a drag let go \"onto\" another place leaves the area (\"onto\" or \"to\", not both)");
      }
      if (step.contains("wheel")) {
        input.wheel = ReadWhole(step.at("wheel"), where + ".wheel");
        // Either sign is accepted; only 0, which would turn nothing, is refused.
        if (input.wheel == 0) Fail(where + ".wheel", "takes how far the wheel turns, not 0");
        // "qualifiers" is not in this list, so keys may be held while the wheel turns.
        for (const char* press : {"button", "to", "onto", "double", "holding"})
          if (step.contains(press)) Fail(where, std::string("a turn of the wheel presses no button (\"wheel\" or \"") + press + "\", not both)");
      }
      if (step.contains("double")) {
        // Only the boolean true passes: 1 is another JSON type, and false is refused instead of
        // being read as a single click.
        if (step.at("double") != json(true)) Fail(where + ".double", "takes true");
        if (input.drags) Fail(where, "a double click does not drag (\"double\" or \"to\", not both)");
        input.doubleClick = true;
      }
      break;
    case Action::Hover:
      if (!out.inView) out.gadget = ReadWhole(step.at("hover"), where + ".hover");
      break;
    case Action::Read: out.gadget = ReadWhole(step.at("read"), where + ".read"); break;
    case Action::Key:
      input.key = ReadKey(step.at("key"), where + ".key");
      if (step.contains("in")) input.inGadget = ReadWhole(step.at("in"), where + ".in");
      break;
    case Action::AreaDrop:
      out.gadget = ReadWhole(step.at("drop"), where + ".drop");
      // Each test adds 0 or 1, so the sum counts the things dropped. "row" with "file" gives 2 and
      // none gives 0; both fail, and the branches below can rely on exactly one being there.
      if (int(step.contains("row")) + int(step.contains("element")) + int(step.contains("file")) +
              int(step.contains("asset")) !=
          1)
        Fail(where,
             "a drop at a point drops a document \"element\" or a tree view's \"row\" (with \"from\") or a "
             "\"file\" or an asset browser's \"asset\", one of them");
      if (step.contains("asset")) {
        // The table allows "from" on every drop at a point, so each branch without a row has to
        // refuse it itself.
        if (step.contains("from")) Fail(where, "\"from\" names the tree view of a dropped \"row\"");
        ReadDraggedAssets(step, where, out);
      } else if (step.contains("file")) {
        if (step.contains("from")) Fail(where, "\"from\" names the tree view of a dropped \"row\"");
        if (!step.at("file").is_string() || step.at("file").get<std::string>().empty())
          Fail(where + ".file", "takes a file name");
        out.file = step.at("file").get<std::string>();
      } else if (step.contains("row")) {
        if (!step.contains("from")) Fail(where, "a dropped \"row\" needs the tree view it is dragged \"from\"");
        input.fromTree = ReadWhole(step.at("from"), where + ".from");
        // Unlike a file or element name, the row's text may be empty.
        if (!step.at("row").is_string()) Fail(where + ".row", "takes a text");
        out.row = step.at("row").get<std::string>();
      } else {
        if (step.contains("from")) Fail(where, "\"from\" names the tree view of a dropped \"row\"");
        if (!step.at("element").is_string() || step.at("element").get<std::string>().empty())
          Fail(where + ".element", "takes an element's name");
        out.element = step.at("element").get<std::string>();
      }
      break;
    // Other actions do not get this far: a point key fails against the table, and a missing point
    // fails right after it.
    default: break;
  }
}

}  // namespace host_gui
