// The shader menu categories the plug-in files in the user's asset repository, as the `host`
// program's asset browser shows them: named in the language the host runs in, created only
// when no version of them exists, and each asset shown once, in its newest version.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/RenderScript.h"
#include "support/ScopedEnvironment.h"

namespace asset_browser_categories_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

namespace {

constexpr int kAssetBrowser = 1054225;

// A record of a category asset as the repository keeps it.
std::string CategoryRecord(const std::string& id, const std::string& version, const std::string& englishName) {
  return "tamrik asset 1\nid\t" + id + "\nversion\t" + version +
         "\ntype\tnet.maxon.assettype.category\nmeta\tnet.maxon.object.base.name\tstring\ten-US\t" + englishName + "\n";
}

// The lines of one database's tree in what the browser showed ("Name", then its rows, each
// indented), or nothing when the browser did not show the database.
std::vector<std::string> DatabaseRows(const std::string& shown, const std::string& database) {
  std::vector<std::string> lines, rows;
  for (size_t start = 0;;) {
    const size_t end = shown.find("\\n", start);
    lines.push_back(shown.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  auto at = std::find(lines.begin(), lines.end(), database);
  if (at == lines.end()) return rows;
  for (++at; at != lines.end() && at->rfind("  ", 0) == 0; ++at) rows.push_back(*at);
  return rows;
}

bool HasRow(const std::vector<std::string>& rows, const std::string& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Runs `host` in the folder (its TMPDIR, so that the runs share one installation and one
// preferences folder), opens the asset browser and answers what it showed.
std::string BrowserShows(const testsupport::RunFolder& folder, const std::vector<std::string>& language) {
  std::ofstream(folder.path / "answers.json")
      << json({{"steps", {{{"dialog", kAssetBrowser}, {"read", 1000}}, {{"dialog", kAssetBrowser}, {"close", true}}}}}).dump(1);
  std::vector<std::string> args = {"-plugins", TAMRIK_PLUGINS_DIR, "-load", testsupport::kCubeExample};
  args.insert(args.end(), language.begin(), language.end());
  for (const std::string& arg : {std::string("-command"), std::to_string(kAssetBrowser), std::string("-answers"),
                                 (folder.path / "answers.json").string()})
    args.push_back(arg);
  const ScopedEnvironment tmpdir("TMPDIR", folder.path.string().c_str());
  const testsupport::ProgramRun run = testsupport::RunHost(args, folder.path.string());
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  const std::string prefix = "host: the gadget 1000 of \"Asset Browser\" (1054225) shows \"";
  for (const std::string& line : run.lines)
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size(), line.size() - prefix.size() - 1);
  ADD_FAILURE() << "the browser showed nothing\n" << Joined(run.lines);
  return std::string();
}

}  // namespace

// A host running in German gets the categories named in German; the next run, in English, finds
// them (no second copy) but has no English names for them, so it shows their ids. The user's
// repository holds the texture category already, in two versions (an earlier plug-in filed it,
// a later one updated it): the browser shows the newer, and the plug-in files no other.
TEST(AssetBrowserCategories, CategoriesAreNamedInTheHostsLanguageAndTheNewestVersionShows) {
  const testsupport::RunFolder folder("asset_browser_categories");
  const fs::path user = folder.path / "tamrik-host" / "prefs" / "2024" / "assets" / "userprefs";
  fs::create_directories(user);
  const std::string texture = "com.quandrel.ostrel.category.texture";
  std::ofstream(user / (texture + ".asset")) << CategoryRecord(texture, "2024.9", "Old Textures");
  std::ofstream(user / (texture + "@2024.10.asset")) << CategoryRecord(texture, "2024.10", "Textures");

  const std::string german = BrowserShows(folder, {"-language", "de-DE"});
  const std::vector<std::string> rows = DatabaseRows(german, "User Preferences");
  ASSERT_FALSE(rows.empty()) << german;
  EXPECT_TRUE(HasRow(rows, "  Material")) << german;
  EXPECT_TRUE(HasRow(rows, "  Textures")) << "the newer version, by its English name\n" << german;
  EXPECT_FALSE(HasRow(rows, "  Old Textures")) << german;
  EXPECT_FALSE(HasRow(rows, "  Texture")) << "found in the user's repository, not filed again\n" << german;

  const std::string english = BrowserShows(folder, {});
  const std::vector<std::string> later = DatabaseRows(english, "User Preferences");
  EXPECT_TRUE(HasRow(later, "  com.quandrel.ostrel.category.material")) << english;
  EXPECT_FALSE(HasRow(later, "  Material")) << "named for German only\n" << english;
  EXPECT_EQ(std::count(later.begin(), later.end(), "  com.quandrel.ostrel.category.material"), 1) << english;
  EXPECT_TRUE(HasRow(later, "  Textures")) << english;
}

// A language the host does not ship refuses the run before anything loads.
TEST(AssetBrowserCategories, ALanguageTheHostDoesNotShipIsRefused) {
  const testsupport::ProgramRun run = testsupport::RunHost({"-language", "xx-XX", "-load", testsupport::kCubeExample});
  EXPECT_EQ(run.status, 2) << Joined(run.lines);
}

}  // namespace asset_browser_categories_test
