// Render sessions: hints, status, and the render thread that runs the render loop.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>

#include "base/core_internal.h"
#include "ox/message.h"
#include "ox/params.h"
#include "ox/render.h"
#include "ox/universe.h"
#include "ox_testing_render.h"
#include "render_engine.h"
#include "render_scene.h"

using Hint = std::variant<bool, int, float, OtString>;

// The state behind a session handle. A render passes through Launch, which sets running, then its
// thread, then FinishRun, which clears it. begun lasts longer: from OxRenderBegin until
// OxRenderEnd, so a finished render can still be restarted.
struct OtRenderSession {
  OtUniverse* universe = nullptr;
  int session_mode = OX_SESSION_BATCH;

  // Guards everything below that is not atomic; `idle` is signalled when `running` drops.
  mutable std::mutex mutex;
  std::condition_variable idle;
  std::unordered_map<OtString, Hint> hints;
  // Stays joinable after its render is over, until Launch or StopAndJoin joins it.
  std::thread thread;
  bool begun = false;  // a render exists: begun and not ended
  int render_mode = OX_RENDER_MODE_CAMERA;
  OxRenderUpdateCallback callback = nullptr;
  void* private_data = nullptr;
  // The copy of the testing script that was set when the render was launched; empty for a real
  // render.
  std::optional<OxTestingRenderScript> script;
  std::size_t next_scripted_status = 0;

  // Atomic because the registry-wide queries read it without this session's lock. Changes are
  // still made under the lock, so that a wait on idle cannot miss one.
  std::atomic<bool> running{false};  // building or rendering
  std::atomic<int> status{OX_RENDER_STATUS_NOT_STARTED};
  // A request, not a state: the render polls it, and Launch clears it before each run.
  std::atomic<bool> interrupt{false};
  std::atomic<float> progress{0.0f};

  // The render workers' bucket buffers, kept between renders; only the render thread and its
  // workers use them, one render at a time.
  std::vector<std::vector<ox::render::PixelSample>> pixel_buffers;
};

namespace {

// Every session that has been created and not yet destroyed. The pointers do not own the sessions,
// and the order matters because the newest session is searched for from the back.
struct SessionRegistry {
  std::mutex mutex;
  std::vector<OtRenderSession*> sessions;  // in creation order
};

// A static inside a function is built at the first call, even when several threads make that call
// at once.
SessionRegistry& Registry() {
  static SessionRegistry registry;
  return registry;
}

// What the tests set and read, shared by all sessions of the process and guarded by its own mutex.
struct TestingState {
  std::mutex mutex;
  std::condition_variable counted;  // a count went up
  std::optional<OxTestingRenderScript> script;
  OxTestingRenderCounts counts;
  std::vector<std::string> hints_set;  // names, in the order they were set
  std::vector<int> aa_samples;         // the options' "AA_samples" of each render launched
};

TestingState& Testing() {
  static TestingState state;
  return state;
}

// Field is a pointer to a member of the counts: Count(&OxTestingRenderCounts::begin) adds one to
// counts.begin. The waiters are woken after the lock is released, so they can take it at once.
template <typename Field>
void Count(Field field) {
  TestingState& t = Testing();
  {
    const std::lock_guard lock(t.mutex);
    ++(t.counts.*field);
  }
  t.counted.notify_all();
}

// The three statuses that end a render. An answer outside them, given when a pass begins or is
// done, lets the render go on.
bool IsFinalStatus(int status) {
  return status == OX_RENDER_STATUS_PAUSED || status == OX_RENDER_STATUS_FINISHED ||
         status == OX_RENDER_STATUS_FAILED;
}

// The status an update implies when no callback answers it.
int DefaultAnswer(int update_kind) {
  switch (update_kind) {
    case OX_RENDER_UPDATE_INTERRUPT: return OX_RENDER_STATUS_PAUSED;
    case OX_RENDER_UPDATE_FINISHED: return OX_RENDER_STATUS_FINISHED;
    case OX_RENDER_UPDATE_ERROR: return OX_RENDER_STATUS_FAILED;
    default: return OX_RENDER_STATUS_RENDERING;
  }
}

// True on threads whose current render owner is this session. The session calls use it to avoid
// waiting for the very thread they run on, which would never end.
bool OnOwnThread(const OtRenderSession* session) { return ox::render::CurrentRenderOwner() == session; }

// The last thing a render thread does with its session. The status is stored before running drops,
// so whoever sees the render stopped also sees how it ended. Both change under the lock, so a
// waiter cannot check running and then sleep through the signal. The session is still there for
// the signal, because OxRenderSessionDestroy joins the thread before deleting it.
void FinishRun(OtRenderSession* session, int final_status) {
  {
    const std::lock_guard lock(session->mutex);
    session->status = final_status;
    session->running = false;
  }
  session->idle.notify_all();
}

// A copy of what the render needs from its session, handed to the thread by value. The thread can
// thus report updates without taking the session's lock.
struct RenderContext {
  OtRenderSession* session;
  OxRenderUpdateCallback callback;
  void* private_data;
  int target_aa;
  int gi[5];
};

// Runs the callback on the calling thread without the session's lock, so the callback may itself
// call functions that take it. Its return value is passed back unchecked; RenderMain and
// ScriptMain each decide which answers count.
int Answer(const RenderContext& ctx, int kind, const ox::render::PassInfo& pass) {
  if (!ctx.callback) return DefaultAnswer(kind);
  OxRenderUpdateInfo info;
  info.universe = ctx.session->universe;
  info.render_session = ctx.session;
  info.pass_index = pass.index;
  info.total_passes = pass.count;
  info.current_AA_samples = pass.aa_samples;
  info.target_AA_samples = ctx.target_aa;
  info.current_GI_diffuse_samples = ctx.gi[0];
  info.current_GI_specular_samples = ctx.gi[1];
  info.current_GI_transmission_samples = ctx.gi[2];
  info.current_GI_sss_samples = ctx.gi[3];
  info.current_GI_volume_samples = ctx.gi[4];
  return ctx.callback(ctx.private_data, kind, &info);
}

// The body of a real render's thread, which owns the job. It sets itself up as the session's own
// thread, lets RunRender drive the passes, and ends in FinishRun whether the render finished, was
// stopped or threw a standard exception.
void RenderMain(RenderContext ctx, std::unique_ptr<ox::render::RenderJob> job) {
  using ox::render::Update;
  using ox::render::Verdict;
  OtRenderSession* session = ctx.session;
  // Must come before any callback or driver code runs, because OnOwnThread relies on it.
  ox::render::SetCurrentRenderOwner(session);
  int final_status = OX_RENDER_STATUS_FINISHED;
  ox::render::RenderControl control;
  control.interrupt = &session->interrupt;
  control.progress = &session->progress;
  control.owner = session;
  control.pixel_buffers = &session->pixel_buffers;
  control.update = [&](Update update, const ox::render::PassInfo& pass) {
    // The cast relies on the values of Update being the same as the OX_RENDER_UPDATE constants.
    const int kind = static_cast<int>(update);
    const int answer = Answer(ctx, kind, pass);
    switch (update) {
      case Update::PassBegins:
      case Update::PassDone:
        // Between passes the callback can end the render: answering FINISHED after the second of
        // five passes stops there with that status.
        if (!IsFinalStatus(answer)) return Verdict::Continue;
        final_status = answer;
        return Verdict::Stop;
      default:
        // These updates end the render whatever the answer is. An answer that is not final is
        // replaced, so replying RENDERING to an interrupt still leaves the session PAUSED.
        final_status = IsFinalStatus(answer) ? answer : DefaultAnswer(kind);
        return Verdict::Stop;
    }
  };
  ox::EmitMessage(OX_LOG_RENDER, OX_SEVERITY_INFO, session->universe, "rendering");
  // Nothing escapes the render thread: memory running out fails the render with its reason.
  std::string failure;
  try {
    ox::render::RunRender(*job, control);
  } catch (const std::bad_alloc&) {
    failure = "out of memory";
  } catch (const std::length_error&) {
    // Containers throw this when asked for more elements than they could ever hold, which here
    // amounts to the same thing as running out of memory.
    failure = "out of memory";
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The job goes before the error is reported and before waiters are released, so its drivers and
  // scene are gone by the time the session counts as idle.
  job.reset();
  if (!failure.empty()) {
    ox::EmitMessagef(OX_LOG_ERRORS, OX_SEVERITY_ERROR, session->universe, "[render] %s", failure.c_str());
    // The callback is told about the failure, but its answer is not used: the status is FAILED in
    // any case.
    Answer(ctx, OX_RENDER_UPDATE_ERROR, ox::render::PassInfo{});
    final_status = OX_RENDER_STATUS_FAILED;
  }
  if (final_status == OX_RENDER_STATUS_FINISHED)
    ox::EmitMessage(OX_LOG_RENDER, OX_SEVERITY_INFO, session->universe, "render done");
  FinishRun(session, final_status);
}

// Reports the scripted update kinds; each answer is the status at once. A held render then
// goes on rendering until it is interrupted.
void ScriptMain(RenderContext ctx, std::vector<int> kinds, bool hold, std::string warning) {
  OtRenderSession* session = ctx.session;
  ox::render::SetCurrentRenderOwner(session);
  if (!warning.empty()) ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, session->universe, "%s", warning.c_str());
  int status = session->status;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // The place in the script serves as the pass number: three kinds are reported as passes 0, 1
    // and 2 of 3.
    const ox::render::PassInfo pass{static_cast<int>(i), static_cast<int>(kinds.size()), ctx.target_aa};
    const int answer = Answer(ctx, kinds[i], pass);
    // Accepts any answer from NOT_STARTED to FAILED, which relies on those two being the lowest
    // and highest status values. Other answers become the default for that kind.
    status = (answer >= OX_RENDER_STATUS_NOT_STARTED && answer <= OX_RENDER_STATUS_FAILED) ? answer
                                                                                            : DefaultAnswer(kinds[i]);
    session->status = status;
  }
  // A script whose last answer was final ends at once even when it is held. Otherwise the thread
  // checks the interrupt flag every millisecond and ends as paused.
  if (hold && !IsFinalStatus(status)) {
    while (!session->interrupt) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    status = OX_RENDER_STATUS_PAUSED;
  }
  FinishRun(session, status);
}

// Starts the session's render; the lock is held on entry and on return, and no render
// runs. Scene reading and driver updates happen with the lock released.
int Launch(OtRenderSession* session, std::unique_lock<std::mutex>& lock) {
  // Assigning to a std::thread that is still joinable ends the program, so the earlier thread is
  // joined first. Joining under the lock cannot block for good: running is already false, so that
  // thread has left the locked part of FinishRun.
  if (session->thread.joinable()) session->thread.join();
  session->interrupt = false;
  session->progress = 0.0f;
  session->next_scripted_status = 0;
  const OtNode* options = OxUniverseGetOptions(session->universe);
  const int aa_samples = options ? OxNodeGetInt(options, "AA_samples") : 0;
  {
    TestingState& t = Testing();
    // Taken inside the session's lock. SetHint, which also uses both, lets go of this one before
    // it takes the session's, so the two are not held in opposite orders.
    const std::lock_guard testing_lock(t.mutex);
    session->script = t.script;
    t.aa_samples.push_back(aa_samples);
  }
  // The sample counts start at 0 and are filled in once the job is built; a scripted render keeps
  // the zeros.
  RenderContext ctx{session, session->callback, session->private_data, 0, {0, 0, 0, 0, 0}};

  if (session->script) {
    // A scripted failure to begin: the code is returned as given, no thread starts and running
    // stays false.
    if (session->script->begin_result != OX_SUCCESS) {
      session->status = OX_RENDER_STATUS_FAILED;
      return session->script->begin_result;
    }
    session->status = OX_RENDER_STATUS_RENDERING;
    session->running = true;
    session->thread = std::thread(ScriptMain, ctx, session->script->update_kinds, session->script->hold,
                                  session->script->warning);
    return OX_SUCCESS;
  }

  ox::render::JobSettings settings;
  settings.render_mode = session->render_mode;
  // A hint counts only when it was set with the expected type. Setting progressive as an int
  // leaves the render with its single pass.
  if (auto h = session->hints.find("progressive"); h != session->hints.end())
    if (const bool* on = std::get_if<bool>(&h->second)) settings.progressive = *on;
  if (auto h = session->hints.find("progressive_min_AA_samples"); h != session->hints.end())
    if (const int* level = std::get_if<int>(&h->second)) settings.progressive_min_aa = *level;
  session->status = OX_RENDER_STATUS_RENDERING;
  // Set before the lock is released, so another OxRenderBegin is refused with OX_ERROR_ACTIVE
  // while the scene is still being read.
  session->running = true;

  // Reading the scene can run node and driver code, which may call back into this session. The
  // mutex is not recursive, so holding it here could block such a call forever. An interrupt that
  // arrives in the meantime stays set for the render that follows.
  lock.unlock();
  ox::render::JobResult built;
  try {
    built = ox::render::BuildRenderJob(session->universe, settings);
  } catch (const std::bad_alloc&) {
    built = ox::render::JobResult{};
    built.code = OX_ERROR;
    built.error = "out of memory";
  }
  lock.lock();

  if (built.code != OX_SUCCESS) {
    ox::EmitMessagef(OX_LOG_ERRORS, OX_SEVERITY_ERROR, session->universe, "[render] cannot begin the render: %s",
                     built.error.c_str());
    // No thread was started, so nobody will call FinishRun. The same steps are done here, or a
    // call waiting on idle would never wake.
    session->status = OX_RENDER_STATUS_FAILED;
    session->running = false;
    session->idle.notify_all();
    return built.code;
  }
  ctx.target_aa = built.target_aa;
  std::copy(std::begin(built.gi_samples), std::end(built.gi_samples), ctx.gi);
  // Started under the lock, which the new thread needs in FinishRun. It therefore cannot report
  // itself done before session->thread holds it and can be joined.
  session->thread = std::thread(RenderMain, ctx, std::move(built.job));
  return OX_SUCCESS;
}

// Stops a running render and waits until its thread has ended; the lock is held.
void StopAndJoin(OtRenderSession* session, std::unique_lock<std::mutex>& lock) {
  // Must not be called on the session's own thread, which would wait for itself; callers test
  // OnOwnThread first. The wait gives up the lock so that FinishRun can take it. It also covers a
  // render still being built, when running is set but there is no thread yet.
  session->interrupt = true;
  session->idle.wait(lock, [&] { return !session->running; });
  if (session->thread.joinable()) session->thread.join();
}

// The newest session of `universe`; the registry's lock is held.
OtRenderSession* NewestSessionLocked(const OtUniverse* universe) {
  const auto& sessions = Registry().sessions;
  // Sessions are appended when created, so the first match from the back is the newest. Null means
  // the universe has none left.
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
    if ((*it)->universe == universe) return *it;
  return nullptr;
}

// Null asks for all sessions. The list is a copy, so callers can end renders without holding the
// registry's lock, which a render thread may need before it can stop.
std::vector<OtRenderSession*> SessionsOf(const OtUniverse* universe) {
  SessionRegistry& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  std::vector<OtRenderSession*> found;
  for (OtRenderSession* s : registry.sessions)
    if (!universe || s->universe == universe) found.push_back(s);
  return found;
}

// A universe going away ends its renders first; its sessions stay valid handles that
// can only be destroyed.
void OnUniverseDestroyed(OtUniverse* universe) {
  for (OtRenderSession* s : SessionsOf(universe)) {
    // Ended before the universe is cleared, because the render thread reads session->universe
    // until its last message. From then on OxRenderBegin and OxRenderRestart refuse the session.
    OxRenderEnd(s);
    const std::lock_guard lock(s->mutex);
    s->universe = nullptr;
  }
}

// Ends the renders but deletes no session; each handle still has to be destroyed by its owner.
void OnCoreEnd() {
  for (OtRenderSession* s : SessionsOf(nullptr)) OxRenderEnd(s);
}

// Returns false and leaves value untouched when there is no session, no such hint, or a hint of
// another type. Nothing is converted: a hint set as int 1 is not found when read as a float.
template <typename T>
bool GetHint(const OtRenderSession* session, OtString hint, T& value) {
  if (!session) return false;
  const std::lock_guard lock(session->mutex);
  const auto found = session->hints.find(hint);
  if (found == session->hints.end()) return false;
  const T* stored = std::get_if<T>(&found->second);
  if (!stored) return false;
  value = *stored;
  return true;
}

// Setting a hint again replaces its value and also its type. The name is recorded for the tests
// even when it was set before, so it can appear there several times.
template <typename T>
void SetHint(OtRenderSession* session, OtString hint, T value) {
  if (!session || hint.empty()) return;
  {
    TestingState& t = Testing();
    const std::lock_guard lock(t.mutex);
    t.hints_set.push_back(hint.c_str());
  }
  const std::lock_guard lock(session->mutex);
  session->hints[hint] = value;
}

}  // namespace

OtRenderSession* OxRenderSession(OtUniverse* universe, int mode) {
  static std::once_flag hooks;
  // The hooks are shared by the whole process, so the first session installs them and later ones
  // leave them alone.
  std::call_once(hooks, [] {
    ox::SetUniverseDestroyHook(OnUniverseDestroyed);
    ox::SetCoreEndHook(OnCoreEnd);
  });
  auto* session = new OtRenderSession;  // freed by OxRenderSessionDestroy
  session->universe = universe ? universe : OxUniverseDefault();
  session->session_mode = mode;
  SessionRegistry& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  registry.sessions.push_back(session);
  // The universe points to its newest session. This is written under the registry's lock, as it is
  // in OxRenderSessionDestroy.
  session->universe->render_session = session;
  return session;
}

// Ends the render, takes the session out of the registry and then frees it, so that no thread and
// no registry search can still reach it. Null is ignored.
void OxRenderSessionDestroy(OtRenderSession* session) {
  if (!session) return;
  if (OnOwnThread(session)) {
    OxMsgError("[render] a render session cannot be destroyed from its own render threads");
    return;
  }
  OxRenderEnd(session);
  {
    SessionRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    // Removed before the search below, which would otherwise find this same session as the newest.
    std::erase(registry.sessions, session);
    if (session->universe && session->universe->render_session == session)
      session->universe->render_session = NewestSessionLocked(session->universe);
  }
  delete session;
}

// A null universe means the default one. The answer comes from the registry and not from the
// universe's own pointer.
OtRenderSession* OxUniverseGetRenderSession(const OtUniverse* universe) {
  const OtUniverse* wanted = universe ? universe : OxUniverseDefault();
  const std::lock_guard lock(Registry().mutex);
  return NewestSessionLocked(wanted);
}

OtUniverse* OxRenderSessionGetUniverse(const OtRenderSession* session) {
  return session ? session->universe : nullptr;
}

// Returns once the scene has been read and the render thread started; the rendering itself goes on
// in that thread. The call is counted for the tests before any check, so refused calls count too.
int OxRenderBegin(OtRenderSession* session, int mode, OxRenderUpdateCallback callback, void* private_data) {
  Count(&OxTestingRenderCounts::begin);
  if (!session) {
    OxMsgError("[render] OxRenderBegin without a render session");
    return OX_ERROR_VALIDATION;
  }
  std::unique_lock lock(session->mutex);
  // Also refuses a begin made from a callback of the running render, which would otherwise have to
  // join itself.
  if (session->running) return OX_ERROR_ACTIVE;
  if (!session->universe) {
    session->status = OX_RENDER_STATUS_FAILED;
    return OX_ERROR_VALIDATION;  // its universe was destroyed
  }
  session->render_mode = mode;
  session->callback = callback;
  session->private_data = private_data;
  // Set before the launch and not undone if it fails, so a render that could not begin can be
  // tried again with OxRenderRestart.
  session->begun = true;
  return Launch(session, lock);
}

// Runs again with the mode, callback and private data of the last OxRenderBegin, after stopping a
// render still in progress. The scene is read afresh, so changes to the nodes take effect. On the
// session's own thread it refuses, since it would wait for itself.
int OxRenderRestart(OtRenderSession* session) {
  Count(&OxTestingRenderCounts::restart);
  if (!session) return OX_ERROR_VALIDATION;
  if (OnOwnThread(session)) return OX_ERROR_ACTIVE;
  std::unique_lock lock(session->mutex);
  if (!session->begun || !session->universe) return OX_ERROR_VALIDATION;
  StopAndJoin(session, lock);
  return Launch(session, lock);
}

int OxRenderInterrupt(OtRenderSession* session, bool blocking) {
  Count(&OxTestingRenderCounts::interrupt);
  if (!session) return OX_ERROR_VALIDATION;
  std::unique_lock lock(session->mutex);
  // With nothing running there is nothing to stop, which counts as success. The flag stays clear
  // in that case.
  if (!session->running) return OX_SUCCESS;
  session->interrupt = true;
  // A driver or callback interrupting its own render must not wait for itself.
  if (blocking && !OnOwnThread(session)) session->idle.wait(lock, [&] { return !session->running; });
  return OX_SUCCESS;
}

// Stops the render, joins its thread and returns the session to its initial status. Calling it
// again, or before any begin, does no harm: the wait is over at once and there is nothing to join.
int OxRenderEnd(OtRenderSession* session) {
  Count(&OxTestingRenderCounts::end);
  if (!session) return OX_ERROR_VALIDATION;
  if (OnOwnThread(session)) {
    session->interrupt = true;  // the render stops; the owner ends it later
    return OX_SUCCESS;
  }
  std::unique_lock lock(session->mutex);
  StopAndJoin(session, lock);
  session->begun = false;
  // Without its script, the session answers OxRenderGetStatus with its real status again.
  session->script.reset();
  session->status = OX_RENDER_STATUS_NOT_STARTED;
  return OX_SUCCESS;
}

int OxRenderGetStatus(const OtRenderSession* session) {
  Count(&OxTestingRenderCounts::status_reads);
  if (!session) return OX_RENDER_STATUS_NOT_STARTED;
  // Reading a scripted status moves the script forward, so even a const session has to be changed
  // here.
  auto* s = const_cast<OtRenderSession*>(session);
  {
    const std::lock_guard lock(s->mutex);
    if (s->script && !s->script->statuses.empty()) {
      // The last status repeats once the list is used up: with two statuses, the reads take index
      // 0, 1, 1 and so on.
      const std::size_t index = std::min(s->next_scripted_status, s->script->statuses.size() - 1);
      ++s->next_scripted_status;
      return s->script->statuses[index];
    }
  }
  return s->status;
}

// A null universe asks about every session. Reading running needs no session lock, so this does
// not wait for a session that is busy launching.
bool ox::IsRenderRunningOn(const OtUniverse* universe) {
  SessionRegistry& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  return std::any_of(registry.sessions.begin(), registry.sessions.end(), [&](const OtRenderSession* s) {
    return s->running.load() && (!universe || s->universe == universe);
  });
}

bool OxRenderIsAnyActive() {
  SessionRegistry& registry = Registry();
  const std::lock_guard lock(registry.mutex);
  return std::any_of(registry.sessions.begin(), registry.sessions.end(),
                     [](const OtRenderSession* s) { return s->running.load(); });
}

// Each setter stores its own type, and the getter of the same type is the one that finds it again.
void OxRenderSetHintBool(OtRenderSession* session, OtString hint, bool value) { SetHint(session, hint, value); }
void OxRenderSetHintInt(OtRenderSession* session, OtString hint, int value) { SetHint(session, hint, value); }
void OxRenderSetHintFlt(OtRenderSession* session, OtString hint, float value) { SetHint(session, hint, value); }
void OxRenderSetHintStr(OtRenderSession* session, OtString hint, OtString value) { SetHint(session, hint, value); }

bool OxRenderGetHintBool(const OtRenderSession* session, OtString hint, bool& value) {
  return GetHint(session, hint, value);
}
bool OxRenderGetHintInt(const OtRenderSession* session, OtString hint, int& value) {
  return GetHint(session, hint, value);
}
bool OxRenderGetHintFlt(const OtRenderSession* session, OtString hint, float& value) {
  static const OtString kTotalProgress("total_progress");
  // Answered from the live progress and not from the stored hints, and without the lock, so it can
  // be polled while a render runs.
  if (session && hint == kTotalProgress) {
    value = session->progress;  // kept by the render; 0 before the first begin
    return true;
  }
  return GetHint(session, hint, value);
}
bool OxRenderGetHintStr(const OtRenderSession* session, OtString hint, OtString& value) {
  return GetHint(session, hint, value);
}

// Applies to every launch from now on until it is cleared. A render already launched keeps the
// copy it took.
void OxTestingSetRenderScript(const OxTestingRenderScript& script) {
  TestingState& t = Testing();
  const std::lock_guard lock(t.mutex);
  t.script = script;
}

void OxTestingClearRenderScript() {
  TestingState& t = Testing();
  const std::lock_guard lock(t.mutex);
  t.script.reset();
}

OxTestingRenderCounts OxTestingGetRenderCounts() {
  TestingState& t = Testing();
  const std::lock_guard lock(t.mutex);
  return t.counts;
}

// Waits until the number of begins since the last reset reaches count, and returns false if the
// time runs out first. Begins that happened before the call count too, so a begin cannot slip by
// unnoticed.
bool OxTestingWaitForRenderBegins(int count, int timeout_ms) {
  TestingState& t = Testing();
  std::unique_lock lock(t.mutex);
  return t.counted.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return t.counts.begin >= count; });
}

// Clears what was recorded but leaves the script in place; OxTestingClearRenderScript removes
// that.
void OxTestingResetRenderCounts() {
  TestingState& t = Testing();
  const std::lock_guard lock(t.mutex);
  t.counts = {};
  t.hints_set.clear();
  t.aa_samples.clear();
}

std::vector<std::string> OxTestingHintsSet() {
  TestingState& t = Testing();
  const std::lock_guard lock(t.mutex);
  return t.hints_set;
}

std::vector<int> OxTestingRenderAaSamples() {
  TestingState& t = Testing();
  const std::lock_guard lock(t.mutex);
  return t.aa_samples;
}

// Sets what total_progress reports, with no effect on the render itself. The next launch puts it
// back to 0.
void OxTestingSetRenderProgress(OtRenderSession* session, float percent) {
  if (session) session->progress.store(percent);
}
