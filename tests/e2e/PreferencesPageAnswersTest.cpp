// The plug-in's page of the host's preferences window, worked by an answers file through the
// `host` program: what the user sets is kept in the host's preferences file and takes effect
// at the next start; values the page cannot take fail the run with the reason. Each run has
// a TMPDIR of its own, so the host's preferences folder is the test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/RenderScript.h"

namespace preferences_page_answers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::RunFolder;

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// `host` with the folder as its current folder and TMPDIR, the answers written there first.
testsupport::ProgramRun RunWithAnswers(const fs::path& folder, const std::string& steps, std::vector<std::string> extra = {},
                                       std::vector<std::string> environment = {}) {
  std::ofstream(folder / "answers.json") << R"({"steps": [)" << steps << "]}";
  std::vector<std::string> args{"-plugins", TAMRIK_PLUGINS_DIR, "-answers", (folder / "answers.json").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  environment.push_back("TMPDIR=" + folder.string());
  environment.push_back("OSTREL_DEFAULT_DENOISER");
  return testsupport::RunHost(args, folder.string(), environment);
}

fs::path PreferencesFile(const fs::path& folder) { return folder / "tamrik-host" / "prefs" / "2024" / "preferences.hf"; }

// The plug-in's menu stands at the top of the main menu ("  [Ostrel]"), not inside Plug-ins.
bool MenuAtTopLevel(const std::vector<std::string>& lines) {
  return std::find(lines.begin(), lines.end(), "  [Ostrel]") != lines.end();
}

const char* const kPage = R"("preferences": 1036062)";

TEST(PreferencesPageAnswers, WhatIsSetOnThePageIsKeptAndTakesEffectAtTheNextStart) {
  const RunFolder folder("prefs_kept");
  // Before: the plug-in's menu sits among the plug-ins (no preference read yet); a run that
  // never opens the preferences keeps them all the same, as the host does at every end.
  const auto before = RunWithAnswers(folder.path, "", {"-menus"});
  ASSERT_EQ(before.status, 0) << Joined(before.lines);
  EXPECT_FALSE(MenuAtTopLevel(before.lines)) << Joined(before.lines);
  EXPECT_TRUE(Has(before.lines, "    [Ostrel]")) << Joined(before.lines);
  EXPECT_TRUE(fs::exists(PreferencesFile(folder.path)));

  // The page, once shown, holds its defaults (the menu switch 1103 on); the user picks the
  // manual texture conversion.
  const auto set = RunWithAnswers(folder.path, std::string("{") + kPage + R"(, "set": 1200, "value": "manual"},
      {"preferences": "Ostrel", "read": 1604})");
  ASSERT_EQ(set.status, 0) << Joined(set.lines);
  EXPECT_TRUE(Has(set.lines, "the parameter 1604 of the preferences page \"Ostrel\" shows \"Can be overridden by the "
                             "OSTREL_DEFAULT_DENOISER environment variable\""))
      << Joined(set.lines);
  ASSERT_TRUE(fs::exists(PreferencesFile(folder.path))) << Joined(set.lines);

  // The next start reads them back: the menu moved to the top, the page shows both values.
  const auto after = RunWithAnswers(folder.path, std::string("{") + kPage + R"(, "read": 1103}, {)" + kPage +
                                                     R"(, "read": 1200})", {"-menus"});
  ASSERT_EQ(after.status, 0) << Joined(after.lines);
  EXPECT_TRUE(MenuAtTopLevel(after.lines)) << Joined(after.lines);
  EXPECT_TRUE(Has(after.lines, "the parameter 1103 of the preferences page 1036062 shows \"on\"")) << Joined(after.lines);
  EXPECT_TRUE(Has(after.lines, "the parameter 1200 of the preferences page 1036062 shows \"manual\"")) << Joined(after.lines);

  // The switch turned off puts the menu back among the plug-ins at the next start.
  const auto off = RunWithAnswers(folder.path, std::string("{") + kPage + R"(, "set": 1103, "value": false})");
  ASSERT_EQ(off.status, 0) << Joined(off.lines);
  const auto last = RunWithAnswers(folder.path, "", {"-menus"});
  ASSERT_EQ(last.status, 0) << Joined(last.lines);
  EXPECT_FALSE(MenuAtTopLevel(last.lines)) << Joined(last.lines);
  EXPECT_TRUE(Has(last.lines, "    [Ostrel]")) << Joined(last.lines);
}

TEST(PreferencesPageAnswers, TheDenoiserOverrideGreysOutItsSwitchAndSaysWhy) {
  const RunFolder folder("prefs_denoiser");
  const auto run = RunWithAnswers(folder.path, std::string("{") + kPage + R"(, "read": 1604}, {)" + kPage +
                                                   R"(, "set": 1603, "value": false})",
                                  {}, {"OSTREL_DEFAULT_DENOISER=0"});
  EXPECT_EQ(run.status, 1) << Joined(run.lines);
  EXPECT_TRUE(Has(run.lines, "shows \"Overridden by the OSTREL_DEFAULT_DENOISER environment variable (0)\""))
      << Joined(run.lines);
  EXPECT_TRUE(Has(run.lines, "steps[1]: the parameter 1603 of the preferences page 1036062 is disabled"))
      << Joined(run.lines);
}

TEST(PreferencesPageAnswers, StepsThePageCannotTakeFailTheRunWithTheReason) {
  const struct {
    const char* step;
    const char* reason;
  } cases[] = {
      {R"("set": 1103, "value": 3})", "the parameter 1103 of the preferences page 1036062 takes true or false"},
      {R"("set": 1200, "value": "sometimes"})", "has no such entry (0 \"none\", 1 \"manual\", 2 \"auto\")"},
      {R"("set": 1310, "value": "Raw"})", "the parameter 1310 of the preferences page 1036062 is disabled"},
      {R"("press": 1103})", "the parameter 1103 of the preferences page 1036062 is no button"},
      {R"("read": 424242})", "the preferences page 1036062 shows no parameter 424242"},
      {R"("menu": 3})", "a \"menu\" step names a dialog, not \"preferences\""},
  };
  const RunFolder folder("prefs_refused");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    const auto run = RunWithAnswers(folder.path, std::string("{") + kPage + ", " + c.step);
    EXPECT_EQ(run.status, 1) << Joined(run.lines);
    EXPECT_TRUE(Has(run.lines, c.reason)) << Joined(run.lines);
  }
  const auto unknown = RunWithAnswers(folder.path, R"({"preferences": 42, "read": 1})");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(Has(unknown.lines, "the preferences have no page 42 (pages: \"Navigation\" (465001600), \"Ostrel\" (1036062))")) << Joined(unknown.lines);
}

// The host's own navigation page keeps the views' orbit pivot, an entry of the world
// preferences themselves rather than of a page's container, between runs as well.
TEST(PreferencesPageAnswers, TheHostsNavigationPageKeepsTheOrbitPivot) {
  const RunFolder folder("prefs_navigation");
  const auto set = RunWithAnswers(folder.path, R"({"preferences": "Navigation", "read": 1027},
      {"preferences": "Navigation", "set": 1027, "value": "Active Object"}, {"preferences": 465001600, "set": 1028, "value": 1})");
  ASSERT_EQ(set.status, 0) << Joined(set.lines);
  EXPECT_TRUE(Has(set.lines, "the parameter 1027 of the preferences page \"Navigation\" shows \"World Origin\"")) << Joined(set.lines);
  const auto after = RunWithAnswers(folder.path, R"({"preferences": "Navigation", "read": 1027}, {"preferences": "Navigation", "read": 1028})");
  ASSERT_EQ(after.status, 0) << Joined(after.lines);
  EXPECT_TRUE(Has(after.lines, "the parameter 1027 of the preferences page \"Navigation\" shows \"Active Object\"")) << Joined(after.lines);
  EXPECT_TRUE(Has(after.lines, "the parameter 1028 of the preferences page \"Navigation\" shows \"1\"")) << Joined(after.lines);
}

TEST(PreferencesPageAnswers, ADamagedPreferencesFileIsNamedAndLeftAsItWas) {
  const RunFolder folder("prefs_damaged");
  fs::create_directories(PreferencesFile(folder.path).parent_path());
  std::ofstream(PreferencesFile(folder.path)) << "not a preferences file";
  const auto run = RunWithAnswers(folder.path, "", {"-menus"});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  EXPECT_TRUE(Has(run.lines, "preferences.hf\" cannot be read; the preferences start from their defaults"))
      << Joined(run.lines);
  EXPECT_TRUE(Has(run.lines, "    [Ostrel]")) << "the default menu place: " << Joined(run.lines);
  std::ifstream in(PreferencesFile(folder.path));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a preferences file");
}

}  // namespace

}  // namespace preferences_page_answers_test
