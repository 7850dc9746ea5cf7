// The real plug-in started in the host stand-in through its entry point (system
// initialisation, start), with an empty active document; its activity ended, the plug-in
// ended and the host's registry reset after each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "c4d.h"
#include "host_testing.h"
#include "host_testing_nodes.h"
#include "hostapp/host.h"
#include "ox_testing.h"

extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3);

class StartedPluginTest : public ::testing::Test {
protected:
  void SetUp() override {
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::ResetHelpDelegates();
    hosttest::ResetUserInterface();
    hosttest::ResetEvents();
    hosttest::ClearConsole();
    hosttest::SetVersionType(VERSIONTYPE_COMMANDLINE);
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    OxTestingReset();
    BeforeStart();
    Int32 version = 2024400;
    ASSERT_EQ(c4d_main(C4DPL_INIT_SYS, const_cast<char*>(TAMRIK_PLUGIN_DIR), nullptr, &version), 1);
    ASSERT_EQ(Message(C4DPL_INIT_SYS_MSG), 1);
    ASSERT_TRUE(host_testing::RunModuleInitializations());
    ASSERT_EQ(c4d_main(C4DPL_INIT, nullptr, nullptr, nullptr), 1);
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
  }
  void TearDown() override {
    // The host's main loop delivers what the plug-in's threads posted (payloads the plug-in's
    // message handler frees) before the host ends the plug-in's activity, closes the
    // documents and ends it.
    hostapp::DeliverSpecialEvents();
    Message(C4DPL_ENDACTIVITY);
    HostTestResetDocuments();
    hosttest::EndModule();
    host_testing::FreeModuleInitializations();
    hosttest::ResetHelpDelegates();
    hosttest::ResetUserInterface();
    hosttest::ResetEvents();
    HostTestResetRegistry();
    hosttest::ResetLibrariesAndPreferences();
    hosttest::SetVersionType(VERSIONTYPE_COMMANDLINE);
    OxTestingReset();
  }

  // Host conditions a test needs while the plug-in starts (refused registrations, ...).
  virtual void BeforeStart() {}

  static Int32 Message(Int32 id, void* data = nullptr) {
    return c4d_main(C4DPL_MESSAGE, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)), data, nullptr);
  }
  // The registered command object of an id (null when none).
  static CommandData* Command(Int32 id) {
    BasePlugin* plugin = FindPlugin(id, PLUGINTYPE_COMMAND);
    return plugin ? static_cast<CommandData*>(plugin->GetPluginStructure()) : nullptr;
  }

  BaseDocument* doc = nullptr;
};
