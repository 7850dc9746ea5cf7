// One formatted line on the host console, without the plug-in's prefix (reports meant to be
// read as they are, such as benchmark timings).
#pragma once
#include "plugin/util/logging/Logging.h"

// Formats into at most 1023 characters and prints the text as one console line.
void FormatHostString(const char* format, ...) TAMRIK_PRINTF_FORMAT(1, 2);
