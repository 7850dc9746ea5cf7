// Status and progress of the interactive renderer: the render-update callback on core
// threads, the status line, the log and core message callbacks, and the statistics queries.
#include <cstdio>
#include <ctime>

#include "c4d_general.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/ids/RenderHintNames.h"

namespace {

// Log mask of the passes between the first and the last one: warnings and errors with their
// timestamps, backtraces and memory, without the info lines every pass would repeat.
constexpr uint32_t kIntermediateLogMask =
    OX_LOG_WARNINGS | OX_LOG_ERRORS | OX_LOG_TIMESTAMP | OX_LOG_BACKTRACE | OX_LOG_MEMORY;

}  // namespace

// The text set here lasts only until the next BuildStatusLineLocked, which rebuilds the line from
// scratch.
void IPRenderer::SetStatusText(const std::string& text) {
  std::lock_guard lock(_statusLock);
  _statusText = text;
  PostEvent(kIprEventStatusText);
}

std::string IPRenderer::GetStatusText() {
  std::lock_guard lock(_statusLock);
  return _statusText;
}

std::string IPRenderer::GetProgressText() {
  std::lock_guard lock(_statusLock);
  return _progressText;
}

// Takes _statusLock itself; code that already holds the lock calls BuildStatusLineLocked instead.
void IPRenderer::UpdateStatusLine(bool failed) {
  std::lock_guard lock(_statusLock);
  BuildStatusLineLocked(failed);
}

// The caller must hold _statusLock, since progress text, statistics and status text are all
// touched here. A non-empty progress text gives the short form, elapsed time plus that text;
// otherwise the line is put together from the statistics.
void IPRenderer::BuildStatusLineLocked(bool failed) {
  _statusText.clear();
  const std::string elapsed = _statistics.FormatElapsed();
  if (!_progressText.empty()) {
    _statusText = elapsed + "  " + _progressText + "... ";
  } else {
    if (_statistics.postProcessing) _statusText += "Post processing... ";
    const bool gpu = _gpu;
    if (gpu) _statusText += "{GPU} ";
    if (!_debugShading.label.empty()) _statusText += "[" + _debugShading.label + "] ";
    if (_isolation.on) {
      std::string parts;
      // The isolated kinds are joined with a plus sign only between entries: objects and materials
      // without lights give "[SELECTED OBJ+MAT] ".
      const std::pair<bool, const char*> kinds[] = {
          {_isolation.objects, "OBJ"}, {_isolation.lights, "LIGHT"}, {_isolation.materials, "MAT"}};
      for (const auto& [on, name] : kinds) {
        if (!on) continue;
        if (!parts.empty()) parts += "+";
        parts += name;
      }
      _statusText += "[SELECTED " + parts + "] ";
    }
    const std::string samples = _statistics.FormatSamples(gpu);
    // Stays an empty string without a region, so the %s below adds nothing. Region bounds are
    // inclusive, hence the + 1 in the sizes: x from 100 to 299 is shown as 200 wide.
    char region[64] = "";
    if (_statistics.regionSet)
      std::snprintf(region, sizeof(region), " (%dx%d, x: %d-%d y: %d-%d)", _statistics.regionX1 - _statistics.regionX0 + 1,
                    _statistics.regionY1 - _statistics.regionY0 + 1, _statistics.regionX0, _statistics.regionX1,
                    _statistics.regionY0, _statistics.regionY1);
    char line[256];
    std::snprintf(line, sizeof(line), "%s  Samples: %s  Res: %dx%d%s  Mem: %0.2f MB", elapsed.c_str(), samples.c_str(),
                  _statistics.width, _statistics.height, region, CoreMemoryMB());
    _statusText += line;
  }
  // The failure prefix goes in front of whichever form was built above, so it must come after both
  // branches.
  if (failed) _statusText = "Render failed! " + LogHintText(false) + "   " + _statusText;
  PostEvent(kIprEventStatusText);
}

// Called by the core with the renderer as userData; the returned status tells the core how the
// render stands. The display synchroniser may be null, so each use is guarded, and statistics and
// status line are kept up without it.
int IPRenderer::RenderStatusCallback(void* userData, int updateType, const OxRenderUpdateInfo* info) {
  auto* self = static_cast<IPRenderer*>(userData);
  if (!self) return OX_RENDER_STATUS_RENDERING;
  IPRDisplaySync* sync = self->GetDisplaySync();
  switch (updateType) {
    case OX_RENDER_UPDATE_BEFORE_PASS:
    case OX_RENDER_UPDATE_IMAGERS: {
      // A post-processing update leaves here, so the sample counts, log mask and status line of
      // the finished render stay as they were.
      if (self->_updateKind == kPostProcessingUpdate || !info) return OX_RENDER_STATUS_RENDERING;
      // Pass 0 opens a new picture on the synchroniser; later passes continue it.
      if (info->pass_index == 0 && sync) {
        sync->BeginPass();
        bool progressive = true;
        OxRenderGetHintBool(info->render_session, RenderHintNames::kProgressive, progressive);
        // A render that is not progressive has this one pass only.
        if (!progressive) sync->PassReady(OX_SUCCESS);
      } else if (sync) {
        sync->ContinuePass();
      }
      RenderContext* context = self->_context.get();
      RenderLogRecord* log = context ? context->GetSessionSettings() : nullptr;
      const bool last = info->pass_index == info->total_passes - 1;
      // With five passes, pass 0 logs with the user's mask, pass 1 saves that mask and lowers it,
      // passes 2 and 3 change nothing, and pass 4 puts it back. A render of one pass goes straight
      // to this branch and keeps its mask.
      if (last) {
        self->_firstPass = false;
        if (log && log->consoleOn && self->_savedLogMask >= 0) log->consoleMask = static_cast<uint32_t>(self->_savedLogMask.load());
        self->_savedLogMask = -1;
      } else if (self->_firstPass) {
        self->_firstPass = false;
      } else if (self->_savedLogMask == -1) {
        // -1 means that nothing is saved yet. With the console off, 0 is stored instead, so this
        // branch is not entered again before the last pass; the restore checks consoleOn too. A
        // mask without the info bit is left alone.
        const bool console = log && log->consoleOn;
        const Int32 saved = console ? static_cast<Int32>(log->consoleMask) : 0;
        if (console && (log->consoleMask & OX_LOG_INFO)) log->consoleMask = kIntermediateLogMask;
        self->_savedLogMask = saved;
      }
      {
        // The lock covers only the copying of the counts; the block ends before UpdateStatusLine
        // takes the lock itself.
        std::lock_guard lock(self->_statusLock);
        IprRenderStatistics& statistics = self->_statistics;
        statistics.aaSamples = info->current_AA_samples;
        statistics.targetAaSamples = info->target_AA_samples;
        statistics.diffuseSamples = info->current_GI_diffuse_samples;
        statistics.specularSamples = info->current_GI_specular_samples;
        statistics.transmissionSamples = info->current_GI_transmission_samples;
        statistics.sssSamples = info->current_GI_sss_samples;
        statistics.volumeSamples = info->current_GI_volume_samples;
      }
      // Passes with a negative AA sample count redraw at the higher rate: -3 gives 30, 1 gives 20.
      if (sync) sync->SetRedrawRate(info->current_AA_samples < 0 ? 30.0f : 20.0f);
      self->UpdateStatusLine(false);
      // Bucket corners are drawn on the final-quality pass only.
      RenderContext::GetSharedDisplayData()->bucketMarks = last && self->_bucketMarks;
      // Checked after the statistics are stored, so an interrupted pass still shows its numbers.
      // The synchroniser is told first, then the core gets the paused status.
      if (context && context->IsInterrupted()) {
        if (sync) sync->PassReady(OX_INTERRUPT);
        return OX_RENDER_STATUS_PAUSED;
      }
      return OX_RENDER_STATUS_RENDERING;
    }
    case OX_RENDER_UPDATE_DURING_PASS: return OX_RENDER_STATUS_RENDERING;
    case OX_RENDER_UPDATE_AFTER_PASS:
      if (sync) sync->PassReady(OX_SUCCESS);
      return OX_RENDER_STATUS_RENDERING;
    case OX_RENDER_UPDATE_FINISHED: self->EndRenderFromCallback(kResultFinished); return OX_RENDER_STATUS_FINISHED;
    case OX_RENDER_UPDATE_ERROR:
      // An error while stopping comes from the stop itself: an ordinary end.
      if (self->IsActive()) {
        if (sync) sync->PassReady(OX_ERROR);
        self->EndRenderFromCallback(kResultFailed);
        return OX_RENDER_STATUS_FAILED;
      }
      self->EndRenderFromCallback(kResultFinished);
      return OX_RENDER_STATUS_FINISHED;
    case OX_RENDER_UPDATE_INTERRUPT: return OX_RENDER_STATUS_PAUSED;
    default: return OX_RENDER_STATUS_RENDERING;
  }
}

// Shared end of finished and failed renders. It closes the statistics and builds the last status
// line under the lock, then releases it, because FinishRender takes the same lock.
void IPRenderer::EndRenderFromCallback(Int32 code) {
  if (IPRDisplaySync* sync = GetDisplaySync()) sync->ReapTimeoutThreads();
  {
    // The final status line is posted before the render counts as ended, so that whoever
    // waits for the end sees no status event of this render after it.
    std::lock_guard lock(_statusLock);
    if (_updateKind == kPostProcessingUpdate)
      _statistics.EndPostProcessing();
    else
      _statistics.End();
    // Cleared before the line is built; a leftover progress text would select the short form and
    // hide the final samples and resolution.
    _progressText.clear();
    BuildStatusLineLocked(code == kResultFailed);
  }
  FinishRender(code);
}

// Stores the result before _rendering drops, so that code which waits for the flag and then asks
// for the result finds the new one.
void IPRenderer::FinishRender(Int32 result) {
  _lastResult = result;
  _rendering = false;
  _timerThread.RequestStop();
  std::lock_guard lock(_statusLock);
  // A log message may have set the text again since EndRenderFromCallback released the lock. The
  // status line itself is not rebuilt here.
  _progressText.clear();
}

void IPRenderer::LogCallback(int, int, const char* message, OtParamValueMap* metadata, void* userData) {
  auto* self = static_cast<IPRenderer*>(userData);
  if (!self) return;
  std::string text = self->HandleLogMessage(message, metadata);
  // An empty result leaves the current progress text and status line untouched.
  if (text.empty()) return;
  // These two messages end a progress phase: the cleared text brings the statistics form of the
  // line back.
  if (text == "rendering" || text == "render done") text.clear();
  std::lock_guard lock(self->_statusLock);
  self->_progressText = text;
  self->BuildStatusLineLocked(false);
}

// Keeps the warnings and errors for this renderer, guarded by _messageLock rather than the status
// lock. Other severities are dropped.
void IPRenderer::CoreMessageCallback(int, int severity, const char* message, OtParamValueMap* metadata, void* userData) {
  auto* self = static_cast<IPRenderer*>(userData);
  if (!self || !metadata || !message) return;
  void* universe = nullptr;
  OxParamValueMapGetPtr(metadata, "universe", &universe);
  // Messages are matched by universe, so those that name another universe are not collected here.
  if (!self->_context || universe != self->_context->GetUniverse()) return;
  std::lock_guard lock(self->_messageLock);
  if (severity == OX_SEVERITY_WARNING)
    self->_warnings.emplace_back(message);
  else if (severity == OX_SEVERITY_ERROR)
    self->_errors.emplace_back(message);
}

void IPRenderer::ClearMessages() {
  _errors.clear();
  _warnings.clear();
}

// Closes the statistics and returns what End() reports, without building a status line or changing
// _rendering.
float IPRenderer::EndStatistics() {
  std::lock_guard lock(_statusLock);
  return _statistics.End();
}

// Returns a copy made under the lock, so the caller gets values that belong together even while a
// pass updates them.
IprRenderStatistics IPRenderer::GetStatistics() {
  std::lock_guard lock(_statusLock);
  return _statistics;
}

float IPRenderer::GetRenderSeconds() {
  std::lock_guard lock(_statusLock);
  // Counts whole seconds while rendering: start 1000 and now 1012 give 12. The subtraction is done
  // in 64 bits before the conversion, since a float cannot hold present-day clock values to the
  // second.
  if (_rendering) return static_cast<float>(static_cast<int64_t>(std::time(nullptr)) - _statistics.startTime);
  return _statistics.duration;
}

Int32 IPRenderer::GetRenderFrame() {
  std::lock_guard lock(_statusLock);
  return _statistics.frame;
}

float IPRenderer::GetMemoryMB() {
  // A running render reports the core's current memory; afterwards the figure kept in the
  // statistics is returned.
  if (_rendering) return CoreMemoryMB();
  std::lock_guard lock(_statusLock);
  return _statistics.memory;
}
