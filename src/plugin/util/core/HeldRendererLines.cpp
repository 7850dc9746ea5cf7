#include "plugin/util/core/HeldRendererLines.h"

#include <utility>

#include "ox/message.h"
#include "ox/session.h"
#include "plugin/util/logging/Logging.h"

namespace {

constexpr int kKeptLines = OX_LOG_INFO | OX_LOG_WARNINGS | OX_LOG_ERRORS | OX_LOG_DEBUG;

}  // namespace

HeldRendererLines::HeldRendererLines() {
  if (!OxOstrelIsActive()) callback_ = OxMsgRegisterCallback(&HeldRendererLines::Keep, kKeptLines, this);
}

// No session took them: the console does, as lines the user would otherwise never see.
HeldRendererLines::~HeldRendererLines() { Write(false); }

void HeldRendererLines::HandToSession() { Write(true); }

void HeldRendererLines::Write(bool toSession) {
  for (const Line& line : Take()) {
    const char* text = line.text.c_str();
    if (line.severity == OX_SEVERITY_ERROR)
      (toSession ? RendererLogError : LogError)("%s", text);
    else if (line.severity == OX_SEVERITY_WARNING)
      (toSession ? RendererLogWarning : LogWarning)("%s", text);
    else if (line.severity == OX_SEVERITY_INFO)
      (toSession ? RendererLogInfo : LogInfo)("%s", text);
    else if (toSession)  // debug lines are for the render's log at its debug level alone
      RendererLogDebug("%s", text);
  }
}

std::vector<HeldRendererLines::Line> HeldRendererLines::Take() {
  if (callback_ != 0) OxMsgDeregisterCallback(callback_);
  callback_ = 0;
  const std::lock_guard lock(mutex_);
  return std::exchange(lines_, {});
}

void HeldRendererLines::Keep(int, int severity, const char* text, OtParamValueMap*, void* user) {
  // The plug-in's own lines only: the core's lines before a session are not the render's.
  const std::string line = text ? text : "";
  const std::size_t prefix = line.find(kLogPrefixInfo);
  if (prefix == std::string::npos) return;
  auto* self = static_cast<HeldRendererLines*>(user);
  const std::lock_guard lock(self->mutex_);
  self->lines_.push_back({severity, line.substr(prefix + std::char_traits<char>::length(kLogPrefixInfo))});
}
