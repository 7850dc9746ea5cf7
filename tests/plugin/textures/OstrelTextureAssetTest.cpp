#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "ox/make_tx.h"
#include "plugin/shader/OstrelBaseShaderNode.h"
#include "plugin/textures/OstrelTextureAsset.h"
#include "support/ColorManagerFixture.h"
#include "support/TempFolderTree.h"
#include "TxFixtures.h"

namespace ostrel_texture_asset_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

std::string Image(TempFolderTree& folder, const std::string& name) {
  const std::string path = folder.Path(name);
  EXPECT_TRUE(txfixtures::WriteImage(path, 2, 2, 3, OIIO::TypeDesc::UINT8, [](int, int, int) { return 0.25f; }));
  return path;
}

TEST(TxSourceNames, AcceptTheNamesTheCoreAndThePlainRuleGive) {
  struct Case {
    const char* source;
    const char* tx;
    bool matches;
  };
  const Case cases[] = {
      {"wood.png", "wood.tx", true},
      {"wood.png", "wood.png.tx", true},
      {"wood.png", "wood_sRGB.png.tx", true},
      {"wood.png", "wood_anything.png.tx", true},
      {"wood.png", "wood2.tx", false},
      {"wood.png", "wood_sRGB.jpg.tx", false},
      {"Wood.png", "wood_sRGB.png.tx", false},  // compared case-sensitively
      {"wood.txt", "wood.tx", false},           // not an image
      {"", "wood.tx", false},
      {"wood.png", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesTxSourceName(c.source, c.tx), c.matches) << c.source << " / " << c.tx;
}

class TextureResolveTest : public ColorManagerTest {
protected:
  void SetUp() override {
    ColorManagerTest::SetUp();
    state.colorManager = &manager;
  }
  std::unique_ptr<OstrelTextureAsset> Resolved(const std::string& path) {
    auto asset = std::make_unique<OstrelTextureAsset>();
    asset->colorSpace = "auto";
    asset->Resolve(Filename(String(path)), &state);
    return asset;
  }
  // A .tx file made by the core for source at tx.
  static void MakeTx(const std::string& source, const std::string& tx) {
    OxMakeTx(source.c_str(), ("-o \"" + tx + "\"").c_str(), nullptr);
    const int* statuses = nullptr;
    const char* const* sources = nullptr;
    unsigned submitted = 0;
    while (OxMakeTxWaitJob(statuses, sources, submitted) > 0) {
    }
    ASSERT_EQ(statuses[0], OX_MAKETX_MADE);
  }

  TempFolderTree folder;
  AssetScanState state;
};

TEST_F(TextureResolveTest, StateFollowsTheFilesOnDisk) {
  const std::string wood = Image(folder, "wood.png");
  auto asset = Resolved("");
  EXPECT_EQ(asset->status, TxStatus::Missing);
  EXPECT_TRUE(asset->missing);
  EXPECT_TRUE(asset->sourceFiles.empty() && asset->txFiles.empty());

  asset = Resolved(folder.Path("none.ppm"));
  EXPECT_EQ(asset->status, TxStatus::Missing);

  // Without a .tx file the plain name stands in the list all the same.
  asset = Resolved(wood);
  EXPECT_EQ(asset->status, TxStatus::Untiled);
  EXPECT_FALSE(asset->missing);
  EXPECT_EQ(asset->txFiles, std::vector<std::string>{folder.Path("wood.tx")});
  EXPECT_TRUE(asset->HasPlainTxName());
  EXPECT_EQ(asset->resolvedFile.GetString().GetUtf8(), wood);

  folder.AddFile("wood.tx");
  EXPECT_EQ(Resolved(wood)->status, TxStatus::Tiled);
}

TEST_F(TextureResolveTest, ATxFileNamedInTheSceneIsTracedToItsSource) {
  const std::string wood = Image(folder, "wood.png");
  const std::string tx = folder.AddFile("wood.tx");
  auto asset = Resolved(tx);
  EXPECT_EQ(asset->status, TxStatus::Tiled);
  EXPECT_EQ(asset->sourceFiles, std::vector<std::string>{wood});
  EXPECT_EQ(asset->txFiles, std::vector<std::string>{tx});

  // No source beside it: one empty entry, and only the .tx file is there.
  const std::string lone = folder.AddFile("lone.tx");
  asset = Resolved(lone);
  EXPECT_EQ(asset->status, TxStatus::TxOnly);
  EXPECT_FALSE(asset->missing);
  EXPECT_EQ(asset->sourceFiles, std::vector<std::string>{""});
}

// The source the core recorded wins over other files of the folder that the naming rules
// accept ("wood.bmp" is listed first).
TEST_F(TextureResolveTest, TheRecordedSourceComesFirst) {
  const std::string bmp = Image(folder, "wood.bmp");
  const std::string png = Image(folder, "wood.png");
  const std::string tx = folder.Path("wood.tx");
  MakeTx(png, tx);
  EXPECT_EQ(Resolved(tx)->sourceFiles, std::vector<std::string>{png});
  // Without a record the listing decides.
  const std::string unrecorded = folder.AddFile("other/wood.tx");
  Image(folder, "other/wood.bmp");
  Image(folder, "other/wood.png");
  EXPECT_EQ(Resolved(unrecorded)->sourceFiles, std::vector<std::string>{folder.Path("other/wood.bmp")});
  (void)bmp;
}

TEST_F(TextureResolveTest, AFolderIsListedOncePerScan) {
  Image(folder, "a.png");
  Image(folder, "b.png");
  Resolved(folder.AddFile("a.tx"));
  Resolved(folder.AddFile("b.tx"));
  EXPECT_EQ(state.folderFiles.size(), 1u);
  // A file added after the listing is not seen in this scan.
  Image(folder, "c.png");
  EXPECT_EQ(Resolved(folder.AddFile("c.tx"))->status, TxStatus::TxOnly);
}

TEST_F(TextureResolveTest, UdimTilesOnDiskOnly) {
  Image(folder, "skin.1001.png");
  Image(folder, "skin.1002.png");
  folder.AddFile("skin.1002.tx");
  const auto asset = Resolved(folder.Path("skin.<UDIM>.png"));
  EXPECT_EQ(asset->sourceFiles.size(), 2u);
  EXPECT_EQ(asset->txFiles.size(), 2u);
  EXPECT_EQ(asset->status, TxStatus::Tiled);  // some .tx present is enough
}

}  // namespace

namespace {

// A host bitmap shader's frame range makes its file a sequence of those frames; an empty
// range (0 to 0, or first after last) leaves it one file. The scan's frames narrow it too.
TEST_F(TextureResolveTest, ABitmapShadersFrameRangeExpandsTheSequence) {
  for (int frame = 1; frame <= 4; ++frame) Image(folder, "seq.000" + std::to_string(frame) + ".png");
  BaseShader* shader = BaseShader::Alloc(Xbitmap);
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  material->InsertShader(shader);
  struct Case {
    Int32 first, last;
    std::set<Int32> scanFrames;
    std::vector<std::string> sources;
  };
  const Case cases[] = {
      {2, 3, {}, {"seq.0002.png", "seq.0003.png"}},
      {0, 0, {}, {"seq.0001.png"}},
      {3, 2, {}, {"seq.0001.png"}},
      {1, 2, {4}, {"seq.0001.png", "seq.0002.png", "seq.0004.png"}},
  };
  for (const Case& c : cases) {
    shader->GetDataInstance()->SetInt32(2000, c.first);
    shader->GetDataInstance()->SetInt32(2001, c.last);
    state.frames = c.scanFrames;
    const OstrelBaseShaderNode wrapped(shader);
    OstrelTextureAsset asset;
    asset.Setup(Filename(String(folder.Path("seq.0001.png"))), &wrapped, OstrelShaderParam(1000), OstrelShaderParam(),
                &state);
    std::vector<std::string> expected;
    for (const std::string& name : c.sources) expected.push_back(folder.Path(name));
    // The frames come in the folder listing's order; the first of them is the resolved file.
    EXPECT_EQ(std::multiset<std::string>(asset.sourceFiles.begin(), asset.sourceFiles.end()),
              std::multiset<std::string>(expected.begin(), expected.end()))
        << c.first << ".." << c.last;
    ASSERT_FALSE(asset.sourceFiles.empty());
    EXPECT_EQ(asset.resolvedFile.GetString().GetUtf8(), asset.sourceFiles.front());
  }
  state.frames.clear();
}

}  // namespace

}  // namespace ostrel_texture_asset_test
