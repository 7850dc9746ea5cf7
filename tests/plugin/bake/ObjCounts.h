// A few lines of OBJ reading of the tests' own, independent of the writer: counts of "o",
// "v" and "f" lines, and of faces that are not three corners within the vertices.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ObjCounts {
  int objects = 0, vertices = 0, faces = 0, badFaces = 0;
};

// Counts "o", "v" and "f" lines; a face line must have three corners within the vertices.
inline ObjCounts ReadObj(const std::string& path) {
  ObjCounts counts;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "o") ++counts.objects;
    if (kind == "v") ++counts.vertices;
    if (kind != "f") continue;
    ++counts.faces;
    int corners = 0;
    std::string corner;
    while (words >> corner) {
      const int index = std::stoi(corner.substr(0, corner.find('/')));
      if (index < 1 || index > counts.vertices) ++counts.badFaces;
      ++corners;
    }
    if (corners != 3) ++counts.badFaces;
  }
  return counts;
}

}  // namespace
