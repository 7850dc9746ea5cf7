// The built-in file drivers write their image whole or not at all: through a temporary file
// beside the target, renamed into place. A write that fails is an error naming the file and
// the system's reason, and leaves the file that was there as it was.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ox/ox.h"
#include "support/CoreQuadScene.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolderTree.h"

namespace file_driver_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
  return names;
}

class FileDriver : public testsupport::CoreQuadSceneTest {
 protected:
  // Renders the beauty into a file of that driver entry (the driver "file", made once); what
  // the render said and how it ended.
  testsupport::CapturedRender RenderTo(const char* entry, const std::string& path) {
    OtNode* driver = OxNodeLookUpByName(universe_, "file");
    if (!driver) driver = Node(entry, "file");
    OxNodeSetStr(driver, "filename", path.c_str());
    SetOutputs({"RGBA RGBA filter capture", "RGBA RGBA filter file"});
    return Render();
  }
  TempFolderTree folder_;
};

TEST_F(FileDriver, WritesItsImageAndReplacesTheOldFileOnlyWhenWhole) {
  const std::string path = folder_.AddFile("beauty.png", "the picture of the last render");
  const testsupport::CapturedRender render = RenderTo("driver_png", path);
  ASSERT_EQ(render.result, OX_SUCCESS);
  EXPECT_TRUE(render.errors.empty()) << render.errors.front();
  auto in = OIIO::ImageInput::open(path);
  ASSERT_TRUE(in) << OIIO::geterror();
  EXPECT_EQ(in->spec().width, kSize);
  EXPECT_EQ(Entries(folder_.Root()), std::vector<std::string>{"beauty.png"}) << "no temporary file is left";
}

TEST_F(FileDriver, AFailedWriteNamesTheFileAndTheReasonAndKeepsTheOldFile) {
  struct Case {
    const char* name;
    const char* target;  // in a folder of its own
    bool full;           // written as onto a full disk (a file-size limit the image exceeds), over an old file
    const char* reason;
  };
  const Case cases[] = {
      {"a folder that does not exist", "none/beauty.exr", false, "cannot create a file in \""},
      {"a full disk", "beauty.exr", true, "File too large"},
  };
  const std::string old = "the picture of the last render";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolderTree folder;
    const std::string path = c.full ? folder.AddFile(c.target, old) : folder.Path(c.target);
    testsupport::CapturedRender render;
    if (c.full) {
      const FileSizeLimit limit(256);
      render = RenderTo("driver_exr", path);
    } else {
      render = RenderTo("driver_exr", path);
    }
    ASSERT_EQ(render.result, OX_SUCCESS);
    ASSERT_EQ(render.errors.size(), 1u);
    const std::string& error = render.errors.front();
    EXPECT_NE(error.find("[render] driver file cannot write \"" + path + "\": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    if (c.full) {
      EXPECT_EQ(ReadText(path), old);
      EXPECT_EQ(Entries(folder.Root()), std::vector<std::string>{"beauty.exr"}) << "no temporary file is left";
    } else {
      EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
      EXPECT_FALSE(fs::exists(path));
    }
  }
}

}  // namespace

}  // namespace file_driver_test
