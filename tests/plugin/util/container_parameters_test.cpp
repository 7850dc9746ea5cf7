// Parameter data types from node descriptions, file names named in the host's file
// requests, and asset URLs turned into local files.
#include <gtest/gtest.h>

#include "c4d.h"
#include "host_testing.h"
#include "plugin/util/ContainerUtils.h"

namespace {

constexpr Int32 kDescribedObject = 1990201;

// Builds its whole description: vectors with and without a unit, a colour, and an id whose
// first use is a two-level id.
struct DescribedObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<DescribedObject>(); }
  Bool GetDDescription(const GeListNode*, Description* description, DESCFLAGS_DESC& flags) const override {
    BaseContainer metres;
    metres.SetInt32(DESC_UNIT, DESC_UNIT_METER);
    BaseContainer percent;
    percent.SetInt32(DESC_UNIT, DESC_UNIT_PERCENT);
    const BaseContainer none;
    description->SetParameter(DescID(DescLevel(1001, DTYPE_VECTOR, 0)), metres, DescID());
    description->SetParameter(DescID(DescLevel(1002, DTYPE_VECTOR, 0)), none, DescID());
    description->SetParameter(DescID(DescLevel(1003, DTYPE_VECTOR, 0)), percent, DescID());
    description->SetParameter(DescID(DescLevel(1004, DTYPE_REAL, 0)), metres, DescID());
    description->SetParameter(DescID(DescLevel(1005, DTYPE_COLOR, 0), DescLevel(VECTOR_X, DTYPE_REAL, 0)), none, DescID());
    description->SetParameter(DescID(DescLevel(1005, DTYPE_LONG, 0)), none, DescID());
    flags = flags | DESCFLAGS_DESC_LOADED;
    return true;
  }
};

class ContainerParameters : public ::testing::Test {
protected:
  void SetUp() override {
    if (!FindPlugin(kDescribedObject)) {
      ASSERT_TRUE(RegisterObjectPlugin(kDescribedObject, String("Described"), 0, &DescribedObject::Alloc, String(), nullptr, 0));
    }
    node = BaseObject::Alloc(kDescribedObject);
    ASSERT_NE(node, nullptr);
  }
  void TearDown() override { BaseObject::Free(node); }
  BaseObject* node = nullptr;
};

TEST_F(ContainerParameters, DataTypesComeFromTheFirstMatchingParameter) {
  const std::pair<Int32, Int32> cases[] = {
      {1001, kMetreVectorDataType},  // vector in metres
      {1002, 23},                    // vector without a unit
      {1003, 23},                    // vector in percent
      {1004, 19},                    // only vectors report metres
      {1005, 3},                     // the first parameter with that first level decides
      {4242, 0},                     // no match
  };
  for (const auto& [id, type] : cases) EXPECT_EQ(GetParameterDataType(node, id), type) << id;
  EXPECT_EQ(GetParameterDataType(nullptr, 1001), 0);

  // Host objects describe their position in metres and their scale without a unit.
  BaseObject* camera = BaseObject::Alloc(5103);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(GetParameterDataType(camera, 903), kMetreVectorDataType);
  EXPECT_EQ(GetParameterDataType(camera, 905), 23);
  EXPECT_EQ(GetParameterDataType(camera, 900), 130);
  BaseObject::Free(camera);
}

TEST(FilenameParameters, RequestFlagsDecideWhetherTheParameterIsNamed) {
  BaseContainer data;
  const Filename file(String("/textures/wood.png"));
  struct Case {
    Int32 flags;
    bool flag;
    const BaseContainer* container;
    Int32 id;
  };
  const Case cases[] = {{0, true, &data, 1200}, {2, false, &data, 1200}, {4, true, nullptr, -1}, {4 | 2 | 1, false, nullptr, -1}};
  for (const Case& c : cases) {
    FileListRequest request;
    request.flags = c.flags;
    SetFilenameParameter(&data, 1200, file, &request, c.flag);
    ASSERT_EQ(request.entries.size(), 1u) << c.flags;
    const FileListEntry& entry = request.entries[0];
    EXPECT_EQ(entry.file, file);
    EXPECT_EQ(entry.container, c.container) << c.flags;
    EXPECT_EQ(entry.id, c.id) << c.flags;
    EXPECT_EQ(entry.flag, c.flag);
    EXPECT_EQ(entry.channel, -1);
  }
  SetFilenameParameter(&data, 1200, file, nullptr, true);  // no request: nothing to name it in
}

TEST(AssetPaths, AssetUrlsBecomeLocalFilesOtherTextsStay) {
  hosttest::ClearAssetUrls();
  hosttest::RegisterAssetUrl("asset:///wood", "/library/wood.png");
  hosttest::RegisterAssetUrl("ramdisk://scene/tex.exr", "/tmp/ram/tex.exr");
  const std::pair<const char*, const char*> cases[] = {
      {"asset:///wood", "/library/wood.png"},
      {"ASSET:///wood", "/library/wood.png"},
      {"ramdisk://scene/tex.exr", "/tmp/ram/tex.exr"},
      {"assetdb:///unknown", ""},  // resolution fails
      {"/textures/wood.png", "/textures/wood.png"},
      {"preset://lights/a.osc", "preset://lights/a.osc"},
      {"wood.png", "wood.png"},
      {"", ""},
  };
  for (const auto& [text, file] : cases) EXPECT_EQ(AssetPathToFilename(String(text)), Filename(String(file))) << text;
  hosttest::ClearAssetUrls();
}

}  // namespace
