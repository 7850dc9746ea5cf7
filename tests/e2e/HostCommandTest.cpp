// Commands run by the `host` program before it renders (-command ID): the Renderer command
// makes a document that names no render engine render with the renderer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "c4d.h"
#include "support/RenderScript.h"

namespace host_command_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using testsupport::Joined;

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

// The cube example without a render engine: render settings of the host's own.
fs::path CubeWithoutEngine() {
  std::ifstream in(testsupport::kCubeExample);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& part : {std::string(R"(, "5300": 1029988)"),
                                  std::string(R"(,
      "videoPosts": [ { "type": 1029988, "name": "Ostrel" } ])")}) {
    const size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    if (at != std::string::npos) text.erase(at, part.size());
  }
  const fs::path file = testsupport::TempPath("no_engine.json");
  std::ofstream(file) << text;
  return file;
}

TEST(HostCommand, TheRendererCommandMakesADocumentWithoutEngineRender) {
  const fs::path doc = CubeWithoutEngine();
  const fs::path image = testsupport::TempPath("command_cube.png");
  {
    const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-render", doc.string(), "-oimage", image.string()});
    EXPECT_EQ(run.status, 1) << "no engine without the command";
  }
  const auto run = testsupport::RunHost(
      {"-plugins", TAMRIK_PLUGINS_DIR, "-command", "1039333", "-render", doc.string(), "-oimage", image.string()});
  ASSERT_EQ(run.status, 0) << Joined(run.lines);
  std::unique_ptr<BaseBitmap, BitmapDeleter> picture(BaseBitmap::Alloc());
  ASSERT_EQ(picture->InitFromFile(Filename(String(image.string()))), IMAGERESULT_OK);
  std::uint16_t r = 0, g = 0, b = 0;
  picture->GetPixel(picture->GetBw() / 2, picture->GetBh() / 2, &r, &g, &b);
  EXPECT_GT(r, 40);
  EXPECT_GE(r, 2 * g) << "a red cube in the middle";
  fs::remove(image);
  fs::remove(doc);
}

TEST(HostCommand, AnUnknownCommandIsAnErrorAndNothingRenders) {
  const fs::path image = testsupport::TempPath("unknown_command.png");
  const auto run = testsupport::RunHost({"-plugins", TAMRIK_PLUGINS_DIR, "-command", "1999999", "-render",
                                         testsupport::kCubeExample, "-oimage", image.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(Joined(run.lines).find("host: unknown command 1999999"), std::string::npos) << Joined(run.lines);
  EXPECT_FALSE(fs::exists(image));
  EXPECT_EQ(testsupport::RunHost({"-command"}).status, 2);
  EXPECT_EQ(testsupport::RunHost({"-command", "x"}).status, 2);
}

}  // namespace

}  // namespace host_command_test
