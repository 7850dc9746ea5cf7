/*
 * Hands the path back unchanged, whatever file type is passed.
 */
#include "ox/paths.h"

OtString OxResolveFilePath(OtString path, int /*file_type*/) { return path; }
