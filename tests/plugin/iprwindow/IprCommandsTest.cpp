// The IPR window's actions as host commands: registered from the string resources, acting
// on the open window only; start/stop opens a closed window instead.
#include <gtest/gtest.h>

#include "c4d.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/render/IPRenderer.h"
#include "support/StartedPluginFixture.h"

namespace ipr_commands_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

class IprCommandsTest : public StartedPluginTest {
protected:
  // The window and the renderer it may have started go before the documents do.
  void TearDown() override {
    if (OstrelIprWindow* window = OstrelIprWindow::PeekInstance()) window->Shutdown(false);
    OstrelIprWindow::DestroyInstance();
    IPRenderer::DestroyInstance();
    StartedPluginTest::TearDown();
  }
};

const Int32 kIprCommands[] = {1036324, 1036325, 1061355, 1035902, 1035903, 1035904, 1035905,
                              1039326, 1039323, 1040753, 1040665, 1052962, 1061504};

TEST_F(IprCommandsTest, EveryCommandIsRegisteredWithItsResourceNameAndNoIcon) {
  ASSERT_TRUE(PluginStarted);
  for (Int32 id : kIprCommands) {
    SCOPED_TRACE(id);
    const BasePlugin* plugin = FindPlugin(id, PLUGINTYPE_COMMAND);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetInfo(), 268435456);
    EXPECT_EQ(plugin->GetRegistration().icon, nullptr);
    EXPECT_FALSE(plugin->GetName().GetUtf8().empty());
    EXPECT_EQ(plugin->GetName().GetUtf8(), GeLoadString(id).GetUtf8());
  }
}

// Every IPR command answers the window command's fixed state, whatever the document and
// whether the window is open or not.
TEST_F(IprCommandsTest, EveryCommandAnswersTheWindowCommandsState) {
  ASSERT_NE(Command(1032195), nullptr);
  EXPECT_EQ(Command(1032195)->GetState(doc, nullptr), 0x40000000);
  for (const bool open : {false, true}) {
    if (open) {
      ASSERT_TRUE(Command(1036324)->Execute(doc, nullptr));  // start/stop opens the window
      ASSERT_TRUE(OstrelIprWindow::PeekInstance()->IsOpen());
    }
    for (Int32 id : kIprCommands) {
      SCOPED_TRACE(testing::Message() << id << (open ? " open" : " closed"));
      ASSERT_NE(Command(id), nullptr);
      EXPECT_EQ(Command(id)->GetState(doc, nullptr), 0x40000000);
      EXPECT_EQ(Command(id)->GetState(nullptr, nullptr), 0x40000000);
    }
  }
}

TEST_F(IprCommandsTest, WithTheWindowClosedOnlyStartStopDoesSomethingItOpensTheWindow) {
  ASSERT_NE(Command(1039326), nullptr);
  EXPECT_TRUE(Command(1039326)->Execute(doc, nullptr));  // fit to window
  OstrelIprWindow* window = OstrelIprWindow::PeekInstance();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IsOpen());

  EXPECT_TRUE(Command(1036324)->Execute(doc, nullptr));  // start/stop
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(OstrelIprWindow::PeekInstance(), window);
}

}  // namespace

}  // namespace ipr_commands_test
