// Reads answers files (hostapp/dialog_answers.h): one JSON object whose "steps" list what the
// user does, each step one action.
#include "hostapp/dialog_answers.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <utility>

#include "c4d_customguiplugin.h"
#include "c4d_general.h"
#include "base/json_nesting_internal.h"
#include "dialog_answers_input.h"

namespace {

using json = nlohmann::json;

using FormatError = host_gui::AnswersFormatError;

// Each check in this file ends here: the message becomes "steps[2].row: takes a text", and Parse
// catches the exception and hands that text to its caller. Being noreturn, it lets the code after
// a failed check rely on the checked value without an else or a return.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw FormatError(where + ": " + what); }

// The keys a step may have; an action key says what the step does.
const std::set<std::string>& StepKeys() {
  // The keys that direct pointer and key input, such as "at" or "from", are not in this set;
  // ReadAction accepts them through IsInputKey. A key found in neither place fails the step as
  // unknown, so a misspelt key is reported instead of being ignored.
  static const std::set<std::string> keys = {"dialog", "set",  "value",      "press",       "menu", "close", "tree",
                                             "row",    "click", "rename",    "wait",        "timeout",
                                             "drop",   "element", "messageBox", "popupMenu", "fileRequest",
                                             "popup",  "mouse",   "hover",      "key",       "read",
                                             "attributes", "pluginMessage", "data", "sceneHook", "message",
                                             "container", "layout", "preferences", "select", "contextMenu", "column", "panel",
                                             "list", "command", "file", "asset", "shader"};
  return keys;
}

// Maps an action key to the action a step starts with. Several actions have no key of their own,
// because a later reader narrows the first choice: "tree" can become TreeRename or TreeMenu,
// "wait" WaitShown or WaitColour, "drop" AreaDrop, and "press" or "set" with an "element" the
// element variants. The table is static and its keys are literals, so the pointer ReadAction
// returns stays valid.
const std::vector<std::pair<const char*, hostapp::AnswerStep::Action>>& ActionKeys() {
  using Action = hostapp::AnswerStep::Action;
  static const std::vector<std::pair<const char*, Action>> keys = {
      {"set", Action::Set},      {"press", Action::Press},          {"menu", Action::Menu},
      {"close", Action::Close},  {"tree", Action::TreeClick},       {"wait", Action::WaitClosed},
      {"drop", Action::Drop},    {"popup", Action::OpenPopup},
      {"messageBox", Action::MessageBox}, {"popupMenu", Action::PopupMenu}, {"fileRequest", Action::FileRequest},
      {"mouse", Action::Mouse},  {"hover", Action::Hover},          {"key", Action::Key},
      {"read", Action::Read},    {"pluginMessage", Action::PluginMessage},
      {"sceneHook", Action::SceneHookMessage}, {"layout", Action::Layout},
      {"select", Action::Select}, {"list", Action::ListClick}, {"command", Action::Command},
  };
  return keys;
}

// The answers a messageBox step may give. The comparison is exact, so "ok" is found and "OK" is
// refused.
const std::vector<std::pair<const char*, Int32>>& Buttons() {
  static const std::vector<std::pair<const char*, Int32>> buttons = {
      {"ok", GEMB_R_OK},         {"cancel", GEMB_R_CANCEL}, {"abort", GEMB_R_ABORT}, {"retry", GEMB_R_RETRY},
      {"ignore", GEMB_R_IGNORE}, {"yes", GEMB_R_YES},       {"no", GEMB_R_NO},
  };
  return buttons;
}

// Reads any Int32, negative numbers and 0 included; callers for which 0 or a negative id has no
// meaning check that themselves. A number written with a fraction, such as 5.0, is a float to the
// JSON library and fails. The key is added to the place named in the message, and what says which
// kind of number was expected.
Int32 ReadId(const json& value, const std::string& where, const char* key, const char* what = "a gadget id") {
  // The unsigned test is needed beside the two signed ones: 18446744073709551615 is stored
  // unsigned and turns into -1 when read as Int64, which would pass both range checks. The type
  // test comes first because get on a value that is no number throws the library's own exception,
  // without the step's place in it.
  if (!value.is_number_integer() || value.get<Int64>() < std::numeric_limits<Int32>::min() ||
      value.get<Int64>() > std::numeric_limits<Int32>::max() ||
      (value.is_number_unsigned() && value.get<UInt64>() > static_cast<UInt64>(std::numeric_limits<Int32>::max())))
    Fail(where + "." + key, std::string("takes a whole number (") + what + ")");
  return static_cast<Int32>(value.get<Int64>());
}

// An empty text passes. Callers that need a name test for it afterwards, while a row, a tree's new
// name or a shown text may be empty.
std::string ReadText(const json& value, const std::string& where, const char* key) {
  if (!value.is_string()) Fail(where + "." + key, "takes a text");
  return value.get<std::string>();
}

// Fills either dialogTitle or dialogId and leaves the other at its default. DialogName later tells
// the two apart by the empty title, which is why an empty title is refused here.
void ReadDialog(const json& step, hostapp::AnswerStep& out) {
  const auto it = step.find("dialog");
  if (it == step.end()) Fail(out.where, "names no dialog (\"dialog\": its title or id)");
  // An empty title falls through to the last branch and fails there with the same message as a
  // wrong type.
  if (it->is_string() && !it->get<std::string>().empty()) {
    out.dialogTitle = it->get<std::string>();
  } else if (it->is_number_integer()) {
    out.dialogId = ReadId(*it, out.where, "dialog");
    if (out.dialogId == 0) Fail(out.where + ".dialog", "0 is no dialog id");
  } else {
    Fail(out.where + ".dialog", "takes the dialog's title or id");
  }
  // Optional, and read together with the dialog. An id of 0 is refused, so a panel that was given
  // differs from 0.
  if (step.contains("panel")) {
    out.panel = ReadId(step.at("panel"), out.where, "panel");
    if (out.panel == 0) Fail(out.where + ".panel", "0 is no gadget");
  }
}

// The attribute manager's row in place of a dialog: {"element": name, "parameter": id} or
// {"element": name, "port": port id}.
void ReadAttributes(const json& step, hostapp::AnswerStep& out) {
  // The two ways to name a place exclude each other, so the rest of the player can ask
  // InAttributes without weighing it against a dialog title.
  if (step.contains("dialog")) Fail(out.where, "a step names a \"dialog\" or \"attributes\", not both");
  const json& row = step.at("attributes");
  const std::string where = out.where + ".attributes";
  if (!row.is_object()) Fail(where, "takes {\"element\": name, \"parameter\": id} or {\"element\": name, \"port\": id}");
  // The nested object is not covered by the key check in ReadAction, which sees the step's own
  // keys, so its keys are checked here.
  for (const auto& item : row.items())
    if (item.key() != "element" && item.key() != "parameter" && item.key() != "port")
      Fail(where, "unknown key \"" + item.key() + "\"");
  if (!row.contains("element")) Fail(where, "names no \"element\"");
  out.attributes.element = ReadText(row.at("element"), where, "element");
  if (out.attributes.element.empty()) Fail(where + ".element", "takes an element's name");
  // Equal answers mean that both keys are there or neither is; both cases fail, and exactly one
  // remains for the branches below.
  if (row.contains("parameter") == row.contains("port")) Fail(where, "names a \"parameter\" or a \"port\"");
  if (row.contains("parameter")) {
    out.attributes.parameter = ReadId(row.at("parameter"), where, "parameter");
  } else {
    out.attributes.port = ReadText(row.at("port"), where, "port");
    // DialogName takes an empty port to mean that the row is named by its parameter, so an empty
    // port must not get through.
    if (out.attributes.port.empty()) Fail(where + ".port", "takes a port's id");
  }
}

// A page of the preferences window in place of a dialog: its title or its id.
void ReadPreferences(const json& step, hostapp::AnswerStep& out) {
  // ReadStep handles "preferences" before it looks at the other ways to name a place, so a second
  // one has to be refused here or it would be passed over without a word.
  for (const char* other : {"dialog", "attributes", "element"})
    if (step.contains(other)) Fail(out.where, std::string("a step names \"preferences\" or \"") + other + "\", not both");
  const json& page = step.at("preferences");
  if (page.is_string() && !page.get<std::string>().empty()) {
    out.preferences.title = page.get<std::string>();
  } else if (page.is_number_integer()) {
    out.preferences.page = ReadId(page, out.where, "preferences", "a page id");
    if (out.preferences.page == 0) Fail(out.where + ".preferences", "0 is no page id");
  } else {
    Fail(out.where + ".preferences", "takes the page's title or id");
  }
}

// Reads the value by its JSON type alone; whether it suits the gadget is not decided here. The
// result carries one kind and fills the members of that kind, leaving the others at their
// defaults.
hostapp::AnswerValue ReadValue(const json& value, const std::string& where) {
  hostapp::AnswerValue out;
  if (value.is_boolean()) {
    out.kind = hostapp::AnswerValue::Kind::Bool;
    out.flag = value.get<bool>();
  } else if (value.is_number()) {
    out.kind = hostapp::AnswerValue::Kind::Number;
    out.number = value.get<double>();
    // Keeps how the number was written, which the double no longer shows: 3 gives whole = true,
    // 3.0 gives false, and number is 3.0 in both cases.
    out.whole = value.is_number_integer();
    if (!std::isfinite(out.number)) Fail(where, "takes a finite number");
  } else if (value.is_string()) {
    out.kind = hostapp::AnswerValue::Kind::Text;
    out.text = value.get<std::string>();
  } else if (value.is_array()) {
    // A colour field's colour, as the colour picker gives it.
    out.kind = hostapp::AnswerValue::Kind::Color;
    // The size is tested before any element is read, and the loop stops at the first bad
    // component. For [1, 2, 0] it accepts 1, refuses 2 at i = 1 and leaves the 0 unread. is_number
    // stands before get so that a text among the components gives the message below and not a
    // library exception.
    bool valid = value.size() == 3;
    for (std::size_t i = 0; valid && i < 3; ++i) {
      valid = value[i].is_number() && value[i].get<double>() >= 0 && value[i].get<double>() <= 1;
      if (valid) out.color[i] = value[i].get<double>();
    }
    if (!valid) Fail(where, "takes a colour as [red, green, blue], each 0 to 1");
  } else {
    Fail(where, "takes true, false, a number, a text or a colour [red, green, blue]");
  }
  return out;
}

// The step's keys, each known and in a step of its action's kind; its one action. The action's
// key.
const char* ReadAction(const json& step, const std::string& where, hostapp::AnswerStep& out) {
  // Must come before the loops, which iterate over and look up keys as an object has them.
  if (!step.is_object()) Fail(where, "a step is an object");
  for (const auto& item : step.items())
    if (!StepKeys().count(item.key()) && !host_gui::IsInputKey(item.key())) Fail(where, "unknown key \"" + item.key() + "\"");
  const char* actionKey = nullptr;
  // Goes through the whole table instead of stopping at the first match, so a step with both "set"
  // and "press" is reported with both keys named. The order of keys in the file plays no part; the
  // table's order decides which is named first.
  for (const auto& [key, action] : ActionKeys()) {
    if (!step.contains(key)) continue;
    if (actionKey) Fail(where, std::string("has two actions, \"") + actionKey + "\" and \"" + key + "\"");
    actionKey = key;
    out.action = action;
  }
  if (!actionKey)
    Fail(where,
         "has no action (set, press, menu, popup, close, tree, list, drop, wait, mouse, hover, key, read, layout, "
         "messageBox, popupMenu, fileRequest, pluginMessage, sceneHook, select or command)");
  // A std::string, so that the comparisons below compare characters and not the addresses of
  // literals.
  const std::string action = actionKey;
  // Keys that belong to one action only.
  const std::vector<std::pair<const char*, const char*>> owned = {
      {"value", "set"},    {"row", "tree"},           {"click", "tree"},         {"rename", "tree"},
      {"timeout", "wait"}, {"data", "pluginMessage"}, {"message", "sceneHook"}, {"container", "sceneHook"},
      {"contextMenu", "tree"}, {"column", "tree"}, {"file", "drop"}, {"asset", "drop"}, {"shader", "drop"}};
  // The table gives each key one owner, and the two exceptions widen that: "row" also goes with
  // "drop" and "list", and "click" with "list". So {"press": 5, "value": 1} fails because "value"
  // belongs to a "set" step. A key added for one action needs an entry here, or other steps would
  // accept it without using it.
  for (const auto& [key, owner] : owned)
    if (step.contains(key) && action != owner && !(key == std::string("row") && (action == "drop" || action == "list")) &&
        !(key == std::string("click") && action == "list"))
      Fail(where, std::string("\"") + key + "\" belongs to a \"" + owner + "\" step");
  if (step.contains("element") && action != "drop" && action != "press" && action != "set")
    Fail(where, "\"element\" belongs to a \"drop\", \"press\" or \"set\" step");
  return actionKey;
}

// A step on a document element's attributes (a button pressed, a value set), which names no
// dialog; false for any other step.
bool ReadElementStep(const json& step, const std::string& where, hostapp::AnswerStep& out) {
  using Action = hostapp::AnswerStep::Action;
  // Looks at the action ReadAction found and replaces it by the element variant. It has to run
  // before ReadStep asks for a dialog, since such a step has none and would fail there.
  if (out.action == Action::Press && step.contains("element")) {
    // A button of an element's description, as the attribute manager shows it: no dialog.
    if (step.contains("dialog")) Fail(where, "a press step names a \"dialog\" or a document \"element\", not both");
    out.action = Action::PressElementButton;
    out.gadget = ReadId(step.at("press"), where, "press");
    out.element = ReadText(step.at("element"), where, "element");
    if (out.element.empty()) Fail(where + ".element", "takes an element's name");
    return true;
  }
  if (out.action == Action::Set && step.contains("element")) {
    // A parameter of an element's attributes: the value in the document's form ([x, y, z],
    // {"matrix": ...}, {"link": name}, ...), checked as a document's values are.
    if (step.contains("dialog")) Fail(where, "a set step names a \"dialog\" or a document \"element\", not both");
    out.action = Action::SetElementValue;
    out.gadget = ReadId(step.at("set"), where, "set");
    out.element = ReadText(step.at("element"), where, "element");
    if (out.element.empty()) Fail(where + ".element", "takes an element's name");
    if (!step.contains("value")) Fail(where, "a set step needs a \"value\"");
    // Packs the value as a one-entry object keyed by the parameter's id, kept as JSON text: a
    // "set" of 1000 with the value [1, 2, 3] gives {"1000":[1,2,3]}. The value's form is not
    // checked here.
    out.parameters = json{{std::to_string(out.gadget), step.at("value")}}.dump();
    return true;
  }
  return false;
}

// A message the user's script sends (no dialog): a plug-in message to every plug-in with its
// data, or a message with a container to the active document's scene hook of that id; false
// for any other step.
bool ReadMessageStep(const json& step, const std::string& where, hostapp::AnswerStep& out) {
  using Action = hostapp::AnswerStep::Action;
  // Returning false leaves the step untouched, so ReadStep can chain this reader with the others
  // and go on to the next one.
  if (out.action != Action::PluginMessage && out.action != Action::SceneHookMessage) return false;
  const char* key = out.action == Action::PluginMessage ? "pluginMessage" : "sceneHook";
  for (const char* other : {"dialog", "attributes", "element"})
    if (step.contains(other)) Fail(where, std::string("a ") + key + " step names no \"" + other + "\": a script sends it");
  const json& id = step.at(key);
  // The same overflow guard as in ReadId, with the lower bound raised: 0 and negative ids fail. It
  // is written out here so that one message covers a wrong type, a wrong sign and a number that is
  // too large.
  if (!id.is_number_integer() || id.get<Int64>() <= 0 || id.get<Int64>() > std::numeric_limits<Int32>::max() ||
      (id.is_number_unsigned() && id.get<UInt64>() > static_cast<UInt64>(std::numeric_limits<Int32>::max())))
    Fail(where + "." + key, out.action == Action::PluginMessage ? "takes a message id, a whole number above 0"
                                                                : "takes a scene hook's plug-in id, a whole number above 0");
  if (out.action == Action::PluginMessage) {
    out.message = static_cast<Int32>(id.get<Int64>());
    // The data is optional. Without it messageData stays as it was constructed, which differs from
    // giving a value of 0 or false.
    if (!step.contains("data")) return true;
    const json& data = step.at("data");
    // The size test makes the object hold exactly one key, so {"int32": 1, "bool": true} matches
    // neither form and fails below.
    const bool int32 = data.is_object() && data.size() == 1 && data.contains("int32");
    const bool flag = data.is_object() && data.size() == 1 && data.contains("bool");
    // The values are given by position, so they depend on the order of AnswerValue's members.
    // {"int32": 7} becomes a Number of 7.0 with whole set; ReadId has already kept it within
    // Int32, which a double holds exactly.
    if (int32) out.messageData = hostapp::AnswerValue{hostapp::AnswerValue::Kind::Number, false,
                                                      static_cast<double>(ReadId(data.at("int32"), where + ".data", "int32", "an Int32")),
                                                      true, {}};
    else if (flag && data.at("bool").is_boolean())
      out.messageData = hostapp::AnswerValue{hostapp::AnswerValue::Kind::Bool, data.at("bool").get<bool>(), 0, false, {}};
    else
      Fail(where + ".data", "takes {\"int32\": whole number} or {\"bool\": true or false}: the value the message's data points to");
    return true;
  }
  out.sceneHook = static_cast<Int32>(id.get<Int64>());
  if (!step.contains("message")) Fail(where, "a sceneHook step needs a \"message\" (the message type, e.g. 9)");
  out.message = ReadId(step.at("message"), where, "message", "the message type");
  // A missing container counts as an empty object and is stored as "{}". An explicit null is not
  // replaced by the default and fails the check below.
  const json container = step.value("container", json::object());
  if (!container.is_object()) Fail(where + ".container", "takes an object of id → value, as a document's parameters");
  out.container = container.dump();
  return true;
}

// {"select": name}: the document's element of that name, selected as a click in its manager
// (objects, tags, materials) selects it; false for any other step.
bool ReadSelectStep(const json& step, const std::string& where, hostapp::AnswerStep& out) {
  if (out.action != hostapp::AnswerStep::Action::Select) return false;
  // "element" needs no entry here: ReadAction has already refused it for any action but drop,
  // press and set.
  for (const char* other : {"dialog", "attributes"})
    if (step.contains(other))
      Fail(where, std::string("a select step names no \"") + other + "\": it clicks the element in its manager");
  out.element = ReadText(step.at("select"), where, "select");
  if (out.element.empty()) Fail(where + ".select", "takes an element's name");
  return true;
}

// {"command": id}: the command of that id, chosen from the host's menus; false for any other
// step.
bool ReadCommandStep(const json& step, const std::string& where, hostapp::AnswerStep& out) {
  if (out.action != hostapp::AnswerStep::Action::Command) return false;
  for (const char* other : {"dialog", "attributes", "element"})
    if (step.contains(other))
      Fail(where, std::string("a command step names no \"") + other + "\": the user chooses it from the host's menus");
  // The command's id travels in the gadget field, as the other actions' numbers do. ReadId lets 0
  // and negative numbers through, hence the check that follows.
  out.gadget = ReadId(step.at("command"), where, "command", "a command's id");
  if (out.gadget <= 0) Fail(where + ".command", "takes a command's id above 0");
  return true;
}

// A tree step: the row it clicks, renames or opens the context menu of.
void ReadTreeStep(const json& step, const std::string& where, const json& argument, hostapp::AnswerStep& out) {
  // Entered with TreeClick as the action; a rename or a context menu entry changes it below, and a
  // click leaves it.
  out.gadget = ReadId(argument, where, "tree");
  if (!step.contains("row")) Fail(where, "a tree step names a \"row\"");
  out.row = ReadText(step.at("row"), where, "row");
  if (step.contains("column")) {
    out.rowColumn = ReadId(step.at("column"), where, "column", "a column's id");
    // Unlike dialog and gadget ids, column 0 is accepted, so only negative numbers are refused.
    if (out.rowColumn < 0) Fail(where + ".column", "takes a column's id, 0 or above");
  }
  const bool click = step.contains("click"), rename = step.contains("rename"), menu = step.contains("contextMenu");
  // Counts the choices present: none gives 0, "click" together with "rename" gives 2, and both
  // fail. The code below can then treat the three as exclusive.
  if (int(click) + int(rename) + int(menu) != 1)
    Fail(where, "a tree step either clicks (\"click\": true), renames (\"rename\": name) or chooses from the row's "
                "context menu (\"contextMenu\": an entry's text or id)");
  // Compares the JSON value itself, so false, 1 and "true" are all refused. A step that says
  // "click": false would otherwise click all the same.
  if (click && step.at("click") != json(true)) Fail(where + ".click", "takes true");
  if (rename) {
    out.action = hostapp::AnswerStep::Action::TreeRename;
    out.name = ReadText(step.at("rename"), where, "rename");
  }
  if (menu) {
    out.action = hostapp::AnswerStep::Action::TreeMenu;
    const json& entry = step.at("contextMenu");
    // The entry is named by its text or its id, and the field left at its default shows which was
    // not used. An empty text drops to the last branch and fails.
    if (entry.is_string() && !entry.get<std::string>().empty()) {
      out.entryText = entry.get<std::string>();
    } else if (entry.is_number_integer()) {
      out.entryId = ReadId(entry, where, "contextMenu", "an entry's id");
      if (out.entryId <= 0) Fail(where + ".contextMenu", "takes an entry's id above 0");
    } else {
      Fail(where + ".contextMenu", "takes an entry's text or id");
    }
  }
}

// A list step: the row of the list view it clicks or double-clicks, by a text the row shows.
void ReadListStep(const json& step, const std::string& where, hostapp::AnswerStep& out) {
  out.gadget = ReadId(step.at("list"), where, "list");
  if (!step.contains("row")) Fail(where, "a list step names a \"row\" (a text the row shows)");
  out.row = ReadText(step.at("row"), where, "row");
  // ReadStep returns right after this reader and never reaches its own check for stray input keys,
  // so the check is repeated here, with "double" as the one input key a list step may have.
  for (const auto& item : step.items())
    if (host_gui::IsInputKey(item.key()) && item.key() != "double")
      Fail(where, "\"" + item.key() + "\" belongs to another kind of step");
  const bool click = step.contains("click"), twice = step.contains("double");
  // Both or neither are refused, so from here on twice alone tells which key is present and which
  // one the next line must look up.
  if (click == twice) Fail(where, "a list step clicks the row (\"click\": true) or double-clicks it (\"double\": true)");
  if (step.at(click ? "click" : "double") != json(true)) Fail(where + (click ? ".click" : ".double"), "takes true");
  out.input.doubleClick = twice;
}

// {"shown": gadget, "at": [x, y], "colour": [r, g, b]}: until the user area shows the colour
// there, as a picture a thread loads appears.
void ReadWaitColour(const json& argument, const std::string& where, hostapp::AnswerStep& out) {
  // ReadWaitStep has made sure that the object holds exactly the three keys, so the lookups below
  // find them. The point is stored in the step's input fields, where ColourPointText and
  // AreaColour can take it from the same step.
  out.action = hostapp::AnswerStep::Action::WaitColour;
  out.gadget = ReadId(argument.at("shown"), where, "shown");
  const json& at = argument.at("at");
  if (!at.is_array() || at.size() != 2) Fail(where + ".at", "takes a point [x, y] in the area's coordinates");
  out.input.x = ReadId(at[0], where + ".at", "0", "a coordinate");
  out.input.y = ReadId(at[1], where + ".at", "1", "a coordinate");
  out.input.atPoint = true;
  const json& colour = argument.at("colour");
  if (!colour.is_array() || colour.size() != 3) Fail(where + ".colour", "takes [red, green, blue], each 0 to 255");
  for (int i = 0; i < 3; ++i) {
    // ReadId checks for a whole number within Int32, and the next line narrows it to 0 to 255. The
    // scale differs from the colour of a set step, whose components run from 0 to 1.
    out.colour[i] = ReadId(colour[i], where + ".colour", "component", "0 to 255");
    if (out.colour[i] < 0 || out.colour[i] > 255) Fail(where + ".colour", "takes [red, green, blue], each 0 to 255");
  }
}

// A wait: until the dialog closed, until a gadget (with a text) shows, or until a user area
// shows a colour at a point; its timeout.
void ReadWaitStep(const json& step, const std::string& where, const json& argument, hostapp::AnswerStep& out) {
  // Tested first because it is the one form a step in the attributes may use. The size of 3 keeps
  // other keys out, so a colour wait that also has a "text" does not match here and fails further
  // down.
  if (argument.is_object() && argument.size() == 3 && argument.contains("shown") && argument.contains("at") &&
      argument.contains("colour")) {
    ReadWaitColour(argument, where + ".wait", out);
  } else if (out.InAttributes()) {
    Fail(where + ".wait", "in the attributes waits for a colour: {\"shown\": gadget, \"at\": [x, y], \"colour\": [r, g, b]}");
  } else if (argument.is_object() && argument.contains("shown") &&
      argument.size() == (argument.contains("text") ? 2u : 1u)) {
    // Until a gadget shows: a window that works on a thread shows its buttons when done,
    // or (with a text) its status line once the work has answered.
    out.action = hostapp::AnswerStep::Action::WaitShown;
    out.gadget = ReadId(argument.at("shown"), where + ".wait", "shown");
    if (argument.contains("text")) out.shownText = ReadText(argument.at("text"), where + ".wait", "text");
  } else if (argument != json("closed")) {
    Fail(where + ".wait",
         "takes \"closed\" (wait until the dialog has closed) or {\"shown\": gadget} (until the gadget shows; "
         "with \"text\": until it shows that text; with \"at\": [x, y] and \"colour\": [r, g, b], until the user "
         "area shows that colour there)");
  }
  // Read after the branches above, so it applies to every form of wait. Without the key the step
  // keeps its default timeout.
  if (step.contains("timeout")) {
    const json& timeout = step.at("timeout");
    if (!timeout.is_number() || !(timeout.get<double>() > 0) || timeout.get<double>() > 3600)
      Fail(where + ".timeout", "takes seconds, above 0 and at most 3600");
    // Rounded up so that a tiny timeout does not become 0: 0.0001 seconds is 0.1 milliseconds and
    // gives 1. The upper limit of 3600 seconds gives 3600000, well within Int32.
    out.timeoutMilliseconds = static_cast<Int32>(std::ceil(timeout.get<double>() * 1000));
  }
}

// The argument of the step's action.
void ReadActionArgument(const json& step, const std::string& where, const char* actionKey, hostapp::AnswerStep& out) {
  using Action = hostapp::AnswerStep::Action;
  const json& argument = step.at(actionKey);
  // Switches on the action, which earlier readers may have changed, and not on the key. A step
  // read completely by its own reader has returned from ReadStep before this point; the empty
  // cases below stand for those actions.
  switch (out.action) {
    case Action::Set:
      out.gadget = ReadId(argument, where, "set");
      if (!step.contains("value")) Fail(where, "a set step needs a \"value\"");
      out.value = ReadValue(step.at("value"), where + ".value");
      break;
    case Action::Menu:
      // By its id, or by the text the menu shows, after the titles of its sub-menus as far as
      // needed to tell it from others ("Debug shading > User > Red").
      if (argument.is_string()) {
        // A text goes to entryText and a number to gadget, so the field that is filled shows how
        // the entry was named.
        out.entryText = ReadText(argument, where, "menu");
        if (out.entryText.empty()) Fail(where + ".menu", "takes an entry's id or text");
      } else {
        out.gadget = ReadId(argument, where, "menu");
      }
      break;
    case Action::Press:
    case Action::OpenPopup:
    case Action::Read:
    case Action::PressElementButton:
    case Action::SetElementValue:
      out.gadget = ReadId(argument, where, actionKey);
      break;
    case Action::Drop:
      out.gadget = ReadId(argument, where, "drop");
      if (step.contains("at")) break;  // a drop onto a user area: read by ReadInputStep
      // Adds up the sources named, which must come to exactly one. The branches below rely on
      // that: they test shader, asset and file in turn and take what is left to be the element.
      if (int(step.contains("element")) + int(step.contains("file")) + int(step.contains("asset")) +
              int(step.contains("shader")) !=
          1)
        Fail(where,
             "a drop step names the document's \"element\" dropped, a \"file\", an asset browser's \"asset\" or a "
             "\"shader\" dragged from a link field, one of them");
      if (step.contains("shader")) {
        // {"element": name, "parameter": id}: the link field in the element's attributes.
        const json& from = step.at("shader");
        // With both keys required and a size of 2, no third key can slip in unnoticed; the step's
        // own key check does not look inside this object.
        if (!from.is_object() || !from.contains("element") || !from.contains("parameter") || from.size() != 2)
          Fail(where + ".shader", "takes {\"element\": name, \"parameter\": id}, the link field it is dragged from");
        // The element here is the one whose link field the shader is dragged from, not an element
        // that is itself dropped. It shares the field with an element drop, and shaderParameter
        // tells the two apart.
        out.element = ReadText(from.at("element"), where + ".shader", "element");
        if (out.element.empty()) Fail(where + ".shader.element", "takes an element's name");
        out.shaderParameter = ReadId(from.at("parameter"), where + ".shader", "parameter", "a parameter id");
        break;
      }
      if (step.contains("asset")) {
        host_gui::ReadDraggedAssets(step, where, out);
        break;
      }
      if (step.contains("file")) {
        out.file = ReadText(step.at("file"), where, "file");
        if (out.file->empty()) Fail(where + ".file", "takes a file name");
        break;
      }
      out.element = ReadText(step.at("element"), where, "element");
      if (out.element.empty()) Fail(where + ".element", "takes an element's name");
      break;
    case Action::Close:
      if (argument != json(true)) Fail(where + ".close", "takes true");
      break;
    case Action::TreeClick:
    case Action::TreeRename:
    case Action::TreeMenu: ReadTreeStep(step, where, argument, out); break;
    case Action::WaitClosed: ReadWaitStep(step, where, argument, out); break;
    case Action::Layout:
      // As the user clicks the layout switch the attribute manager shows beside the GUI.
      if (argument == json("expanded")) out.layoutMode = LAYOUTMODE_MAXIMIZED;
      else if (argument == json("compact")) out.layoutMode = LAYOUTMODE_MINIMIZED;
      else Fail(where + ".layout", "takes \"compact\" or \"expanded\"");
      break;
    case Action::MessageBox: {
      const std::string answer = ReadText(argument, where, "messageBox");
      // An answer that matches no name leaves button unset, and the check after the loop turns
      // that into the failure.
      for (const auto& [name, button] : Buttons())
        if (answer == name) out.button = button;
      if (!out.button) Fail(where + ".messageBox", "takes ok, cancel, abort, retry, ignore, yes or no, not \"" + answer + "\"");
      break;
    }
    case Action::PopupMenu:
      if (argument.is_string() && !argument.get<std::string>().empty()) {
        out.entryText = argument.get<std::string>();
      } else {
        if (!argument.is_number_integer()) Fail(where + ".popupMenu", "takes an entry's id or text");
        out.entryId = ReadId(argument, where, "popupMenu");
        if (out.entryId <= 0) Fail(where + ".popupMenu", "an entry's id is above 0");
      }
      break;
    case Action::PluginMessage:     // read by ReadMessageStep
    case Action::SceneHookMessage:
    case Action::Select:            // read by ReadSelectStep
    case Action::ListClick:         // read by ReadListStep
    case Action::Command:           // read by ReadCommandStep
    case Action::WaitShown:  // read with WaitClosed's key
    case Action::WaitColour:
    case Action::Mouse:      // read by ReadInputStep
    case Action::Hover:
    case Action::Key:
    case Action::AreaDrop:
      break;
    case Action::FileRequest:
      // Null is a valid answer and means cancel: file stays unset. It has to be caught before
      // ReadText, which would refuse it as no text.
      if (argument.is_null()) break;
      out.file = ReadText(argument, where, "fileRequest");
      if (out.file->empty()) Fail(where + ".fileRequest", "takes a file name, or null to cancel");
      break;
  }
}

// Reads one step in a fixed order: the action, then where the step takes place, then what the
// action needs. The early returns matter, because each special reader handles its keys completely
// and the general code after it would ask for a dialog or refuse input keys that the reader
// allows.
hostapp::AnswerStep ReadStep(const json& step, const std::string& where) {
  hostapp::AnswerStep out;
  out.where = where;
  const char* actionKey = ReadAction(step, where, out);
  const std::string action = actionKey;
  if (step.contains("preferences")) {
    // A page of the preferences window: its parameters are set, its buttons pressed, read.
    if (action != "set" && action != "press" && action != "read")
      Fail(where, "a \"" + action + "\" step names a dialog, not \"preferences\"");
    ReadPreferences(step, out);
    ReadActionArgument(step, where, actionKey, out);
    return out;
  }
  // The readers are tried in turn and the first that returns true has filled the step. Each of
  // them tests the action first, so at most one applies; none of these steps may reach the dialog
  // check below.
  if (ReadElementStep(step, where, out) || ReadMessageStep(step, where, out) || ReadSelectStep(step, where, out) ||
      ReadCommandStep(step, where, out))
    return out;
  using Action = hostapp::AnswerStep::Action;
  if (out.action == Action::MessageBox || out.action == Action::PopupMenu || out.action == Action::FileRequest) {
    if (step.contains("dialog") || step.contains("attributes"))
      Fail(where, "a " + action + " step names no dialog: it answers what the step before opened");
  } else if (step.contains("attributes")) {
    // The actions that make sense on an attribute manager row. "layout" is in this list alone:
    // with a dialog it is refused further down.
    const std::set<std::string> rowActions = {"set",  "press", "popup", "mouse",  "hover",
                                              "key",  "read",  "wait",  "layout", "drop"};
    if (!rowActions.count(action)) Fail(where, "a \"" + action + "\" step names a dialog, not \"attributes\"");
    ReadAttributes(step, out);
  } else if ((out.action == Action::Mouse || out.action == Action::Hover) && step.at(action) == "view") {
    // The pointer in the document's view, which no dialog holds.
    if (step.contains("dialog")) Fail(where, "a step in the \"view\" names no dialog");
    if (step.contains("onto") || step.contains("double"))
      Fail(where, "a click or drag in the \"view\" takes no \"onto\" or \"double\"");
    // Set in place of a dialog, so dialogTitle and dialogId keep their defaults. TakeViewInputStep
    // is the counterpart that carries such a step out.
    out.inView = true;
  } else {
    if (out.action == Action::Layout)
      Fail(where, "a layout step names the row of the \"attributes\" whose custom GUI it switches");
    ReadDialog(step, out);
  }
  // Comes after the place has been read, since a list step needs one, and before the stray key
  // check, which would refuse its "double".
  if (out.action == Action::ListClick) {
    ReadListStep(step, where, out);
    return out;
  }
  // A button clicked with keys held (a Ctrl-click).
  if (out.action == Action::Press && step.contains("qualifiers") && !step.contains("at"))
    out.input.qualifier = host_gui::ReadHeldQualifiers(step.at("qualifiers"), where + ".qualifiers");
  // A drop at a point goes onto a user area.
  if (out.action == Action::Drop && step.contains("at")) out.action = Action::AreaDrop;
  if (out.action == Action::Mouse || out.action == Action::Hover || out.action == Action::Key ||
      out.action == Action::AreaDrop || step.contains("at") || step.contains("screen")) {
    host_gui::ReadInputStep(step, out);
    return out;
  }
  // A tree view's row dragged onto another tree view of the dialog, let go over its empty space.
  if (step.contains("row") && out.action == Action::Drop) {
    // A dragged row is read here because ReadActionArgument wants an element, a file, an asset or
    // a shader for a drop and would refuse it. gadget becomes the tree view it is dropped on, and
    // input.fromTree the one it comes from.
    if (!step.contains("from")) Fail(where, "a dropped \"row\" needs the tree view it is dragged \"from\"");
    if (step.contains("element")) Fail(where, "a drop drops a document \"element\" or a tree view's \"row\", one of them");
    out.gadget = ReadId(step.at("drop"), where, "drop");
    out.input.fromTree = ReadId(step.at("from"), where, "from");
    out.row = ReadText(step.at("row"), where, "row");
    for (const auto& item : step.items())
      if (host_gui::IsInputKey(item.key()) && item.key() != "from")
        Fail(where, "\"" + item.key() + "\" belongs to another kind of step");
    return out;
  }
  // What is left takes no pointer or key input, so any such key is an error, apart from the
  // qualifiers of a press, which were read above.
  for (const auto& item : step.items())
    if (host_gui::IsInputKey(item.key()) && !(item.key() == "qualifiers" && out.action == Action::Press))
      Fail(where, "\"" + item.key() + "\" belongs to another kind of step");
  ReadActionArgument(step, where, actionKey, out);
  return out;
}

}  // namespace

namespace hostapp {

// Names the place for messages: attributes "Cube" (parameter 1000), "Render" in quotes for a
// title, or a bare number for an id. The attributes and the preferences are asked first, because
// such steps have neither a dialog title nor a dialog id.
std::string AnswerStep::DialogName() const {
  if (InAttributes())
    return "attributes \"" + attributes.element + "\" (" +
           (attributes.port.empty() ? "parameter " + std::to_string(attributes.parameter) : "port \"" + attributes.port + "\"") +
           ")";
  if (InPreferences()) return preferences.title.empty() ? std::to_string(preferences.page) : "\"" + preferences.title + "\"";
  return dialogTitle.empty() ? std::to_string(dialogId) : "\"" + dialogTitle + "\"";
}

// Gives all the steps or none: the first failure ends the reading, its reason goes to error if the
// caller passed one, and the result is empty. An empty "steps" list is valid and gives answers
// without steps.
std::optional<DialogAnswers> DialogAnswers::Parse(const std::string& text, std::string* error) {
  // Done on the raw text before the parser sees it, so text refused for its nesting never becomes
  // a JSON value.
  if (std::string deep = JsonNestingError(text); !deep.empty()) {
    if (error) *error = std::move(deep);
    return std::nullopt;
  }
  // The false turns the parser's exceptions off; text that does not parse comes back as a
  // discarded value, which the first test in the try block reports.
  const json root = json::parse(text, nullptr, false);
  try {
    if (root.is_discarded()) throw FormatError("not valid JSON");
    if (!root.is_object()) throw FormatError("an answers file is one JSON object with \"steps\"");
    for (const auto& item : root.items())
      if (item.key() != "steps") Fail(item.key(), "unknown key (an answers file holds \"steps\")");
    const auto steps = root.find("steps");
    if (steps == root.end() || !steps->is_array()) throw FormatError("steps: a list of steps is needed");
    DialogAnswers answers;
    // The place counts from 0, so the first step is reported as "steps[0]".
    for (std::size_t i = 0; i < steps->size(); ++i)
      answers.steps_.push_back(ReadStep((*steps)[i], "steps[" + std::to_string(i) + "]"));
    return answers;
  } catch (const FormatError& e) {
    // The checks above throw FormatError with the place in the text. The second handler takes what
    // the JSON library throws itself, for example from a lookup of a missing key, so that neither
    // kind leaves this function.
    if (error) *error = e.what();
  } catch (const json::exception& e) {
    if (error) *error = e.what();
  }
  return std::nullopt;
}

std::optional<DialogAnswers> DialogAnswers::Load(const std::string& path, std::string* error) {
  // Binary mode hands the bytes to the parser unchanged, without the translation of line ends that
  // text mode does on Windows.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read the file";
    return std::nullopt;
  }
  // The extra parentheses around the first iterator keep the line from being read as the
  // declaration of a function. An empty file gives an empty text, which Parse then refuses.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(text, error);
}

}  // namespace hostapp
