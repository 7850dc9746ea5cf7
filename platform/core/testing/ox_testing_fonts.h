#pragma once
// Test control of the core stand-in's font list.
#pragma GCC visibility push(default)
#include <string>
#include <utility>
#include <vector>

// Replaces the families the core knows (each with its styles, in order); an empty list
// leaves the core without fonts.
void OxTestingSetFonts(const std::vector<std::pair<std::string, std::vector<std::string>>>& families);
// Restores the built-in font list.
void OxTestingResetFonts();
#pragma GCC visibility pop
