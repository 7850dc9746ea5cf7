#pragma once
// Relative file names of a scene resolved against the options' search paths.
#include <string>

#include "ox/types.h"

namespace ox {

// The file as given when it exists or is absolute, else the first folder of the options'
// `option` (folders separated by ';' or ':') that holds it; the file as given when none does.
std::string FindOnSearchPath(const OtUniverse* universe, const char* option, const std::string& file);

}  // namespace ox
