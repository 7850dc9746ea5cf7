// The host's Edit menu: copy, paste and delete run the command plug-in that serves that edit
// command of the window with the keyboard focus, the open window opened last.
#include <gtest/gtest.h>

#include "c4d.h"
#include "c4d_managerinfo.h"
#include "host_testing_dialogs.h"

namespace edit_commands_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kWindow = 1999601;
constexpr Int32 kOtherWindow = 1999602;

class Window : public GeDialog {
public:
  Bool CreateLayout() override { return true; }
};

// Serves one edit command of one window and counts its runs.
class EditCommand : public CommandData {
public:
  EditCommand(Int32 window, Int32 command, int& runs) : _window(window), _command(command), _runs(runs) {}
  Bool Execute(BaseDocument*, GeDialog*) override {
    ++_runs;
    return true;
  }
  Bool Message(Int32 type, void* data) override {
    if (type == MSG_EDIT_COMMAND_TARGET && data) {
      auto* target = static_cast<EditCommandTarget*>(data);
      target->window = _window;
      target->command = _command;
    }
    return true;
  }

private:
  Int32 _window;
  Int32 _command;
  int& _runs;
};

TEST(EditCommands, TheEditMenuRunsTheCommandOfTheFocusedWindowOnly) {
  hosttest::ResetDialogs();
  int deletes = 0, copies = 0, others = 0;
  ASSERT_TRUE(RegisterCommandPlugin(1999603, String(), 0, nullptr, String(),
                                    new EditCommand(kWindow, EDIT_COMMAND_DELETE, deletes)));
  ASSERT_TRUE(RegisterCommandPlugin(1999604, String(), 0, nullptr, String(),
                                    new EditCommand(kWindow, EDIT_COMMAND_COPY, copies)));
  ASSERT_TRUE(RegisterCommandPlugin(1999605, String(), 0, nullptr, String(),
                                    new EditCommand(kOtherWindow, EDIT_COMMAND_DELETE, others)));

  EXPECT_FALSE(CallCommand(EDIT_COMMAND_DELETE)) << "no window has the focus";
  Window window;
  ASSERT_TRUE(window.Open(DLG_TYPE::ASYNC, kWindow, -1, -1, 100, 100));
  EXPECT_TRUE(CallCommand(EDIT_COMMAND_DELETE));
  EXPECT_TRUE(CallCommand(EDIT_COMMAND_COPY));
  EXPECT_FALSE(CallCommand(EDIT_COMMAND_PASTE)) << "nobody serves the window's paste";
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(copies, 1);

  // A window opened later takes the focus; closed, it gives it back.
  Window other;
  ASSERT_TRUE(other.Open(DLG_TYPE::ASYNC, kOtherWindow, -1, -1, 100, 100));
  EXPECT_TRUE(CallCommand(EDIT_COMMAND_DELETE));
  EXPECT_EQ(others, 1);
  EXPECT_EQ(deletes, 1);
  other.Close();
  EXPECT_TRUE(CallCommand(EDIT_COMMAND_DELETE));
  EXPECT_EQ(deletes, 2);
  window.Close();
  hosttest::ResetDialogs();
}

}  // namespace

}  // namespace edit_commands_test
