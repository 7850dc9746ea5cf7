// The answers player's steps in user areas, delivered as the host delivers a user's input: a
// button press reaches the area's InputEvent (BFM_INPUT with the channel, the pointer in the
// dialog's coordinates and the qualifier keys) and, when the area does not take it, the
// dialog's Message; while the button is held the pointer moves along the drag, as the area's
// mouse-drag loop and GetInputState see it. A key reaches the focused gadget, then the dialog,
// then the window's keyboard shortcuts. The pointer over an area asks the area and the dialog
// for the cursor information; a drop sends the dialog the drag messages of the point.
#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answers_steps_internal.h"
#include "gui/dialogs/dialog_internal.h"
#include "c4d_baselist.h"
#include "c4d_bitmap.h"
#include "c4d_gedialog.h"
#include "c4d_general.h"
#include "c4d_gui.h"
#include "c4d_gui_text.h"
#include "c4d_registry.h"
#include "c4d_shortcuts.h"
#include "c4d_subdialog.h"
#include "c4d_treeview.h"
#include "c4d_userarea_drag.h"
#include "host_testing_dialogs.h"
#include "host_testing_gui.h"
#include "host_testing_subdialogs.h"
#include "gui/treeviews/treeview_internal.h"
#include "gui/userareas/user_input_internal.h"

namespace {

using hostapp::AnswerStep;
using Action = AnswerStep::Action;

// The pointer's place in the cursor-information request ('cinf').
constexpr Int32 kCursorInfoX = 3;
constexpr Int32 kCursorInfoY = 4;
// An area the window's layout has not sized and whose window opened without a size.
constexpr Int32 kFallbackAreaWidth = 320;
constexpr Int32 kFallbackAreaHeight = 240;
// A drag moves the pointer in steps of about this many pixels (at most kMostDragSteps).
constexpr Int32 kDragStepPixels = 4;
constexpr Int32 kMostDragSteps = 64;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string PointText(Int32 x, Int32 y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// The user area of the gadget as the window shows it: an area the layout left without a size
// takes the size the window opened with.
GeUserArea* ShownArea(const host_gui::FoundGadget& found) {
  GeDialog& owner = *found.owner;
  GeUserArea* area = hosttest::DialogUserArea(owner, found.record.id);
  if (!area || area->GetWidth() > 0) return area;
  Int32 width = 0, height = 0;
  owner.GetItemDim(found.record.id, nullptr, nullptr, &width, &height);
  if (width <= 0 || height <= 0) {
    const hosttest::DialogOpenRecord open = hosttest::DialogLastOpen(owner);
    const bool opened = open.width > 0 && open.height > 0;
    const bool requested = found.record.width > 0 && found.record.height > 0;
    width = opened ? open.width : requested ? found.record.width : kFallbackAreaWidth;
    height = opened ? open.height : requested ? found.record.height : kFallbackAreaHeight;
    hosttest::SetGadgetSize(owner, found.record.id, width, height);
    // The groups around it, which the layout left without a size as well, show it whole (a
    // scroll group's visible part is the area).
    for (std::optional<hosttest::GadgetRecord> group = hosttest::DialogGadget(owner, found.record.parent);
         group && group->kind == "group"; group = hosttest::DialogGadget(owner, group->parent)) {
      Int32 groupWidth = 0, groupHeight = 0;
      owner.GetItemDim(group->id, nullptr, nullptr, &groupWidth, &groupHeight);
      if (groupWidth <= 0 || groupHeight <= 0) hosttest::SetGadgetSize(owner, group->id, width, height);
      if (group->parent == 0) break;
    }
  }
  hosttest::LayoutUserArea(*area, width, height);
  return area;
}

// A custom GUI with a layout of its own draws in a user area of its own dialog: the pointer
// over the gadget is over that area.
std::optional<host_gui::FoundGadget> CustomGuiArea(const host_gui::FoundGadget& gadget) {
  auto* own = dynamic_cast<GeDialog*>(gadget.owner->FindCustomGui(gadget.record.id, gadget.record.customGuiId));
  if (!own) return std::nullopt;
  for (const hosttest::GadgetRecord& record : hosttest::DialogGadgets(*own))
    if (record.kind == "userarea" && record.visible && hosttest::DialogUserArea(*own, record.id))
      return host_gui::FoundGadget{own, record, {}};
  return std::nullopt;
}

struct AreaPoint {
  GeUserArea* area = nullptr;
  Int32 x = 0, y = 0;  // in the dialog's coordinates
};

// The user area the step names and its point in the dialog's coordinates, or why not.
std::optional<AreaPoint> ReachArea(const AnswerStep& step, GeDialog& dialog, const std::string& dialogName,
                                   std::optional<host_gui::FoundGadget>& found, std::string& problem) {
  found = host_gui::FindGadget(dialog, step.gadget);
  const std::string name = "gadget " + std::to_string(step.gadget) + " of " + dialogName;
  if (!found) {
    problem = "the dialog " + dialogName + " has no gadget " + std::to_string(step.gadget);
    return std::nullopt;
  }
  if (problem = host_gui::UnusableGadget(*found, name); !problem.empty()) return std::nullopt;
  if (found->record.kind == "customgui")
    if (std::optional<host_gui::FoundGadget> inner = CustomGuiArea(*found)) found = inner;
  GeUserArea* area = found->record.kind == "userarea" ? ShownArea(*found) : nullptr;
  if (!area) {
    problem = "the " + name + " is " + (found->record.kind == "userarea" ? "a user area with nothing attached" : "no user area");
    return std::nullopt;
  }
  const auto outside = [&](Int32 x, Int32 y) { return x < 0 || y < 0 || x >= area->GetWidth() || y >= area->GetHeight(); };
  for (const auto& [x, y] : {std::make_pair(step.input.x, step.input.y), std::make_pair(step.input.toX, step.input.toY)}) {
    if (!outside(x, y)) continue;
    problem = "the point " + PointText(x, y) + " lies outside the user area " + std::to_string(step.gadget) + " of " +
              dialogName + " (" + std::to_string(area->GetWidth()) + " x " + std::to_string(area->GetHeight()) + ")";
    return std::nullopt;
  }
  AreaPoint point{area, step.input.x, step.input.y};
  area->Local2Global(&point.x, &point.y);
  return point;
}

// A step whose points lie on the screen, turned into the area's (or the gadget's) own points:
// through the window's place on the screen, then the gadget's place in its dialog.
std::string FromScreen(AnswerStep& step, GeDialog& dialog, const std::string& dialogName) {
  std::optional<host_gui::FoundGadget> found = host_gui::FindGadget(dialog, step.gadget);
  if (!found) return "the dialog " + dialogName + " has no gadget " + std::to_string(step.gadget);
  if (found->record.kind == "customgui")
    if (std::optional<host_gui::FoundGadget> inner = CustomGuiArea(*found)) found = inner;
  GeUserArea* area = found->record.kind == "userarea" && found->record.visible ? ShownArea(*found) : nullptr;
  Int32 left = 0, top = 0, width = 0, height = 0;
  if (area) {
    area->Local2Global(&left, &top);
    width = area->GetWidth();
    height = area->GetHeight();
  } else {
    found->owner->GetItemDim(found->record.id, &left, &top, &width, &height);
  }
  if (!found->owner->Local2Screen(&left, &top)) return "the dialog " + dialogName + " shows nowhere on the screen";
  const auto outside = [&](Int32 x, Int32 y) { return x < left || y < top || x >= left + width || y >= top + height; };
  const std::string shown = "gadget " + std::to_string(step.gadget) + " of " + dialogName + " (on the screen from " +
                            PointText(left, top) + ", " + std::to_string(width) + " x " + std::to_string(height) + ")";
  AnswerStep::Input& input = step.input;
  std::vector<std::pair<Int32, Int32>> points = {{input.x, input.y}};
  if (input.drags) points.emplace_back(input.toX, input.toY);
  for (const auto& [x, y] : points)
    if (outside(x, y)) return "the point " + PointText(x, y) + " on the screen lies outside the " + shown;
  input.x -= left;
  input.y -= top;
  if (input.drags) {
    input.toX -= left;
    input.toY -= top;
  } else {
    input.toX = input.x;
    input.toY = input.y;
  }
  input.onScreen = false;
  return "";
}

BaseContainer InputMessage(Int32 device, Int32 channel, Int32 qualifier, Int32 x, Int32 y, bool doubleClick) {
  BaseContainer msg(BFM_INPUT);
  msg.SetInt32(BFM_INPUT_DEVICE, device);
  msg.SetInt32(BFM_INPUT_CHANNEL, channel);
  msg.SetInt32(BFM_INPUT_QUALIFIER, qualifier);
  msg.SetInt32(BFM_INPUT_VALUE, 1);
  msg.SetInt32(BFM_INPUT_X, x);
  msg.SetInt32(BFM_INPUT_Y, y);
  msg.SetBool(BFM_INPUT_DOUBLECLICK, doubleClick);
  return msg;
}

// The area takes the input first; what it leaves goes to the dialog that holds it.
void DeliverToArea(GeUserArea& area, GeDialog& owner, const BaseContainer& msg) {
  if (area.InputEvent(msg)) return;
  BaseContainer result;
  owner.Message(msg, result);
}

// Press, drag along the way, release: the area's mouse-drag loop gets the pointer's steps and
// GetInputState reports the held button at each of them, then the button up at the end.
std::string TakeMouse(const AnswerStep& step, const host_gui::FoundGadget& found, const AreaPoint& at) {
  const AnswerStep::Input& input = step.input;
  if (input.wheel != 0) {
    // A turn of the wheel is one event with the pointer resting where it is; no button is down.
    host_gui::HoldInput({input.qualifier, at.x, at.y});
    BaseContainer msg = InputMessage(BFM_INPUT_MOUSE, BFM_INPUT_MOUSEWHEEL, input.qualifier, at.x, at.y, false);
    msg.SetInt32(BFM_INPUT_VALUE, input.wheel);
    DeliverToArea(*at.area, *found.owner, msg);
    host_gui::HoldInput({0, at.x, at.y});
    return "";
  }
  const Int32 toX = input.drags ? input.toX : input.x, toY = input.drags ? input.toY : input.y;
  const Int32 steps = input.drags ? std::clamp(std::max(std::abs(toX - input.x), std::abs(toY - input.y)) / kDragStepPixels, 1, kMostDragSteps) : 0;
  std::vector<hosttest::InputStateAnswer> states;
  std::vector<std::pair<Float, Float>> deltas;
  Int32 previousX = input.x, previousY = input.y;
  for (Int32 i = 1; i <= steps; ++i) {
    const Int32 x = input.x + (toX - input.x) * i / steps, y = input.y + (toY - input.y) * i / steps;
    states.push_back({1, input.qualifier, at.x + x - input.x, at.y + y - input.y});
    deltas.emplace_back(previousX - x, previousY - y);
    previousX = x;
    previousY = y;
  }
  const Int32 endX = at.x + toX - input.x, endY = at.y + toY - input.y;
  states.push_back({0, input.qualifier, endX, endY});
  host_gui::HoldInput({input.qualifier, at.x, at.y, input.key});
  hosttest::ScriptInputStates(BFM_INPUT_MOUSE, input.button, states);
  hosttest::ScriptMouseDrag(*at.area, deltas, false);
  DeliverToArea(*at.area, *found.owner, InputMessage(BFM_INPUT_MOUSE, input.button, input.qualifier, at.x, at.y, false));
  if (input.doubleClick) {
    // The second press of a double click comes as one event of its own.
    host_gui::HoldInput({input.qualifier, at.x, at.y, input.key});
    hosttest::ScriptInputStates(BFM_INPUT_MOUSE, input.button, {{0, input.qualifier, at.x, at.y}});
    DeliverToArea(*at.area, *found.owner, InputMessage(BFM_INPUT_MOUSE, input.button, input.qualifier, at.x, at.y, true));
  }
  hosttest::ScriptMouseDrag(*at.area, {}, false);
  host_gui::HoldInput({0, endX, endY});
  return "";
}

// The pointer rests over the area: the host asks the area, then the dialog, what it shows there.
std::string TakeHover(const AnswerStep& step, const host_gui::FoundGadget& found, const AreaPoint& at) {
  host_gui::HoldInput({step.input.qualifier, at.x, at.y});
  BaseContainer info(BFM_GETCURSORINFO);
  info.SetInt32(kCursorInfoX, at.x);
  info.SetInt32(kCursorInfoY, at.y);
  BaseContainer areaResult, dialogResult;
  at.area->Message(info, areaResult);
  found.owner->Message(info, dialogResult);
  host_gui::HoldInput({0, at.x, at.y});
  return "";
}

// A click in a text field puts its text cursor before the character under the pointer (each
// kHostFontAdvance wide), after the last one past the end; the field takes the focus.
std::string TakeTextClick(const AnswerStep& step, const host_gui::FoundGadget& found) {
  const Int32 characters = host_gui::CharacterCount(host_gui::GadgetText(found.record));
  const Int32 position = std::clamp((step.input.x + kHostFontAdvance / 2) / kHostFontAdvance, 0, characters);
  hosttest::SetCursorPosition(*found.owner, found.record.id, position);
  found.owner->Activate(found.record.id);
  return "";
}

// The gadget with the keyboard focus, followed into the sub-dialogs it lies in.
std::optional<host_gui::FoundGadget> FocusedGadget(GeDialog& dialog, int depth = 0) {
  const Int32 id = hosttest::DialogFocus(dialog);
  const std::optional<hosttest::GadgetRecord> record = id ? hosttest::DialogGadget(dialog, id) : std::nullopt;
  if (!record) return std::nullopt;
  if (record->kind == "subdialog" && depth < 16)
    if (SubDialog* sub = hosttest::DialogSubDialog(dialog, id))
      if (std::optional<host_gui::FoundGadget> inner = FocusedGadget(*sub, depth + 1)) return inner;
  return host_gui::FoundGadget{&dialog, *record, {}};
}

// The first key of a two-key shortcut (Alt+W of Alt+W, D), waiting for the second.
struct KeySequence {
  Int32 key = 0, qualifier = 0, windowId = 0;
};

KeySequence& PendingSequence() {
  static KeySequence pending;  // main thread only, as the user's keys
  return pending;
}

// Whether the shortcut is set for the window's manager (own) or for every window.
bool AddressedTo(const BaseContainer& shortcut, Int32 windowId, bool own) {
  const Int32 address = shortcut.GetInt32(SHORTCUT_ADDRESS);
  return own ? address == windowId && windowId != 0 : address == 0;
}

// After the first key of a two-key shortcut the next key in the same window completes it: the
// shortcut of the window's manager, else a global one, runs its command and the key goes no
// further. Any next key ends the wait. False when the key completes nothing.
bool CompleteSequence(Int32 key, Int32 windowId) {
  const KeySequence first = std::exchange(PendingSequence(), KeySequence());
  if (first.key == 0 || first.windowId != windowId) return false;
  for (const bool own : {true, false}) {
    for (Int32 i = 0; i < GetShortcutCount(); ++i) {
      const BaseContainer shortcut = GetShortcut(i);
      if (!AddressedTo(shortcut, windowId, own) || shortcut.GetInt32(SHORTCUT_KEY) != first.key ||
          shortcut.GetInt32(SHORTCUT_QUALIFIER) != first.qualifier || shortcut.GetInt32(SHORTCUT_SECOND_KEY) != key)
        continue;
      CallCommand(shortcut.GetInt32(SHORTCUT_PLUGINID));
      return true;
    }
  }
  return false;
}

// The window's keyboard shortcut for the key, one of the window's own manager before a global
// one, runs its command; a key that begins a two-key shortcut waits for the second one.
void RunShortcut(Int32 key, Int32 qualifier, Int32 windowId) {
  bool begins = false;
  for (const bool own : {true, false}) {
    for (Int32 i = 0; i < GetShortcutCount(); ++i) {
      const BaseContainer shortcut = GetShortcut(i);
      if (!AddressedTo(shortcut, windowId, own) || shortcut.GetInt32(SHORTCUT_KEY) != key ||
          shortcut.GetInt32(SHORTCUT_QUALIFIER) != qualifier)
        continue;
      if (shortcut.GetInt32(SHORTCUT_SECOND_KEY) == 0) {
        CallCommand(shortcut.GetInt32(SHORTCUT_PLUGINID));
        return;
      }
      begins = true;
    }
  }
  if (begins) PendingSequence() = {key, qualifier, windowId};
}

std::string TakeKey(const AnswerStep& step, GeDialog& dialog, const std::string& dialogName) {
  const AnswerStep::Input& input = step.input;
  std::optional<host_gui::FoundGadget> target;
  if (input.inGadget) {
    target = host_gui::FindGadget(dialog, input.inGadget);
    if (!target) return "the dialog " + dialogName + " has no gadget " + std::to_string(input.inGadget);
    if (std::string unusable =
            host_gui::UnusableGadget(*target, "gadget " + std::to_string(input.inGadget) + " of " + dialogName);
        !unusable.empty())
      return unusable;
    target->owner->Activate(input.inGadget);  // the click that gives it the focus
  } else {
    target = FocusedGadget(dialog);
  }
  const Int32 windowId = hosttest::DialogLastOpen(dialog).pluginId;
  if (CompleteSequence(input.key, windowId)) return "";
  const host_gui::HeldInput pointer = host_gui::CurrentHeldInput();
  host_gui::HoldInput({input.qualifier, pointer.x, pointer.y});
  const BaseContainer msg = InputMessage(BFM_INPUT_KEYBOARD, input.key, input.qualifier, pointer.x, pointer.y, false);
  bool taken = false;
  BaseContainer result;
  if (target && target->record.kind == "userarea") {
    if (GeUserArea* area = ShownArea(*target)) taken = area->InputEvent(msg);
  } else if (target && target->record.kind == "customgui" && target->record.customGuiId == CUSTOMGUI_TREEVIEW) {
    if (auto* tree = static_cast<TreeViewCustomGui*>(target->owner->FindCustomGui(target->record.id, CUSTOMGUI_TREEVIEW)))
      taken = host_gui::TreeViewKeyArea(*tree).Message(msg, result) != 0;
  }
  // The window hears every key, also one its gadget took; what neither takes is a shortcut.
  taken = dialog.Message(msg, result) != 0 || taken;
  if (!taken) RunShortcut(input.key, input.qualifier, windowId);
  host_gui::HoldInput({0, pointer.x, pointer.y});
  return "";
}

// The drag type of a file that is no picture (DRAGTYPE_FILES is a picture's).
constexpr Int32 kDragTypeFileName = 205;

struct AtomArrayDeleter {
  void operator()(AtomArray* array) const { AtomArray::Free(array); }
};

// The drag messages of the point reach the area's dialog: moving, then let go. Whether the
// dialog took the drop.
bool DeliverDrop(const host_gui::FoundGadget& found, const AreaPoint& at, Int32 type, void* object, Int32 qualifier) {
  host_gui::HoldInput({qualifier, at.x, at.y});
  BaseContainer result;
  host_gui::ResetDragDestination(*found.owner);
  found.owner->Message(hosttest::DragMessage(at.x, at.y, type, object, false, false, qualifier), result);
  const Int32 cursor = hosttest::DialogDragDestination(*found.owner);
  const Int32 taken = found.owner->Message(hosttest::DragMessage(at.x, at.y, type, object, true, false, qualifier), result);
  host_gui::HoldInput({0, at.x, at.y});
  // A dialog that showed the drop-possible cursor while the drag moved takes the drop, whatever
  // it answers to the drop itself (a handler may make its nodes and pass the message on).
  return taken != 0 || (cursor != 0 && cursor != MOUSE_FORBIDDEN);
}

std::string TakeAreaDrop(const AnswerStep& step, GeDialog& dialog, const std::string& dialogName,
                         const host_gui::FoundGadget& found, const AreaPoint& at) {
  Int32 type = 0;
  void* object = nullptr;
  std::unique_ptr<AtomArray, AtomArrayDeleter> elements;
  TreeViewCustomGui* tree = nullptr;
  Filename dropped;
  maxon::BaseArray<maxon::Url> assets;
  std::string dragged;
  if (step.input.fromTree) {
    const std::optional<host_gui::FoundGadget> from = host_gui::FindGadget(dialog, step.input.fromTree);
    tree = from && from->record.customGuiId == CUSTOMGUI_TREEVIEW
               ? static_cast<TreeViewCustomGui*>(from->owner->FindCustomGui(step.input.fromTree, CUSTOMGUI_TREEVIEW))
               : nullptr;
    if (!tree) return "the gadget " + std::to_string(step.input.fromTree) + " of " + dialogName + " is no tree view";
    const std::vector<hosttest::TreeRow> rows = hosttest::TreeViewRows(*tree);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const hosttest::TreeRow& r) { return r.name == step.row; });
    if (row == rows.end()) {
      std::string names;
      for (const hosttest::TreeRow& r : rows) names += (names.empty() ? "" : ", ") + Quoted(r.name);
      return "the tree view " + std::to_string(step.input.fromTree) + " of " + dialogName + " shows no row " +
             Quoted(step.row) + " (rows: " + (names.empty() ? "none" : names) + ")";
    }
    const host_gui::TreeRowDrag drag = host_gui::StartTreeRowDrag(*tree, static_cast<Int32>(row - rows.begin()));
    if (drag.type == 0) return "the row " + Quoted(step.row) + " of the tree view " + std::to_string(step.input.fromTree) + " cannot be dragged";
    type = drag.type;
    object = drag.object;
    dragged = "the row " + Quoted(step.row);
  } else if (!step.assets.empty()) {
    std::string problem;
    const host_gui::AssetDragStart start = host_gui::GetAssetDragStart();
    if (!start) return "the host has no asset browser to drag assets from";
    if (!start(step.assets, assets, problem)) return problem;
    type = DRAGTYPE_FILE_REFERENCES;
    object = &assets;
    for (const std::string& name : step.assets) dragged += (dragged.empty() ? "the asset " : " and ") + Quoted(name);
  } else if (step.file) {
    // A file dragged from the system's file browser: the host drags a picture's file as an
    // image file name, any other as a file name.
    dropped = Filename(String(step.file->c_str()));
    type = host_gui::FileDragType(*step.file);
    object = &dropped;
    dragged = "the file " + Quoted(*step.file);
  } else {
    const std::vector<BaseList2D*> named = host_gui::NamedElements(step.element);
    if (named.empty()) return host_gui::NoElementNamed(step.element);
    // The managers drag the element as an array of elements.
    elements.reset(AtomArray::Alloc());
    elements->Append(named.front());
    type = DRAGTYPE_ATOMARRAY;
    object = elements.get();
    dragged = Quoted(step.element);
  }
  const bool taken = DeliverDrop(found, at, type, object, step.input.qualifier);
  if (tree) host_gui::EndTreeRowDrag(*tree, object);
  if (!taken)
    return "the user area " + std::to_string(step.gadget) + " of " + dialogName + " does not take " + dragged + " at " +
           PointText(step.input.x, step.input.y);
  return "";
}

}  // namespace

namespace host_gui {

namespace {
AssetDragStart& TheAssetDragStart() {
  static AssetDragStart start = nullptr;
  return start;
}
}  // namespace

void SetAssetDragStart(AssetDragStart start) { TheAssetDragStart() = start; }
AssetDragStart GetAssetDragStart() { return TheAssetDragStart(); }

std::string TakeInputStep(const AnswerStep& given, GeDialog& dialog, const std::string& dialogName) {
  if (given.action == Action::Key) return TakeKey(given, dialog, dialogName);
  AnswerStep step = given;
  if (step.input.onScreen)
    if (std::string problem = FromScreen(step, dialog, dialogName); !problem.empty()) return problem;
  EndKeySequence();  // the pointer's input ends a two-key shortcut's wait
  if (step.action == Action::Mouse) {
    const std::optional<FoundGadget> field = FindGadget(dialog, step.gadget);
    if (field && (field->record.kind == "edit" || field->record.kind == "multiline") && field->record.visible &&
        field->record.enabled && step.input.button == BFM_INPUT_MOUSELEFT && !step.input.drags && step.input.x >= 0)
      return TakeTextClick(step, *field);
  }
  std::optional<FoundGadget> found;
  std::string problem;
  const std::optional<AreaPoint> at = ReachArea(step, dialog, dialogName, found, problem);
  if (!at) return problem;
  switch (step.action) {
    case Action::Mouse: return TakeMouse(step, *found, *at);
    case Action::Hover: return TakeHover(step, *found, *at);
    case Action::AreaDrop: return TakeAreaDrop(step, dialog, dialogName, *found, *at);
    default: return "";
  }
}

std::string DropOnArea(GeDialog& dialog, const std::string& dialogName, Int32 gadget, Int32 x, Int32 y, Int32 type,
                       void* object, const std::string& dragged) {
  AnswerStep at;
  at.action = Action::AreaDrop;
  at.gadget = gadget;
  at.input.x = at.input.toX = x;
  at.input.y = at.input.toY = y;
  std::optional<FoundGadget> found;
  std::string problem;
  const std::optional<AreaPoint> point = ReachArea(at, dialog, dialogName, found, problem);
  if (!point) return problem;
  if (!DeliverDrop(*found, *point, type, object, 0))
    return "the user area " + std::to_string(gadget) + " of " + dialogName + " does not take " + dragged + " at " +
           PointText(x, y);
  return "";
}

Int32 FileDragType(const std::string& file) {
  const std::string suffix = std::filesystem::path(file).extension().string();
  return GetImageFilterForSuffix(suffix.empty() ? suffix : suffix.substr(1)) ? DRAGTYPE_FILES : kDragTypeFileName;
}

void EndKeySequence() { PendingSequence() = KeySequence(); }

Int32 CharacterCount(const std::string& text) {
  Int32 characters = 0;
  for (const unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++characters;  // lead bytes only
  return characters;
}

std::string AreaColour(const AnswerStep& step, GeDialog& dialog, const std::string& dialogName, Int32 rgb[3]) {
  std::optional<host_gui::FoundGadget> found;
  std::string problem;
  const std::optional<AreaPoint> at = ReachArea(step, dialog, dialogName, found, problem);
  if (!at) return problem;
  hosttest::RedrawUserArea(*at->area);
  hosttest::UserAreaPixel(*at->area, step.input.x, step.input.y, rgb[0], rgb[1], rgb[2]);
  return "";
}

std::string ColourText(const Int32 rgb[3]) {
  return "(" + std::to_string(rgb[0]) + ", " + std::to_string(rgb[1]) + ", " + std::to_string(rgb[2]) + ")";
}

std::string ColourPointText(const AnswerStep& step) { return PointText(step.input.x, step.input.y); }

std::string ReadGadget(const AnswerStep& step, GeDialog& dialog, const std::string& dialogName) {
  const std::optional<FoundGadget> found = FindGadget(dialog, step.gadget);
  const std::string name = "gadget " + std::to_string(step.gadget) + " of " + dialogName;
  if (step.input.atPoint) {
    // A picture: the colour the user sees at the point.
    Int32 rgb[3] = {0, 0, 0};
    if (std::string problem = AreaColour(step, dialog, dialogName, rgb); !problem.empty()) return problem;
    ApplicationOutput("host: the @ shows the colour @ at @", name, ColourText(rgb), PointText(step.input.x, step.input.y));
    return "";
  }
  if (!found) return "the dialog " + dialogName + " has no gadget " + std::to_string(step.gadget);
  if (!found->record.visible) return host_gui::UnusableGadget(*found, name);
  // A bitmap button shows its icon (a toggle's second icon while it is on).
  if (found->record.kind == "customgui" && found->record.customGuiId == CUSTOMGUI_BITMAPBUTTON)
    if (auto* button = dynamic_cast<BitmapButtonCustomGui*>(found->owner->FindCustomGui(found->record.id, CUSTOMGUI_BITMAPBUTTON))) {
      const Int32 icon = button->GetToggleState() && button->GetImage(true) ? button->GetImage(true) : button->GetImage();
      if (icon != 0) {
        ApplicationOutput("host: the @ shows the icon @", name, icon);
        return "";
      }
    }
  // A tree view shows its visible rows, one a line, each indented two spaces per level.
  std::string shown = GadgetText(found->record);
  if (found->record.kind == "customgui" && found->record.customGuiId == CUSTOMGUI_TREEVIEW)
    if (auto* tree = static_cast<TreeViewCustomGui*>(found->owner->FindCustomGui(step.gadget, CUSTOMGUI_TREEVIEW))) {
      shown.clear();
      for (const hosttest::TreeRow& row : hosttest::TreeViewRows(*tree))
        shown += (shown.empty() ? "" : "\n") + std::string(2 * static_cast<std::size_t>(row.depth), ' ') + row.name;
    }
  // One line: the text's line breaks as \n.
  std::string text;
  for (const char c : shown) text += c == '\n' ? std::string("\\n") : std::string(1, c);
  ApplicationOutput("host: the @ shows \"@\"", name, text);
  return "";
}

}  // namespace host_gui
