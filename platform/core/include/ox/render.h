#pragma once
// Render sessions: one per universe. OxRenderBegin renders the universe on core threads:
// every pass opens the driver nodes named in the options' "outputs", hands them each
// bucket of pixels and closes them; the update callback hears of every pass and of the
// end, and its answer is the status the render continues with.
#pragma GCC visibility push(default)
#include "ox/session.h"  // session modes OX_SESSION_BATCH, OX_SESSION_INTERACTIVE
#include "ox/types.h"

// Render modes of OxRenderBegin: 0 renders through the options' camera; 1 is a render
// whose interruption is not an error (exporters, previews of volumes and procedurals).
constexpr int OX_RENDER_MODE_CAMERA = 0;
constexpr int OX_RENDER_MODE_FREE = 1;

// Result codes of OxRenderBegin, OxRenderRestart, OxRenderEnd and OxRenderInterrupt.
constexpr int OX_SUCCESS = 0;
constexpr int OX_ABORT = 1;              // the render stopped at the update callback's request
constexpr int OX_ERROR_WRONG_OUTPUT = 2;  // an "outputs" line names no usable driver or type
constexpr int OX_ERROR_NO_CAMERA = 3;
constexpr int OX_ERROR_BAD_CAMERA = 4;
constexpr int OX_ERROR_VALIDATION = 5;    // bad arguments or options (null session, no size)
constexpr int OX_INTERRUPT = 6;           // the render was interrupted
constexpr int OX_ERROR_RENDER_REGION = 7;
constexpr int OX_ERROR_ACTIVE = 8;        // a render of this session is already running
constexpr int OX_ERROR = 9;

// Render status (OxRenderGetStatus).
constexpr int OX_RENDER_STATUS_NOT_STARTED = 0;
constexpr int OX_RENDER_STATUS_PAUSED = 1;  // interrupted; OxRenderRestart continues
constexpr int OX_RENDER_STATUS_RESTARTING = 2;
constexpr int OX_RENDER_STATUS_RENDERING = 3;
constexpr int OX_RENDER_STATUS_FINISHED = 4;
constexpr int OX_RENDER_STATUS_FAILED = 5;

// Update kinds passed to the update callback.
constexpr int OX_RENDER_UPDATE_INTERRUPT = 0;
constexpr int OX_RENDER_UPDATE_BEFORE_PASS = 1;
constexpr int OX_RENDER_UPDATE_DURING_PASS = 2;
constexpr int OX_RENDER_UPDATE_AFTER_PASS = 3;
constexpr int OX_RENDER_UPDATE_FINISHED = 4;
constexpr int OX_RENDER_UPDATE_ERROR = 5;
constexpr int OX_RENDER_UPDATE_IMAGERS = 6;

// Interrupt modes.
constexpr bool OX_BLOCKING = true;
constexpr bool OX_NON_BLOCKING = false;

struct OxRenderUpdateInfo {
  OtUniverse* universe = nullptr;
  OtRenderSession* render_session = nullptr;
  int pass_index = 0;        // from 0
  int total_passes = 1;
  int current_AA_samples = 0;  // anti-aliasing level of this pass (negative: coarse pass)
  int target_AA_samples = 0;   // the options' "AA_samples"
  int current_GI_diffuse_samples = 0;
  int current_GI_specular_samples = 0;
  int current_GI_transmission_samples = 0;
  int current_GI_sss_samples = 0;
  int current_GI_volume_samples = 0;
};

// Called on a core thread for each update (kinds above). The answer is the status the
// render continues with: OX_RENDER_STATUS_RENDERING goes on; PAUSED stops the render as an
// interruption, FAILED as a failure, FINISHED ends it. Answers at the end of a render that
// are not PAUSED, FINISHED or FAILED leave the status the update implies.
using OxRenderUpdateCallback = int (*)(void* private_data, int update_type, const OxRenderUpdateInfo* info);

// A render session for `universe` (null: the default universe); the universe's newest
// session is what OxUniverseGetRenderSession answers. Destroy it before the universe.
OtRenderSession* OxRenderSession(OtUniverse* universe, int mode = OX_SESSION_BATCH);
// Ends a running render (waiting for it) and frees the session; null is ignored.
void OxRenderSessionDestroy(OtRenderSession* session);
OtRenderSession* OxUniverseGetRenderSession(const OtUniverse* universe);
OtUniverse* OxRenderSessionGetUniverse(const OtRenderSession* session);

// Starts rendering on core threads and returns at once. OX_SUCCESS when the render runs;
// an error code otherwise, with the status FAILED so that waiting callers end. A session
// whose render exists (not ended) is ended first unless it is still rendering, which gives
// OX_ERROR_ACTIVE. `callback` may be null.
int OxRenderBegin(OtRenderSession* session, int mode = OX_RENDER_MODE_CAMERA,
                  OxRenderUpdateCallback callback = nullptr, void* private_data = nullptr);
// Renders the existing render again with the universe's current contents (interrupting a
// pass in progress). OX_ERROR_VALIDATION when no render was begun.
int OxRenderRestart(OtRenderSession* session);
// Asks a running render to stop at its next bucket. Blocking waits until its drivers are
// closed and the status is PAUSED; called from the render's own threads (a driver or the
// update callback) it never waits.
int OxRenderInterrupt(OtRenderSession* session, bool blocking = OX_BLOCKING);
// Interrupts a running render, waits for it and forgets it: the status becomes NOT_STARTED.
int OxRenderEnd(OtRenderSession* session);
int OxRenderGetStatus(const OtRenderSession* session);
// True while any session of the process renders.
bool OxRenderIsAnyActive();

// Render hints, by name. Hints read by the core: "progressive" (bool, off): passes of
// rising quality from "progressive_min_AA_samples" (int, -3) up to the options'
// "AA_samples"; "total_progress" (float, percent done, kept by the core). Other hints are
// stored and read back.
void OxRenderSetHintBool(OtRenderSession* session, OtString hint, bool value);
void OxRenderSetHintInt(OtRenderSession* session, OtString hint, int value);
void OxRenderSetHintFlt(OtRenderSession* session, OtString hint, float value);
void OxRenderSetHintStr(OtRenderSession* session, OtString hint, OtString value);
// Each answers whether the hint exists with that type, and then writes it to `value`.
bool OxRenderGetHintBool(const OtRenderSession* session, OtString hint, bool& value);
bool OxRenderGetHintInt(const OtRenderSession* session, OtString hint, int& value);
bool OxRenderGetHintFlt(const OtRenderSession* session, OtString hint, float& value);
bool OxRenderGetHintStr(const OtRenderSession* session, OtString hint, OtString& value);
#pragma GCC visibility pop
