// A save in the host's own format through the `host` program: what the format cannot keep (an
// object's tags, its points and polygons, render settings of the user's) is named, each part,
// and the save says it went without them; an object the format keeps whole is not named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ProgramRun.h"

namespace host_format_save_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using json = nlohmann::json;
using testsupport::Joined;

}  // namespace

TEST(HostFormatSave, NamesWhatItCannotKeepAndSaysTheSaveWentWithoutIt) {
  const testsupport::RunFolder folder("host_format_save");
  const json document = json::parse(R"({
      "renderData": [{"name": "Final", "active": true}],
      "materials": [{"type": "material", "name": "Red"}],
      "objects": [
        {"type": "polygon", "name": "Quad",
         "points": [[0, 0, 0], [100, 0, 0], [100, 100, 0], [0, 100, 0]], "polygons": [[0, 1, 2, 3]],
         "tags": [{"type": "texture", "name": "Paint", "material": "Red"},
                  {"type": 5682, "name": "Weights", "values": [0, 0.25, 0.5, 1]},
                  {"type": 5673, "name": "Front", "elements": [0]},
                  {"type": 5671, "name": "UVW"}],
         "children": [{"type": "cube", "name": "Whole"}]}]})");
  std::ofstream(folder.path / "tagged.json") << document.dump(2);

  const auto run = testsupport::RunHost({"-load", "tagged.json", "-save", "tagged.c4d"}, folder.path.string());
  const std::string lines = Joined(run.lines);
  EXPECT_EQ(run.status, 0) << lines;
  const std::string quad = "Not saved in the document: \"Quad\" (type 5100) ";
  for (const std::string named : {"its tag \"Paint\" (type 5616)", "its tag \"Weights\" (type 5682)", "its tag \"Front\" (type 5673)",
                                  "its tag \"UVW\" (type 5671)", "its 4 points and 1 polygon"})
    EXPECT_NE(lines.find(quad + named), std::string::npos) << named << "\n" << lines;
  EXPECT_NE(lines.find("Not saved in the document: \"Final\" (type "), std::string::npos) << lines;
  EXPECT_EQ(lines.find("\"Whole\""), std::string::npos) << "the cube is kept whole\n" << lines;
  EXPECT_NE(lines.find("Warning: document \"tagged.c4d\" saved without 6 parts of it that its format cannot keep (named above)"),
            std::string::npos)
      << lines;
  EXPECT_TRUE(std::filesystem::exists(folder.path / "tagged.c4d")) << "what the format keeps is saved";

  // A document the format keeps whole is saved without a word of loss.
  const auto whole = testsupport::RunHost({"-load", "tagged.c4d", "-save", "again.c4d"}, folder.path.string());
  EXPECT_EQ(whole.status, 0) << Joined(whole.lines);
  EXPECT_EQ(Joined(whole.lines).find("Not saved"), std::string::npos) << Joined(whole.lines);
}

}  // namespace host_format_save_test
