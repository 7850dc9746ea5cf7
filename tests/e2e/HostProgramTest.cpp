// The `host` program with the real plug-in folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

TEST(HostProgram, LoadsStartsAndEndsThePlugin) {
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR});
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  for (const auto& line : run.lines) EXPECT_EQ(line.rfind("host: ", 0), std::string::npos) << line;
}

TEST(HostProgram, ThePluginStartsAndReadsItsOptions) {
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-ostrelVersion", "-ostrelLogLevel", "abc",
                                         "-take", "T;filename=x"});
  const std::string text = Joined(run.lines);
  EXPECT_EQ(run.status, 0) << text;
  EXPECT_NE(text.find("Tamrik started at "), std::string::npos) << text;
  EXPECT_NE(text.find("Tamrik version: 4.7.7.1"), std::string::npos) << text;
  EXPECT_NE(text.find("-ostrelLogLevel takes a whole number"), std::string::npos) << text;
}

TEST(HostProgram, RendersTheCubeExample) {
  const fs::path out = fs::temp_directory_path() / ("e2e_cube_" + std::to_string(::getpid()) + ".png");
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render",
                                         std::string(TAMRIK_SOURCE_DIR) + "/examples/cube.json", "-oimage", out.string()});
  const std::string text = Joined(run.lines);
  if (text.find("no render engine") != std::string::npos) GTEST_SKIP() << "the renderer's video post is not built yet";
  EXPECT_EQ(run.status, 0) << text;
  EXPECT_TRUE(fs::exists(out)) << text;
  fs::remove(out);
}

TEST(HostProgram, BadDocumentsFailWithAClearLine) {
  const fs::path bad = fs::temp_directory_path() / ("e2e_bad_" + std::to_string(::getpid()) + ".json");
  { std::ofstream(bad) << R"({"objects": [{"type": 31337}]})"; }
  for (const std::string& doc : {bad.string(), std::string("/nonexistent/doc.json")}) {
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", doc, "-oimage", "/tmp/x.png"});
    EXPECT_EQ(run.status, 1);
    const std::string text = Joined(run.lines);
    EXPECT_NE(text.find("host: cannot load document"), std::string::npos) << text;
  }
  fs::remove(bad);
  EXPECT_EQ(testsupport::RunHost({"-render"}).status, 2);
  EXPECT_EQ(testsupport::RunHost({"-frame", "3", "x"}).status, 2);
}

}  // namespace
