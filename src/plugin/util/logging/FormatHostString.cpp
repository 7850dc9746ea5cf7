#include "plugin/util/logging/FormatHostString.h"

#include <cstdarg>
#include <cstdio>

#include "c4d_general.h"

void FormatHostString(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  GePrint(String(text));  // not ApplicationOutput: an "@" in the text stays as it is
}
