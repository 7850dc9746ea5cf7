// What the end-to-end cases that run the host as a user tried it share: the case's files written
// into its folder, "{dir}" in a text standing for that folder, and the console lines counted.
#pragma once
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The text with every "{dir}" replaced by the folder.
inline std::string WithFolder(std::string text, const std::filesystem::path& dir) {
  const std::string folder = dir.string();
  for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + folder.size()))
    text.replace(at, 5, folder);
  return text;
}

// Writes each file (name → text, "{dir}" as above) into the folder, making the folders a name has.
inline void WriteCaseFiles(const std::vector<std::pair<std::string, std::string>>& files, const std::filesystem::path& dir) {
  for (const auto& [name, text] : files) {
    std::filesystem::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << WithFolder(text, dir);
  }
}

// How many lines hold the text.
inline std::size_t LinesWith(const std::vector<std::string>& lines, const std::string& needle) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(needle) != std::string::npos; }));
}

// How many lines hold every one of the parts.
inline std::size_t LinesWithAll(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return std::all_of(parts.begin(), parts.end(), [&](const std::string& part) { return line.find(part) != std::string::npos; });
  }));
}

}  // namespace testsupport
