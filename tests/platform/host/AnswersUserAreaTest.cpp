// Answers-file steps in user areas: how the player delivers a press, a drag, the pointer at
// rest, a key and a drop to the area and its dialog, and the reader's errors for them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "c4d.h"
#include "c4d_shortcuts.h"
#include "c4d_userarea_drag.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "host_testing_gui.h"
#include "hostapp/answers_player.h"
#include "hostapp/dialog_answers.h"

namespace answers_user_area_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using hostapp::AnswerStep;
using hostapp::DialogAnswers;

// The JSON steps below spell these gadget ids as the literals 10 and 11, so a change here must be
// carried into the step strings.
constexpr Int32 kArea = 10;
constexpr Int32 kField = 11;
// Expected error texts contain this id as "(777101)", and the shortcuts carry it as their address,
// which ties them to this window.
constexpr Int32 kWindowId = 777101;
// The two shortcut tests register a command under an id each; TearDown resets the shortcuts but
// has no step that unregisters a command.
constexpr Int32 kShortcutCommand = 777102;
constexpr Int32 kSequenceCommand = 777103;

// An area that keeps the left button's presses and drags and leaves the rest to its dialog.
class RecordingArea : public GeUserArea {
 public:
  // Returning false hands the event on to the dialog, returning true keeps it. Keys are noted and
  // still passed on, so one key can appear both in keys and in the window's inputs.
  Bool InputEvent(const BaseContainer& msg) override {
    if (msg.GetInt32(BFM_INPUT_DEVICE) == BFM_INPUT_KEYBOARD) {
      keys.push_back(msg.GetInt32(BFM_INPUT_CHANNEL));
      return false;
    }
    // The right button and the wheel leave here unrecorded, which is why the tests look for them
    // in the window's inputs.
    if (msg.GetInt32(BFM_INPUT_CHANNEL) != BFM_INPUT_MOUSELEFT) return false;
    Int32 x = msg.GetInt32(BFM_INPUT_X), y = msg.GetInt32(BFM_INPUT_Y);
    // Converts in place from the window's coordinates: with the origin (20, 30), (25, 36) becomes
    // (5, 6). It has to come before the press is recorded and the drag started, as both use the
    // local values.
    Global2Local(&x, &y);
    presses.push_back({x, y, msg.GetInt32(BFM_INPUT_QUALIFIER)});
    MouseDragStart(BFM_INPUT_MOUSELEFT, x, y, 0);
    Float dx = 0, dy = 0;
    // MouseDrag reports a movement as the old position minus the new one, so the deltas are
    // subtracted. From (5, 6) to (45, 26) they add up to (-40, -20), which brings x to 45 and y to
    // 26.
    while (MouseDrag(&dx, &dy, nullptr) == MOUSEDRAGRESULT_CONTINUE) {
      x -= static_cast<Int32>(dx);
      y -= static_cast<Int32>(dy);
      BaseContainer keys;
      // Read while the drag is still going on, so this shows the keys held at that moment rather
      // than the qualifier of the press message. A later round overwrites an earlier one.
      GetInputState(BFM_INPUT_KEYBOARD, BFM_INPUT_CHANNEL, keys);
      heldDuringDrag = keys.GetInt32(BFM_INPUT_QUALIFIER);
    }
    MouseDragEnd();
    // A plain click gets an entry here too, equal to its press if no movement was reported.
    dragEnds.push_back({x, y, 0});
    return true;
  }
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override {
    // Ids 3 and 4 carry the pointer's x and y. They are stored without Global2Local, so a pointer
    // at [100, 50] in the area is noted with x = 120.
    if (msg.GetId() == BFM_GETCURSORINFO) cursorInfos.push_back({msg.GetInt32(3), msg.GetInt32(4), 0});
    return GeUserArea::Message(msg, result);
  }
  // The qualifier is filled in for presses; dragEnds and cursorInfos store 0 there.
  struct Event {
    Int32 x, y, qualifier;
  };
  std::vector<Event> presses, dragEnds, cursorInfos;
  std::vector<Int32> keys;
  // Stays -1 until a drag loop runs a round, which tells "no movement seen" from 0, a drag with no
  // key held.
  Int32 heldDuringDrag = -1;
};

// A window with the area at (20, 30) of its own coordinates and a text field; it records the
// input its area leaves it, the cursor requests and the drags over it, and takes drops of
// element arrays.
class AreaWindow : public GeDialog {
 public:
  static constexpr Int32 kDragFileName = 205, kDropCursor = 19;
  Bool CreateLayout() override {
    SetTitle(String("Area"));
    AddUserArea(kArea, 0, 0, 0);
    AttachUserArea(area, kArea);
    AddEditText(kField, 0, 100, 10);
    // The focus starts in the text field, so a key step without "in" bypasses the area until
    // something moves the focus. The shortcut test relies on this: its first 'L' is absent from
    // the area's keys.
    Activate(kField);
    return true;
  }
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override {
    switch (msg.GetId()) {
      // Page Down is the one channel the window claims. Other input is answered with false, which
      // leaves a key free to run a shortcut.
      case BFM_INPUT: inputs.push_back(msg); return msg.GetInt32(BFM_INPUT_CHANNEL) == KEY_PGDOWN;
      case BFM_GETCURSORINFO: cursorInfos.push_back(msg); break;
      case BFM_DRAGRECEIVE: {
        // Recorded before anything is decided, so the list holds the moving messages and the final
        // one, whether the drop is taken or not.
        drags.push_back(msg);
        Int32 type = 0;
        void* object = nullptr;
        // What object points to depends on type, so the cast to AtomArray must stay behind the
        // type check.
        GetDragObject(msg, &type, &object);
        // This does not wait for the release: dropped is set as soon as an element moves over the
        // area. To prove a release, a test has to look at BFM_DRAG_FINISHED in drags.
        if (type == DRAGTYPE_ATOMARRAY && CheckDropArea(kArea, msg, true, true))
          dropped = static_cast<AtomArray*>(object)->GetIndex(0);
        // A picture shows the drop-possible cursor, any other file the forbidden one; either
        // drop itself is passed on unanswered, as a handler that made its nodes may do.
        if (type == DRAGTYPE_FILES || type == kDragFileName) {
          if (!msg.GetBool(BFM_DRAG_FINISHED)) return SetDragDestination(type == DRAGTYPE_FILES ? kDropCursor : MOUSE_FORBIDDEN);
          return 0;
        }
        // An element array is accepted even when it is outside the area; dropped then keeps its
        // former value.
        return type == DRAGTYPE_ATOMARRAY;
      }
      default: break;
    }
    return GeDialog::Message(msg, result);
  }
  RecordingArea area;
  std::vector<BaseContainer> inputs, cursorInfos, drags;
  // Borrowed from the dragged array, while the document owns the element. Compare it before
  // HostTestResetDocuments runs.
  C4DAtom* dropped = nullptr;
};

class RanCommand : public CommandData {
 public:
  Bool Execute(BaseDocument*, GeDialog*) override {
    ++runs;
    return true;
  }
  // One counter for both registered commands, and it outlives a test within the process, so the
  // tests set it to 0 before they play their steps.
  static inline int runs = 0;
};

// GoogleTest builds a new fixture for each test, so the window's records start empty. The host's
// dialogs, input states and shortcuts live outside the fixture and are reset by hand.
class AnswersUserArea : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::ResetDialogs();
    hosttest::ResetInputStates();
    // The position -1, -1 centres the window, which the screen test counts on: (1920 - 400) / 2 =
    // 760 and (1080 - 300) / 2 = 390.
    window.Open(DLG_TYPE::ASYNC, kWindowId, -1, -1, 400, 300);
    // The window's gadget and the area itself are given the same origin, and the two calls must
    // stay equal. Expected dialog coordinates are a step's point plus (20, 30), and the area's own
    // conversion takes that off again.
    hosttest::SetGadgetOrigin(window, kArea, 20, 30);
    hosttest::SetUserAreaOrigin(window.area, 20, 30);
  }
  void TearDown() override {
    window.Close();
    hosttest::ResetDialogs();
    hosttest::ResetInputStates();
    hosttest::ResetShortcuts();
  }
  // Takes one or more step objects separated by commas, without the array's brackets. An empty
  // result means that both reading and playing succeeded; otherwise it is the message of whichever
  // failed.
  std::string Play(const std::string& steps) {
    std::string error;
    std::optional<DialogAnswers> answers = DialogAnswers::Parse("{\"steps\": [" + steps + "]}", &error);
    // A reading error returns before a player exists, so no step has touched the window by then.
    if (!answers) return error;
    hostapp::AnswersPlayer player(std::move(*answers));
    player.Play();
    return player.Error();
  }
  AreaWindow window;
};

TEST_F(AnswersUserArea, ADragPressesInTheAreaMovesWithTheKeysHeldAndLetsGoAtTheEnd) {
  // The right click comes second and names no qualifiers, so the state checked at the end is its
  // own: [7, 8] plus the origin gives (27, 38), not the place where the drag ended.
  ASSERT_EQ(Play(R"({"dialog": "Area", "mouse": 10, "at": [5, 6], "to": [45, 26], "qualifiers": ["shift", "alt"]},
                    {"dialog": "Area", "mouse": 10, "at": [7, 8], "button": "right"})"),
            "");
  // The area laid out at the window's size; the press in its own coordinates.
  EXPECT_EQ(window.area.GetWidth(), 400);
  ASSERT_EQ(window.area.presses.size(), 1u);
  EXPECT_EQ(window.area.presses[0].x, 5);
  EXPECT_EQ(window.area.presses[0].y, 6);
  EXPECT_EQ(window.area.presses[0].qualifier, QSHIFT | QALT);
  EXPECT_EQ(window.area.heldDuringDrag, QSHIFT | QALT);
  ASSERT_EQ(window.area.dragEnds.size(), 1u);
  EXPECT_EQ(window.area.dragEnds[0].x, 45);
  EXPECT_EQ(window.area.dragEnds[0].y, 26);
  // The right button the area leaves reaches the dialog, in the dialog's coordinates.
  ASSERT_EQ(window.inputs.size(), 1u);
  EXPECT_EQ(window.inputs[0].GetInt32(BFM_INPUT_CHANNEL), BFM_INPUT_MOUSERIGHT);
  EXPECT_EQ(window.inputs[0].GetInt32(BFM_INPUT_X), 27);
  EXPECT_EQ(window.inputs[0].GetInt32(BFM_INPUT_Y), 38);
  // Afterwards the keys are up and the pointer rests where the step let go.
  BaseContainer state;
  ASSERT_TRUE(GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, state));
  EXPECT_EQ(state.GetInt32(BFM_INPUT_VALUE), 0);
  EXPECT_EQ(state.GetInt32(BFM_INPUT_QUALIFIER), 0);
  EXPECT_EQ(state.GetInt32(BFM_INPUT_X), 27);
  EXPECT_EQ(state.GetInt32(BFM_INPUT_Y), 38);
}

TEST_F(AnswersUserArea, AWheelTurnIsOneEventWithItsValueAndNoButtonDown) {
  ASSERT_EQ(Play(R"({"dialog": "Area", "mouse": 10, "at": [5, 6], "wheel": -120, "qualifiers": ["alt"]})"), "");
  EXPECT_TRUE(window.area.presses.empty());
  // The area sees the wheel first and declines it, so the window gets the event, with [5, 6]
  // turned into (25, 36) and the sign of the value kept.
  ASSERT_EQ(window.inputs.size(), 1u);
  EXPECT_EQ(window.inputs[0].GetInt32(BFM_INPUT_CHANNEL), BFM_INPUT_MOUSEWHEEL);
  EXPECT_EQ(window.inputs[0].GetInt32(BFM_INPUT_VALUE), -120);
  EXPECT_EQ(window.inputs[0].GetInt32(BFM_INPUT_QUALIFIER), QALT);
  EXPECT_EQ(window.inputs[0].GetInt32(BFM_INPUT_X), 25);
  EXPECT_EQ(window.inputs[0].GetInt32(BFM_INPUT_Y), 36);
}

// A point on the screen is found in the window where it shows: centred on the 1920 x 1080
// screen, the 400 x 300 window starts at (760, 390) and its area at (780, 420).
TEST_F(AnswersUserArea, APointOnTheScreenReachesTheAreaWhereTheWindowShowsIt) {
  // With "screen" given, "to" is a screen point as well: (785, 426) less (780, 420) is (5, 6), and
  // (825, 446) is (45, 26). The hover lands on (100, 50) in the area, which is (120, 80) for the
  // dialog.
  ASSERT_EQ(Play(R"({"dialog": "Area", "mouse": 10, "screen": [785, 426], "to": [825, 446]},
                    {"dialog": "Area", "hover": 10, "screen": [880, 470]})"),
            "");
  ASSERT_EQ(window.area.presses.size(), 1u);
  EXPECT_EQ(std::make_pair(window.area.presses[0].x, window.area.presses[0].y), std::make_pair(5, 6));
  ASSERT_EQ(window.area.dragEnds.size(), 1u);
  EXPECT_EQ(std::make_pair(window.area.dragEnds[0].x, window.area.dragEnds[0].y), std::make_pair(45, 26));
  ASSERT_EQ(window.cursorInfos.size(), 1u);
  EXPECT_EQ(std::make_pair(window.cursorInfos[0].GetInt32(3), window.cursorInfos[0].GetInt32(4)), std::make_pair(120, 80))
      << "the dialog's coordinates";
  // x = 779 is one pixel left of the area's edge at 780, so this pins the lower bound.
  EXPECT_NE(Play(R"({"dialog": "Area", "mouse": 10, "screen": [779, 426]})")
                .find("the point (779, 426) on the screen lies outside the gadget 10 of \"Area\" (777101) (on the screen "
                      "from (780, 420), 400 x 300)"),
            std::string::npos);
}

TEST_F(AnswersUserArea, ThePointerAtRestAsksTheAreaAndTheDialogForTheCursorInformation) {
  ASSERT_EQ(Play(R"({"dialog": "Area", "hover": 10, "at": [100, 50]})"), "");
  ASSERT_EQ(window.area.cursorInfos.size(), 1u);
  EXPECT_EQ(window.area.cursorInfos[0].x, 120);
  ASSERT_EQ(window.cursorInfos.size(), 1u);
  EXPECT_EQ(window.cursorInfos[0].GetInt32(3), 120);
  EXPECT_EQ(window.cursorInfos[0].GetInt32(4), 80);
}

// A key goes to the focused gadget (or the one clicked first), then to the window; one that
// neither takes runs the shortcut of the window's manager.
TEST_F(AnswersUserArea, AKeyReachesTheFocusedGadgetThenTheWindowThenItsShortcut) {
  ASSERT_TRUE(RegisterCommandPlugin(kShortcutCommand, String("Shortcut"), 0, nullptr, String(), new RanCommand));
  BaseContainer shortcut;
  shortcut.SetInt32(SHORTCUT_PLUGINID, kShortcutCommand);
  shortcut.SetInt32(SHORTCUT_ADDRESS, kWindowId);
  shortcut.SetInt32(SHORTCUT_QUALIFIER, QCTRL);
  // Keys are compared and delivered as capitals: the steps write "l", while the shortcut and the
  // recorded channels hold 'L'.
  shortcut.SetInt32(SHORTCUT_KEY, 'L');
  ASSERT_TRUE(AddShortcut(shortcut));
  RanCommand::runs = 0;
  // Ctrl+L passes the text field and the window, then runs the command. "in": 10 moves the focus
  // to the area, which passes Page Down to the window, and the window takes it. Alt+L starts at
  // the area, still focused, and finds no shortcut because the qualifier differs.
  ASSERT_EQ(Play(R"({"dialog": "Area", "key": "l", "qualifiers": ["ctrl"]},
                    {"dialog": "Area", "key": "PageDown", "in": 10},
                    {"dialog": "Area", "key": "l", "qualifiers": ["alt"]})"),
            "");
  EXPECT_EQ(window.area.keys, (std::vector<Int32>{KEY_PGDOWN, 'L'})) << "the text field had the focus, then the area";
  ASSERT_EQ(window.inputs.size(), 3u);
  EXPECT_EQ(window.inputs[0].GetInt32(BFM_INPUT_CHANNEL), 'L');
  EXPECT_EQ(window.inputs[0].GetInt32(BFM_INPUT_QUALIFIER), QCTRL);
  EXPECT_EQ(RanCommand::runs, 1) << "Ctrl+L is the window's shortcut; Alt+L is none, Page Down the window took";
}

// Alt+W, then D: the first key waits for the second, which completes the shortcut and goes no
// further; a key or a click between them, or a second key the shortcut does not name, ends the
// wait without running it.
TEST_F(AnswersUserArea, ATwoKeyShortcutRunsWhenItsSecondKeyFollowsTheFirst) {
  ASSERT_TRUE(RegisterCommandPlugin(kSequenceCommand, String("Shortcut"), 0, nullptr, String(), new RanCommand));
  BaseContainer shortcut;
  shortcut.SetInt32(SHORTCUT_PLUGINID, kSequenceCommand);
  shortcut.SetInt32(SHORTCUT_ADDRESS, kWindowId);
  shortcut.SetInt32(SHORTCUT_QUALIFIER, QALT);
  shortcut.SetInt32(SHORTCUT_KEY, 'W');
  shortcut.SetInt32(SHORTCUT_SECOND_KEY, 'D');
  ASSERT_TRUE(AddShortcut(shortcut));
  struct Case {
    const char* steps;
    int runs;
  };
  // One case completes the pair. The others leave out the first key, leave out the second, or put
  // another key or a click in between, and expect no run.
  const Case cases[] = {
      {R"({"dialog": "Area", "key": "w", "qualifiers": ["alt"]}, {"dialog": "Area", "key": "d"})", 1},
      {R"({"dialog": "Area", "key": "d"})", 0},
      {R"({"dialog": "Area", "key": "w", "qualifiers": ["alt"]})", 0},
      {R"({"dialog": "Area", "key": "w", "qualifiers": ["alt"]}, {"dialog": "Area", "key": "x"}, {"dialog": "Area", "key": "d"})", 0},
      {R"({"dialog": "Area", "key": "w", "qualifiers": ["alt"]}, {"dialog": "Area", "mouse": 10, "at": [5, 5]},
          {"dialog": "Area", "key": "d"})", 0},
  };
  for (const Case& c : cases) {
    RanCommand::runs = 0;
    // The window is shared by the cases, so its record is emptied to let the size check below
    // count the keys of one case.
    window.inputs.clear();
    ASSERT_EQ(Play(c.steps), "") << c.steps;
    EXPECT_EQ(RanCommand::runs, c.runs) << c.steps;
    if (c.runs) {
      ASSERT_EQ(window.inputs.size(), 1u) << "the second key completes the shortcut only";
      EXPECT_EQ(window.inputs[0].GetInt32(BFM_INPUT_CHANNEL), 'W');
    }
    // The next case starts from reset shortcuts with just this one added again, since a case may
    // end with Alt+W pressed and no second key.
    hosttest::ResetShortcuts();
    ASSERT_TRUE(AddShortcut(shortcut));
  }
}

// A click in a text field puts the text cursor before the character under the pointer (7
// pixels each), at the end past the text; typing leaves it after the text typed.
TEST_F(AnswersUserArea, AClickInATextFieldPutsItsCursorWhereTheFieldsQueryFindsIt) {
  struct Case {
    const char* click;
    Int32 cursor;
  };
  // With 7 pixels to a character, x = 2 falls in the first one and gives 0, x = 16 falls in the
  // third and gives 2, and x = 90 lies past the six characters and is held at 6. Without a click
  // the cursor stays after the typed text.
  const Case cases[] = {{"", 6}, {R"(, {"dialog": "Area", "mouse": 11, "at": [2, 5]})", 0},
                        {R"(, {"dialog": "Area", "mouse": 11, "at": [16, 5]})", 2},
                        {R"(, {"dialog": "Area", "mouse": 11, "at": [90, 5]})", 6}};
  for (const Case& c : cases) {
    // Takes the focus off the field before a case, so the focus checked after the loop must come
    // from the steps.
    window.Activate(kArea);
    // The click strings begin with a comma because they are appended to the "set" step; an empty
    // one leaves that step alone.
    ASSERT_EQ(Play(std::string(R"({"dialog": "Area", "set": 11, "value": "abcdef"})") + c.click), "") << c.click;
    EXPECT_EQ(window.SendMessage(kField, BaseContainer(BFM_EDITFIELD_GETCURSORPOS)).GetInt32(), c.cursor) << c.click;
  }
  EXPECT_EQ(hosttest::DialogFocus(window), kField) << "the clicked field has the focus";
}

TEST_F(AnswersUserArea, ADropReachesTheDialogAtThePointAndOneItRefusesFailsTheRun) {
  BaseDocument* doc = GetActiveDocument();
  BaseObject* cube = BaseObject::Alloc(Ocube);
  cube->SetName(String("Cube"));
  // The document takes ownership here, and the name set above is what "element" looks up.
  doc->InsertObject(cube, nullptr, nullptr);
  ASSERT_EQ(Play(R"({"dialog": "Area", "drop": 10, "element": "Cube", "at": [1, 2]})"), "");
  // One drop step sends two messages: a movement over the point, then the release. Its x is 1 + 20
  // = 21.
  ASSERT_EQ(window.drags.size(), 2u);
  EXPECT_FALSE(window.drags[0].GetBool(BFM_DRAG_FINISHED));
  EXPECT_TRUE(window.drags[1].GetBool(BFM_DRAG_FINISHED));
  EXPECT_EQ(window.drags[1].GetInt32(BFM_DRAG_SCREENX), 21);
  EXPECT_EQ(window.dropped, cube);
  struct Case {
    const char* steps;
    const char* error;
  };
  // The area is 400 wide, so its points run from 0 to 399 and [400, 2] is the first x outside.
  // These steps are well formed: the errors come from playing them, not from reading them.
  const Case cases[] = {
      {R"({"dialog": "Area", "drop": 10, "element": "Cone", "at": [1, 2]})", "no object, tag, material"},
      {R"({"dialog": "Area", "mouse": 10, "at": [400, 2]})",
       "the point (400, 2) lies outside the user area 10 of \"Area\" (777101) (400 x 300)"},
      {R"({"dialog": "Area", "hover": 11, "at": [1, 2]})", "the gadget 11 of \"Area\" (777101) is no user area"},
      {R"({"dialog": "Area", "drop": 10, "from": 11, "row": "r", "at": [1, 2]})", "the gadget 11 of \"Area\" (777101) is no tree view"},
      {R"({"dialog": "Area", "drop": 10, "file": "notes.txt", "at": [1, 2]})", "does not take the file \"notes.txt\""},
  };
  // The streamed message is evaluated only when the check fails, so the second Play is a replay
  // for the report and does not run for a passing case.
  for (const Case& c : cases) EXPECT_NE(Play(c.steps).find(c.error), std::string::npos) << c.steps << "\n" << Play(c.steps);
  // The drop-possible cursor shown while the picture moved over the area takes its drop.
  EXPECT_EQ(Play(R"({"dialog": "Area", "drop": 10, "file": "wood.png", "at": [1, 2]})"), "");
  // The fixture does not reset documents, so a test that inserts elements does it here; otherwise
  // a "Cube" left behind could be found by a later test.
  HostTestResetDocuments();
}

// A press let go "onto" an element's attributes needs a gadget that starts a drag and a link
// field there.
TEST_F(AnswersUserArea, ADragOntoTheAttributesNeedsADragAndALinkField) {
  BaseDocument* doc = GetActiveDocument();
  BaseObject* cube = BaseObject::Alloc(Ocube);
  cube->SetName(String("Cube"));
  doc->InsertObject(cube, nullptr, nullptr);
  // The target is checked before the drag is: this area starts no drag either, yet the error is
  // about the link field.
  EXPECT_NE(Play(R"({"dialog": "Area", "mouse": 10, "at": [1, 2], "onto": {"element": "Cube", "parameter": 903}})")
                .find("the attributes of \"Cube\" show no link field 903"),
            std::string::npos);
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  material->SetName(String("Red"));
  doc->InsertMaterial(material);
  // The material's parameter 8000 passes the link field check, so the run gets as far as the
  // press. RecordingArea follows the mouse with MouseDrag and does not call HandleMouseDrag, hence
  // no drag to let go.
  EXPECT_NE(Play(R"({"dialog": "Area", "mouse": 10, "at": [1, 2], "onto": {"element": "Red", "parameter": 8000}})")
                .find("the gadget 10 of \"Area\" (777101) starts no drag"),
            std::string::npos);
  EXPECT_NE(Play(R"({"dialog": "Area", "mouse": 10, "at": [1, 2], "onto": {"element": "Cone", "parameter": 903}})")
                .find("no object, tag, material"),
            std::string::npos);
  HostTestResetDocuments();
}

// An area that drags the document's first object out of its window when pressed.
class DraggingArea : public GeUserArea {
 public:
  // Looks at neither device nor button, so whatever input arrives starts the drag. The document
  // must hold an object first, as the first one is appended unchecked.
  Bool InputEvent(const BaseContainer& msg) override {
    AtomArray* dragged = AtomArray::Alloc();
    dragged->Append(GetActiveDocument()->GetFirstObject());
    HandleMouseDrag(*this, msg, DRAGTYPE_ATOMARRAY, dragged, 0);
    // The array is freed once HandleMouseDrag has returned, so receivers may use it during the
    // drag but must not keep it. Freeing it leaves the object in the document.
    AtomArray::Free(dragged);
    return true;
  }
};

// Its area has the same gadget id as the one in AreaWindow; the steps tell the two apart by the
// dialog's title.
class DraggingWindow : public GeDialog {
 public:
  Bool CreateLayout() override {
    SetTitle(String("Source"));
    AddUserArea(kArea, 0, 0, 0);
    AttachUserArea(area, kArea);
    return true;
  }
  DraggingArea area;
};

// A drag a gadget starts, let go "onto" a user area of another window: that window gets the
// drag messages of the point (in its area's coordinates), and takes the drop or not.
TEST_F(AnswersUserArea, ADragLetGoOntoAnotherWindowsAreaReachesItThere) {
  BaseDocument* doc = GetActiveDocument();
  BaseObject* cube = BaseObject::Alloc(Ocube);
  doc->InsertObject(cube, nullptr, nullptr);
  DraggingWindow source;
  // A second id keeps this window apart from the fixture's, which stays open beside it.
  source.Open(DLG_TYPE::ASYNC, kWindowId + 10, -1, -1, 200, 100);
  hosttest::LayoutUserArea(window.area, 100, 50);  // laid out, the gadget given no size of its own
  // The outer "at" is a point in the source's area, the one inside "onto" a point in the target's.
  // The target window therefore sees (5 + 20, 6 + 30) = (25, 36).
  ASSERT_EQ(Play(R"({"dialog": "Source", "mouse": 10, "at": [1, 2], "onto": {"dialog": "Area", "drop": 10, "at": [5, 6]}})"), "");
  EXPECT_EQ(window.dropped, cube);
  ASSERT_EQ(window.drags.size(), 2u) << "moving, then let go";
  EXPECT_EQ(window.drags.back().GetInt32(BFM_DRAG_SCREENX), 25) << "in the window's coordinates";
  EXPECT_EQ(window.drags.back().GetInt32(BFM_DRAG_SCREENY), 36);

  // The area was laid out 100 wide above, so x = 150 is outside it although the window is 400
  // wide.
  EXPECT_NE(Play(R"({"dialog": "Source", "mouse": 10, "at": [1, 2], "onto": {"dialog": "Area", "drop": 10, "at": [150, 6]}})")
                .find("lies outside the user area 10"),
            std::string::npos);
  EXPECT_NE(Play(R"({"dialog": "Source", "mouse": 10, "at": [1, 2], "onto": {"dialog": "Gone", "drop": 10, "at": [5, 6]}})")
                .find("no open dialog \"Gone\""),
            std::string::npos);
  // The same pair the other way round: the target is open and the point is inside it, but the
  // pressed area never calls HandleMouseDrag.
  EXPECT_NE(Play(R"({"dialog": "Area", "mouse": 10, "at": [1, 2], "onto": {"dialog": "Source", "drop": 10, "at": [5, 6]}})")
                .find("the gadget 10 of \"Area\" (777101) starts no drag"),
            std::string::npos);
  // source is a local and is gone before TearDown runs, so it is closed here while it still
  // exists.
  source.Close();
  HostTestResetDocuments();
}

// Needs no fixture: the steps are parsed and not played, so the dialogs and gadgets they name need
// not exist.
TEST(AnswersFileUserAreas, MalformedStepsAreRefusedWithThePlace) {
  struct Case {
    const char* step;
    const char* error;
  };
  // The error texts are fragments looked for in the whole message. Those that begin with
  // "steps[0]" also pin the place, with indexes from zero: in "at": [1, 2.5] the faulty number is
  // at[1].
  const Case cases[] = {
      {R"({"dialog": "A", "mouse": 1})", "steps[0]: names the point in the area (\"at\": [x, y])"},
      {R"({"dialog": "A", "mouse": 1, "at": [1]})", "steps[0].at: takes a point [x, y]"},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2.5]})", "steps[0].at[1]: takes a whole number"},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "button": "thumb"})", "steps[0].button: takes \"left\""},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "to": [3, 4], "double": true})", "\"double\" or \"to\", not both"},
      {R"({"dialog": "A", "hover": 1, "at": [1, 2], "to": [3, 4]})", "steps[0]: \"to\" belongs to another kind of step"},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "wheel": 0})", "steps[0].wheel: takes how far the wheel turns, not 0"},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "wheel": 1, "button": "right"})", "(\"wheel\" or \"button\", not both)"},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "wheel": 1, "to": [3, 4]})", "(\"wheel\" or \"to\", not both)"},
      {R"({"dialog": "A", "hover": 1, "at": [1, 2], "wheel": 1})", "\"wheel\" belongs to another kind of step"},
      {R"({"dialog": "A", "press": 1, "at": [1, 2]})", "steps[0]: \"at\" belongs to another kind of step"},
      {R"({"dialog": "A", "key": "Home"})", "steps[0].key: takes a key: Up, Down"},
      {R"({"dialog": "A", "key": "a", "qualifiers": ["meta"]})", "steps[0].qualifiers[0]: takes \"shift\", \"ctrl\" or \"alt\""},
      {R"({"dialog": "A", "drop": 1, "at": [1, 2]})", "a document \"element\" or a tree view's \"row\""},
      {R"({"dialog": "A", "drop": 1, "row": "r", "at": [1, 2]})", "needs the tree view it is dragged \"from\""},
      {R"({"dialog": "A", "drop": 1, "row": "r"})", "steps[0]: a dropped \"row\" needs the tree view it is dragged \"from\""},
      {R"({"dialog": "A", "drop": 1, "row": "r", "from": 2, "element": "T"})", "a document \"element\" or a tree view's \"row\", one of them"},
      {R"({"dialog": "A", "drop": 1, "file": "f.png", "row": "r", "from": 2, "at": [1, 2]})",
       "or a \"file\" or an asset browser's \"asset\", one of them"},
      {R"({"dialog": "A", "drop": 1, "file": "f.png", "asset": "Brick", "at": [1, 2]})", "\"asset\", one of them"},
      {R"({"dialog": "A", "drop": 1, "asset": [], "at": [1, 2]})", "steps[0].asset: takes the name the asset browser shows"},
      {R"({"dialog": "A", "drop": 1, "asset": ["Brick", 3], "at": [1, 2]})", "steps[0].asset: takes the name"},
      {R"({"dialog": "A", "drop": 1, "asset": "Brick", "from": 2, "at": [1, 2]})", "\"from\" names the tree view of a dropped \"row\""},
      {R"({"dialog": "A", "drop": 1, "shader": {"element": "Mat"}})", "steps[0].shader: takes {\"element\": name, \"parameter\": id}"},
      {R"({"dialog": "A", "drop": 1, "shader": {"element": "Mat", "parameter": 8000}, "asset": "Brick"})", "\"shader\" dragged from a link field, one of them"},
      {R"({"dialog": "A", "press": 1, "asset": "Brick"})", "\"asset\" belongs to a \"drop\" step"},
      {R"({"dialog": "A", "drop": 1, "file": "", "at": [1, 2]})", "steps[0].file: takes a file name"},
      {R"({"dialog": "A", "drop": 1})", "steps[0]: a drop step names the document's \"element\" dropped, a \"file\""},
      {R"({"dialog": "A", "drop": 1, "file": "f.png", "element": "T"})", "dragged from a link field, one of them"},
      {R"({"dialog": "A", "drop": 1, "file": ""})", "steps[0].file: takes a file name"},
      {R"({"dialog": "A", "press": 1, "file": "f.png"})", "\"file\" belongs to a \"drop\" step"},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "onto": {"element": "T"}})", "steps[0].onto: takes {\"element\": name, \"parameter\": id}"},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "onto": {"element": "", "parameter": 5}})", "steps[0].onto.element: takes an element's name"},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "to": [3, 4], "onto": {"element": "T", "parameter": 5}})", "\"onto\" or \"to\", not both"},
      {R"({"dialog": "A", "hover": 1, "at": [1, 2], "onto": {"element": "T", "parameter": 5}})", "\"onto\" belongs to another kind of step"},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "onto": {"dialog": "B", "drop": 3}})",
       "steps[0].onto: names the user area (\"drop\": gadget) and the point (\"at\": [x, y])"},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "onto": {"dialog": 0, "drop": 3, "at": [1, 2]}})",
       "steps[0].onto.dialog: takes the dialog's title or id"},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "onto": {"dialog": "B", "drop": 3, "at": [1, 2], "element": "T"}})",
       "steps[0].onto: unknown key \"element\""},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "onto": {"dialog": "B", "drop": 3, "at": [1]}})", "steps[0].onto.at: takes a point"},
      {R"({"mouse": "view"})", "steps[0]: names the point in the area (\"at\": [x, y])"},
      {R"({"dialog": "A", "mouse": 1, "at": [1, 2], "screen": [3, 4]})", "names the point once: in the area (\"at\") or on the screen"},
      {R"({"dialog": "A", "hover": 1})", "names the point in the area (\"at\": [x, y]) or on the screen (\"screen\": [x, y])"},
      {R"({"hover": "view", "screen": [3, 4]})", "steps[0]: a step in the \"view\" names the point in it"},
      {R"({"dialog": "A", "press": 1, "screen": [1, 2]})", "steps[0]: \"screen\" belongs to another kind of step"},
      {R"({"dialog": "A", "hover": "view", "at": [1, 2]})", "steps[0]: a step in the \"view\" names no dialog"},
      {R"({"mouse": "view", "at": [1, 2], "double": true})", "a click or drag in the \"view\" takes no \"onto\" or \"double\""},
      {R"({"mouse": "window", "at": [1, 2]})", "names no dialog"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Each step is wrapped alone in the array, so the reported index is 0. A refusal shows as an
    // empty optional together with a message in error.
    EXPECT_FALSE(DialogAnswers::Parse(std::string("{\"steps\": [") + c.step + "]}", &error)) << c.step;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.step << "\n" << error;
  }
}

}  // namespace

}  // namespace answers_user_area_test
