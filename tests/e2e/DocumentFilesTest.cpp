// The host collects the files a document uses by asking each of its elements: the
// renderer's volume object names its grid file, the render settings their colour
// configuration, a photometric light its light file, and a document whose elements name no
// file lists none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/RenderScript.h"

namespace document_files_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace fs = std::filesystem;
using testsupport::Joined;

const std::string kExamples = std::string(TAMRIK_SOURCE_DIR) + "/examples/";

std::vector<std::string> FileLines(const std::vector<std::string>& lines) {
  std::vector<std::string> files;
  for (const std::string& line : lines)
    if (line.rfind("host: file ", 0) == 0) files.push_back(line.substr(11));
  return files;
}

// The cube example whose renderer settings use an OCIO configuration file.
std::string CubeWithColourConfiguration(const fs::path& config) {
  std::ifstream in(kExamples + "cube.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string from = R"("videoPosts": [ { "type": 1029988, "name": "Ostrel" } ])";
  const std::string to = R"("videoPosts": [ { "type": 1029988, "name": "Ostrel", "parameters": { "1107": 1535425401, )"
                         R"("1129994507": { "file": ")" + config.string() + R"(" } } } ])";
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

TEST(DocumentFiles, EachElementNamesTheFilesItUses) {
  const fs::path folder = testsupport::TempPath("document_files");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path config =
      fs::path(TAMRIK_PLUGINS_DIR) / "tamrik" / "ostrel" / "ocio" / "configs" / "ostrel" / "config.ocio";
  const fs::path managed = folder / "cube_ocio.json";
  { std::ofstream(managed) << CubeWithColourConfiguration(config); }
  // A renderer light of the photometric type (101: "photometric_light") names its light file
  // ("photometric_light.filename", 1413133543), beside the document.
  const fs::path photometric = folder / "cube_lamp.json";
  { std::ofstream(folder / "lamp.ies"); }
  {
    std::ifstream in(kExamples + "cube.json");
    nlohmann::json document = nlohmann::json::parse(in);
    document["objects"].push_back({{"type", 1030424},
                                   {"name", "Lamp"},
                                   {"parameters", {{"101", 1980850506}, {"1413133543", {{"file", "lamp.ies"}}}}}});
    std::ofstream(photometric) << document.dump();
  }
  const struct {
    std::string document;
    std::vector<std::string> fileNames;  // the file names of the listed files, in order
  } cases[] = {
      {kExamples + "vdb_volume.json", {"fog.vdb"}},
      {managed.string(), {"config.ocio"}},
      {photometric.string(), {"lamp.ies"}},
      {kExamples + "cube.json", {}},
  };
  for (const auto& c : cases) {
    const auto run =
        testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-load", c.document, "-files"}, folder.string());
    ASSERT_EQ(run.status, 0) << c.document << "\n" << Joined(run.lines);
    std::vector<std::string> names;
    for (const std::string& file : FileLines(run.lines)) names.push_back(fs::path(file).filename().string());
    EXPECT_EQ(names, c.fileNames) << c.document << "\n" << Joined(run.lines);
    EXPECT_TRUE(HasLine(run.lines, "host: files used by the document: " + std::to_string(c.fileNames.size())))
        << c.document << "\n" << Joined(run.lines);
  }
}

}  // namespace

}  // namespace document_files_test
