/*
 * Resets the core around each test and collects its messages through a callback, so that tests can
 * check the texts and the numbers of errors and warnings.
 */
#pragma once
#include <gtest/gtest.h>

#include <mutex>

#include "ox/ox.h"
#include "ox_testing.h"

// A fresh core session with one universe; every message is captured.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OxTestingReset();
    OxMsgSetConsoleFlags(nullptr, 0);
    // Registered before OxBegin so that messages from the session's start are captured too; the
    // fixture itself travels along as the user pointer.
    callback_ = OxMsgRegisterCallback(&CoreTest::Capture, OX_LOG_ALL, this);
    OxBegin();
    universe_ = OxUniverse();
  }
  void TearDown() override {
    // Goes first, so that messages from the reset do not reach this fixture.
    OxMsgDeregisterCallback(callback_);
    OxTestingReset();
  }

  int Errors() const { return errors_; }
  int Warnings() const { return warnings_; }
  const std::vector<std::string>& Messages() const { return messages_; }

  OtUniverse* universe_ = nullptr;

 private:
  // Static to fit a plain function pointer; the user pointer leads back to the fixture. Severities
  // other than error and warning are stored but not counted.
  static void Capture(int, int severity, const char* text, OtParamValueMap*, void* user) {
    auto* self = static_cast<CoreTest*>(user);
    // The core reports from its render threads too.
    const std::lock_guard lock(self->capture_);
    self->messages_.push_back(text);
    if (severity == OX_SEVERITY_ERROR) ++self->errors_;
    if (severity == OX_SEVERITY_WARNING) ++self->warnings_;
  }
  unsigned callback_ = 0;
  std::mutex capture_;
  int errors_ = 0, warnings_ = 0;
  std::vector<std::string> messages_;
};
