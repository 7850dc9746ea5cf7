/*
 * Returns the version as a string literal, which callers must not free.
 */
#include "ox/version.h"

const char* OxGetVersionString() { return "7.3.4.1"; }
