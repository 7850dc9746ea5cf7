#include "plugin/util/Logging.h"

#include <cstdarg>
#include <cstdio>

#include "c4d.h"

namespace {

// The text goes in as a value, never as the host's format, so an '@' stays as it is.
void WriteConsoleLine(const char* prefix, const char* text) { ApplicationOutput("@@", prefix, text); }

void FormatAndWrite(const char* prefix, const char* format, va_list arguments) {
  char buffer[kConsoleLineBufferSize];
  buffer[0] = '\0';
  if (format) std::vsnprintf(buffer, sizeof buffer, format, arguments);
  WriteConsoleLine(prefix, buffer);
}

}  // namespace

void LogInfo(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatAndWrite(kLogPrefixInfo, format, arguments);
  va_end(arguments);
}

void LogWarning(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatAndWrite(kLogPrefixWarning, format, arguments);
  va_end(arguments);
}

void LogError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatAndWrite(kLogPrefixError, format, arguments);
  va_end(arguments);
}
