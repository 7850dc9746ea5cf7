// The `host` program's save: every example document, loaded and saved with -save, loads back
// equal (saved again it writes the same document, element by element) and renders the same
// picture, pixel by pixel. `host -help` names the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "c4d.h"
#include "support/RenderScript.h"
#include "support/TempFolderTree.h"

namespace document_round_trip_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using testsupport::Joined;
using testsupport::TempPath;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

// The first place where two documents differ ("objects[2].parameters.1100"), empty when equal.
std::string FirstDifference(const json& a, const json& b, const std::string& where = "document") {
  if (a.type() != b.type()) return where;
  if (a.is_object()) {
    for (const auto& [key, value] : a.items()) {
      if (!b.contains(key)) return where + "." + key;
      const std::string found = FirstDifference(value, b[key], where + "." + key);
      if (!found.empty()) return found;
    }
    return a.size() == b.size() ? std::string() : where + " (keys)";
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return where + " (count)";
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string found = FirstDifference(a[i], b[i], where + "[" + std::to_string(i) + "]");
      if (!found.empty()) return found;
    }
    return {};
  }
  return a == b ? std::string() : where;
}

// folder: the program's current folder, where an example's driver and AOV files named
// relative to nothing are written (empty: this process's).
testsupport::ProgramRun Host(std::vector<std::string> args, const std::string& folder = std::string()) {
  args.insert(args.begin(), {"-plugins", TAMRIK_PLUGINS_DIR});
  return testsupport::RunHost(args, folder);
}

// Whether two pictures have the same size and the same pixels (colour and alpha).
std::string PictureDifference(const fs::path& a, const fs::path& b) {
  std::unique_ptr<BaseBitmap, BitmapDeleter> x(BaseBitmap::Alloc()), y(BaseBitmap::Alloc());
  if (x->InitFromFile(Filename(String(a.string()))) != IMAGERESULT_OK || y->InitFromFile(Filename(String(b.string()))) != IMAGERESULT_OK)
    return "a picture could not be read";
  if (x->GetBw() != y->GetBw() || x->GetBh() != y->GetBh()) return "sizes differ";
  for (Int32 row = 0; row < x->GetBh(); ++row)
    for (Int32 column = 0; column < x->GetBw(); ++column) {
      std::uint16_t r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
      x->GetPixel(column, row, &r1, &g1, &b1);
      y->GetPixel(column, row, &r2, &g2, &b2);
      if (r1 != r2 || g1 != g2 || b1 != b2 || x->GetAlphaPixel(column, row) != y->GetAlphaPixel(column, row))
        return "pixel " + std::to_string(column) + ", " + std::to_string(row) + " differs";
    }
  return {};
}

// The example documents' names, one test each.
std::vector<std::string> ExampleNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(TAMRIK_SOURCE_DIR) / "examples"))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class EveryExample : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryExample, SavesAndLoadsBackEqualAndRendersTheSame) {
  // The examples' folder is copied, so that a saved document finds the files the example names
  // relative to its folder; the host runs in the copy, where the files an example's drivers
  // name relative to nothing are written.
  const std::string name = GetParam();
  const fs::path folder = TempPath("round_trip_" + name);
  fs::remove_all(folder);
  fs::copy(fs::path(TAMRIK_SOURCE_DIR) / "examples", folder);
  const fs::path example = folder / (name + ".json");
  const fs::path first = folder / (name + ".saved.json"), second = folder / (name + ".saved_again.json");
  const auto save = Host({"-load", example.string(), "-save", first.string()}, folder.string());
  ASSERT_EQ(save.status, 0) << Joined(save.lines);
  const auto again = Host({"-load", first.string(), "-save", second.string()}, folder.string());
  ASSERT_EQ(again.status, 0) << Joined(again.lines);
  const json saved = ReadJson(first);
  ASSERT_FALSE(saved.is_discarded());
  EXPECT_EQ(FirstDifference(saved, ReadJson(second)), "");

  const fs::path original = folder / (name + ".png"), reloaded = folder / (name + ".saved.png");
  const auto renderOriginal = Host({"-render", example.string(), "-oimage", original.string()}, folder.string());
  const auto renderSaved = Host({"-render", first.string(), "-oimage", reloaded.string()}, folder.string());
  // An example that does not render (the undrawable one) must fail alike when saved.
  EXPECT_EQ(renderOriginal.status, renderSaved.status) << Joined(renderSaved.lines);
  if (renderOriginal.status == 0) EXPECT_EQ(PictureDifference(original, reloaded), "");
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(DocumentRoundTrip, EveryExample, ::testing::ValuesIn(ExampleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(DocumentRoundTrip, HelpNamesTheOptionsAndASaveThatFailsEndsWithOne) {
  const auto help = testsupport::RunHost({"-help"});
  EXPECT_EQ(help.status, 0);
  const std::string text = Joined(help.lines);
  for (const char* option : {"-load DOC", "-render DOC", "-save OUT.json", "-command ID", "-oimage OUT", "-frame A B"})
    EXPECT_NE(text.find(option), std::string::npos) << option << "\n" << text;
  EXPECT_EQ(text.find("Tamrik started"), std::string::npos) << "the plug-ins are not started";

  TempFolderTree folder;
  const std::string out = folder.MissingPath("out.json");
  const auto failed = Host({"-load", testsupport::kCubeExample, "-save", out});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(Joined(failed.lines).find("host: cannot save the document to \"" + out + "\""), std::string::npos)
      << Joined(failed.lines);
}

// The cube example with one replacement in its text.
std::string CubeWith(const std::string& from, const std::string& to) {
  std::ifstream in(testsupport::kCubeExample);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(DocumentRoundTrip, ValuesThatDoNotFitEndTheRunWithTheirLine) {
  std::string deep = "1";
  for (int i = 0; i < 6000; ++i) deep = "{\"container\": {\"1\": " + deep + "}}";
  const struct {
    const char* what;
    std::string text;
    const char* line;
  } cases[] = {
      {"a word for the width", CubeWith("\"5008\": 320", "\"5008\": \"wide\""),
       "renderData[0].parameters.5008: parameter 5008 \"Width\" of \"Ostrel\" takes a number, not \"wide\""},
      {"AA samples of 2e9", CubeWith("{ \"type\": 1029988, \"name\": \"Ostrel\" }",
                                     "{ \"type\": 1029988, \"name\": \"Ostrel\", \"parameters\": { \"554323531\": 2e9 } }"),
       "renderData[0].videoPosts[0].parameters.554323531: parameter 554323531 \"AA samples\" of \"Ostrel\" takes a whole number"},
      {"a container 6000 deep", CubeWith("\"1100\": [200, 200, 200]", "\"1100\": [200, 200, 200], \"7\": " + deep),
       "objects[2].parameters.7.container.1.container.1…: nests deeper than 1024 levels"},
  };
  const fs::path file = TempPath("bad_value.json");
  for (const auto& c : cases) {
    { std::ofstream(file) << c.text; }
    const auto run = Host({"-render", file.string(), "-oimage", TempPath("bad_value.png").string()});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(Joined(run.lines).find(c.line), std::string::npos) << c.what << "\n" << Joined(run.lines);
  }
  fs::remove(file);
}

}  // namespace

}  // namespace document_round_trip_test
