#pragma once
// Test-only controls of render sessions: a scripted render in place of the ray caster,
// and counts of the calls a session received.
#pragma GCC visibility push(default)
#include <string>
#include <vector>

struct OtNode;
struct OtRenderSession;
struct OtUniverse;

struct OxTestingRenderScript {
  // What OxRenderBegin answers. Anything but OX_SUCCESS renders nothing and leaves the
  // status FAILED (unless `statuses` says otherwise).
  int begin_result = 0;
  // Update kinds reported, in order, to the update callback on a core thread instead of a
  // real render; each answer becomes the status, as in a real render.
  std::vector<int> update_kinds;
  // When not empty: what OxRenderGetStatus answers, one value per call, the last repeated.
  std::vector<int> statuses;
  // After its update kinds the render goes on (a pass in progress) until it is interrupted,
  // unless an answer ended it.
  bool hold = false;
  // When not empty: a warning the render logs in its universe before its update kinds, as a
  // render that met something it could not draw would.
  std::string warning;
};

// Every following OxRenderBegin and OxRenderRestart plays `script` until it is cleared.
void OxTestingSetRenderScript(const OxTestingRenderScript& script);
void OxTestingClearRenderScript();

struct OxTestingRenderCounts {
  int begin = 0;
  int restart = 0;
  int interrupt = 0;
  int end = 0;
  int status_reads = 0;
};
// Calls received by all sessions since the last reset.
OxTestingRenderCounts OxTestingGetRenderCounts();
// Waits until the sessions have received `count` OxRenderBegin calls since the last reset, or
// `timeout_ms` have passed; whether they had.
bool OxTestingWaitForRenderBegins(int count, int timeout_ms);
// Also forgets the hints set and the "AA_samples" recorded.
void OxTestingResetRenderCounts();
// Names of the render hints set on any session since the last reset, in order.
std::vector<std::string> OxTestingHintsSet();
// The options' "AA_samples" as each OxRenderBegin and OxRenderRestart found it since the
// last reset, in order.
std::vector<int> OxTestingRenderAaSamples();

// A driver node's calls as a render makes them, with given outputs and values: open with a
// display window of width × height, then for every bucket (split over `threads` threads,
// each bucket on one thread) prepare-bucket and process-bucket, then close. `values` gives
// each output's values of a bucket (width × height values of its pixel type).
struct OxTestingFeedOutput {
  const char* name;
  int pixel_type;
};
struct OxTestingFeedBucket {
  int x, y, width, height;
};
using OxTestingFeedValues = const void* (*)(int output, const OxTestingFeedBucket& bucket, void* user);
void OxTestingFeedDriver(OtNode* driver, const std::vector<OxTestingFeedOutput>& outputs, int width, int height,
                         const std::vector<OxTestingFeedBucket>& buckets, int threads, OxTestingFeedValues values,
                         void* user);

// Sets the percent done that the session's "total_progress" hint answers, as a render would.
void OxTestingSetRenderProgress(OtRenderSession* session, float percent);

// The text an overlay imager of `universe` draws once its frame has rendered for
// `frame_seconds`: `text` with the renderer's tokens filled in.
std::string OxTestingOverlayText(const std::string& text, const OtUniverse* universe, double frame_seconds);
#pragma GCC visibility pop
