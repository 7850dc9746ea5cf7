// The `host` program with the real plug-in folder.
#include <map>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/RenderScript.h"
#include "support/TempFolderTree.h"

namespace host_program_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::RenderScript;
using testsupport::TempPath;

const std::string& kCube = testsupport::kCubeExample;

// The cube example's document text with one replacement.
std::string CubeWith(const std::string& from, const std::string& to) {
  std::ifstream in(kCube);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(HostProgram, LoadsStartsAndEndsThePlugin) {
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR});
  EXPECT_EQ(run.status, 0) << Joined(run.lines);
  // The plug-in's release check runs a script on a thread of its own; when the host ends before
  // that thread asks, the host refuses it and says so, which is no complaint about the plug-in.
  for (const auto& line : run.lines)
    if (line != "host: the script is not run: the host is ending") {
      EXPECT_EQ(line.rfind("host: ", 0), std::string::npos) << line;
    }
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

TEST(HostProgram, BadDocumentsFailWithAClearLine) {
  TempFolderTree folder;
  const std::string image = folder.Path("x.png");
  const fs::path bad = TempPath("bad.json");
  { std::ofstream(bad) << R"({"objects": [{"type": "teapot"}]})"; }
  for (const std::string& doc : {bad.string(), folder.MissingPath("doc.json")}) {
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", doc, "-oimage", image});
    EXPECT_EQ(run.status, 1);
    const std::string text = Joined(run.lines);
    EXPECT_NE(text.find("host: cannot load document"), std::string::npos) << text;
  }
  fs::remove(bad);

  // Children nested far past the limit: refused with the reason, no crash.
  const fs::path deep = TempPath("deep.json");
  {
    std::ofstream out(deep);
    out << R"({"objects": [)";
    for (int i = 0; i < 20000; ++i) out << R"({"type": "null", "children": [)";
    for (int i = 0; i < 20000; ++i) out << "]}";
    out << "]}";
  }
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", deep.string(), "-oimage", image});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(Joined(run.lines).find("objects[0].children[0].children[0].children[0]…: nests deeper than 1024 levels"),
            std::string::npos)
      << Joined(run.lines);
  fs::remove(deep);

  EXPECT_EQ(testsupport::RunHost({"-render"}).status, 2);
  EXPECT_EQ(testsupport::RunHost({"-frame", "3", "x"}).status, 2);
}

// Every failure to render ends the program with a non-zero status and one line naming it.
TEST(HostProgram, FailuresToRenderExitNonZeroWithTheirReason) {
  const fs::path image = TempPath("failed.png");
  TempFolderTree folder;
  {
    const std::string plugins = folder.MissingPath("plugins");
    const auto run = testsupport::RunHost({"-plugins", plugins, "-render", kCube, "-oimage", image.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(Joined(run.lines).find("host: plug-in folder \"" + plugins + "\" does not exist"), std::string::npos)
        << Joined(run.lines);
  }
  {
    const fs::path off = TempPath("off.json");
    { std::ofstream(off) << CubeWith(R"("type": 1029988, "name": "Ostrel")", R"("type": 1029988, "enabled": false)"); }
    const auto run = RenderScript(off.string(), image);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(Joined(run.lines).find("render engine that is installed and enabled"), std::string::npos)
        << Joined(run.lines);
    fs::remove(off);
  }
  {
    // A picture in a folder that does not exist is refused before the render, as a bad option
    // is (its line on the standard error, which HostEdgesTest reads).
    const std::string unwritable = folder.MissingPath("cube.png");
    const auto run = RenderScript(kCube, unwritable);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Joined(run.lines).find("host: rendering frame"), std::string::npos) << Joined(run.lines);
  }
  EXPECT_FALSE(fs::exists(image));
}

// A colour configuration that cannot be read fails the render with one line naming it, and
// a mended file at the same place renders in the next run.
TEST(HostProgram, ABrokenColourConfigurationFailsTheRenderOnce) {
  const fs::path config = TempPath("broken.ocio");
  const fs::path image = TempPath("broken.png");
  { std::ofstream(config) << "ocio_profile_version: 2\nthis is : not [ a configuration\n"; }
  const fs::path document = TempPath("broken.json");
  {
    std::ofstream(document) << CubeWith(
        R"("videoPosts": [ { "type": 1029988, "name": "Ostrel" } ])",
        R"("videoPosts": [ { "type": 1029988, "name": "Ostrel", "parameters": { "1107": 1535425401, "1129994507": { "file": ")" +
            config.string() + R"(" } } } ])");
  }
  const auto run = RenderScript(document.string(), image);
  const std::string text = Joined(run.lines);
  EXPECT_NE(run.status, 0) << text;
  EXPECT_FALSE(fs::exists(image));
  const auto count = [&](const std::string& needle) {
    return std::count_if(run.lines.begin(), run.lines.end(),
                         [&](const std::string& line) { return line.find(needle) != std::string::npos; });
  };
  EXPECT_EQ(count("Render failed: the colour configuration \"" + config.string() + "\" cannot be read"), 1) << text;

  // The same file mended: the shipped configuration's text.
  fs::copy_file(fs::path(TAMRIK_PLUGINS_DIR) / "tamrik" / "ostrel" / "ocio" / "configs" / "ostrel" / "config.ocio", config,
                fs::copy_options::overwrite_existing);
  const auto mended = RenderScript(document.string(), image);
  EXPECT_EQ(mended.status, 0) << Joined(mended.lines);
  EXPECT_TRUE(fs::exists(image));
  fs::remove(config);
  fs::remove(document);
  fs::remove(image);
}

// A render of the cube finds the plug-in's preview scenes and names each renderer plug-in
// folder once, however many sessions the start and the render begin.
TEST(HostProgram, ARenderOfTheCubeIsQuiet) {
  const fs::path image = TempPath("quiet.png");
  const auto run = RenderScript(kCube, image);
  const std::string text = Joined(run.lines);
  ASSERT_EQ(run.status, 0) << text;
  std::map<std::string, int> named;
  for (const auto& line : run.lines) {
    EXPECT_EQ(line.find("preview scene not found"), std::string::npos) << line;
    const std::size_t at = line.find("Loading renderer plug-ins from ");
    if (at != std::string::npos) ++named[line.substr(at)];
  }
  EXPECT_FALSE(named.empty()) << text;
  for (const auto& [line, count] : named) EXPECT_EQ(count, 1) << line;
  fs::remove(image);
}

}  // namespace

}  // namespace host_program_test
