// What the end-to-end tests share: renders through scripts/render.sh with this build's host
// and plug-ins, temporary paths unique to the test process, and the cube example.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/ScopedEnvironment.h"

namespace testsupport {

inline const std::string kCubeExample = std::string(TAMRIK_SOURCE_DIR) + "/examples/cube.json";

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// A path in the temporary folder unique to this process.
inline std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("e2e_" + std::to_string(::getpid()) + "_" + name);
}

// A fresh folder of that name in the temporary folder (TempPath) for one run's files, removed
// with the object.
struct RunFolder {
  explicit RunFolder(const std::string& name) : path(TempPath(name)) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~RunFolder() { std::filesystem::remove_all(path); }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  std::filesystem::path path;
};

// Renders a document as scripts/render.sh does, with this build's host and plug-ins.
inline ProgramRun RenderScript(const std::string& document, const std::filesystem::path& image,
                               std::vector<std::string> extra = {}) {
  const ScopedEnvironment build("BUILD_DIR", TAMRIK_BINARY_DIR);
  std::vector<std::string> args{document, image.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunProgram(std::string(TAMRIK_SOURCE_DIR) + "/scripts/render.sh", args);
}

}  // namespace testsupport
