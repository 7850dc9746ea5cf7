#include "plugin/util/Logging.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

void WriteConsoleLine(const char* prefix, const char* text) {
  std::string line = prefix;
  line += text;
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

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
