// The render device of a document's render settings reaches the renderer through the `host`
// program: a document set to the GPU renders on the GPU (this machine has none, so the render
// fails by name and no picture is saved), and the command line's device choice overrides it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/PictureFile.h"
#include "support/RenderScript.h"

namespace render_device_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;
using testsupport::RenderScript;

namespace {

constexpr Int32 kRenderDevice = 1082625458;  // the render settings' entry of the renderer's device

// The cube example at 64 x 48 with the render engine's device set to `device` (0 CPU, 1 GPU).
fs::path WriteDocument(const fs::path& folder, Int32 device) {
  std::ifstream in(testsupport::kCubeExample);
  json document = json::parse(in);
  json& renderData = document["renderData"][0];
  renderData["parameters"]["5008"] = 64;
  renderData["parameters"]["5009"] = 48;
  renderData["videoPosts"][0]["parameters"] = {{std::to_string(kRenderDevice), device}};
  const fs::path file = folder / ("device" + std::to_string(device) + ".json");
  std::ofstream(file) << document.dump(2);
  return file;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(RenderDevice, TheDocumentsDeviceReachesTheRendererAndTheCommandLineOverridesIt) {
  const testsupport::RunFolder run("render_device");
  struct Case {
    const char* name;
    Int32 device;
    std::vector<std::string> hostOptions;
    bool rendered;
  };
  const Case cases[] = {
      {"cpu document", 0, {}, true},
      {"gpu document", 1, {}, false},
      {"gpu document on the cpu", 1, {"-ostrelDevice", "cpu"}, true},
      {"cpu document on the gpu", 0, {"-ostrelDevice", "gpu"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path picture = run.path / (std::string(c.name) + ".png");
    const auto render = RenderScript(WriteDocument(run.path, c.device).string(), picture, c.hostOptions);
    const bool gpuFailure = HasLine(render.lines, "the GPU render device is not available");
    if (c.rendered) {
      EXPECT_EQ(render.status, 0) << Joined(render.lines);
      EXPECT_FALSE(gpuFailure) << Joined(render.lines);
      EXPECT_TRUE(testsupport::LoadPicture(picture)) << "the CPU render saves its picture";
    } else {
      EXPECT_TRUE(gpuFailure) << Joined(render.lines);
      EXPECT_TRUE(HasLine(render.lines, "host: rendering frame 0 failed")) << Joined(render.lines);
      EXPECT_EQ(render.status, 1) << "the failed render is the run's failure";
      EXPECT_FALSE(fs::exists(picture)) << "a failed render saves no picture";
    }
  }
}

}  // namespace

}  // namespace render_device_test
