// A long load says how far it is: the `host` program loading a document of many elements.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>

#include "support/ProgramRun.h"
#include "support/RenderScript.h"
#include "support/TempFolderTree.h"

namespace long_load_progress_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using testsupport::Joined;

// 100,000 nulls at the top, each with a name of its own.
std::string ManyNulls(const TempFolderTree& folder) {
  const std::string path = folder.Path("nulls.json");
  std::ofstream out(path);
  out << R"({"name": "nulls", "objects": [)";
  for (int i = 0; i < 100000; ++i) out << (i ? "," : "") << R"({"type": "null", "name": "N)" << i << "\"}";
  out << "]}";
  return path;
}

}  // namespace

// Every progress line counts the same whole, each further than the last, and a load that runs
// for seconds says so at least once: a user sees it is working, never minutes of silence.
TEST(LongLoadProgress, SaysHowManyElementsAreLoaded) {
  TempFolderTree folder;
  const std::string doc = ManyNulls(folder);
  const auto start = std::chrono::steady_clock::now();
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", doc});
  const auto took = std::chrono::steady_clock::now() - start;
  const std::string text = Joined(run.lines);
  ASSERT_EQ(run.status, 0) << text;
  const std::regex progress(R"(loading: ([0-9,]+) of ([0-9,]+) elements)");
  long long last = 0;
  int lines = 0;
  for (const std::string& line : run.lines) {
    std::smatch m;
    if (!std::regex_match(line, m, progress)) continue;
    ++lines;
    EXPECT_EQ(m[2].str(), "100,000") << line;
    const long long done = std::stoll(std::regex_replace(m[1].str(), std::regex(","), ""));
    EXPECT_GT(done, last) << line;
    EXPECT_LE(done, 100000) << line;
    last = done;
  }
  if (took > std::chrono::seconds(3)) {
    EXPECT_GE(lines, 1) << text;
  }
}

}  // namespace long_load_progress_test
