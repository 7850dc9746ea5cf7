/*
 * Checks how a plug-in's resources are found and read: the string table in res/strings.str, the
 * URL of a module's res folder and the item descriptions in res/description. The fixture gives its
 * tests an empty temporary folder; they write small files there, point the host or a GeResource at
 * it and compare what the loaders return. The module folder and g_resource are shared by the whole
 * process, so each test sets the folder it relies on. The last test needs no folder and hands its
 * texts straight to the parser.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "c4d.h"
#include "host_testing.h"
#include "maxon/application.h"

// This program's own module, as a plug-in declares it.
MAXON_MODULE_ID("com.example.resourcetest");

namespace resource_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

// A plug-in folder with a res folder in a fresh temporary place.
class PluginFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("resource_test_" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart, but ids are reused, so leftovers of an earlier run
    // are cleared first.
    fs::remove_all(root_);
    fs::create_directories(root_ / "res" / "description");
  }
  void TearDown() override {
    // Drops the loaded strings so that the next test does not see them; it also runs after tests
    // that left g_resource alone.
    g_resource.Free();
    fs::remove_all(root_);
  }
  void Write(const fs::path& relative, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // loader reads it. The parent folder must exist already, as ofstream creates none.
    std::ofstream(root_ / relative) << text;
  }
  fs::path root_;
};

TEST_F(PluginFolder, StringTableAndPlaceholders) {
  Write("res/strings.str", "# names\n1029988 \"Ostrel\"\n1041529 \"Bake \\\"#\\\" to #\"\n\n");
  hosttest::SetModuleFolder(root_.string());
  EXPECT_EQ(GeGetPluginPath().GetString(), String(root_.string()));
  ASSERT_TRUE(g_resource.Init());
  EXPECT_EQ(GeLoadString(1029988), String("Ostrel"));
  // The arguments fill the # marks from left to right, "a" the quoted one and "b" the last; the
  // escaped quotes become plain ones.
  EXPECT_EQ(GeLoadString(1041529, "a", "b"), String("Bake \"a\" to b"));
  EXPECT_TRUE(GeLoadString(42).IsEmpty());
}

// The application answers where a module's resources are from the folder the module was given.
TEST_F(PluginFolder, TheApplicationNamesAModulesResourceFolder) {
  const maxon::Id module("com.example.resourcetest");
  auto resources = [&](int kind, const maxon::Id& id) -> std::string {
    maxon::Result<maxon::Url> url = maxon::Application::PrivateGetUrl(kind, id);
    // Folds both outcomes into one string, so that a failure's message can be compared like a
    // path.
    return url ? url.GetValue().GetPath().GetUtf8() : "error: " + url.GetError().GetMessage().GetUtf8();
  };
  hosttest::SetModuleFolder(root_.string());
  EXPECT_EQ(resources(maxon::APPLICATION_URL_MODULE_RESOURCES, module), (root_ / "res").string());
  // The "moved" folder is not created: the answer follows the newly set path, whether or not it
  // exists.
  hosttest::SetModuleFolder((root_ / "moved").string());
  EXPECT_EQ(resources(maxon::APPLICATION_URL_MODULE_RESOURCES, module), (root_ / "moved" / "res").string());
  EXPECT_EQ(resources(maxon::APPLICATION_URL_MODULE_RESOURCES, maxon::Id("com.example.unloaded")),
            "error: No module com.example.unloaded was initialised.");
  EXPECT_EQ(resources(13, module), "error: The application keeps no URL of kind 13.");
}

TEST_F(PluginFolder, InitFailsWithoutResFolderOrWithBadTable) {
  GeResource resource;
  EXPECT_FALSE(resource.Init(Filename(String((root_ / "nothing").string()))));
  // The valid first entry does not save the table: one bad id fails the whole Init.
  Write("res/strings.str", "1 \"fine\"\nnot-a-number \"x\"\n");
  EXPECT_FALSE(resource.Init(Filename(String(root_.string()))));
  EXPECT_FALSE(resource.IsInitialized());
}

TEST_F(PluginFolder, DescriptionResourcesAreFoundInModuleFolders) {
  Write("res/description/ostrel_sky.res",
        "DESCRIPTION ostrel_sky\nINCLUDE Obase\nGROUP 1000 \"Sky\" {\n"
        "  BOOL 1001 \"Enabled\" DEFAULT 1\n"
        "  LONG 1002 \"Mode\" DEFAULT 0 CYCLE 0 \"Off\" 1 \"On\"\n"
        "  SEPARATOR\n"
        "  REAL 1003 \"Intensity\" DEFAULT 1.0 MIN 0 MAX 10  # comment\n"
        "}\nSTRING 2000 \"Note\"\n");
  GeResource resource;
  ASSERT_TRUE(resource.Init(Filename(String(root_.string()))));
  DescriptionResource sky;
  ASSERT_TRUE(LoadDescriptionResource("ostrel_sky", sky));
  EXPECT_EQ(sky.name, "ostrel_sky");
  EXPECT_EQ(sky.includes, std::vector<std::string>{"Obase"});
  // The separator counts although it has no id: 1000, 1001, 1002, the separator, 1003 and 2000.
  ASSERT_EQ(sky.items.size(), 6u);
  const DescriptionResourceItem* mode = sky.Find(1002);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->parent, 1000);
  EXPECT_EQ(mode->defaultValue, "0");
  EXPECT_EQ(mode->cycle, (std::vector<std::pair<Int32, std::string>>{{0, "Off"}, {1, "On"}}));
  EXPECT_EQ(sky.Find(1003)->settings.at("MAX"), "10");
  // 2000 stands after the closing brace, so it has no group and its parent is 0.
  EXPECT_EQ(sky.Find(2000)->parent, 0);

  // Empties the console so that the single line counted below comes from the failed load.
  hosttest::ClearConsole();
  DescriptionResource missing;
  EXPECT_FALSE(LoadDescriptionResource("nope", missing));
  ASSERT_EQ(hosttest::ConsoleLines().size(), 1u);
}

TEST(DescriptionResourceFormat, MalformedTextsAreRefusedWithTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"BOOL x \"Name\"", "line 1: BOOL needs a numeric id"},
      {"GROUP 1 \"G\"", "line 1: GROUP must end with '{'"},
      {"GROUP 1 \"G\" {\nBOOL 2", "line 3: group 1 is not closed"},
      {"}", "line 1: unexpected '}'"},
      {"LONG 5 \"M\" CYCLE", "line 1: CYCLE needs <number> \"text\" pairs"},
      {"BOOL 5 \"A\"\nBOOL 5 \"B\"", "line 2: id 5 used twice"},
      {"REAL 6 \"R\" MIN", "line 1: 'MIN' needs a value"},
      {"STRING 7 \"unclosed", "line 1: unclosed quote"},
      {"\"quoted\" 1", "line 1: expected an item type, found 'quoted'"},
  };
  for (const auto& c : cases) {
    DescriptionResource out;
    std::string error;
    EXPECT_FALSE(ParseDescriptionResource(c.text, out, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace

}  // namespace resource_test
