// An image area and a display sync wired into the shared display data of the interactive
// render, as the IPR renderer wires them before a render; undone after each test.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "support/CoreFixture.h"
#include "host_testing_app.h"
#include "host_testing_gui.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/display/RenderContext.h"

// A clock the test moves by hand (microseconds).
struct ManualClock {
  std::atomic<int64_t> now{1000000};
  IPRDisplaySync::Clock Get() {
    return [this] { return now.load(); };
  }
  void AdvanceMs(double ms) { now += static_cast<int64_t>(ms * 1000.0); }
};

class IprTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    hosttest::ResetEvents();
    hosttest::ResetInputStates();
    area = std::make_unique<IPRImageArea>();
    sync = std::make_unique<IPRDisplaySync>();
    sync->SetClock(clock.Get());
    DisplayDriverData* data = Shared();
    data->imageArea = area.get();
    data->displaySync = sync.get();
    data->bucketMarks = true;
    data->suspended = false;
    data->progress = 0.0f;
  }
  void TearDown() override {
    Shared()->ClearOutputs();
    sync.reset();
    area.reset();
    hosttest::ResetEvents();
    hosttest::ResetInputStates();
    CoreTest::TearDown();
  }

  static DisplayDriverData* Shared() { return RenderContext::GetSharedDisplayData(); }

  // Sets every pixel of an RGBA buffer to one colour.
  static void Fill(IPRBuffer* buffer, float r, float g, float b, float a) {
    auto* p = static_cast<float*>(buffer->pixels.data);
    for (Int32 i = 0; i < buffer->width * buffer->height; ++i) {
      p[i * 4] = r;
      p[i * 4 + 1] = g;
      p[i * 4 + 2] = b;
      p[i * 4 + 3] = a;
    }
  }

  // Values of the special events posted so far with the IPR's event id.
  static std::vector<Int32> IprEvents() {
    std::vector<Int32> values;
    for (const auto& e : hosttest::PendingSpecialEvents())
      if (e.id == kIprWindowId) values.push_back(static_cast<Int32>(e.p1));
    return values;
  }

  ManualClock clock;
  std::unique_ptr<IPRImageArea> area;
  std::unique_ptr<IPRDisplaySync> sync;
};
