// The box of an OSC scene file without expanding it: from its scene metadata ("bounds":
// min x y z, max x y z) or from the first line of the table of contents beside it
// ("scene.0042.osc" → "scene.0042.osctoc": a leading word, then the same six numbers).
// Both are in the file's axes; the result is in host space (z negated, its ends swapped).
// Both answer false, leaving `out` unchanged, for a missing file or value and for an
// inverted box (NaN included).
#pragma once
#include <string>

#include "plugin/procedural/ProceduralGeometry.h"

bool ReadOsctocBounds(const std::string& scenePath, ProceduralBounds& out);
bool ReadMetadataBounds(const std::string& scenePath, ProceduralBounds& out);

// The box of a line of numbers separated by spaces (one or more; tabs are no separators),
// after skipping `skipFields` leading fields; missing fields read as 0.
bool ParseBoundsLine(const std::string& line, int skipFields, ProceduralBounds& out);
// "infinity" and "-infinity" give the float infinities; other text reads like strtod
// (no number: 0).
float ParseFloatToken(const std::string& token);
