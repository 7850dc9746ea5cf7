// The `host` program at its edges, tried as a new user would with input of kinds not tried
// before: a scene file that includes itself, a document of very many objects, outputs that
// cannot be written, a plug-in folder without plug-ins. Each case once ran for minutes, ran
// the whole render for nothing or said what was not the matter; each now ends with its status
// and the one line the user needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/PictureFile.h"
#include "support/RenderScript.h"
#include "support/TempFolderTree.h"
#include "support/UserCaseFiles.h"

namespace host_edges_third_pass_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;
using testsupport::LinesWith;

const std::string kCube = testsupport::kCubeExample;


// A run of the host on files of a folder of its own: "{dir}" in a file's text or an argument
// stands for the folder; "-plugins" is this build's folder unless the case names its own.
struct UserCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name → text
  std::vector<std::string> args;
  int status;
  std::vector<std::string> line;          // exactly one line holds each of these ("{dir}" as above)
  std::vector<std::string> absent = {};   // texts no line holds
  std::function<void(const fs::path& dir)> check = {};
};

void RunUserCase(const UserCase& c) {
  SCOPED_TRACE(c.name);
  const TempFolderTree folder;
  const fs::path dir = folder.Root();
  const auto withFolder = [&](std::string text) { return testsupport::WithFolder(std::move(text), dir); };
  testsupport::WriteCaseFiles(c.files, dir);
  std::vector<std::string> args;
  if (std::find(c.args.begin(), c.args.end(), "-plugins") == c.args.end()) args = {"-plugins", TAMRIK_PLUGINS_DIR};
  for (const std::string& arg : c.args) args.push_back(withFolder(arg));
  // The standard error among the lines: refusals of arguments go there.
  args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", TAMRIK_HOST_EXE});
  const auto run = testsupport::RunProgram("/bin/sh", args, dir.string());
  EXPECT_EQ(run.status, c.status) << Joined(run.lines);
  std::vector<std::string> parts;
  for (const std::string& part : c.line) parts.push_back(withFolder(part));
  EXPECT_EQ(testsupport::LinesWithAll(run.lines, parts), 1u) << Joined(run.lines);
  for (const std::string& text : c.absent) EXPECT_EQ(LinesWith(run.lines, text), 0u) << text << "\n" << Joined(run.lines);
  if (c.check) c.check(dir);
}

// A scene file of a 100 x 100 square that names itself `times` times as a procedural.
std::string SelfNamingScene(int times) {
  std::string text = R"(### osc 1
polymesh
{
 name "/square"
 nsides ARRAY 1 1 UINT 4
 vidxs ARRAY 4 1 UINT 0 1 2 3
 vlist ARRAY 4 1 VECTOR -50 -50 0 50 -50 0 50 50 0 -50 50 0
}
)";
  for (int i = 0; i < times; ++i)
    text += "procedural\n{\n name \"/again" + std::to_string(i) + "\"\n filename \"{dir}/self.osc\"\n}\n";
  return text;
}

// A procedural object in front of the camera that loads {dir}/self.osc.
const char* const kProceduralDocument = R"({
  "name": "procedural", "fps": 30, "frame": 0, "camera": "Camera",
  "objects": [
    { "type": "camera", "name": "Camera", "position": [0, 0, -500], "parameters": { "1001": 0 } },
    { "type": "light", "name": "Sun", "position": [0, 0, -300], "parameters": { "90002": 3 } },
    { "type": 1032509, "name": "Procedural", "parameters": { "200": { "file": "{dir}/self.osc" } } }
  ],
  "renderData": [ { "name": "Ostrel", "active": true,
      "parameters": { "5008": 160, "5009": 120, "5036": true, "5300": 1029988 },
      "videoPosts": [ { "type": 1029988, "name": "Ostrel" } ] } ]
})";

// The square of the file is in the picture's middle: the render went on with the file loaded.
void SquareIsDrawn(const fs::path& dir) {
  const testsupport::Picture image = testsupport::LoadPicture(dir / "out.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetAlphaPixel(image->GetBw() / 2, image->GetBh() / 2), 255);
}

UserCase SelfNamingCase(const char* name, int times) {
  return {name,
          {{"doc.json", kProceduralDocument}, {"self.osc", SelfNamingScene(times)}},
          {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
          0,
          {"WARNING", "names '{dir}/self.osc', which is already being expanded ('{dir}/self.osc' -> '{dir}/self.osc')",
           "not expanded again"},
          {"nested deeper than", "its file was not loaded"},
          SquareIsDrawn};
}

// The cube example with `count` more nulls at the top of the document.
std::string CubeWithNulls(int count) {
  nlohmann::json document = nlohmann::json::parse(std::ifstream(kCube));
  for (int i = 0; i < count; ++i) document["objects"].push_back({{"type", "null"}});
  return document.dump();
}

}  // namespace

TEST(HostEdgesThirdPass, InputNotTriedBeforeEndsWithTheLineTheUserNeeds) {
  std::vector<UserCase> cases = {
      SelfNamingCase("a scene file that names itself once", 1),
      SelfNamingCase("a scene file that names itself 3 times", 3),
      SelfNamingCase("a scene file that names itself 6 times", 6),
      {"a document of 20,000 top-level nulls",
       {{"doc.json", CubeWithNulls(20000)}},
       {"-render", "{dir}/doc.json", "-oimage", "{dir}/out.png"},
       0,
       {"host: frame 0 saved to "}},
      {"-oimage of a format the host reads but does not write",
       {},
       {"-render", kCube, "-oimage", "{dir}/x.psd"},
       2,
       {"host: -oimage \"", "x.psd\": the host writes no \".psd\" images (it writes png, jpg, tif, tga, bmp, hdr, exr, dpx)"},
       {"host: loading"}},
      {"-oimage in a folder that is a file",
       {{"afile", "a file where the folder should be"}},
       {"-render", kCube, "-oimage", "{dir}/afile/out.png"},
       2,
       {"host: -oimage \"", "afile/out.png\": cannot create a file in \"", "afile\": Not a directory; nothing is rendered"},
       {"host: loading"}},
      {"-plugins naming a folder without a plug-in module",
       {{"notes.txt", "no module here"}, {"empty/readme.txt", "nor here"}},
       {"-plugins", "{dir}", "-render", kCube, "-oimage", "{dir}/out.png"},
       1,
       {"host: no plug-in module in \"", "(no *.so file in \"", "\" and its folders \"empty\")"},
       {"unknown video post type", "host: loading"}},
  };
  for (const UserCase& c : cases) RunUserCase(c);
}

}  // namespace host_edges_third_pass_test
