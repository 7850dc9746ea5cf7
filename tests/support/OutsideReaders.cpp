/*
 * Runs a script from tests/readers under node and hands back its output, or the reason it could
 * not run. The checks go in order: node itself, then the installed packages, then the script's own
 * report after it has run. When either of the first two fails, no program is started and `run`
 * keeps its defaults.
 */
#include "support/OutsideReaders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

std::string FindNode() {
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string dir; std::getline(path, dir, ':');) {
    // An empty PATH entry means the current folder: "/a::/b" tries /a/node, ./node and /b/node in
    // that order.
    const fs::path node = fs::path(dir.empty() ? "." : dir) / "node";
    if (::access(node.c_str(), X_OK) == 0) return node.string();
  }
  return {};
}

}  // namespace

ReaderRun RunOutsideReader(const std::string& script, const std::vector<std::string>& args) {
  ReaderRun result;
  const fs::path readers = fs::path(TAMRIK_SOURCE_DIR) / "tests" / "readers";
  const std::string node = FindNode();
  if (node.empty()) {
    result.missing = "node is not on the PATH: the outside readers cannot run (scripts/deps.sh installs it)";
    return result;
  }
  if (!fs::exists(readers / "node_modules")) {
    result.missing = "the outside readers are not installed in tests/readers (scripts/deps.sh installs them)";
    return result;
  }
  std::vector<std::string> all{(readers / script).string()};
  all.insert(all.end(), args.begin(), args.end());
  result.run = RunProgram(node, all);
  // Status 2: the script found its package missing and said which.
  if (result.run.status == 2 && !result.run.lines.empty() && result.run.lines[0].rfind("missing:", 0) == 0)
    result.missing = result.run.lines[0];
  return result;
}

}  // namespace testsupport
