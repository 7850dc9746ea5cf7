/*
 * Both readers only fetch a line of text, one from the scene's metadata and one from the table of
 * contents, and pass it to one shared parser. The parser splits, converts and checks all six
 * numbers before it writes the result in host axes, so a refused line changes nothing.
 */
#include "plugin/procedural/ProceduralBoundsFiles.h"

#include <cstdlib>
#include <fstream>
#include <limits>
#include <vector>

#include "ox/ox.h"
#include "plugin/util/text/FileNames.h"

float ParseFloatToken(const std::string& token) {
  if (token == "infinity") return std::numeric_limits<float>::infinity();
  if (token == "-infinity") return -std::numeric_limits<float>::infinity();
  return static_cast<float>(std::strtod(token.c_str(), nullptr));
}

bool ParseBoundsLine(const std::string& line, int skipFields, ProceduralBounds& out) {
  std::vector<std::string> fields;
  size_t start = 0;
  // The last field has no space after it: its end is then the line's size, and the next start lies
  // past the line. Runs of spaces give empty pieces, which are dropped.
  while (start < line.size() && fields.size() < static_cast<size_t>(skipFields) + 6) {
    const size_t end = std::min(line.find(' ', start), line.size());
    if (end > start) fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  float v[6] = {};
  for (int i = 0; i < 6; ++i) {
    const size_t at = static_cast<size_t>(skipFields + i);
    v[i] = at < fields.size() ? ParseFloatToken(fields[at]) : 0.0f;
  }
  // A comparison with NaN fails: such a box is refused.
  if (!(v[0] <= v[3] && v[1] <= v[4] && v[2] <= v[5])) return false;
  // Negation reverses the z order: file z from 2 to 5 becomes -5 to -2.
  out.min[0] = v[0];
  out.min[1] = v[1];
  out.min[2] = -v[5];
  out.max[0] = v[3];
  out.max[1] = v[4];
  out.max[2] = -v[2];
  out.valid = true;
  return true;
}

bool ReadOsctocBounds(const std::string& scenePath, ProceduralBounds& out) {
  std::ifstream file(ReplaceFileExtension(scenePath, "osctoc"));
  if (!file) return false;
  std::string line;
  std::getline(file, line);
  return ParseBoundsLine(line, 1, out);
}

bool ReadMetadataBounds(const std::string& scenePath, ProceduralBounds& out) {
  OtMetadataStore* store = OxMetadataStore();
  OxMetadataStoreLoadFromOSC(store, scenePath.c_str());
  OtString value;
  const bool found = OxMetadataStoreGetStr(store, "bounds", &value);
  const std::string text = found ? value.c_str() : "";
  OxMetadataStoreDestroy(store);
  // Tested here because the parser would accept an empty text as a zero box.
  if (text.empty()) return false;
  return ParseBoundsLine(text, 0, out);
}
