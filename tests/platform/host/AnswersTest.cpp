// Answers files: the reader's errors for malformed steps, and the player acting as the user of
// an asynchronous window whose button opens a modal dialog that asks a question.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "c4d.h"
#include "c4d_customgui_filename.h"
#include "c4d_customgui_inexclude.h"
#include "c4d_customgui_linkbox.h"
#include "c4d_customguiplugin.h"
#include "c4d_gui_interaction.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "host_testing_dialogs.h"
#include "hostapp/answers_player.h"
#include "hostapp/dialog_answers.h"
#include "hostapp/host.h"
#include "support/TempFolderTree.h"

namespace answers_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using hostapp::AnswersPlayer;
using hostapp::AnswerStep;
using hostapp::DialogAnswers;

// Parses a text that the test expects to be valid. A refusal is recorded as a failure with the
// reader's error and the caller gets a default DialogAnswers, so a test has to check the number of
// steps before it indexes them.
DialogAnswers Read(const std::string& text) {
  std::string error;
  std::optional<DialogAnswers> answers = DialogAnswers::Parse(text, &error);
  EXPECT_TRUE(answers) << error;
  return answers.value_or(DialogAnswers());
}

TEST(AnswersFile, StepsReadInOrderWithWhatEachDoes) {
  const DialogAnswers answers = Read(R"({"steps": [
      {"dialog": 1032533, "set": 1001, "value": "scene.usda"},
      {"dialog": "Lights", "tree": 200, "row": "key", "rename": "rim"},
      {"messageBox": "no"},
      {"fileRequest": null},
      {"dialog": "Export", "wait": "closed", "timeout": 0.5},
      {"dialog": "Export", "wait": {"shown": 300}, "timeout": 2},
      {"attributes": {"element": "Driver", "parameter": 77}, "set": 1003, "value": "out.exr"},
      {"attributes": {"element": "Texture", "port": "color_space"}, "press": 1}]})");
  const std::vector<AnswerStep>& steps = answers.Steps();
  // The checks below index up to 7, so a wrong count has to end the test here.
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps[0].action, AnswerStep::Action::Set);
  EXPECT_EQ(steps[0].dialogId, 1032533);
  EXPECT_EQ(steps[0].gadget, 1001);
  EXPECT_EQ(steps[0].value.text, "scene.usda");
  EXPECT_EQ(steps[1].action, AnswerStep::Action::TreeRename);
  EXPECT_EQ(steps[1].dialogTitle, "Lights");
  EXPECT_EQ(steps[1].row, "key");
  EXPECT_EQ(steps[1].name, "rim");
  EXPECT_EQ(steps[2].button, GEMB_R_NO);
  // A null fileRequest stands for the user cancelling the selector: the step is valid but carries
  // no file.
  EXPECT_FALSE(steps[3].file);
  // Timeouts are written in seconds and kept in milliseconds, so 0.5 becomes 500.
  EXPECT_EQ(steps[4].timeoutMilliseconds, 500);
  // The place is the step's index counted from 0. The player's errors start with the same text,
  // which is how a failed run points back into the file.
  EXPECT_EQ(steps[4].where, "steps[4]");
  EXPECT_EQ(steps[5].action, AnswerStep::Action::WaitShown);
  EXPECT_EQ(steps[5].gadget, 300);
  EXPECT_EQ(steps[5].timeoutMilliseconds, 2000);
  // A row of the attribute manager in place of a dialog: a parameter's, or a node port's.
  EXPECT_EQ(steps[6].action, AnswerStep::Action::Set);
  EXPECT_EQ(steps[6].attributes.element, "Driver");
  EXPECT_EQ(steps[6].attributes.parameter, 77);
  EXPECT_EQ(steps[6].gadget, 1003);
  // This step names no dialog, so the name used for it is put together from the element and its
  // parameter, or from the port as in the next step.
  EXPECT_EQ(steps[6].DialogName(), "attributes \"Driver\" (parameter 77)");
  EXPECT_EQ(steps[7].action, AnswerStep::Action::Press);
  EXPECT_EQ(steps[7].attributes.port, "color_space");
  EXPECT_EQ(steps[7].DialogName(), "attributes \"Texture\" (port \"color_space\")");
}

// An attributes row's GUI switched to its expanded layout, the colour its picture shows read at
// a point, and a wait until the picture shows a colour there.
TEST(AnswersFile, RowsSwitchTheirLayoutAndReadOrAwaitAPicturesColour) {
  const DialogAnswers answers = Read(R"({"steps": [
      {"attributes": {"element": "Tex", "parameter": 9}, "layout": "expanded"},
      {"attributes": {"element": "Tex", "parameter": 9}, "layout": "compact"},
      {"attributes": {"element": "Tex", "parameter": 9}, "read": 1, "at": [20, 30]},
      {"attributes": {"element": "Tex", "parameter": 9}, "wait": {"shown": 1, "at": [5, 6], "colour": [255, 0, 10]}, "timeout": 3}]})");
  const std::vector<AnswerStep>& steps = answers.Steps();
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].action, AnswerStep::Action::Layout);
  // The file's words stand for the host's two layout modes: "expanded" is the maximised one and
  // "compact" the minimised one.
  EXPECT_EQ(steps[0].layoutMode, LAYOUTMODE_MAXIMIZED);
  EXPECT_EQ(steps[1].layoutMode, LAYOUTMODE_MINIMIZED);
  EXPECT_EQ(steps[2].action, AnswerStep::Action::Read);
  EXPECT_TRUE(steps[2].input.atPoint);
  EXPECT_EQ(steps[2].input.x, 20);
  EXPECT_EQ(steps[2].input.y, 30);
  // The "colour" key makes this a WaitColour step; {"shown": 300} without it was read as WaitShown
  // in the test above. The gadget and the point are kept in the same fields that other steps use.
  EXPECT_EQ(steps[3].action, AnswerStep::Action::WaitColour);
  EXPECT_EQ(steps[3].gadget, 1);
  EXPECT_EQ(steps[3].input.x, 5);
  EXPECT_EQ(steps[3].input.y, 6);
  // A picture's channels run from 0 to 255, unlike the colour of a set step, whose channels run
  // from 0 to 1.
  EXPECT_EQ((std::vector<Int32>{steps[3].colour[0], steps[3].colour[1], steps[3].colour[2]}), (std::vector<Int32>{255, 0, 10}));
  EXPECT_EQ(steps[3].timeoutMilliseconds, 3000);
}

// Each text has to be refused with an error that contains the given fragment. Comparing a part
// leaves the rest of the wording free, while fragments such as "steps[0].press" still pin the
// place that the reader has to name.
TEST(AnswersFile, MalformedFilesAreRefusedWithThePlace) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Several rows are one change away from a valid step. 4294967296 is 2 to the power of 32, too
  // large for a 32-bit id, and has to be refused instead of wrapping to 0. [1] has too few
  // channels for a colour, while [0, 2, 0] has three but one of them lies outside 0 to 1.
  const Case cases[] = {
      {"{\"steps\": [", "not valid JSON"},
      {"[]", "one JSON object"},
      {"{\"steps\": {}}", "steps: a list"},
      {"{\"steps\": [], \"more\": 1}", "more: unknown key"},
      {"{\"steps\": [3]}", "steps[0]: a step is an object"},
      {"{\"steps\": [{\"dialog\": \"A\"}]}", "steps[0]: has no action"},
      {"{\"steps\": [{\"dialog\": \"A\", \"press\": 1, \"menu\": 2}]}", "two actions"},
      {"{\"steps\": [{\"dialog\": \"A\", \"menu\": \"\"}]}", "steps[0].menu: takes an entry's id or text"},
      {"{\"steps\": [{\"popup\": 3}]}", "steps[0]: names no dialog"},
      {"{\"steps\": [{\"dialog\": \"A\", \"press\": 1, \"colour\": 2}]}", "unknown key \"colour\""},
      {"{\"steps\": [{\"press\": 1}]}", "steps[0]: names no dialog"},
      {"{\"steps\": [{\"dialog\": \"\", \"press\": 1}]}", "steps[0].dialog"},
      {"{\"steps\": [{\"dialog\": \"A\", \"press\": 4294967296}]}", "steps[0].press: takes a whole number"},
      {"{\"steps\": [{\"dialog\": \"A\", \"set\": 1}]}", "needs a \"value\""},
      {"{\"steps\": [{\"dialog\": \"A\", \"set\": 1, \"value\": {}}]}", "steps[0].value: takes true, false, a number"},
      {"{\"steps\": [{\"dialog\": \"A\", \"set\": 1, \"value\": [1]}]}", "steps[0].value: takes a colour as [red, green, blue]"},
      {"{\"steps\": [{\"dialog\": \"A\", \"set\": 1, \"value\": [0, 2, 0]}]}", "steps[0].value: takes a colour as [red, green, blue], each 0 to 1"},
      {"{\"steps\": [{\"dialog\": \"A\", \"press\": 1, \"value\": 2}]}", "\"value\" belongs to a \"set\" step"},
      {"{\"steps\": [{\"dialog\": \"A\", \"tree\": 1, \"row\": \"r\"}]}", "either clicks"},
      {R"({"steps": [{"dialog": "A", "list": 1, "click": true}]})", "steps[0]: a list step names a \"row\""},
      {R"({"steps": [{"dialog": "A", "list": 1, "row": "r"}]})", "clicks the row (\"click\": true) or double-clicks it"},
      {R"({"steps": [{"dialog": "A", "list": 1, "row": "r", "double": false}]})", "steps[0].double: takes true"},
      {R"({"steps": [{"dialog": "A", "list": 1, "row": "r", "click": true, "at": [1, 2]}]})",
       "\"at\" belongs to another kind of step"},
      {R"({"steps": [{"dialog": "A", "press": 1, "qualifiers": ["meta"]}]})", "steps[0].qualifiers[0]: takes \"shift\""},
      {"{\"steps\": [{\"dialog\": \"A\", \"wait\": \"open\"}]}", "takes \"closed\""},
      {"{\"steps\": [{\"dialog\": \"A\", \"wait\": {\"shown\": \"OK\"}}]}", "steps[0].wait.shown: takes a whole number"},
      {"{\"steps\": [{\"dialog\": \"A\", \"wait\": {\"hidden\": 3}}]}", "or {\"shown\": gadget}"},
      {"{\"steps\": [{\"dialog\": \"A\", \"wait\": {\"shown\": 3, \"text\": 4}}]}", "steps[0].wait.text: takes a text"},
      {"{\"steps\": [{\"dialog\": \"A\", \"wait\": {\"shown\": 3, \"label\": \"x\"}}]}", "or {\"shown\": gadget}"},
      {"{\"steps\": [{\"dialog\": \"A\", \"wait\": \"closed\", \"timeout\": 0}]}", "timeout: takes seconds"},
      {"{\"steps\": [{\"dialog\": \"A\", \"drop\": 1}]}", "steps[0]: a drop step names the document's \"element\""},
      {"{\"steps\": [{\"dialog\": \"A\", \"drop\": 1, \"element\": \"\"}]}", "steps[0].element: takes an element's name"},
      {"{\"steps\": [{\"dialog\": \"A\", \"press\": 1, \"element\": \"Cube\"}]}", "names a \"dialog\" or a document \"element\", not both"},
      {"{\"steps\": [{\"element\": \"Cube\", \"menu\": 1}]}", "\"element\" belongs to a \"drop\", \"press\" or \"set\" step"},
      {"{\"steps\": [{\"element\": \"Cube\", \"set\": 1}]}", "a set step needs a \"value\""},
      {"{\"steps\": [{\"element\": \"Cube\", \"dialog\": \"A\", \"set\": 1, \"value\": 2}]}", "names a \"dialog\" or a document \"element\", not both"},
      {"{\"steps\": [{\"element\": \"\", \"press\": 1}]}", "steps[0].element: takes an element's name"},
      {"{\"steps\": [{\"messageBox\": \"maybe\"}]}", "not \"maybe\""},
      {R"({"steps": [{"select": ""}]})", "steps[0].select: takes an element's name"},
      {R"({"steps": [{"select": 3}]})", "steps[0].select: takes a text"},
      {R"({"steps": [{"select": "Blue", "dialog": "A"}]})", "steps[0]: a select step names no \"dialog\""},
      {R"({"steps": [{"command": 0}]})", "steps[0].command: takes a command's id above 0"},
      {R"({"steps": [{"command": "IPR"}]})", "steps[0].command: takes a whole number (a command's id)"},
      {R"({"steps": [{"command": 5, "dialog": "A"}]})", "steps[0]: a command step names no \"dialog\""},
      {"{\"steps\": [{\"dialog\": \"A\", \"messageBox\": \"ok\"}]}", "names no dialog: it answers"},
      {R"({"steps": [{"attributes": {"element": "C", "parameter": 5}, "dialog": "A", "press": 1}]})",
       "names a \"dialog\" or \"attributes\", not both"},
      {R"({"steps": [{"attributes": "C", "press": 1}]})", "steps[0].attributes: takes {\"element\": name"},
      {R"({"steps": [{"attributes": {"parameter": 5}, "press": 1}]})", "steps[0].attributes: names no \"element\""},
      {R"({"steps": [{"attributes": {"element": "C"}, "press": 1}]})", "names a \"parameter\" or a \"port\""},
      {R"({"steps": [{"attributes": {"element": "C", "parameter": 5, "port": "p"}, "press": 1}]})",
       "names a \"parameter\" or a \"port\""},
      {R"({"steps": [{"attributes": {"element": "C", "port": ""}, "press": 1}]})", "steps[0].attributes.port: takes a port's id"},
      {R"({"steps": [{"attributes": {"element": "C", "parameter": 5, "row": 1}, "press": 1}]})",
       "steps[0].attributes: unknown key \"row\""},
      {R"({"steps": [{"attributes": {"element": "C", "parameter": 5}, "menu": 1}]})",
       "a \"menu\" step names a dialog, not \"attributes\""},
      {R"({"steps": [{"attributes": {"element": "C", "parameter": 5}, "messageBox": "ok"}]})", "names no dialog: it answers"},
      {R"({"steps": [{"dialog": "A", "layout": "expanded"}]})", "steps[0]: a layout step names the row of the \"attributes\""},
      {R"({"steps": [{"attributes": {"element": "C", "parameter": 5}, "layout": "big"}]})",
       "steps[0].layout: takes \"compact\" or \"expanded\""},
      {R"({"steps": [{"attributes": {"element": "C", "parameter": 5}, "wait": "closed"}]})",
       "steps[0].wait: in the attributes waits for a colour"},
      {R"({"steps": [{"attributes": {"element": "C", "parameter": 5}, "wait": {"shown": 1, "at": [1, 2], "colour": [0, 0, 300]}}]})",
       "steps[0].wait.colour: takes [red, green, blue], each 0 to 255"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DialogAnswers::Parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n" << error;
  }
  std::string error;
  TempFolderTree folder;
  // A file that cannot be read has no steps to point at, so this error carries no place and is
  // compared whole.
  EXPECT_FALSE(DialogAnswers::Load(folder.MissingPath("answers.json"), &error));
  EXPECT_EQ(error, "cannot read the file");
}

// A modal question dialog: a number, a check box, a combo box, a text and OK, which asks
// whether to go on and closes on yes.
class AskDialog : public GeDialog {
 public:
  // The ids 10 to 17 are the numbers that the steps in the tests address, and InitValues and
  // Command use them too, so a changed id has to be changed in all of these places.
  Bool CreateLayout() override {
    SetTitle(String("Question"));
    AddEditNumberArrows(10, 0, 50, 10);
    AddCheckbox(11, 0, 50, 10, String("Sure"));
    AddComboBox(12, 0, 50, 10);
    // The combo box's value is the id of the chosen entry, not its position or text: a step that
    // sets "Two" makes GetInt32 return 2.
    AddChild(12, 1, String("One"));
    AddChild(12, 2, String("Two"));
    AddEditText(13, 0, 50, 10);
    AddButton(14, 0, 50, 10, String("OK"));
    AddButton(15, 0, 50, 10, String("Never"));
    AddEditSlider(16, 0, 50, 10);
    AddColorField(17, 0, 20, 10);
    return true;
  }
  Bool InitValues() override {
    // The value starts at 5 with limits 0 and 10, so a step that types 42 ends at 10.
    SetInt32(10, 5, 0, 10, 1);
    // The slider itself spans 0 to 1, but the last two arguments allow typed values from 0 to 5: a
    // typed 9 ends at 5.0, not at 1.0.
    SetFloat(16, 0.5, 0.0, 1.0, 0.01, FORMAT_REAL, 0.0, 5.0);  // typed values reach beyond the slider
    // A press step on this button has to be refused as disabled instead of reaching Command.
    Enable(15, false);
    return true;
  }
  Bool Command(Int32 id, const BaseContainer&) override {
    // Logged before the question is asked, so a press of OK is in the list whatever the answer: no
    // followed by yes gives 14 twice.
    commands.push_back(id);
    // For another id the && stops before the question is asked. On a no, the values stay unread
    // and the dialog stays open, so a later step can press OK again; on a yes, they are read while
    // the gadgets still exist and then the dialog closes.
    if (id == 14 && QuestionDialog(String("Go on?"))) {
      GetInt32(10, number);
      GetBool(11, sure);
      GetInt32(12, entry);
      GetString(13, text);
      GetFloat(16, slider);
      Close();
    }
    return true;
  }
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override {
    // The end of an edit arrives as a message and not through Command. Logging it in the same list
    // keeps its order among the gadget ids, so a test can see that it follows the edit it belongs
    // to. The message still goes on to the base class.
    if (msg.GetId() == BFM_INTERACTEND) commands.push_back(kInteractionEnd);
    return GeDialog::Message(msg, result);
  }
  // Negative, so that it cannot be mistaken for one of this dialog's gadget ids.
  static constexpr Int32 kInteractionEnd = -1;
  std::vector<Int32> commands;  // gadget ids, kInteractionEnd where the user finished an edit
  // These fields keep their starting values until the question is answered with yes; a dialog that
  // closes in another way leaves them untouched.
  Int32 number = 0, entry = 0;
  Bool sure = false;
  Float slider = 0;
  String text;
};

// The asynchronous window that the steps act on. Button 1 opens the modal question, menu entry 2 a
// file selector, and button 3 or the arrow of bitmap button 9 a popup menu; gadgets 4 to 6 take a
// file or dropped elements. What reached the window is kept in commands, picked and shown, which
// the tests compare after a run.
class MainWindow : public GeDialog {
 public:
  Bool CreateLayout() override {
    SetTitle(String("Main"));
    MenuFlushAll();
    MenuSubBegin(String("File"));
    MenuAddString(2, String("Open..."));
    // Both menus hold an entry "Open...": 2 is "File > Open..." and 8 is "File > Recent >
    // Open...". The tests of entries chosen by text depend on this clash, so renaming either one
    // removes the ambiguous case.
    MenuSubBegin(String("Recent"));
    MenuAddString(8, String("Open..."));
    MenuSubEnd();
    MenuSubEnd();
    MenuFinished();
    AddButton(1, 0, 50, 10, String("Ask"));
    AddButton(3, 0, 50, 10, String("Show"));
    AddCustomGui(4, CUSTOMGUI_FILENAME, String(), 0, 100, 10, BaseContainer());
    BaseContainer materials, onlyMaterials;
    // The accepted types are keys set to true, and Mbase covers materials. The link box therefore
    // passes over the null named "Red" and takes the material of that name, and it refuses the
    // cube.
    materials.SetBool(Mbase, true);
    onlyMaterials.SetContainer(LINKBOX_ACCEPT_MESSAGE_CONTAINER, materials);
    AddCustomGui(5, CUSTOMGUI_LINKBOX, String(), 0, 100, 10, onlyMaterials);
    BaseContainer objects, onlyObjects;
    // The reverse of the link box: this list takes objects, so "Red" is the null here and the
    // material "Blue" is refused.
    objects.SetBool(Obase, true);
    onlyObjects.SetContainer(IN_EXCLUDE_FLAG_ACCEPT, objects);
    AddCustomGui(6, CUSTOMGUI_INEXCLUDE_LIST, String(), 0, 100, 50, onlyObjects);
    AddButton(7, 0, 50, 10, String("Done"));  // shown when the work of event 424243 is done
    HideElement(7, true);
    AddCustomGui(9, CUSTOMGUI_BITMAPBUTTON, String(), 0, 20, 20, BaseContainer());
    // The callback runs ShowLayers directly, without passing through Command, so opening the popup
    // by the arrow leaves no entry in commands. It captures this window, which therefore has to
    // outlive the button.
    if (auto* button = static_cast<BitmapButtonCustomGui*>(FindCustomGui(9, CUSTOMGUI_BITMAPBUTTON)))
      button->SetPopupCallback([this] { ShowLayers(); });
    AddCustomGui(10, CUSTOMGUI_BITMAPBUTTON, String(), 0, 20, 20, BaseContainer());  // no popup
    return true;
  }
  // Shows the popup menu for button 3 and for the arrow of button 9. The id of the chosen entry
  // ends up in shown, or 0 when nothing is chosen; the starting value -1 means that no popup has
  // returned yet.
  void ShowLayers() {
    BaseContainer menu, more;
    menu.SetString(10, String("Beauty"));
    // The "&c&" marks the entry as checked and is not part of its name, so a step names it
    // "Alpha".
    menu.SetString(11, String("Alpha&c&"));
    // Key 1 of a sub-menu's container holds its title and is no entry: the choices listed in the
    // player's error are 10, 11 and 12. An entry with the id 1 in here would be taken for the
    // title.
    more.SetString(1, String("More"));
    more.SetString(12, String("Depth"));
    menu.SetContainer(20, more);
    shown = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu);
  }
  Bool Command(Int32 id, const BaseContainer&) override {
    commands.push_back(id);
    // Opening a modal dialog does not return until it closes. The steps that follow the press are
    // therefore taken inside this call, and the press itself is already logged by then.
    if (id == 1) question.Open(DLG_TYPE::MODAL, 0);
    Filename file;
    // FileSelect is called for id 2 alone and returns false when the user cancels. A cancelled
    // selector leaves picked as it was, which is why the path from an earlier answer is still
    // there after a null one.
    if (id == 2 && FileSelect(file, FILESELECTTYPE_ANYTHING, FILESELECT_LOAD, String("Open"))) picked = file.GetString().GetUtf8();
    if (id == 3) ShowLayers();
    return true;
  }
  // Stands in for work that finishes elsewhere: the waiting tests post these two ids from a second
  // thread, and they arrive here while the player delivers events. 424242 closes the window and
  // 424243 shows the hidden button 7.
  Bool CoreMessage(Int32 id, const BaseContainer&) override {
    if (id == 424242) Close();
    if (id == 424243) HideElement(7, false);
    return true;
  }
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override {
    // Uses the question dialog's marker, so the logs of both windows can be compared with the same
    // constant.
    if (msg.GetId() == BFM_INTERACTEND) commands.push_back(AskDialog::kInteractionEnd);
    return GeDialog::Message(msg, result);
  }
  std::vector<Int32> commands;
  AskDialog question;
  std::string picked;
  Int32 shown = -1;
};

// Gives each test an open MainWindow and a document with elements to drop, select or edit. The
// members cube, sphere and red point at elements that the document owns, so they are valid for as
// long as the document keeps them and the tests do not free them.
class AnswersPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::ResetDialogs();
    hosttest::ResetEvents();
    hosttest::ResetUserInterface();
    // What the managers show for the drop steps: a material and a null both named "Red",
    // a cube with a sphere below it, a material "Blue".
    BaseDocument* doc = GetActiveDocument();
    // The elements below go into this document, so there is no point in going on without it.
    ASSERT_NE(doc, nullptr);
    cube = Named(BaseObject::Alloc(Ocube), "Cube");
    sphere = Named(BaseObject::Alloc(Osphere), "Sphere");
    doc->InsertObject(Named(BaseObject::Alloc(Onull), "Red"), nullptr, nullptr);
    doc->InsertObject(cube, nullptr, nullptr);
    // Placed under the cube, so that a search limited to the top level of the document would miss
    // it.
    sphere->InsertUnder(cube);
    red = Named(BaseMaterial::Alloc(Mmaterial), "Red");
    doc->InsertMaterial(red);
    doc->InsertMaterial(Named(BaseMaterial::Alloc(Mmaterial), "Blue"));
    // A step can name the window by this id or by its title: 777001 and "Main" lead to the same
    // window.
    window.Open(DLG_TYPE::ASYNC, 777001);
  }
  void TearDown() override {
    // Also runs after a test in which the window has closed already, as in the wait for "closed".
    // The window goes before the host's dialog records and documents are reset, because it may
    // still show or link their elements.
    window.Close();
    hosttest::ResetDialogs();
    hosttest::ResetEvents();
    hosttest::ResetUserInterface();
    HostTestResetDocuments();
  }
  // Returns the same pointer with its own type, so an element can be allocated, named and inserted
  // in one expression. Ownership does not change here: it passes to the document on insertion.
  template <typename T>
  static T* Named(T* element, const char* name) {
    element->SetName(String(name));
    return element;
  }
  // Plays the steps; the error, empty when every step was taken.
  std::string Play(const std::string& steps) {
    // The argument is the bare list of steps, separated by commas; the file's outer object is
    // added here. The index in an expected error therefore counts from the first step of that
    // argument.
    AnswersPlayer player(Read("{\"steps\": [" + steps + "]}"));
    // Creating the player makes it the host's current user, before the first step is played. It is
    // a local object, so its role ends with this call, and the next Play starts with a new player.
    EXPECT_EQ(hostapp::CurrentHostUser(), &player);
    player.Play();
    return player.Error();
  }
  MainWindow window;
  BaseObject* cube = nullptr;
  BaseObject* sphere = nullptr;
  BaseMaterial* red = nullptr;
};

// The first press opens the modal question, and the steps down to "yes" are taken while that press
// is still being handled. The answer "no" keeps the question open for the second press of OK.
// After "yes" it closes, the main window can be reached again, and the last step opens the
// question once more.
TEST_F(AnswersPlay, AModalDialogTakesTheStepsThatFollowAndTheQuestionItsAnswer) {
  EXPECT_EQ(Play(R"({"dialog": 777001, "press": 1},
                    {"dialog": "Question", "set": 10, "value": 42},
                    {"dialog": "Question", "set": 11, "value": true},
                    {"dialog": "Question", "set": 12, "value": "Two"},
                    {"dialog": "Question", "set": 13, "value": "hello"},
                    {"dialog": "Question", "set": 16, "value": 9},
                    {"dialog": "Question", "press": 14}, {"messageBox": "no"},
                    {"dialog": "Question", "press": 14}, {"messageBox": "yes"},
                    {"dialog": "Main", "press": 1})"),
            "");
  EXPECT_EQ(hostapp::CurrentHostUser(), nullptr);
  // Numbers kept within what the user may type (a slider's typed limits lie beyond its range);
  // every value reached Command as the user's action, followed by the end of the interaction,
  // as a user's edit arrives.
  EXPECT_EQ(window.question.number, 10);
  EXPECT_EQ(window.question.slider, 5.0);
  EXPECT_TRUE(window.question.sure);
  EXPECT_EQ(window.question.entry, 2);
  EXPECT_EQ(window.question.text.GetUtf8(), "hello");
  constexpr Int32 end = AskDialog::kInteractionEnd;
  // Each of the five edits logs its gadget id followed by the end marker. The two presses of OK
  // log 14 alone.
  EXPECT_EQ(window.question.commands, (std::vector<Int32>{10, end, 11, end, 12, end, 13, end, 16, end, 14, 14}));
  // The second opening had no steps left: it closed at once.
  EXPECT_EQ(window.commands, (std::vector<Int32>{1, 1}));
  EXPECT_FALSE(window.question.IsOpen());
  // The main window was opened once and the question twice, yet there are two records: a dialog
  // counts once, however often it opens.
  EXPECT_EQ(hosttest::Dialogs().size(), 2u);
}

TEST_F(AnswersPlay, AMenuEntryOpensAFileSelectorThatTheNextStepAnswers) {
  EXPECT_EQ(Play(R"({"dialog": "Main", "menu": 2}, {"fileRequest": "models/cube.obj"},
                    {"dialog": "Main", "menu": 2}, {"fileRequest": null})"),
            "");
  EXPECT_EQ(window.commands, (std::vector<Int32>{2, 2}));
  // Relative to the current folder, as typed into the selector; the second was cancelled.
  EXPECT_EQ(window.picked, (std::filesystem::current_path() / "models/cube.obj").string());
  // The cancelled selector is recorded as well as the answered one.
  EXPECT_EQ(hosttest::FileSelections().size(), 2u);
}

TEST_F(AnswersPlay, APopupMenuTakesTheEntryTheNextStepNamesByTextOrId) {
  EXPECT_EQ(Play(R"({"dialog": "Main", "press": 3}, {"popupMenu": "Alpha"})"), "");
  EXPECT_EQ(window.shown, 11) << "the checked mark is no part of the name";
  EXPECT_EQ(Play(R"({"dialog": "Main", "press": 3}, {"popupMenu": 12})"), "");
  EXPECT_EQ(window.shown, 12) << "an entry of a sub-menu";
  // The steps end while the popup is waiting for a choice. This is no error: the popup closes as
  // if the user had clicked beside it, and the window gets 0.
  EXPECT_EQ(Play(R"({"dialog": "Main", "press": 3})"), "");
  EXPECT_EQ(window.shown, 0) << "unanswered: nothing chosen";
  // The press was step 0, so the refused choice is steps[1]. The error lists what could have been
  // chosen, with the sub-menu's entry among the others and without the checked mark.
  EXPECT_EQ(Play(R"({"dialog": "Main", "press": 3}, {"popupMenu": "Normal"})"),
            "steps[1]: the popup menu has no such entry (10 \"Beauty\", 11 \"Alpha\", 12 \"Depth\")");
}

// Entries whose ids the window makes up as it builds its menu are chosen by their text, with
// the sub-menus' titles where the text alone names several; a bitmap button's arrow opens its
// popup, which the next step answers.
TEST_F(AnswersPlay, AMenuEntryByItsTextAndAButtonsPopup) {
  // A path may leave out its outer menus as long as one entry fits: "Recent > Open..." fits 8
  // alone. "File > Open..." fits 2 alone, because in the path of 8 "Recent" stands between the
  // two.
  EXPECT_EQ(Play(R"({"dialog": "Main", "menu": "Recent > Open..."},
                    {"dialog": "Main", "menu": "File > Open..."}, {"fileRequest": null})"),
            "");
  EXPECT_EQ(window.commands, (std::vector<Int32>{8, 2}));
  EXPECT_EQ(Play(R"({"dialog": "Main", "popup": 9}, {"popupMenu": "Depth"})"), "");
  EXPECT_EQ(window.shown, 12);
  EXPECT_EQ(window.commands, (std::vector<Int32>{8, 2})) << "the arrow is no click of the button";
  // The text alone fits both entries, so neither is taken and the error gives their full paths,
  // either of which would work as the step's text.
  EXPECT_EQ(Play(R"({"dialog": "Main", "menu": "Open..."})"),
            "steps[0]: the dialog \"Main\" (777001) has 2 menu entries \"Open...\" (\"File > Open...\", "
            "\"File > Recent > Open...\"): name the sub-menus too");
  EXPECT_EQ(Play(R"({"dialog": "Main", "menu": "pen..."})"),
            "steps[0]: the dialog \"Main\" (777001) has no menu entry \"pen...\" (entries: \"File > Open...\", "
            "\"File > Recent > Open...\")")
      << "a whole text, not a part of one";
  // Two different refusals: gadget 10 is a bitmap button that was given no popup callback, while
  // gadget 1 is a plain button and cannot have one.
  EXPECT_NE(Play(R"({"dialog": "Main", "popup": 10})").find("the gadget 10 of \"Main\" (777001) has no popup"), std::string::npos);
  EXPECT_NE(Play(R"({"dialog": "Main", "popup": 1})").find("is no bitmap button"), std::string::npos);
}

TEST_F(AnswersPlay, PressingACustomGuiClicksTheGuiItself) {
  // The file-name field opens its selector on the click; the answer becomes its value.
  EXPECT_EQ(Play(R"({"dialog": "Main", "press": 4}, {"fileRequest": "/tmp/picked.obj"})"), "");
  // The lookup returns a general pointer. The cast is right because the id and the GUI type are
  // those that CreateLayout used for this gadget.
  auto* field = static_cast<FilenameCustomGui*>(window.FindCustomGui(4, CUSTOMGUI_FILENAME));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetData().GetFilename().GetString().GetUtf8(), "/tmp/picked.obj");
  // The answered selector reaches the window as one action of the field, without the end marker
  // that follows a set or a drop.
  EXPECT_EQ(window.commands, std::vector<Int32>{4});
}

// A drop is the user dragging an element from a manager onto the gadget: the link box links
// the first element of that name it takes, the list adds it; the dialog hears of each as the
// gadget's action and the end of the interaction.
TEST_F(AnswersPlay, ADropLinksOrListsTheNamedElementTheGadgetTakes) {
  EXPECT_EQ(Play(R"({"dialog": "Main", "drop": 5, "element": "Red"},
                    {"dialog": "Main", "drop": 6, "element": "Sphere"},
                    {"dialog": "Main", "drop": 6, "element": "Red"})"),
            "");
  auto* box = static_cast<LinkBoxGui*>(window.FindCustomGui(5, CUSTOMGUI_LINKBOX));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetLink(GetActiveDocument()), red) << "the material, not the null of that name";
  auto* list = static_cast<InExcludeCustomGui*>(window.FindCustomGui(6, CUSTOMGUI_INEXCLUDE_LIST));
  ASSERT_NE(list, nullptr);
  // Kept in a variable because listed points into it; the pointer would dangle if it were taken
  // from the temporary that GetData returns.
  const GeData value = list->GetData();
  const auto* listed = value.GetCustomDataType<InExcludeData>(CUSTOMDATATYPE_INEXCLUDE_LIST);
  ASSERT_NE(listed, nullptr);
  ASSERT_EQ(listed->GetObjectCount(), 2);
  EXPECT_EQ(listed->ObjectFromIndex(GetActiveDocument(), 0), sphere) << "found below its parent";
  EXPECT_EQ(listed->ObjectFromIndex(GetActiveDocument(), 1)->GetType(), Onull) << "the null, not the material";
  constexpr Int32 end = AskDialog::kInteractionEnd;
  EXPECT_EQ(window.commands, (std::vector<Int32>{5, end, 6, end, 6, end}));
}

// A set on an element is the user's edit in its attributes: the first element of that name
// whose description shows the parameter takes the value, in the document's form, as one undo
// step.
TEST_F(AnswersPlay, ASetOnAnElementEditsTheParameterItsAttributesShow) {
  // 2100 is the material's "Color" parameter. The null named "Red" does not show it, so the search
  // goes on to the material.
  EXPECT_EQ(Play(R"({"element": "Red", "set": 2100, "value": [0.1, 0.2, 0.3]})"), "");
  EXPECT_EQ(red->GetDataInstance()->GetVector(2100), Vector(0.1, 0.2, 0.3)) << "the material, not the null of that name";
  const std::vector<UndoStep>& steps = GetActiveDocument()->GetUndoSteps();
  // Calling back() on an empty vector is undefined, so a missing undo step has to end the test
  // here.
  ASSERT_FALSE(steps.empty());
  ASSERT_EQ(steps.back().entries.size(), 1u) << "one undo step of the material";
}

// A select step is the user's click on the element in its manager: it is then the only one of
// its kind selected, which the commands that work on the selection see.
TEST_F(AnswersPlay, ASelectStepSelectsTheElementAsItsManagerDoes) {
  BaseDocument* doc = GetActiveDocument();
  // Another material is selected first, so the test also notices a select step that adds "Blue" to
  // the selection instead of replacing it.
  doc->SetActiveMaterial(red);
  EXPECT_EQ(Play(R"({"select": "Blue"}, {"select": "Sphere"})"), "");
  AtomArray materials;
  doc->GetActiveMaterials(materials);
  // Checked before GetIndex(0) is used. The later selection of "Sphere" has to leave this count at
  // 1, since objects and materials are selected separately.
  ASSERT_EQ(materials.GetCount(), 1);
  EXPECT_EQ(static_cast<BaseList2D*>(materials.GetIndex(0))->GetName().GetUtf8(), "Blue");
  EXPECT_EQ(doc->GetActiveObject(), sphere) << "found below its parent";
  EXPECT_NE(Play(R"({"select": "Cone"})").find("steps[0]: the document has no object, tag, material, graph node or video post named \"Cone\""),
            std::string::npos);
}

// Covers the refusals that need a running window, where the file itself reads without error. Each
// case fails at one step, and the expected text names that step, the gadget or the choices there
// were.
TEST_F(AnswersPlay, StepsThatCannotBeTakenFailTheRunAndStopIt) {
  struct Case {
    const char* steps;
    const char* error;
  };
  // Cases about gadgets 10 to 17 begin with a press of button 1, because these belong to the
  // question that it opens. Their error then says steps[1], as step 0 was taken. The window and
  // the document are shared by the whole table, so a case that changes them, such as the drop of
  // the cube, is felt by the cases after it.
  const Case cases[] = {
      {R"({"dialog": "Nowhere", "press": 1})", "steps[0]: no open dialog \"Nowhere\" (open: \"Main\" (777001))"},
      {R"({"dialog": "Main", "press": 99}, {"dialog": "Main", "press": 1})",
       "steps[0]: the dialog \"Main\" (777001) has no gadget 99"},
      {R"({"dialog": "Main", "menu": 5})", "has no menu entry 5"},
      {R"({"dialog": "Main", "set": 1, "value": 3})", "is a button, which takes no value"},
      {R"({"dialog": "Main", "tree": 1, "row": "x", "click": true})", "is no tree view"},
      {R"({"dialog": "Main", "press": 1}, {"dialog": "Question", "set": 12, "value": "Three"})",
       "steps[1]: the gadget 12 of \"Question\" has no such entry (1 \"One\", 2 \"Two\")"},
      {R"({"dialog": "Main", "press": 1}, {"dialog": "Question", "set": 11, "value": 1})", "takes true or false"},
      {R"({"dialog": "Main", "press": 1}, {"dialog": "Question", "set": 10, "value": 2.5})", "takes a whole number"},
      {R"({"dialog": "Main", "press": 1}, {"dialog": "Question", "set": 10, "value": [1, 0, 0]})", "takes a number"},
      {R"({"dialog": "Main", "press": 1}, {"dialog": "Question", "set": 17, "value": 1})", "takes a colour [red, green, blue]"},
      {R"({"dialog": "Main", "press": 1}, {"dialog": "Question", "press": 15})", "is disabled"},
      {R"({"dialog": "Main", "press": 1}, {"dialog": "Main", "press": 1})",
       "steps[1]: the dialog \"Main\" cannot be reached while the modal dialog \"Question\" is open"},
      {R"({"dialog": "Main", "press": 1}, {"dialog": "Question", "press": 14}, {"messageBox": "ok"})",
       "steps[2]: the message box \"Go on?\" has no such button"},
      {R"({"messageBox": "yes"})", "steps[0]: no message box is waiting for an answer"},
      {R"({"fileRequest": "a.obj"})", "steps[0]: no file selector is waiting for an answer"},
      {R"({"popupMenu": 3})", "steps[0]: no popup menu is waiting for an answer"},
      {R"({"dialog": "Question", "wait": "closed"})", "steps[0]: no dialog \"Question\" was opened"},
      {R"({"dialog": "Main", "drop": 6, "element": "Cone"})",
       "steps[0]: the document has no object, tag, material, graph node or video post named \"Cone\""},
      {R"({"dialog": "Main", "drop": 6, "element": "Blue"})",
       "steps[0]: the gadget 6 of \"Main\" (777001) does not take \"Blue\""},
      {R"({"dialog": "Main", "drop": 5, "element": "Cube"})", "the gadget 5 of \"Main\" (777001) does not take \"Cube\""},
      {R"({"dialog": "Main", "drop": 1, "element": "Cube"})", "is a button, which takes no drop"},
      {R"({"element": "Cube", "press": 100105})", "steps[0]: the attributes of \"Cube\" show no button 100105"},
      {R"({"element": "Cone", "press": 1})", "steps[0]: the document has no object, tag, material, graph node or video post named \"Cone\""},
      {R"({"element": "Cube", "set": 999, "value": 1})", "steps[0]: the attributes of \"Cube\" show no parameter 999"},
      {R"({"element": "Blue", "set": 2100, "value": "blue"})",
       "steps[0].value.parameters.2100: parameter 2100 \"Color\" of \"Blue\" takes [x, y, z], not \"blue\""},
      {R"({"dialog": "Main", "drop": 6, "element": "Cube"}, {"dialog": "Main", "drop": 6, "element": "Cube"})",
       "the gadget 6 of \"Main\" (777001) lists \"Cube\" already"},
      {R"({"mouse": "view", "at": [1, 2]})", "steps[0]: the document's view is not open (-view)"},
  };
  for (const Case& c : cases) {
    window.commands.clear();
    EXPECT_NE(Play(c.steps).find(c.error), std::string::npos) << c.steps << "\n" << Play(c.steps);
    // A failed run has to close the modal question too. If it stayed open, the main window could
    // not be reached and the next case would fail for the wrong reason.
    EXPECT_FALSE(window.question.IsOpen()) << c.steps;
  }
  // A failed step ends the run: the press after the unknown gadget never came.
  window.commands.clear();
  Play(R"({"dialog": "Main", "press": 99}, {"dialog": "Main", "press": 1})");
  EXPECT_TRUE(window.commands.empty());
}

TEST_F(AnswersPlay, WaitingDeliversEventsUntilTheWindowClosesOrTheTimeIsUp) {
  // Nothing closes the window during this wait, so it runs its full time; 0.05 seconds keeps the
  // test short.
  EXPECT_NE(Play(R"({"dialog": "Main", "wait": "closed", "timeout": 0.05})").find("is still open after 0.05"),
            std::string::npos);
  // The event may be posted before or after the wait begins, and either order has to work. The 30
  // seconds are an upper limit for a slow machine, since the wait ends as soon as the window has
  // closed.
  std::thread poster([] { SpecialEventAdd(424242); });
  EXPECT_EQ(Play(R"({"dialog": "Main", "wait": "closed", "timeout": 30})"), "");
  // A std::thread that is destroyed while still joinable terminates the program, so it is joined
  // before the test goes on.
  poster.join();
  EXPECT_FALSE(window.IsOpen());
}

// A window that works on a thread shows its button when the work is done; the steps wait for
// it, as the user does, before they press it.
TEST_F(AnswersPlay, WaitingForAGadgetDeliversEventsUntilItShows) {
  EXPECT_NE(Play(R"({"dialog": "Main", "wait": {"shown": 7}, "timeout": 0.05})").find("gadget 7 of \"Main\" is still hidden after 0.05"),
            std::string::npos);
  // A gadget that does not exist is reported as such and not as hidden, so a wrong id in a file is
  // not mistaken for slow work.
  EXPECT_NE(Play(R"({"dialog": "Main", "wait": {"shown": 99}})").find("has no gadget 99"), std::string::npos);
  EXPECT_NE(Play(R"({"dialog": "Other", "wait": {"shown": 7}})").find("no open dialog \"Other\""), std::string::npos);
  // Empties the log so that the comparison below sees the press of button 7 and nothing from
  // before.
  window.commands.clear();
  std::thread poster([] { SpecialEventAdd(424243); });
  // The event unhides button 7 during the first step, and the press follows once the wait has seen
  // it. The order of the two steps matters, because the button starts out hidden.
  EXPECT_EQ(Play(R"({"dialog": "Main", "wait": {"shown": 7}, "timeout": 30}, {"dialog": "Main", "press": 7})"), "");
  poster.join();
  EXPECT_EQ(window.commands, std::vector<Int32>{7});
  // With a text, until the gadget also shows that text (a status line once the work answered).
  EXPECT_EQ(Play(R"({"dialog": "Main", "wait": {"shown": 7, "text": "Done"}})"), "");
  // The button is visible by now, so the wait fails on the text alone, and the error gives both
  // the text found and the one expected.
  EXPECT_NE(Play(R"({"dialog": "Main", "wait": {"shown": 7, "text": "Finished"}, "timeout": 0.05})")
                .find("gadget 7 of \"Main\" shows \"Done\" after 0.05 s, not \"Finished\""),
            std::string::npos);
}

}  // namespace

}  // namespace answers_test
