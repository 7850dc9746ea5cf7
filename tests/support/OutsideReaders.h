// Readers of exported files that nobody here wrote (tests/readers: the MaterialX library and
// a USD reader, WebAssembly builds run in node, installed by scripts/deps.sh).
#pragma once
#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace testsupport {

struct ReaderRun {
  std::string missing;  // why the reader could not run (no node, the reader not installed); empty when it ran
  ProgramRun run;
};

// Runs a reader script of tests/readers with node.
ReaderRun RunOutsideReader(const std::string& script, const std::vector<std::string>& args);

}  // namespace testsupport

// Runs a reader in a test, which is skipped with the reason when the reader is not there.
#define RUN_OUTSIDE_READER(result, script, ...)                         \
  const testsupport::ReaderRun result = testsupport::RunOutsideReader(script, __VA_ARGS__); \
  if (!result.missing.empty()) GTEST_SKIP() << result.missing
