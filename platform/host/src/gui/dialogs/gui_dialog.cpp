// Dialogs of the headless host: the gadget tree each dialog builds, opening and closing,
// core-message delivery to open dialogs, and the test controls that act as the user.
#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "c4d_customgui_filename.h"
#include "c4d_customguiplugin.h"
#include "c4d_gedialog.h"
#include "c4d_gui.h"
#include "c4d_registry.h"
#include "c4d_subdialog.h"
#include "c4d_thread.h"
#include "attribute_rows_internal.h"
#include "dialog_internal.h"
#include "host_testing_customguis.h"
#include "host_testing_dialogs.h"
#include "host_testing_subdialogs.h"
#include "hostapp/host_user.h"
#include "gui/userareas/user_input_internal.h"

namespace {

using hosttest::GadgetRecord;

// A gadget of a dialog: what tests read, its place in the tree and what it owns.
struct Gadget : C4DGadget {
  // Ids may repeat (both separator kinds use 0), so the tree is linked by key and not by id. Clear
  // leaves the key counter alone, so a key held from before a new layout cannot name a gadget
  // added after it.
  Int64 key = 0;        // unique within the dialog
  Int64 parentKey = 0;  // 0 at the top level
  GadgetRecord record;
  Int32 cursor = -1;    // reported edit-field cursor
  // The area belongs to whoever attached it: removing the gadget drops this pointer and deletes
  // nothing, unlike gui below.
  GeUserArea* area = nullptr;
  BaseCustomGui* gui = nullptr;
  CustomGuiData* guiOwner = nullptr;  // null for the host's own GUIs (deleted directly)
  bool guiDestroyed = false;          // a GUI with a layout of its own got BFM_DESTROY
  SubDialog* sub = nullptr;            // attached sub-dialog (not owned)
};

// Both ranges of a number gadget: min2 == max2 == 0 leaves what the user may type at the
// slider's or arrows' range.
void SetNumberRanges(GadgetRecord& record, Float min, Float max, Float step, Float min2, Float max2, bool mixed) {
  record.rangeMin = min;
  record.rangeMax = max;
  record.rangeStep = step;
  // One non-zero bound is enough to make the second range count. With 0 to 100 and both second
  // bounds 0, the user may type 0 to 100; with a second maximum of 500, the arrows stay at 0 to
  // 100 and typing reaches 0 to 500.
  const bool typed = min2 != 0.0 || max2 != 0.0;
  record.typedMin = typed ? min2 : min;
  record.typedMax = typed ? max2 : max;
  record.mixed = mixed;
}

// A dialog laid out inside the gadget of another shows in that one's window.
void ShowInWindowOf(GeDialog& inner, const GeDialog* holder, Int32 gadget);

// A dialog is told first that its window is being made (BFM_INIT, before CreateLayout); a custom
// GUI that is a dialog of its own (a sub-dialog inside its gadget) is laid out and told when
// it is set up (BFM_INIT) and when its window goes (BFM_DESTROY, once).
void SetUpDialogGui(BaseCustomGui* gui) {
  // A GUI that is no dialog has nothing to lay out and is left alone. For the others the holder is
  // recorded first, so that CreateLayout and the handlers after it can already ask for screen
  // positions.
  auto* layout = dynamic_cast<GeDialog*>(gui);
  if (!layout) return;
  ShowInWindowOf(*layout, gui->GetDialog(), gui->GetGadgetId());
  layout->CreateLayout();
  layout->InitValues();
  BaseContainer init(BFM_INIT);
  BaseContainer result;
  layout->Message(init, result);
}

// Both Close and FreeGui come through here. The mark is set before the message goes out, so a
// dialog that is closed and later cleared tells its GUI once, and a handler that leads back here
// finds nothing left to do.
void DestroyDialogGui(Gadget& gadget) {
  auto* layout = dynamic_cast<GeDialog*>(gadget.gui);
  if (!layout || gadget.guiDestroyed) return;
  gadget.guiDestroyed = true;
  BaseContainer destroy(BFM_DESTROY);
  BaseContainer result;
  layout->Message(destroy, result);
}

// User-area flag: the area receives the core messages of its dialog.
constexpr Int32 kAreaCoreMessages = 4;

// The screen the host's windows show on; a window opened without a position is centred on it.
constexpr Int32 kScreenWidth = 1920;
constexpr Int32 kScreenHeight = 1080;

// Every living dialog and the open ones, in the order of opening.
// Cleared when the registry ends at exit: a dialog that the plug-in registry frees after it
// (a command's dialog, released with its command) then has nothing to leave.
bool dialogRegistryAlive = false;

// State shared by the dialogs of the process. The mutex guards the three containers, and it is not
// recursive: code holding it must not call a dialog's handlers, since those may open or close
// dialogs and lock it again.
struct DialogRegistry {
  DialogRegistry() { dialogRegistryAlive = true; }
  ~DialogRegistry() { dialogRegistryAlive = false; }
  std::mutex mutex;
  // Plain pointers, not owned. An entry stays valid because both Close and the destructor of a
  // dialog take it out through SetOpen.
  std::vector<GeDialog*> open;
  // Scripts for coming modal dialogs, first in, first out; each modal opening uses up one.
  std::deque<std::function<void(GeDialog&)>> modalSessions;
  std::map<Int32, Int32> keyStates;
};

DialogRegistry& Registry() {
  static DialogRegistry registry;
  return registry;
}

// Compares the address without reading through it, so it can be asked about a pointer whose dialog
// may have been deleted in the meantime.
bool IsOpenDialog(const GeDialog* dialog) {
  DialogRegistry& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  return std::find(registry.open.begin(), registry.open.end(), dialog) != registry.open.end();
}

void SetOpen(GeDialog* dialog, bool open) {
  // The flag is tested before Registry() is called, because after static destruction that call
  // would hand out a registry that has ended. The flag is also false before the first use, when no
  // dialog is listed and there is nothing to take out.
  if (!open && !dialogRegistryAlive) return;
  DialogRegistry& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  // Opening a listed dialog keeps its place and closing an unlisted one does nothing, so the list
  // holds no duplicates and its order is the order of opening.
  auto it = std::find(registry.open.begin(), registry.open.end(), dialog);
  if (open && it == registry.open.end()) registry.open.push_back(dialog);
  if (!open && it != registry.open.end()) registry.open.erase(it);
}

}  // namespace

// What a dialog remembers. The gadgets lie in one flat list in the order they were added, a parent
// before its children, and the tree is read from their parent keys. Weights, sizes, origins and
// scroll positions are kept by id outside the gadgets, so they outlast a new layout; Clear does
// not touch them.
struct GeDialog::State {
  bool open = false;
  hosttest::DialogOpenRecord lastOpen;
  std::string title;
  Int32 timer = 0;
  Int32 focus = 0;
  Int32 destroyCount = 0;
  std::vector<std::unique_ptr<Gadget>> gadgets;
  std::vector<Int64> groupStack;  // keys of the groups being filled; 0 = the top level
  Int64 nextKey = 1;
  std::vector<hosttest::MenuEntryRecord> menu;
  std::vector<std::string> menuPath;  // sub-menus being filled
  std::map<Int32, BaseContainer> weights;
  std::map<Int32, std::pair<Int32, Int32>> sizes;  // visible sizes the user gave gadgets
  std::map<Int32, std::pair<Int32, Int32>> origins;  // where the user placed gadgets
  std::map<Int32, std::pair<Int32, Int32>> scrolled;  // where scroll groups were scrolled to
  Int32 dragDestination = 0;

  // A gadget holds its GUI as a plain pointer, so destroying the list alone would leak the GUIs;
  // Clear frees them first.
  ~State() { Clear(); }

  // A sub-dialog's window is the one of the dialog whose gadget shows it.
  const GeDialog* holder = nullptr;
  // The id of the holder's gadget that shows this dialog; ScreenPlace takes that gadget's origin
  // as the corner of the content.
  Int32 holderGadget = 0;

  // Whether the dialog shows on the screen, and the top-left corner of its content there.
  bool Shown() const;
  std::pair<Int32, Int32> ScreenPlace() const;

  void Clear() {
    for (auto& gadget : gadgets) FreeGui(*gadget);
    gadgets.clear();
    // The stack must hold at least the 0 of the top level, because the group calls read its last
    // element without checking for an empty stack.
    groupStack.assign(1, 0);
    menu.clear();
    menuPath.clear();
  }
  // Frees the GUI in a fixed order: it hears BFM_DESTROY while it still lives, the filter kept for
  // its address is forgotten, and then whoever made it frees it, the plug-in's data object for its
  // own GUIs and delete for the host's. The pointer is nulled, so a second call does nothing.
  static void FreeGui(Gadget& gadget) {
    if (!gadget.gui) return;
    DestroyDialogGui(gadget);
    host_gui::ForgetDescriptionFilter(gadget.gui);
    if (gadget.guiOwner)
      gadget.guiOwner->Free(gadget.gui);
    else
      delete gadget.gui;
    gadget.gui = nullptr;
  }
  // Searches from the end, so when several gadgets share an id, the one added last answers.
  Gadget* Find(Int32 id) {
    for (auto it = gadgets.rbegin(); it != gadgets.rend(); ++it)
      if ((*it)->record.id == id) return it->get();
    return nullptr;
  }
  const Gadget* Find(Int32 id) const { return const_cast<State*>(this)->Find(id); }
  // Null for key 0, since keys start at 1. Callers use that to tell the top level from a group.
  Gadget* FindKey(Int64 key) {
    for (auto& gadget : gadgets)
      if (gadget->key == key) return gadget.get();
    return nullptr;
  }
  Gadget& Add(Int32 id, const char* kind, Int32 flags, Int32 width, Int32 height) {
    auto gadget = std::make_unique<Gadget>();
    gadget->key = nextKey++;
    gadget->parentKey = groupStack.empty() ? 0 : groupStack.back();
    Gadget* parent = FindKey(gadget->parentKey);
    gadget->record.parent = parent ? parent->record.id : 0;
    // The position among the siblings is the number already there: the third child of a group gets
    // 2. After a group is flushed, counting starts at 0 again.
    gadget->record.order = static_cast<Int32>(std::count_if(
        gadgets.begin(), gadgets.end(), [&](const auto& g) { return g->parentKey == gadget->parentKey; }));
    gadget->record.id = id;
    gadget->record.kind = kind;
    gadget->record.flags = flags;
    gadget->record.width = width;
    gadget->record.height = height;
    // A tab group shows its first page until the user or the dialog picks another: its value
    // is the id of the page shown.
    if (parent && parent->record.kind == "tab" && gadget->record.kind == "group" && parent->record.value.GetInt32() == 0)
      parent->record.value = GeData(id);
    gadgets.push_back(std::move(gadget));
    // The list owns pointers, not gadgets, so this reference stays valid while more gadgets are
    // added. It ends when the gadget is removed by Clear or RemoveDescendants.
    return *gadgets.back();
  }
  // Removes every descendant of the gadget with that key.
  void RemoveDescendants(Int64 key) {
    // The set grows by whole passes until one adds nothing, which reaches any depth. For a group
    // with key 1 that holds group 2 with button 3 inside, it goes from {1} to {1, 2, 3}, and the
    // next pass ends the loop.
    std::set<Int64> doomed{key};
    for (bool grew = true; grew;) {
      grew = false;
      for (auto& gadget : gadgets)
        if (doomed.count(gadget->parentKey) && doomed.insert(gadget->key).second) grew = true;
    }
    // The starting gadget was needed only to find its children; it stays, so that it can be filled
    // again.
    doomed.erase(key);
    // GUIs are freed before their gadgets are erased, since erasing a gadget does not free the GUI
    // it points to.
    for (auto& gadget : gadgets)
      if (doomed.count(gadget->key)) FreeGui(*gadget);
    std::erase_if(gadgets, [&](const auto& g) { return doomed.count(g->key) != 0; });
  }
};

// Gives the free functions here the dialog's state. A const dialog yields a state that can be
// changed, because the constness of the owning pointer does not extend to what it points to.
GeDialog::State& DialogState(const GeDialog& dialog) { return *dialog.state_; }

// The top level is on the stack from the start, so gadgets and group calls work on a dialog that
// was not opened, as a GUI or sub-dialog shown inside another one is.
GeDialog::GeDialog() : state_(std::make_unique<State>()) {
  state_->groupStack.assign(1, 0);
}

GeDialog::~GeDialog() {
  // A dialog deleted while open leaves without calls: its derived parts are gone.
  SetOpen(this, false);
}

Bool GeDialog::CreateLayout() { return true; }
Bool GeDialog::InitValues() { return true; }
Bool GeDialog::CoreMessage(Int32, const BaseContainer&) { return true; }
Bool GeDialog::Command(Int32, const BaseContainer&) { return false; }
// False lets the window go: ClickCloseBox closes only then, and an override returns true to keep
// the window open.
Bool GeDialog::AskClose() { return false; }
void GeDialog::Timer(const BaseContainer&) {}
void GeDialog::DestroyWindow() {}

// The way from a gadget to Command: an action message carries the gadget's id, and the answer
// becomes 1 or 0. An override of Message has to pass actions on to this one, or Command is not
// called for them.
Int32 GeDialog::Message(const BaseContainer& msg, BaseContainer&) {
  if (msg.GetId() == BFM_ACTION) return Command(msg.GetInt32(BFM_ACTION_ID), msg) ? 1 : 0;
  return 0;
}

Bool GeDialog::Open(DLG_TYPE type, Int32 pluginid, Int32 xpos, Int32 ypos, Int32 defaultw, Int32 defaulth,
                    Int32 subid) {
  // Opening an open dialog succeeds and changes nothing: neither the recorded arguments nor the
  // layout are touched.
  if (state_->open) return true;
  state_->lastOpen = {type, pluginid, xpos, ypos, defaultw, defaulth, subid};
  // The gadgets of the previous opening are kept after Close so that their values can still be
  // read; they go here, before the dialog hears BFM_INIT.
  state_->Clear();
  state_->focus = 0;
  {
    BaseContainer init(BFM_INIT);
    BaseContainer result;
    Message(init, result);
  }
  // A refused layout leaves no half-built gadgets, and the dialog was not yet listed as open, so
  // no core message can have reached it through the list.
  if (!CreateLayout()) {
    state_->Clear();
    return false;
  }
  // Groups that CreateLayout left unfinished are ended here, so gadgets added later start at the
  // top level.
  state_->groupStack.assign(1, 0);
  // The dialog counts as open before InitValues runs, so InitValues and the size message can ask
  // for screen positions or close the window again.
  state_->open = true;
  SetOpen(this, true);
  InitValues();
  host_gui::LogDialogOpened(*this, pluginid, state_->title);
  {
    // The window is shown at its size.
    BaseContainer sized(BFM_SIZED);
    BaseContainer result;
    Message(sized, result);
  }
  // InitValues or the size message may have closed the window; a modal session must not start on a
  // closed dialog, and a queued script is left for the next one.
  if (!state_->open) return true;
  if (type != DLG_TYPE::MODAL && type != DLG_TYPE::MODAL_RESIZEABLE) return true;

  // The script is moved out under the lock and run after it is released, because it may open
  // further dialogs, which lock the registry themselves. A queued script goes before the host
  // user, who is asked only on the main thread.
  std::function<void(GeDialog&)> session;
  {
    DialogRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    if (!registry.modalSessions.empty()) {
      session = std::move(registry.modalSessions.front());
      registry.modalSessions.pop_front();
    }
  }
  if (session) {
    session(*this);
  } else if (hostapp::HostUser* user = GeIsMainThread() ? hostapp::CurrentHostUser() : nullptr) {
    user->RunModalSession(*this);
  }
  // A modal call returns with the window closed. If the session left it open, or there was neither
  // a script nor a user, it is closed here.
  if (state_->open) Close();
  return true;
}

// Opens without a position or size, so the corner is computed as for a window of size 0: (1920 -
// 0) / 2 = 960 across and 1080 / 2 = 540 down.
Bool GeDialog::RestoreLayout(Int32 pluginid, Int32 subid, void*) {
  return Open(DLG_TYPE::ASYNC, pluginid, -1, -1, 0, 0, subid);
}

// The open flag and the list entry go first, so a handler that calls Close again gets false and
// core messages no longer reach the dialog through the list. Then the dialog hears BFM_DESTROY,
// after it the GUIs that are dialogs, and DestroyWindow comes last, while the gadgets still exist.
Bool GeDialog::Close() {
  if (!state_->open) return false;
  state_->open = false;
  SetOpen(this, false);
  ++state_->destroyCount;
  BaseContainer destroy(BFM_DESTROY);
  BaseContainer result;
  Message(destroy, result);
  for (auto& gadget : state_->gadgets) DestroyDialogGui(*gadget);
  DestroyWindow();
  return true;
}

Bool GeDialog::IsOpen() const { return state_->open; }

namespace {

void ShowInWindowOf(GeDialog& inner, const GeDialog* holder, Int32 gadget) {
  GeDialog::State& state = DialogState(inner);
  state.holder = holder;
  state.holderGadget = gadget;
}

}  // namespace

// A dialog inside a gadget is not opened itself, so the question goes up the chain of holders
// until one is open or the chain ends.
bool GeDialog::State::Shown() const { return open || (holder && DialogState(*holder).Shown()); }

std::pair<Int32, Int32> GeDialog::State::ScreenPlace() const {
  if (holder) {
    Int32 x = 0, y = 0;
    // The gadget's origin is relative to its holder, and the holder turns it into a screen
    // position, going up further if it is held itself. A gadget at (10, 20) in a window at (760,
    // 440) puts the inner content at (770, 460).
    holder->GetItemDim(holderGadget, &x, &y, nullptr, nullptr);
    holder->Local2Screen(&x, &y);
    return {x, y};
  }
  const auto place = [](Int32 position, Int32 size, Int32 screen) {
    // A position of 0 or more is taken as it is; a negative one centres the window. A width of 400
    // on 1920 gives (1920 - 400) / 2 = 760; a width of 2500 would give a negative corner and is
    // held at 0.
    return position >= 0 ? position : std::max<Int32>((screen - std::max<Int32>(size, 0)) / 2, 0);
  };
  return {place(lastOpen.x, lastOpen.width, kScreenWidth), place(lastOpen.y, lastOpen.height, kScreenHeight)};
}

// Adds the corner of the content to the coordinates in place; either pointer may be null. A dialog
// that does not show returns false and leaves the values as they were.
Bool GeDialog::Local2Screen(Int32* x, Int32* y) const {
  if (!state_->Shown()) return false;
  const auto [left, top] = state_->ScreenPlace();
  if (x) *x += left;
  if (y) *y += top;
  return true;
}

// The inverse of Local2Screen, with the same conditions: converting there and back gives the
// starting values.
Bool GeDialog::Screen2Local(Int32* x, Int32* y) const {
  if (!state_->Shown()) return false;
  const auto [left, top] = state_->ScreenPlace();
  if (x) *x -= left;
  if (y) *y -= top;
  return true;
}

// Gadgets added from here on become children of this group until GroupEnd takes its key off the
// stack again, so the two calls must pair up.
Bool GeDialog::GroupBegin(Int32 id, Int32 flags, Int32 cols, Int32 rows, const String& title, Int32 groupflags,
                          Int32 initw, Int32 inith) {
  Gadget& group = state_->Add(id, "group", flags, initw, inith);
  group.record.columns = cols;
  group.record.rows = rows;
  group.record.groupFlags = groupflags;
  group.record.name = title.GetUtf8();
  state_->groupStack.push_back(group.key);
  return true;
}

Bool GeDialog::GroupEnd() {
  // The last entry is the top level and stays: one GroupEnd too many returns false and does not
  // empty the stack.
  if (state_->groupStack.size() <= 1) return false;
  state_->groupStack.pop_back();
  return true;
}

Bool GeDialog::GroupBorderSpace(Int32 left, Int32 top, Int32 right, Int32 bottom) {
  // Concerns the group being filled. At the top level the key is 0, which no gadget has, so the
  // call returns false outside a group.
  Gadget* group = state_->FindKey(state_->groupStack.back());
  if (!group) return false;
  const Int32 space[4] = {left, top, right, bottom};
  std::copy(space, space + 4, group->record.border);
  return true;
}

Bool GeDialog::GroupBorderNoTitle(Int32 borderstyle) {
  Gadget* group = state_->FindKey(state_->groupStack.back());
  if (!group) return false;
  group->record.style = borderstyle;
  return true;
}

Bool GeDialog::GroupSpace(Int32, Int32) { return state_->FindKey(state_->groupStack.back()) != nullptr; }

C4DGadget* GeDialog::AddStaticText(Int32 id, Int32 flags, Int32 initw, Int32 inith, const String& name,
                                   Int32 borderstyle) {
  Gadget& gadget = state_->Add(id, "static", flags, initw, inith);
  gadget.record.name = name.GetUtf8();
  // The text is stored twice: as the value, which GetString reads and SetString replaces, and as
  // the name, which keeps the text the gadget was made with.
  gadget.record.value = GeData(name);
  gadget.record.style = borderstyle;
  return &gadget;
}

C4DGadget* GeDialog::AddEditText(Int32 id, Int32 flags, Int32 initw, Int32 inith, Int32 editflags) {
  Gadget& gadget = state_->Add(id, "edit", flags, initw, inith);
  gadget.record.style = editflags;
  // Starts as an empty string and not as no value, because GetString accepts only a string and
  // would otherwise fail until the first SetString.
  gadget.record.value = GeData(String());
  return &gadget;
}

C4DGadget* GeDialog::AddMultiLineEditText(Int32 id, Int32 flags, Int32 initw, Int32 inith, Int32 style) {
  Gadget& gadget = state_->Add(id, "multiline", flags, initw, inith);
  gadget.record.style = style;
  gadget.record.value = GeData(String());
  return &gadget;
}

C4DGadget* GeDialog::AddEditNumberArrows(Int32 id, Int32 flags, Int32 initw, Int32 inith) {
  Gadget& gadget = state_->Add(id, "number", flags, initw, inith);
  gadget.record.value = GeData(Int32(0));
  return &gadget;
}

C4DGadget* GeDialog::AddEditSlider(Int32 id, Int32 flags, Int32 initw, Int32 inith) {
  Gadget& gadget = state_->Add(id, "slider", flags, initw, inith);
  gadget.record.value = GeData(Int32(0));
  return &gadget;
}

C4DGadget* GeDialog::AddColorField(Int32 id, Int32 flags, Int32 initw, Int32 inith, Int32 colorflags) {
  Gadget& gadget = state_->Add(id, "colorfield", flags, initw, inith);
  gadget.record.style = colorflags;
  gadget.record.value = GeData(Vector());
  return &gadget;
}

C4DGadget* GeDialog::AddColorChooser(Int32 id, Int32 flags, Int32 initw, Int32 inith, Int32 layoutflags,
                                     const BaseContainer& settings) {
  Gadget& gadget = state_->Add(id, "colorchooser", flags, initw, inith);
  gadget.record.style = layoutflags;
  gadget.record.settings = settings;
  gadget.record.value = GeData(Vector());
  return &gadget;
}

C4DGadget* GeDialog::AddButton(Int32 id, Int32 flags, Int32 initw, Int32 inith, const String& name) {
  Gadget& gadget = state_->Add(id, "button", flags, initw, inith);
  gadget.record.name = name.GetUtf8();
  return &gadget;
}

C4DGadget* GeDialog::AddCheckbox(Int32 id, Int32 flags, Int32 initw, Int32 inith, const String& name) {
  Gadget& gadget = state_->Add(id, "checkbox", flags, initw, inith);
  gadget.record.name = name.GetUtf8();
  gadget.record.value = GeData(false);
  return &gadget;
}

C4DGadget* GeDialog::AddComboBox(Int32 id, Int32 flags, Int32 initw, Int32 inith, Bool) {
  Gadget& gadget = state_->Add(id, "combo", flags, initw, inith);
  gadget.record.value = GeData(Int32(0));
  return &gadget;
}

C4DGadget* GeDialog::AddPopupButton(Int32 id, Int32 flags, Int32 initw, Int32 inith) {
  Gadget& gadget = state_->Add(id, "popupbutton", flags, initw, inith);
  gadget.record.value = GeData(Int32(0));
  return &gadget;
}

C4DGadget* GeDialog::AddArrowButton(Int32 id, Int32 flags, Int32 initw, Int32 inith, Int32 arrowtype) {
  Gadget& gadget = state_->Add(id, "arrow", flags, initw, inith);
  gadget.record.style = arrowtype;
  return &gadget;
}

C4DGadget* GeDialog::AddSeparatorH(Int32 initw, Int32 flags) {
  // Separators share id 0, so they cannot be told apart by id; tests see them in the list of
  // gadgets.
  return &state_->Add(0, "separator", flags, initw, 0);
}

C4DGadget* GeDialog::AddSeparatorV(Int32 inith, Int32 flags) {
  return &state_->Add(0, "separator", flags, 0, inith);
}

Bool GeDialog::TabGroupBegin(Int32 id, Int32 flags, Int32 tabtype) {
  Gadget& group = state_->Add(id, "tab", flags, 0, 0);
  group.record.style = tabtype;
  // 0 stands for no page yet. The first group added inside replaces it with its own id: a first
  // page 1001 makes the value 1001, and later pages leave it alone.
  group.record.value = GeData(Int32(0));
  state_->groupStack.push_back(group.key);
  return true;
}

Bool GeDialog::ScrollGroupBegin(Int32 id, Int32 flags, Int32 scrollflags, Int32 initw, Int32 inith) {
  // Recorded as a plain group, so LayoutFlushGroup and SetVisibleArea, which check for that kind,
  // accept it too.
  Gadget& group = state_->Add(id, "group", flags, initw, inith);
  group.record.style = scrollflags;
  state_->groupStack.push_back(group.key);
  return true;
}

Bool GeDialog::MenuFlushAll() {
  state_->menu.clear();
  state_->menuPath.clear();
  return true;
}

Bool GeDialog::MenuSubBegin(const String& title) {
  state_->menuPath.push_back(title.GetUtf8());
  return true;
}

Bool GeDialog::MenuSubEnd() {
  if (state_->menuPath.empty()) return false;
  state_->menuPath.pop_back();
  return true;
}

Bool GeDialog::MenuAddString(Int32 id, const String& text) {
  // Each entry carries a copy of the sub-menu titles that lead to it, so a flat list is enough for
  // the whole menu: an entry inside Export inside File has the path File, Export.
  state_->menu.push_back({state_->menuPath, id, text.GetUtf8(), true, false});
  return true;
}

Bool GeDialog::MenuAddSeparator() {
  state_->menu.push_back({state_->menuPath, 0, std::string(), true, false});
  return true;
}

// True only when each MenuSubBegin has been matched by a MenuSubEnd.
Bool GeDialog::MenuFinished() { return state_->menuPath.empty(); }

Bool GeDialog::MenuInitString(Int32 id, Bool enabled, Bool checked) {
  // Changes each entry with the id, in whichever sub-menu it stands. Id 0 is left out because
  // separators carry it; asking for it returns false.
  bool found = false;
  for (auto& entry : state_->menu)
    if (id != 0 && entry.id == id) {
      entry.enabled = enabled;
      entry.checked = checked;
      found = true;
    }
  return found;
}

Bool GeDialog::GroupWeightsLoad(Int32 id, const BaseContainer& weights) {
  if (!state_->Find(id)) return false;
  state_->weights[id] = weights;
  return true;
}

Bool GeDialog::GroupWeightsSave(Int32 id, BaseContainer& weights) {
  if (!state_->Find(id)) return false;
  auto it = state_->weights.find(id);
  // A group without stored weights is no failure: the caller's container is emptied and the call
  // returns true. False means only that no gadget has the id.
  weights = it == state_->weights.end() ? BaseContainer() : it->second;
  return true;
}

Bool GeDialog::GetColorRGB(Int32 colorid, Int32& r, Int32& g, Int32& b) {
  // A fixed grey ramp over the colour ids: stable, and different ids give different colours.
  const Int32 level = 64 + (colorid % 128);
  // Ids 0 to 127 give the levels 64 to 191, and the ramp repeats every 128 ids: 5 gives 64 + 5 =
  // 69, and so does 133.
  r = g = b = level;
  return true;
}

Bool GeDialog::GetItemDim(Int32 id, Int32* x, Int32* y, Int32* w, Int32* h) const {
  const Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  auto it = state_->sizes.find(id);
  const auto origin = state_->origins.find(id);
  if (x) *x = origin == state_->origins.end() ? 0 : origin->second.first;
  if (y) *y = origin == state_->origins.end() ? 0 : origin->second.second;
  Int32 width = 0, height = 0;
  // The first match decides the size: one the user gave, then the laid-out width of a user area,
  // then the window's size for a group that fills both ways. A group of that kind in a window
  // opened at 400 by 300 is 400 by 300; whatever matches none of these reports 0 by 0.
  if (it != state_->sizes.end()) {
    width = it->second.first;
    height = it->second.second;
  } else if (gadget->area && gadget->area->GetWidth() > 0) {
    // A user area without a size of its own is as large as it was laid out.
    width = gadget->area->GetWidth();
    height = gadget->area->GetHeight();
  } else if (gadget->record.kind == "group" && (gadget->record.flags & BFH_SCALEFIT) == BFH_SCALEFIT &&
             (gadget->record.flags & BFV_SCALEFIT) == BFV_SCALEFIT) {
    // A group that fills the window both ways is as large as the window opened.
    width = std::max<Int32>(state_->lastOpen.width, 0);
    height = std::max<Int32>(state_->lastOpen.height, 0);
  }
  if (w) *w = width;
  if (h) *h = height;
  return true;
}

// The visible part is the scroll position plus the gadget's size: a group of 200 by 100 scrolled
// to (0, 50) shows (0, 50) to (200, 150). Without a scroll position it starts at (0, 0).
Bool GeDialog::GetVisibleArea(Int32 id, Int32* x1, Int32* y1, Int32* x2, Int32* y2) const {
  Int32 w = 0, h = 0;
  if (!GetItemDim(id, nullptr, nullptr, &w, &h)) return false;
  const auto scrolled = state_->scrolled.find(id);
  const Int32 sx = scrolled == state_->scrolled.end() ? 0 : scrolled->second.first;
  const Int32 sy = scrolled == state_->scrolled.end() ? 0 : scrolled->second.second;
  if (x1) *x1 = sx;
  if (y1) *y1 = sy;
  if (x2) *x2 = sx + w;
  if (y2) *y2 = sy + h;
  return true;
}

Bool GeDialog::SetVisibleArea(Int32 scrollgroupid, Int32 x1, Int32 y1, Int32, Int32) {
  const Gadget* gadget = state_->Find(scrollgroupid);
  if (!gadget || gadget->record.kind != "group") return false;
  // Only the top-left corner is kept, held at 0 or above; the far corner is ignored, since
  // GetVisibleArea works it out from the group's size.
  state_->scrolled[scrollgroupid] = {std::max<Int32>(x1, 0), std::max<Int32>(y1, 0)};
  return true;
}

Bool GeDialog::SetPopup(Int32 id, const BaseContainer& menu) {
  Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  gadget->record.popup = menu;
  return true;
}

Bool GeDialog::CheckDropArea(Int32 id, const BaseContainer& msg, Bool, Bool) const {
  Int32 w = 0, h = 0;
  if (!GetItemDim(id, nullptr, nullptr, &w, &h)) return false;
  const auto origin = state_->origins.find(id);
  const Int32 ox = origin == state_->origins.end() ? 0 : origin->second.first;
  const Int32 oy = origin == state_->origins.end() ? 0 : origin->second.second;
  const Int32 x = msg.GetInt32(BFM_DRAG_SCREENX), y = msg.GetInt32(BFM_DRAG_SCREENY);
  // The near edges belong to the gadget and the far ones do not: with an origin of 10 and a width
  // of 100, x counts from 10 to 109. A gadget of size 0 therefore accepts no drop.
  return x >= ox && x < ox + w && y >= oy && y < oy + h;
}

Bool GeDialog::GetDragObject(const BaseContainer& msg, Int32* type, void** object) const {
  // Only a drag message holds these entries, which DragMessage writes. For another message the
  // call fails and the caller's variables stay unchanged.
  if (msg.GetId() != BFM_DRAGRECEIVE) return false;
  if (type) *type = msg.GetInt32(hosttest::kDragTypeEntry);
  if (object) *object = msg.GetVoid(hosttest::kDragObjectEntry);
  return true;
}

Bool GeDialog::SetDragDestination(Int32 cursor) {
  state_->dragDestination = cursor;
  return true;
}

Bool GeDialog::AddChild(Int32 id, Int32 subid, const String& child) {
  Gadget* gadget = state_->Find(id);
  // Only the two kinds that list choices take entries; another gadget returns false and stays as
  // it was.
  if (!gadget || (gadget->record.kind != "combo" && gadget->record.kind != "popupbutton")) return false;
  gadget->record.entries.emplace_back(subid, child.GetUtf8());
  return true;
}

Bool GeDialog::FreeChildren(Int32 id) {
  Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  gadget->record.entries.clear();
  if (gadget->gui) {
    // A custom GUI that lists entries gets its (now empty) list handed in.
    BaseContainer message(BFM_SETCHILDREN);
    message.SetContainer(BFM_SETCHILDREN_ENTRIES, BaseContainer());
    BaseContainer result;
    gadget->gui->Message(message, result);
  }
  return true;
}

C4DGadget* GeDialog::AddUserArea(Int32 id, Int32 flags, Int32 initw, Int32 inith) {
  return &state_->Add(id, "userarea", flags, initw, inith);
}

C4DGadget* AddSubDialog(GeDialog& dialog, Int32 id, Int32 flags, Int32 initw, Int32 inith) {
  return &DialogState(dialog).Add(id, "subdialog", flags, initw, inith);
}


// Lays the sub-dialog out at once inside its gadget. It is not opened: it gets no BFM_INIT, does
// not enter the list of open dialogs, and counts as shown while its holder is. Attaching it again
// builds its layout anew.
Bool AttachSubDialog(GeDialog& dialog, SubDialog* sub, Int32 id) {
  Gadget* gadget = DialogState(dialog).Find(id);
  if (!sub || !gadget || gadget->record.kind != "subdialog") return false;
  gadget->sub = sub;
  GeDialog::State& state = DialogState(*sub);
  // The holder is set before CreateLayout, so the sub-dialog's own code can ask for screen
  // positions while it is being built.
  ShowInWindowOf(*sub, &dialog, id);
  state.Clear();
  state.focus = 0;
  if (!sub->CreateLayout()) {
    state.Clear();
    return false;
  }
  state.groupStack.assign(1, 0);
  sub->InitValues();
  return true;
}

Bool GeDialog::AttachUserArea(GeUserArea& ua, Int32 id, Int32 userareaflags) {
  Gadget* gadget = state_->Find(id);
  if (!gadget || gadget->record.kind != "userarea") return false;
  gadget->area = &ua;
  // The flags are kept as the gadget's style; DeliverCoreMessageToGadgets later reads bit 4 from
  // there to decide whether the area hears core messages.
  gadget->record.style = userareaflags;
  // The area learns its dialog before Init and InitValues run, so those calls can already rely on
  // it.
  host_gui::SetUserAreaDialog(ua, this);
  ua.Init();
  ua.InitValues();
  host_gui::ApplyPendingLayout(ua);
  return true;
}

C4DGadget* GeDialog::AddCustomGui(Int32 id, Int32 pluginid, const String& name, Int32 flags, Int32 minw, Int32 minh,
                                  const BaseContainer& customdata) {
  BaseCustomGui* gui = nullptr;
  CustomGuiData* owner = nullptr;
  // A registered plug-in takes precedence over a host GUI with the same id. When the plug-in makes
  // none, the call fails and the host's table is not tried.
  if (BasePlugin* plugin = FindPlugin(pluginid, PLUGINTYPE_CUSTOMGUI)) {
    owner = static_cast<CustomGuiData*>(plugin->GetPluginStructure());
    gui = owner ? owner->Alloc(customdata, this, id) : nullptr;
  } else {
    gui = host_gui::CreateHostCustomGui(pluginid, customdata, this, id);
  }
  // Checked before the gadget is added, so a GUI that could not be made leaves no trace in the
  // layout. It also means a GUI cannot find its own gadget while it is being constructed.
  if (!gui) return nullptr;
  Gadget& gadget = state_->Add(id, "customgui", flags, minw, minh);
  gadget.record.name = name.GetUtf8();
  gadget.record.customGuiId = pluginid;
  gadget.record.settings = customdata;
  gadget.gui = gui;
  gadget.guiOwner = owner;
  // Comes last, because a GUI that is a dialog may ask for its position during its layout, and
  // that looks up the gadget just added.
  SetUpDialogGui(gui);
  return gui;
}

// Both the gadget's id and the GUI's type id must match, so a caller that casts the result to that
// type does not get a GUI of another type.
C4DGadget* GeDialog::FindCustomGui(Int32 id, Int32 pluginid) {
  Gadget* gadget = state_->Find(id);
  return gadget && gadget->gui && gadget->record.customGuiId == pluginid ? gadget->gui : nullptr;
}

Bool GeDialog::LayoutFlushGroup(Int32 id) {
  Gadget* group = state_->Find(id);
  if (!group || group->record.kind != "group") return false;
  state_->RemoveDescendants(group->key);
  // The emptied group becomes the one being filled, so the gadgets added next land in it without a
  // GroupBegin. LayoutChanged ends this and goes back to the top level.
  state_->groupStack.assign({0, group->key});
  return true;
}

Bool GeDialog::LayoutChanged(Int32 id) {
  Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  ++gadget->record.relayouts;
  // Ends the refilling begun by LayoutFlushGroup; without it, gadgets added later would still go
  // into that group.
  state_->groupStack.assign(1, 0);
  return true;
}

Bool GeDialog::SetTitle(const String& title) {
  state_->title = title.GetUtf8();
  return true;
}

Bool GeDialog::SetTimer(Int32 milliseconds) {
  state_->timer = std::max<Int32>(milliseconds, 0);
  return true;
}

Bool GeDialog::HideElement(Int32 id, Bool hide) {
  Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  gadget->record.visible = !hide;
  return true;
}

Bool GeDialog::Enable(Int32 id, Bool enabled) {
  Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  gadget->record.enabled = enabled;
  return true;
}

Bool GeDialog::IsEnabled(Int32 id) const {
  const Gadget* gadget = state_->Find(id);
  return gadget && gadget->record.enabled;
}

Bool GeDialog::Activate(Int32 id) {
  if (!state_->Find(id)) return false;
  state_->focus = id;
  return true;
}

Bool GeDialog::SetString(Int32 id, const String& text, Bool tristate) {
  Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  gadget->record.value = GeData(text);
  gadget->record.mixed = tristate;
  return true;
}

Bool GeDialog::SetMultiLineMode(Int32 id, Int32 mode) {
  Gadget* gadget = state_->Find(id);
  if (!gadget || gadget->record.kind != "multiline") return false;
  gadget->record.multiLineMode = mode;
  return true;
}

Bool GeDialog::GetString(Int32 id, String& text) const {
  const Gadget* gadget = state_->Find(id);
  if (!gadget || gadget->record.value.GetType() != DA_STRING) return false;
  text = gadget->record.value.GetString();
  return true;
}

Bool GeDialog::SetInt32(Int32 id, Int32 value, Int32 min, Int32 max, Int32 step, Bool tristate, Int32 min2,
                        Int32 max2) {
  Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  gadget->record.value = GeData(value);
  SetNumberRanges(gadget->record, min, max, step, min2, max2, tristate);
  // A custom GUI keeps a value of its own, so besides the record it is told the new one with a
  // message.
  if (gadget->gui) {
    BaseContainer message(BFM_SETVALUE);
    message.SetInt32(BFM_SETVALUE_VALUE, value);
    BaseContainer result;
    gadget->gui->Message(message, result);
  }
  return true;
}

Bool GeDialog::GetInt32(Int32 id, Int32& value) const {
  const Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  // The GUI's own value comes first, since the user may have changed it after the last SetInt32.
  // If the GUI reports something other than an integer, the recorded value answers.
  if (gadget->gui) {
    const GeData own = gadget->gui->GetData();
    if (own.GetType() == DA_LONG) {
      value = own.GetInt32();
      return true;
    }
  }
  if (gadget->record.value.IsNil()) return false;
  value = gadget->record.value.GetInt32();
  return true;
}

Bool GeDialog::SetFloat(Int32 id, Float value, Float min, Float max, Float step, Int32 format, Float min2, Float max2,
                        Bool tristate) {
  Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  gadget->record.value = GeData(value);
  SetNumberRanges(gadget->record, min, max, step, min2, max2, tristate);
  gadget->record.format = format;
  return true;
}

Bool GeDialog::GetFloat(Int32 id, Float& value) const {
  const Gadget* gadget = state_->Find(id);
  if (!gadget || gadget->record.value.IsNil()) return false;
  value = gadget->record.value.GetFloat();
  return true;
}

Bool GeDialog::SetBool(Int32 id, Bool value) {
  Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  gadget->record.value = GeData(value);
  // SetBool has no mixed state to pass, so a definite value ends one left from earlier.
  gadget->record.mixed = false;
  return true;
}

Bool GeDialog::GetBool(Int32 id, Bool& value) const {
  const Gadget* gadget = state_->Find(id);
  if (!gadget || gadget->record.value.IsNil()) return false;
  value = gadget->record.value.GetBool();
  return true;
}

Bool GeDialog::SetColorField(Int32 id, const Vector& color, Float brightness, Float maxbrightness, Int32) {
  Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  gadget->record.value = GeData(color);
  gadget->record.rangeMin = 0.0;
  gadget->record.rangeMax = maxbrightness;
  gadget->record.brightness = brightness;
  return true;
}

Bool GeDialog::GetColorField(Int32 id, Vector& color, Float& brightness) const {
  const Gadget* gadget = state_->Find(id);
  if (!gadget || gadget->record.value.IsNil()) return false;
  color = gadget->record.value.GetVector();
  brightness = gadget->record.brightness;
  return true;
}

Bool GeDialog::SetDefaultColor(Int32 id, Int32 colorid, const Vector& color) {
  Gadget* gadget = state_->Find(id);
  if (!gadget) return false;
  gadget->record.colors[colorid] = color;
  return true;
}

// A cursor query is answered with the position a test set, -1 before that, and is not recorded.
// Other messages are appended to the gadget's record for tests to read and get an empty answer.
GeData GeDialog::SendMessage(Int32 id, const BaseContainer& msg) {
  Gadget* gadget = state_->Find(id);
  if (!gadget) return GeData();
  if (msg.GetId() == BFM_EDITFIELD_GETCURSORPOS) return GeData(gadget->cursor);
  gadget->record.messages.push_back(msg);
  return GeData();
}

Bool GeDialog::GetInputState(Int32 askdevice, Int32 askchannel, BaseContainer& res) {
  // Another device is refused before the result container is touched.
  if (askdevice != BFM_INPUT_KEYBOARD && askdevice != BFM_INPUT_MOUSE) return false;
  Int32 value = 0;
  {
    DialogRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    auto it = registry.keyStates.find(askchannel);
    if (it != registry.keyStates.end()) value = it->second;
  }
  // The qualifier keys, a key held down and the pointer are those the user holds (the answers
  // player's step).
  const host_gui::HeldInput held = host_gui::CurrentHeldInput();
  // A key the user holds down reads as pressed even where the stored state says 0. Channels of the
  // mouse come from the stored states alone.
  if (askdevice == BFM_INPUT_KEYBOARD && held.key != 0 && askchannel == held.key) value = 1;
  res.SetId(BFM_INPUT);
  res.SetInt32(BFM_INPUT_DEVICE, askdevice);
  res.SetInt32(BFM_INPUT_CHANNEL, askchannel);
  res.SetInt32(BFM_INPUT_VALUE, value);
  res.SetInt32(BFM_INPUT_QUALIFIER, held.qualifier);
  res.SetInt32(BFM_INPUT_X, held.x);
  res.SetInt32(BFM_INPUT_Y, held.y);
  return true;
}

// ---- custom GUIs ------------------------------------------------------------------------

BaseCustomGui::BaseCustomGui(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId)
    : settings_(settings), dialog_(dialog), gadgetId_(gadgetId) {}

Bool BaseCustomGui::SetData(const GeData&) { return false; }

// A mixed value has no single content, so the GUI is handed an empty GeData for it, and the
// gadget's record keeps the mixed mark. A GUI overrides the plain SetData and so serves both
// forms.
Bool BaseCustomGui::SetData(const TriState<GeData>& value) {
  if (dialog_)
    if (Gadget* gadget = DialogState(*dialog_).Find(gadgetId_)) gadget->record.mixed = value.GetTri();
  return SetData(value.GetTri() ? GeData() : value.GetValue());
}

GeData BaseCustomGui::GetData() { return GeData(); }
Int32 BaseCustomGui::Message(const BaseContainer&, BaseContainer&) { return 0; }

// How a GUI reports a change: its dialog gets the same action message as from a plain gadget, and
// Message leads it to Command before this call returns. A GUI without a dialog reports to no one.
void BaseCustomGui::NotifyDialog(const GeData& value) {
  if (!dialog_) return;
  BaseContainer action(BFM_ACTION);
  action.SetInt32(BFM_ACTION_ID, gadgetId_);
  action.SetData(BFM_ACTION_VALUE, value);
  BaseContainer result;
  dialog_->Message(action, result);
}

Bool RegisterCustomGuiPlugin(const String& name, Int32 info, CustomGuiData* data) {
  if (!data) return false;
  PluginRegistration registration;
  registration.id = data->GetId();
  registration.type = PLUGINTYPE_CUSTOMGUI;
  registration.name = name;
  registration.info = info;
  registration.object = data;
  // The registry holds the object as an untyped pointer, so the deletion has to cast back to
  // exactly the type that was stored above.
  registration.releaseObject = [](void* object) { delete static_cast<CustomGuiData*>(object); };
  if (RegisterPlugin(std::move(registration))) return true;
  // The custom GUI is the host's from the call on: a refused one goes at once.
  delete data;
  return false;
}

void BitmapButtonCustomGui::SetImage(Int32 iconId, Bool secondState) {
  (secondState ? secondIcon_ : icon_) = iconId;
}

Bool BitmapButtonCustomGui::OpenPopup() {
  if (!popup_) return false;
  popup_();
  return true;
}

Int32 BitmapButtonCustomGui::Message(const BaseContainer& msg, BaseContainer&) {
  if (msg.GetId() != BFM_INTERACTSTART) return 0;
  // A click reports the value 1, the same as PressButton sends for a plain button.
  NotifyDialog(GeData(Int32(1)));
  return 1;
}

void QuickTabCustomGui::Select(Int32 id, Bool select) {
  // The tab has a single entry, id 0; selecting another id changes nothing, and IsSelected answers
  // false for it.
  if (id == 0) open_ = select;
}

Bool QuickTabCustomGui::IsSelected(Int32 id) const { return id == 0 && open_; }

void QuickTabCustomGui::DoLayoutChange() {
  if (GeDialog* dialog = GetDialog())
    if (Gadget* gadget = DialogState(*dialog).Find(GetGadgetId())) ++gadget->record.relayouts;
}

namespace host_gui {

BaseCustomGui* CreateHostCustomGui(Int32 pluginid, const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId) {
  for (const HostCustomGuiRow& row : HostCustomGuiTable())
    if (row.id == pluginid) return row.create(settings, dialog, gadgetId);
  return nullptr;
}

void DeliverCoreMessageToDialogs(Int32 id, const BaseContainer& msg) {
  std::vector<GeDialog*> snapshot;
  {
    DialogRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    // The list is copied so that the lock is free during the calls: a handler that opens or closes
    // a dialog locks the registry and changes the list.
    snapshot = registry.open;
  }
  // A handler may close or delete any dialog: each is checked right before its call.
  for (GeDialog* dialog : snapshot) {
    if (!IsOpenDialog(dialog)) continue;
    dialog->CoreMessage(id, msg);
    // Asked a second time because the dialog's own CoreMessage may have closed or deleted it, and
    // then its gadgets must not be touched. A dialog opened by a handler is not in the copy and
    // misses this message.
    if (IsOpenDialog(dialog)) DeliverCoreMessageToGadgets(*dialog, id, msg);
  }
  DeliverCoreMessageToDescriptionItems(id, msg);
  DeliverCoreMessageToAttributeRows(id, msg);
}

void DeliverCoreMessageToGadgets(GeDialog& dialog, Int32 id, const BaseContainer& msg) {
  // Custom GUIs that are dialogs of their own, sub-dialogs and user areas attached with
  // flag 4. A call may change the layout: each gadget is looked up again by its key.
  std::vector<Int64> keys;
  // Keys are collected and not pointers, because a handler may flush a group and free gadgets that
  // are still to come.
  for (const auto& gadget : DialogState(dialog).gadgets) keys.push_back(gadget->key);
  for (Int64 key : keys) {
    GeDialog::State& state = DialogState(dialog);
    const auto found = std::find_if(state.gadgets.begin(), state.gadgets.end(),
                                    [key](const std::unique_ptr<Gadget>& gadget) { return gadget->key == key; });
    // The gadget went away during an earlier call; the rest still get the message.
    if (found == state.gadgets.end()) continue;
    Gadget& gadget = **found;
    // Only the first matching case runs for a gadget. An area without flag 4 is passed over, while
    // a GUI that is a dialog and a sub-dialog each hear the message themselves first and then pass
    // it down to their own gadgets, to any depth.
    if (gadget.area && (gadget.record.style & kAreaCoreMessages)) {
      gadget.area->CoreMessage(id, msg);
    } else if (auto* layout = gadget.gui ? dynamic_cast<GeDialog*>(gadget.gui) : nullptr) {
      layout->CoreMessage(id, msg);
      DeliverCoreMessageToGadgets(*layout, id, msg);
    } else if (gadget.sub) {
      GeDialog* sub = gadget.sub;
      sub->CoreMessage(id, msg);
      DeliverCoreMessageToGadgets(*sub, id, msg);
    }
  }
}

void ResetDragDestination(GeDialog& dialog) { DialogState(dialog).dragDestination = 0; }

}  // namespace host_gui

// ---- calls of the GUIs' own layouts ------------------------------------------------------

Bool iCustomGui::AddChildren(Int32 id, const BaseContainer& entries) {
  if (!DialogState(*this).Find(id)) return false;
  // The container's ids become the entries' ids: the string Blue under id 3 is added as entry 3.
  // Items that are not strings are skipped.
  for (Int32 i = 0; i < entries.GetCount(); ++i) {
    const GeData* entry = entries.GetIndexData(i);
    if (entry && entry->GetType() == DA_STRING) AddChild(id, entries.GetIndexId(i), entry->GetString());
  }
  return true;
}

Bool iCustomGui::SetFilename(Int32 id, const Filename& file) {
  Gadget* gadget = DialogState(*this).Find(id);
  if (!gadget) return false;
  gadget->record.value = GeData(file);
  if (gadget->gui) gadget->gui->SetData(GeData(file));
  return true;
}

Bool iCustomGui::GetFilename(Int32 id, Filename& file) const {
  const Gadget* gadget = DialogState(*this).Find(id);
  if (!gadget) return false;
  // The GUI's value goes before the recorded one, as in GetInt32. A string is accepted as well and
  // turned into a file name; another type returns false and leaves the caller's file as it was.
  const GeData value = gadget->gui ? gadget->gui->GetData() : gadget->record.value;
  if (value.GetType() == DA_FILENAME) {
    file = value.GetFilename();
    return true;
  }
  if (value.GetType() != DA_STRING) return false;
  file = Filename(value.GetString());
  return true;
}

namespace hosttest {

Bool GadgetTypedRange(const GeDialog& dialog, Int32 id, Float& min2, Float& max2, Int32& format) {
  const Gadget* gadget = DialogState(dialog).Find(id);
  if (!gadget) return false;
  min2 = gadget->record.typedMin;
  max2 = gadget->record.typedMax;
  format = gadget->record.format;
  return true;
}

Bool GadgetShowsMixed(const GeDialog& dialog, Int32 id) {
  const Gadget* gadget = DialogState(dialog).Find(id);
  return gadget && gadget->record.mixed;
}

}  // namespace hosttest

// ---- test controls ----------------------------------------------------------------------

namespace hosttest {

// Returns copies, so a test can compare records from before and after a step even if the layout
// was rebuilt in between.
std::vector<GadgetRecord> DialogGadgets(const GeDialog& dialog) {
  std::vector<GadgetRecord> records;
  for (const auto& gadget : DialogState(dialog).gadgets) records.push_back(gadget->record);
  return records;
}

std::optional<GadgetRecord> DialogGadget(const GeDialog& dialog, Int32 id) {
  const Gadget* gadget = DialogState(dialog).Find(id);
  if (!gadget) return std::nullopt;
  return gadget->record;
}

GeUserArea* DialogUserArea(const GeDialog& dialog, Int32 id) {
  const Gadget* gadget = DialogState(dialog).Find(id);
  return gadget ? gadget->area : nullptr;
}

SubDialog* DialogSubDialog(const GeDialog& dialog, Int32 id) {
  const Gadget* gadget = DialogState(dialog).Find(id);
  return gadget ? gadget->sub : nullptr;
}

std::vector<Int32> DialogChildren(const GeDialog& dialog, Int32 groupId) {
  GeDialog::State& state = DialogState(dialog);
  const Gadget* group = groupId == 0 ? nullptr : state.Find(groupId);
  // Key 0 is the parent key of the top level, so group 0 lists the top-level gadgets; an id that
  // no gadget has does the same.
  const Int64 parentKey = group ? group->key : 0;
  std::vector<Int32> children;
  for (const auto& gadget : state.gadgets)
    if (gadget->parentKey == parentKey) children.push_back(gadget->record.id);
  return children;
}

std::string DialogTitle(const GeDialog& dialog) { return DialogState(dialog).title; }
Int32 DialogFocus(const GeDialog& dialog) { return DialogState(dialog).focus; }
Int32 DialogTimer(const GeDialog& dialog) { return DialogState(dialog).timer; }
DialogOpenRecord DialogLastOpen(const GeDialog& dialog) { return DialogState(dialog).lastOpen; }
Int32 DialogDestroyCount(const GeDialog& dialog) { return DialogState(dialog).destroyCount; }

std::vector<GeDialog*> OpenDialogs() {
  DialogRegistry& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  return registry.open;
}

// Matches the id the window was opened with. When several open windows share it, the one opened
// first is returned.
GeDialog* FindOpenDialog(Int32 pluginId) {
  for (GeDialog* dialog : OpenDialogs())
    if (DialogState(*dialog).lastOpen.pluginId == pluginId) return dialog;
  return nullptr;
}

std::vector<MenuEntryRecord> DialogMenu(const GeDialog& dialog) { return DialogState(dialog).menu; }

std::optional<MenuEntryRecord> DialogMenuEntry(const GeDialog& dialog, Int32 id) {
  for (const MenuEntryRecord& entry : DialogState(dialog).menu)
    if (entry.id == id) return entry;
  return std::nullopt;
}

BaseContainer DialogGroupWeights(const GeDialog& dialog, Int32 groupId) {
  const auto& weights = DialogState(dialog).weights;
  auto it = weights.find(groupId);
  return it == weights.end() ? BaseContainer() : it->second;
}

// Stored by id beside the gadgets, so the size can be given before the layout exists and still
// holds after it is rebuilt.
void SetGadgetSize(GeDialog& dialog, Int32 id, Int32 w, Int32 h) { DialogState(dialog).sizes[id] = {w, h}; }

void SetGadgetOrigin(GeDialog& dialog, Int32 id, Int32 x, Int32 y) { DialogState(dialog).origins[id] = {x, y}; }

BaseContainer DragMessage(Int32 x, Int32 y, Int32 type, void* object, bool finished, bool lost, Int32 qualifier) {
  BaseContainer msg(BFM_DRAGRECEIVE);
  msg.SetInt32(BFM_DRAG_SCREENX, x);
  msg.SetInt32(BFM_DRAG_SCREENY, y);
  msg.SetBool(BFM_DRAG_FINISHED, finished);
  msg.SetBool(BFM_DRAG_LOST, lost);
  msg.SetInt32(BFM_INPUT_QUALIFIER, qualifier);
  msg.SetInt32(kDragTypeEntry, type);
  msg.SetVoid(kDragObjectEntry, object);
  return msg;
}

Int32 DragOverDialog(GeDialog& dialog, Int32 x, Int32 y, Int32 type, void* object, bool finished, bool lost) {
  const BaseContainer msg = DragMessage(x, y, type, object, finished, lost);
  BaseContainer result;
  // Reset before the message, so what DialogDragDestination reports afterwards was set by this
  // drag and not by an earlier one.
  DialogState(dialog).dragDestination = 0;
  return dialog.Message(msg, result);
}

Int32 DialogDragDestination(const GeDialog& dialog) { return DialogState(dialog).dragDestination; }

namespace {

// Acts through Message and not through Command directly, so a dialog that overrides Message sees
// the action as it would from a real gadget. It does not check that the gadget exists or is
// enabled; a test that cares has to look at the record first.
Int32 SendAction(GeDialog& dialog, Int32 id, const GeData& value) {
  BaseContainer action(BFM_ACTION);
  action.SetInt32(BFM_ACTION_ID, id);
  action.SetData(BFM_ACTION_VALUE, value);
  BaseContainer result;
  return dialog.Message(action, result);
}

}  // namespace

Int32 PressButton(GeDialog& dialog, Int32 id) { return SendAction(dialog, id, GeData(Int32(1))); }

Int32 EditText(GeDialog& dialog, Int32 id, const String& text) {
  // The text is stored before the action goes out, because the handler may read the field with
  // GetString and must find the new text.
  dialog.SetString(id, text);
  return SendAction(dialog, id, GeData(text));
}

Int32 PickValue(GeDialog& dialog, Int32 id, const GeData& value) {
  // The user's value is one value: a mixed display ends.
  if (Gadget* gadget = DialogState(dialog).Find(id)) {
    gadget->record.value = value;
    gadget->record.mixed = false;
  }
  return SendAction(dialog, id, value);
}

Int32 ClickCustomGui(GeDialog& dialog, Int32 id) {
  Gadget* gadget = DialogState(dialog).Find(id);
  if (!gadget || !gadget->gui) return 0;
  BaseContainer click(BFM_INTERACTSTART);
  BaseContainer result;
  return gadget->gui->Message(click, result);
}

Bool ClickCloseBox(GeDialog& dialog) {
  // True from AskClose keeps the window open and makes this return false. Calling Close directly
  // does not ask.
  if (!dialog.IsOpen() || dialog.AskClose()) return false;
  return dialog.Close();
}

Int32 LoseFocus(GeDialog& dialog) {
  BaseContainer lost(BFM_LOSTFOCUS);
  BaseContainer result;
  return dialog.Message(lost, result);
}

void SetCursorPosition(GeDialog& dialog, Int32 id, Int32 position) {
  if (Gadget* gadget = DialogState(dialog).Find(id)) gadget->cursor = position;
}

// The state is shared by the dialogs of the process and stays until it is set again or
// ResetDialogs clears it, so a test that presses a key has to release it.
void SetKeyState(Int32 channel, Int32 value) {
  DialogRegistry& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  registry.keyStates[channel] = value;
}

// Queues what the user does in a coming modal dialog. With two scripts queued, a modal dialog
// opened from within the first session takes the second one.
void ScriptModalSession(std::function<void(GeDialog&)> session) {
  DialogRegistry& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  registry.modalSessions.push_back(std::move(session));
}

// Forgets unused scripts and key states, so one test does not leak into the next. Open dialogs
// stay open.
void ResetDialogs() {
  DialogRegistry& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  registry.modalSessions.clear();
  registry.keyStates.clear();
}

}  // namespace hosttest

namespace {
// The standard entries lead to the gadget's own operations, which the stand-in calls
// directly; an entry only needs to be there.
void StandardCustomGuiEntry() {}
}  // namespace

void FillBaseCustomGui(CustomGuiLib& library) {
  for (auto& entry : library.entries) entry = &StandardCustomGuiEntry;
}

namespace host_gui {

Int32 FocusedWindowId() {
  const std::vector<GeDialog*> open = hosttest::OpenDialogs();
  // A dialog that is closed and opened again goes to the end of the list, so the last entry is the
  // window opened most recently.
  return open.empty() ? 0 : hosttest::DialogLastOpen(*open.back()).pluginId;
}

}  // namespace host_gui
