/*
 * Tries the name as given, then joins it to each listed folder from left to right and returns the
 * first regular file found; failed lookups are not reported.
 */
#include "search_path.h"

#include <filesystem>

#include "ox/node.h"
#include "ox/params.h"
#include "ox/universe.h"

namespace ox {

std::string FindOnSearchPath(const OtUniverse* universe, const char* option, const std::string& file) {
  std::error_code error;
  if (file.empty() || std::filesystem::is_regular_file(file, error)) return file;
  if (std::filesystem::path(file).is_absolute()) return file;
  const OtNode* options = universe ? OxUniverseGetOptions(universe) : nullptr;
  const std::string folders = options ? OxNodeGetStr(options, option).c_str() : "";
  size_t start = 0;
  // For "a::b" the pieces are "a", "" and "b"; the empty one is skipped, and start then passes the
  // end and stops the loop.
  while (start <= folders.size()) {
    size_t end = folders.find_first_of(";:", start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty()) {
      const std::filesystem::path candidate = std::filesystem::path(folder) / file;
      if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
    }
    start = end + 1;
  }
  return file;
}

}  // namespace ox
