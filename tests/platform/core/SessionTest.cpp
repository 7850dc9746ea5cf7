/*
 * Checks the core outside of scene files: starting and ending a session, cache flushes, devices,
 * threads and matrix arithmetic. Most tests run in the session the fixture opens, and read back
 * through the OxTesting functions what the core recorded about their calls. Tests that end the
 * session also lose the fixture's universe and must not use it afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/CoreFixture.h"

using CoreSession = CoreTest;

TEST_F(CoreSession, BeginAndEnd) {
  EXPECT_TRUE(OxOstrelIsActive());
  OxBegin();  // already active: a warning, nothing else
  EXPECT_EQ(Warnings(), 1);
  // The repeated begin is not counted, so this number tells how many sessions were really started.
  EXPECT_EQ(OxTestingBeginCount(), 1);
  OxEnd();
  EXPECT_FALSE(OxOstrelIsActive());
  EXPECT_EQ(OxTestingUniverseCount(), 0);  // the end takes the universes with it
  // Set while no session is active; the string must still be there after the next begin.
  OxSetAppString("0123456789abcdef0123456789abcdef");
  OxBegin(OX_SESSION_INTERACTIVE);
  EXPECT_EQ(OxGetSessionMode(), OX_SESSION_INTERACTIVE);
  EXPECT_EQ(OxTestingAppString(), "0123456789abcdef0123456789abcdef");
  EXPECT_STREQ(OxGetVersion(), "7.3.4.1");
}

TEST_F(CoreSession, RecordedCalls) {
  OtNode* node = OxNode(universe_, "sphere", "/s");
  EXPECT_EQ(OxProfileCounter(), 0u);  // no profile file: the counter stands still
  OxProfileSetFileName("/tmp/profile.json");
  // With a file name set the counter gives usable readings. The scope recorded below must keep the
  // full function signature it was given.
  const uint64_t before = OxProfileCounter();
  OxProfileUpdate(before, OxProfileCounter(), "virtual void Translator::Export(int)", node);
  ASSERT_EQ(OxTestingProfileScopes().size(), 1u);
  EXPECT_EQ(OxTestingProfileScopes()[0].scope, "virtual void Translator::Export(int)");
  EXPECT_EQ(OxTestingProfileScopes()[0].node, node);

  OtParamValueMap* values = OxParamValueMap();
  OxParamValueMapSetInt(values, "COUNT", 3);
  OxQMRSendPayload("TAMRIK.MATERIAL.NODE", values, 0);
  OxParamValueMapDestroy(values);  // the record keeps its own copy
  // Null values are allowed and recorded as null, not as an empty map.
  OxQMRSendPayload("TAMRIK.DEFAULT_MATERIAL_SYSTEM.NODE", nullptr, 0);
  const auto payloads = OxTestingPayloads();
  ASSERT_EQ(payloads.size(), 2u);
  int count = 0;
  EXPECT_TRUE(OxParamValueMapGetInt(payloads[0].values, "COUNT", &count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(payloads[1].values, nullptr);

  EXPECT_TRUE(OxUniverseCacheFlush(universe_, 4));
  // A null universe stands for the process-wide caches and is recorded as null.
  EXPECT_TRUE(OxUniverseCacheFlush(nullptr, 1));
  ASSERT_EQ(OxTestingCacheFlushes().size(), 2u);
  EXPECT_EQ(OxTestingCacheFlushes()[0].flags, 4);
  EXPECT_EQ(OxTestingCacheFlushes()[1].universe, nullptr);
}

// Caches a render uses stay while it renders: a flush of its universe, or of the process-wide
// caches, fails during a pass; another universe's caches and the same flush after the render
// go through. A test can refuse the next flushes.
TEST_F(CoreSession, CacheFlushesFailWhileAPassRendersOnTheirUniverse) {
  OtUniverse* other = OxUniverse();
  OxTestingRenderScript script;
  script.update_kinds = {OX_RENDER_UPDATE_BEFORE_PASS};
  // Without the hold the pass could finish before the flushes below, and they would no longer be
  // refused.
  script.hold = true;  // the pass goes on until the render ends
  OxTestingSetRenderScript(script);
  OtRenderSession* session = OxRenderSession(universe_);
  ASSERT_EQ(OxRenderBegin(session), OX_SUCCESS);
  EXPECT_FALSE(OxUniverseCacheFlush(universe_, 1));
  EXPECT_FALSE(OxUniverseCacheFlush(nullptr, 15));
  EXPECT_TRUE(OxUniverseCacheFlush(other, 2));
  // Two refused and one accepted.
  EXPECT_EQ(OxTestingCacheFlushes().size(), 3u) << "refused flushes are recorded too";
  OxRenderEnd(session);
  OxTestingClearRenderScript();
  EXPECT_TRUE(OxUniverseCacheFlush(universe_, 1));
  EXPECT_TRUE(OxUniverseCacheFlush(nullptr, 15));

  // The count is used up by the next flush, so the one after it succeeds again.
  OxTestingFailNextCacheFlushes(1);
  EXPECT_FALSE(OxUniverseCacheFlush(nullptr, 1));
  EXPECT_TRUE(OxUniverseCacheFlush(nullptr, 1));
  OxRenderSessionDestroy(session);
  OxUniverseDestroy(other);
}

// A Team Render client flushes after its render while another client ends the core.
TEST_F(CoreSession, CacheFlushesAreSafeWhileAnotherThreadEndsTheCore) {
  const int before = OxTestingUniverseCount();
  EXPECT_TRUE(OxUniverseCacheFlush(nullptr, 1));
  EXPECT_EQ(OxTestingUniverseCount(), before);  // no default universe made for a flush

  OtUniverse* gone = OxUniverse();
  OxUniverseDestroy(gone);
  // A destroyed universe is reported as an error, unlike null, which is a valid argument.
  EXPECT_FALSE(OxUniverseCacheFlush(gone, 1));
  EXPECT_EQ(Errors(), 1);

  std::atomic<bool> done{false};
  // The flag is atomic because the two threads share it without a lock.
  std::thread flusher([&done] {
    while (!done) OxUniverseCacheFlush(nullptr, 1);
  });
  // Each round creates a universe, ends the core and starts it again, so flushes land in every
  // phase. Nothing is asserted inside; the test fails by crashing or hanging. The last step is a
  // begin, which leaves the session active.
  for (int i = 0; i < 300; ++i) {
    OxUniverseDefault();
    OxEnd();
    OxBegin();
  }
  // Must come before the join, or the flusher would never leave its loop.
  done = true;
  flusher.join();
}

TEST_F(CoreSession, DevicesAreEmptyUnlessFaked) {
  EXPECT_EQ(OxDeviceGetCount(OX_DEVICE_TYPE_GPU), 0u);
  // No devices gives an empty array, not null, and the caller still has to destroy it.
  OtArray* none = OxDeviceGetIds(OX_DEVICE_TYPE_GPU);
  EXPECT_EQ(OxArrayGetNumElements(none), 0u);
  OxArrayDestroy(none);

  OxTestingAddGpu(3, "Fake GPU", 8192, 6000);
  ASSERT_EQ(OxDeviceGetCount(OX_DEVICE_TYPE_GPU), 1u);
  OtArray* ids = OxDeviceGetIds(OX_DEVICE_TYPE_GPU);
  // The array holds device ids, not positions: the only GPU is at index 0 but has id 3.
  EXPECT_EQ(OxArrayGetUInt(ids, 0), 3u);
  EXPECT_STREQ(OxDeviceGetName(OX_DEVICE_TYPE_GPU, 3).c_str(), "Fake GPU");
  EXPECT_EQ(OxDeviceGetMemoryMB(OX_DEVICE_TYPE_GPU, 3, 1), 6000u);
  EXPECT_EQ(OxDeviceSelect(nullptr, OX_DEVICE_TYPE_GPU, ids), 0);
  // No device has id 9, so the selection must fail and leave no record.
  OxArraySetUInt(ids, 0, 9);
  EXPECT_NE(OxDeviceSelect(nullptr, OX_DEVICE_TYPE_GPU, ids), 0);
  OxArrayDestroy(ids);
  ASSERT_EQ(OxTestingDeviceSelections().size(), 1u);
  // Still 3 although the array was overwritten and destroyed, so the record holds its own copy.
  EXPECT_EQ(OxTestingDeviceSelections()[0].ids, std::vector<unsigned>{3});
}

TEST_F(CoreSession, ThreadsRunAndJoin) {
  std::atomic<int> runs{0};
  // The lambda captures nothing, as a plain function pointer requires; its state arrives through
  // the data pointer.
  OtThread* t = OxThreadCreate([](void* data) -> unsigned {
    *static_cast<std::atomic<int>*>(data) += 5;
    return 0;
  }, &runs, OX_PRIORITY_HIGH);
  ASSERT_NE(t, nullptr);
  // The counter is a local variable, so the thread must be finished before it is read or goes out
  // of scope.
  OxThreadWait(t);
  EXPECT_EQ(runs, 5);
  OxThreadClose(t);  // after a wait: only releases the handle
}

TEST(CoreMatrix, RowVectorsAndTranslationInRowThree) {
  const OtMatrix t = OxM4Translation({1, 2, 3});
  // A point takes the translation, 1+1, 1+2 and 1+3; the vector below ignores it.
  EXPECT_EQ(OxM4PointByMatrixMult(t, {1, 1, 1}), (OtVector{2, 3, 4}));
  EXPECT_EQ(OxM4VectorByMatrixMult(t, {1, 1, 1}), (OtVector{1, 1, 1}));
  // Angles are in degrees, and a quarter turn about x takes y to z.
  const OtVector y = OxM4PointByMatrixMult(OxM4RotationX(90), {0, 1, 0});
  EXPECT_NEAR(y.y, 0, 1e-6);
  EXPECT_NEAR(y.z, 1, 1e-6);
  // First rotate, then translate.
  const OtVector p = OxM4PointByMatrixMult(OxM4Mult(OxM4RotationY(90), t), {0, 0, 1});
  // The rotation takes (0, 0, 1) to (1, 0, 0) and the translation then gives (2, 2, 3). The other
  // order would give different values, so this fixes that the left factor applies first.
  EXPECT_NEAR(p.x, 2, 1e-6);
  EXPECT_NEAR(p.z, 3, 1e-6);
  OtMatrix inverse;
  ASSERT_TRUE(OxM4Invert(OxM4Mult(OxM4RotationY(30), t), inverse));
  const OtVector back = OxM4PointByMatrixMult(inverse, OxM4PointByMatrixMult(OxM4Mult(OxM4RotationY(30), t), {1, 2, 3}));
  EXPECT_NEAR(back.x, 1, 1e-5);
  // An all-zero matrix has no inverse, which is reported by the return value.
  EXPECT_FALSE(OxM4Invert(OtMatrix{}, inverse));
  EXPECT_FALSE(OxV3IsFinite({0, std::numeric_limits<float>::infinity(), 0}));
}
