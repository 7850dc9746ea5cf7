// The fluid plug-in's container through the `host` program, with the plug-in installed
// beside the renderer's: the renderer reads the frame of the container's cache that its
// document shows, through the fluid plug-in's library, and the smoke darkens the red wall
// behind it where the container stands. A frame the cache lacks, and a shading channel the
// cache has no grid of, are named and leave the wall as it is, and so is a release of the
// fluid plug-in whose library has another interface version, and a run without the plug-in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "c4d.h"
#include "ox_testing.h"
#include "support/PictureFile.h"
#include "support/ProgramRun.h"
#include "support/RedPictureRender.h"
#include "support/RenderScript.h"

namespace fluid_container_picture_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Joined;

namespace {

constexpr int kContainer = 1023131;

class FluidContainerPicture : public ::testing::Test {
 protected:
  FluidContainerPicture() {
    fs::create_directories(cache_);
    // Frame 0 of the cache: smoke filling a cube 60 units wide round the container's origin.
    EXPECT_TRUE(OxTestingWriteVolumeFile((cache_ / "cache_0000.vdb").string(),
                                         {{"smoke", false, {-15, -15, -15}, {14, 14, 14}, 2.0}}));
  }

  // The document with the wall and a container of these parameters, at `frame`.
  json Document(int frame, const json& parameters) const {
    json document = testsupport::CameraAndLightDocument("fluid");
    document.update({{"fps", 30}, {"frame", frame}, {"maxFrame", 30}});
    document["materials"] = testsupport::RedMaterials();
    document["objects"].push_back(testsupport::RedWall());
    json container = {{"type", kContainer}, {"name", "Fluid"}, {"parameters", {{"1000", {{"file", cache_.string()}}}}}};
    container["parameters"].update(parameters);
    document["objects"].push_back(container);
    return document;
  }

  // The red of the picture's middle and of its corner, after rendering the document.
  struct Reds {
    int middle = 0, corner = 0;
    std::string lines;
  };
  // The run loads the plug-ins of `plugins`, else this build's, and ends with `status`.
  Reds Render(const json& document, const std::string& name, const fs::path& plugins = {}, int status = 0) {
    const fs::path file = folder_.path / (name + ".json");
    std::ofstream(file) << document.dump(2);
    const fs::path image = folder_.path / (name + ".png");
    const auto run = plugins.empty() ? testsupport::RenderScript(file.string(), image)
                                     : testsupport::RunHost({"-plugins", plugins.string(), "-render", file.string(), "-oimage",
                                                             image.string()});
    Reds reds;
    reds.lines = Joined(run.lines);
    EXPECT_EQ(run.status, status) << reds.lines;
    const testsupport::Picture picture = testsupport::LoadPicture(image);
    if (!picture) {
      ADD_FAILURE() << "no picture " << image;
      return reds;
    }
    const testsupport::Rgb middle = testsupport::PixelAt(picture, picture->GetBw() / 2, picture->GetBh() / 2);
    const testsupport::Rgb corner = testsupport::PixelAt(picture, 10, 10);
    EXPECT_GT(corner.r, 40) << "the wall shows red round the container\n" << reds.lines;
    EXPECT_LT(corner.g + corner.b, corner.r);
    reds.middle = middle.r;
    reds.corner = corner.r;
    return reds;
  }

  testsupport::RunFolder folder_{"fluid_container_picture"};
  fs::path cache_ = folder_.path / "cache";
};

}  // namespace

TEST_F(FluidContainerPicture, TheCacheFrameOfTheDocumentsFrameDarkensTheWallBehindIt) {
  const Reds shown = Render(Document(0, json::object()), "frame0");
  EXPECT_LT(shown.middle * 10, shown.corner * 9) << "the smoke hides some of the wall behind it\n" << shown.lines;
  EXPECT_EQ(shown.lines.find("not drawn"), std::string::npos) << shown.lines;

  // Frame 1 shows the cache's frame 0 again when the container's frame offset is -1.
  const Reds offset = Render(Document(1, {{"1003", -1}}), "offset");
  EXPECT_LT(offset.middle * 10, offset.corner * 9) << offset.lines;
}

TEST_F(FluidContainerPicture, AFrameOrAChannelTheCacheLacksIsNamedAndShowsNoSmoke) {
  const Reds missing = Render(Document(1, json::object()), "frame1");
  EXPECT_EQ(missing.middle, missing.corner) << missing.lines;
  EXPECT_NE(missing.lines.find("Fluid: fluid cache \"" + (cache_ / "cache_0001.vdb").string() + "\" cannot be read"),
            std::string::npos)
      << missing.lines;

  // Shading the density channel: this cache holds smoke alone.
  const Reds density = Render(Document(0, {{"1186", 1185}}), "density");
  EXPECT_EQ(density.middle, density.corner) << density.lines;
  EXPECT_NE(density.lines.find("cache_0000.vdb\" has no float grid to draw; not drawn"), std::string::npos)
      << density.lines;
}

// Another release of the fluid plug-in installs another interface version of its library: the
// version is named with the side to update, the container draws nothing, and the run ends
// with the status of a run that reported an error.
TEST_F(FluidContainerPicture, ALibraryOfAnotherInterfaceVersionIsNamedAndItsContainerDrawsNothing) {
  struct Release {
    int version;
    std::string advice;
  };
  for (const Release& release : {Release{7, "Please update your Tamrik plugin or use TFD v1.0 1398 (or above compatible)."},
                                 Release{5, "Please update to TFD v1.0 1398 or above."}}) {
    const std::string version = std::to_string(release.version);
    // This build's plug-ins folder with that release in place of the fluid plug-in.
    const fs::path plugins = folder_.path / ("plugins-" + version);
    fs::create_directories(plugins);
    for (const fs::directory_entry& entry : fs::directory_iterator(TAMRIK_PLUGINS_DIR))
      if (entry.path().filename() != "turbulencefd") fs::create_directory_symlink(entry.path(), plugins / entry.path().filename());
    fs::create_directory_symlink(fs::path(TAMRIK_BINARY_DIR) / "plugin-releases" / ("turbulencefd-" + version) / "turbulencefd",
                                 plugins / "turbulencefd");
    const Reds reds = Render(Document(0, json::object()), "release" + version, plugins, 1);
    EXPECT_EQ(reds.middle, reds.corner) << reds.lines;
    EXPECT_NE(reds.lines.find("Incompatible TFD API version (installed: " + version + ", required: 6). " + release.advice),
              std::string::npos)
        << reds.lines;
  }
}

// A document made where the fluid plug-in was installed, opened where it is not: the host
// keeps the container as an object of a plug-in that is missing (named on the console), the
// renderer's plug-in cannot find the fluid plug-in's library and says so, the wall shows
// whole, and a save writes the container back as the document held it, its own data and a
// tag of another missing plug-in with it.
TEST_F(FluidContainerPicture, AContainerWhosePluginIsNotInstalledIsKeptAndNamed) {
  const fs::path plugins = folder_.path / "plugins-without-fluids";
  fs::create_directories(plugins);
  for (const fs::directory_entry& entry : fs::directory_iterator(TAMRIK_PLUGINS_DIR))
    if (entry.path().filename() != "turbulencefd") fs::create_directory_symlink(entry.path(), plugins / entry.path().filename());
  json document = Document(0, {{"1003", 2}});
  json& container = document["objects"].back();
  container["position"] = {10, 20, 30};
  container["pluginData"] = {{"level", 3}, {"bytes", "AAECAwQ="}};
  // A tag of another plug-in that is not installed either.
  container["tags"] = json::array({{{"type", 1099999}, {"name", "Their tag"}, {"parameters", {{"5", 1.5}}}}});
  const fs::path file = folder_.path / "missing.json";
  std::ofstream(file) << document.dump(2);
  const fs::path image = folder_.path / "missing.png", saved = folder_.path / "saved.json";
  const auto run = testsupport::RunHost({"-plugins", plugins.string(), "-render", file.string(), "-save", saved.string(), "-oimage",
                                         image.string()});
  const std::string lines = Joined(run.lines);
  EXPECT_EQ(run.status, 1) << "the renderer reported an error\n" << lines;
  EXPECT_NE(lines.find("\"Fluid\" is an object of type 1023131, which no installed plug-in provides; it is kept as it was"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("\"Their tag\" is a tag of type 1099999, which no installed plug-in provides"), std::string::npos)
      << lines;
  EXPECT_NE(lines.find("Could not find TFD plugin library"), std::string::npos) << lines;
  const testsupport::Picture picture = testsupport::LoadPicture(image);
  ASSERT_TRUE(picture) << lines;
  const testsupport::Rgb middle = testsupport::PixelAt(picture, picture->GetBw() / 2, picture->GetBh() / 2);
  const testsupport::Rgb corner = testsupport::PixelAt(picture, 10, 10);
  EXPECT_GT(corner.r, 40) << lines;
  EXPECT_LT(corner.g + corner.b, corner.r);
  EXPECT_EQ(middle.r, corner.r) << "no smoke in front of the wall\n" << lines;

  std::ifstream in(saved);
  const json written = json::parse(in, nullptr, false);
  ASSERT_FALSE(written.is_discarded()) << lines;
  const json& kept = written["objects"].back();
  EXPECT_EQ(kept["type"], kContainer) << kept.dump(1);
  EXPECT_EQ(kept["name"], "Fluid");
  EXPECT_EQ(kept["pluginData"], container["pluginData"]) << kept.dump(1);
  EXPECT_EQ(kept["parameters"]["1000"], container["parameters"]["1000"]) << kept.dump(1);
  EXPECT_EQ(kept["parameters"]["1003"], 2) << kept.dump(1);
  EXPECT_EQ(kept["parameters"]["903"], json({10, 20, 30})) << kept.dump(1);
  EXPECT_EQ(kept["tags"], container["tags"]) << kept.dump(1);
  // Nothing beside what the document gave (its two values and its position): the host adds no
  // defaults of its own, and the rotation and scale it did not give are a new object's.
  EXPECT_EQ(kept["parameters"].size(), 3u) << kept.dump(1);
}

}  // namespace fluid_container_picture_test
