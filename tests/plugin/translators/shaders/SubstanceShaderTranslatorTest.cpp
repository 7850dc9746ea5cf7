// The Substance shader's "image" node: the cache file it reads (beside the saved document or
// under the plug-in's user folder), when the host renders the channel into it again, the
// node-material form, failures, asset names that would leave the cache folder, and two render
// jobs exporting one asset at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include "c4d_baseshader.h"
#include "c4d_bitmap.h"
#include "c4d_substance.h"
#include "host_testing_app.h"
#include "host_testing_bitmaps.h"
#include "host_testing_substance.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/translators/shaders/GraphShaderTranslatorFactory.h"
#include "plugin/translators/shaders/SubstanceShaderTranslator.h"
#include "plugin/translators/shaders/SubstanceTextureCache.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/files/PluginFolders.h"
#include "support/NodeSpaceModule.h"
#include "support/TempFolderTree.h"
#include "support/TexturedQuadRender.h"
#include "support/TranslatorFixture.h"

namespace substance_shader_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;
namespace fs = std::filesystem;

namespace {

// Exports the shader against a test host whose Substance outputs, bitmap saves and render requests
// can be set or counted. SetUp() leaves a document placed in a temporary folder, with one asset
// whose channel 2 is green and a shader linked to it. Exported() takes a translator through the
// export order, and File() and PixelOf() read back the node's path and the picture on disk. The
// texture cache and the outputs are shared by the whole process, so they are cleared before and
// after each test. Edits are played as snapshot, new output, dirty mark and export, and the
// request counter tells whether the host rendered again.
class SubstanceShader : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    SubstanceTextureCache::GetInstance().Clear();
    host_testing::ClearSubstanceOutputs();
    // The document path is a folder, without a scene name, so the cache is expected in
    // projects/a/tex/substance_cache below the temporary tree.
    doc->SetDocumentPath(Filename(String(folder.Path("projects/a").c_str())));
    material = BaseMaterial::Alloc(Mmaterial);
    doc->InsertMaterial(material);
    asset = AddAsset("Metal");
    shader = AddShader(asset, 2);
    // The output is set for this asset and channel alone. Channel 5 of the same asset stays
    // without a picture, which the failure test uses.
    host_testing::SetSubstanceOutput(asset, 2, Vector(0, 1, 0));
  }
  void TearDown() override {
    SubstanceTextureCache::GetInstance().Clear();
    host_testing::ClearSubstanceOutputs();
    TranslatorTest::TearDown();
  }
  // The name matters beyond display: with the channel it makes the cache file's name. Nothing here
  // keeps names unique, so two assets may share one.
  BaseList2D* AddAsset(const char* name) {
    BaseList2D* made = AllocSubstanceAsset();
    made->SetName(String(name));
    InsertLastSubstance(doc, made);
    return made;
  }
  // A null link is allowed and gives a shader without an asset. The channel is stored as given,
  // whether or not an output was set for it.
  BaseShader* AddShader(BaseList2D* linked, Int32 channel) {
    BaseShader* made = BaseShader::Alloc(Xsubstance);
    made->GetDataInstance()->SetLink(SUBSTANCESHADER_ASSET, linked);
    made->GetDataInstance()->SetInt32(SUBSTANCESHADER_CHANNEL, channel);
    material->InsertShader(made);
    return made;
  }
  // Without an argument the fixture's own shader is exported. The node is requested before the
  // motion keys and the export, and the same calls run when no node comes out, so Export() has to
  // cope with that. The caller owns the translator and can call Export(0) on it again to play a
  // later export.
  std::unique_ptr<SubstanceShaderTranslator> Exported(BaseShader* of = nullptr) {
    auto translator = std::make_unique<SubstanceShaderTranslator>(of ? of : shader, &context);
    translator->Init();
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    translator->Export(0);
    return translator;
  }
  // "<no node>" keeps a missing node apart from a node whose filename is empty, which is how a
  // failed save shows.
  static std::string File(const std::unique_ptr<SubstanceShaderTranslator>& translator) {
    OtNode* node = translator ? translator->GetNode() : nullptr;
    return node ? OxNodeGetStr(node, OtString("filename")).c_str() : "<no node>";
  }
  // The colour of the written file's first pixel.
  static Vector PixelOf(const std::string& path) {
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    // Starts at -1, which none of the outputs here use, so a file that cannot be read does not
    // pass for a black one.
    Vector color(-1.0);
    if (bitmap->InitFromFile(Filename(String(path.c_str()))) == IMAGERESULT_OK) {
      Float32 r = 0, g = 0, b = 0;
      bitmap->GetPixelFloat(0, 0, &r, &g, &b);
      color = Vector(r, g, b);
    }
    BaseBitmap::Free(bitmap);
    return color;
  }
  int ConsoleCount(const std::string& text) const { return RendererMessageCount(text); }

  TempFolderTree folder;
  BaseMaterial* material = nullptr;
  BaseList2D* asset = nullptr;
  BaseShader* shader = nullptr;
};

TEST_F(SubstanceShader, TheNodeReadsTheChannelRenderedBesideTheDocument) {
  auto translator = Exported();
  EXPECT_TRUE(translator->IsA("AbstractC4DShaderTranslator"));
  // Asset name and channel make the file name: "Metal" and 2 give Metal_2.tif.
  const std::string expected = folder.Path("projects/a/tex/substance_cache/Metal_2.tif");
  EXPECT_EQ(File(translator), expected);
  EXPECT_STREQ(OxNodeEntryGetName(OxNodeGetNodeEntry(translator->GetNode())).c_str(), "image");
  EXPECT_EQ(PixelOf(expected), Vector(0, 1, 0));
  // The export also records the texture together with the node that reads it; the newest record
  // must be this one.
  ASSERT_FALSE(context.GetTextureRecords().empty());
  EXPECT_EQ(context.GetTextureRecords().back().node, translator->GetNode());

  // A scene file names the file alone; its folder joins the texture search folders.
  context.SetRenderKind(RenderContext::kSceneExport);
  // The same translator is exported again, so the full path set by the first export has to be
  // replaced on the existing node.
  translator->Export(0);
  EXPECT_EQ(File(translator), "Metal_2.tif");
  EXPECT_EQ(context.GetTexturePaths().count(folder.Path("projects/a/tex/substance_cache")), 1u);
}

TEST_F(SubstanceShader, UnsavedDocumentsAndPreviewsWriteUnderTheUserFolder) {
  // The user folder lies outside the temporary tree and is shared by test processes that run side
  // by side. The process id keeps their files apart: process 123 gets Preview123_0.tif.
  BaseList2D* own = AddAsset(("Preview" + std::to_string(::getpid())).c_str());
  host_testing::SetSubstanceOutput(own, 0, Vector(1, 0, 0));
  BaseShader* ownShader = AddShader(own, 0);
  const fs::path cache = fs::path(FilenameToStdString(GetUserDataFolder())) / "tex" / "substance_cache";
  const std::string expected = (cache / (own->GetName().GetUtf8() + "_0.tif")).string();
  for (int previewCase = 0; previewCase < 2; ++previewCase) {
    // An entry left from the first pass must not stand in for the second one, whose file has to be
    // written anew.
    SubstanceTextureCache::GetInstance().Clear();
    if (previewCase) context.SetRenderKind(RenderContext::kMaterialPreview);
    else doc->SetDocumentPath(Filename());
    EXPECT_EQ(File(Exported(ownShader)), expected) << previewCase;
    EXPECT_TRUE(fs::exists(expected));
    // The temporary tree does not clean the user folder, so the test removes its own file. This
    // also makes the existence check of the next pass mean something.
    fs::remove(expected);
  }
}

TEST_F(SubstanceShader, TheFileIsWrittenAgainOnlyWhenNeeded) {
  auto translator = Exported();
  const std::string file = File(translator);
  EXPECT_EQ(host_testing::SubstanceBitmapRequests(), 1);
  translator->Export(0);
  EXPECT_EQ(host_testing::SubstanceBitmapRequests(), 1) << "unchanged";

  // The snapshot is what ComputeDirtyFlags() compares with, so it has to be taken before the asset
  // changes. The asset is then marked by hand, as the new output colour is set in the test host
  // and not on the asset.
  translator->StoreDirtySnapshot();
  host_testing::SetSubstanceOutput(asset, 2, Vector(0, 0, 1));
  asset->SetDirty(DIRTYFLAGS_DATA);
  translator->ComputeDirtyFlags();
  // The sign is tested first because a negative value such as -1 has all its bits set and would
  // pass the bit test for any flag.
  EXPECT_TRUE(translator->GetDirtyFlags() > 0 && (translator->GetDirtyFlags() & kDirtyData)) << "the asset changed";
  translator->Export(0);
  EXPECT_EQ(host_testing::SubstanceBitmapRequests(), 2);
  EXPECT_EQ(PixelOf(file), Vector(0, 0, 1));

  // The asset is unchanged here, so the third request can come only from the missing file: a
  // remembered entry is not enough without its picture.
  fs::remove(file);
  translator->Export(0);
  EXPECT_EQ(host_testing::SubstanceBitmapRequests(), 3) << "the file was gone";
  // Clearing drops what the cache remembers and keeps the pictures. A file on disk without an
  // entry does not count as current, so the host is asked a fourth time.
  SubstanceTextureCache::GetInstance().Clear();
  translator->Export(0);
  EXPECT_EQ(host_testing::SubstanceBitmapRequests(), 4) << "after a clear";
  EXPECT_TRUE(fs::exists(file)) << "a clear leaves the files";
}

TEST_F(SubstanceShader, FailuresLeaveTheNodeWithoutFileAndTheCacheUntouched) {
  // Just the next save fails, which lets the second export below succeed without any reset.
  hosttest::FailNextBitmapSave(IMAGERESULT_FILEERROR);
  auto translator = Exported();
  EXPECT_EQ(File(translator), "");
  const std::string path = folder.Path("projects/a/tex/substance_cache/Metal_2.tif");
  EXPECT_EQ(ConsoleCount("Failed to save Substance Shader texture: " + path + " (" + std::to_string(IMAGERESULT_FILEERROR) + ")"), 1);
  translator->Export(0);
  EXPECT_EQ(File(translator), path) << "the next export tries again";

  // A shader that hands out no bitmap: no file and no message.
  BaseShader* silent = AddShader(asset, 5);
  // No output was set for channel 5. The count below stays at 1, the message of the first failure,
  // so this case added none.
  EXPECT_EQ(File(Exported(silent)), "");
  EXPECT_EQ(ConsoleCount("Failed to save"), 1);

  // Without an asset there is no node.
  BaseShader* empty = AddShader(nullptr, 0);
  auto none = Exported(empty);
  // The null link disables the translator, and the export calls made by Exported() must pass
  // without a node.
  EXPECT_FALSE(none->IsEnabled());
  EXPECT_EQ(none->GetNode(), nullptr);
}

// A save that breaks off half way (a full disk, a crash) leaves no broken picture where a later
// render would read it: no file at all the first time, the last whole one after an edit.
TEST_F(SubstanceShader, ASaveThatBreaksOffLeavesNoBrokenFile) {
  const fs::path cache = folder.Path("projects/a/tex/substance_cache");
  const std::string path = (cache / "Metal_2.tif").string();
  // Lists whatever lies in the cache folder, so a partial file under another name would show up
  // too. With the error code overload a folder that does not exist gives an empty list instead of
  // an exception.
  const auto cacheFiles = [&] {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(cache, error)) names.push_back(entry.path().filename().string());
    return names;
  };
  hosttest::BreakNextBitmapSave();
  auto translator = Exported();
  EXPECT_EQ(File(translator), "");
  EXPECT_EQ(cacheFiles(), std::vector<std::string>{});
  EXPECT_EQ(ConsoleCount("Failed to save Substance Shader texture: " + path + " (" + std::to_string(IMAGERESULT_FILEERROR) + ")"), 1);

  translator->Export(0);
  EXPECT_EQ(PixelOf(path), Vector(0, 1, 0)) << "the next export writes it whole";
  // The green picture is whole on disk when red is due. The broken save must neither damage it nor
  // let the node name it as if it were current.
  host_testing::SetSubstanceOutput(asset, 2, Vector(1, 0, 0));
  asset->SetDirty(DIRTYFLAGS_DATA);
  hosttest::BreakNextBitmapSave();
  translator->Export(0);
  EXPECT_EQ(File(translator), "");
  EXPECT_EQ(cacheFiles(), std::vector<std::string>{"Metal_2.tif"});
  EXPECT_EQ(PixelOf(path), Vector(0, 1, 0)) << "the last whole picture stays";
  // No new dirty mark is set: the failed save must not have been remembered as done, or this
  // export would keep the green picture.
  translator->Export(0);
  EXPECT_EQ(PixelOf(path), Vector(1, 0, 0));
}

TEST_F(SubstanceShader, AssetNamesStayInsideTheCacheFolderAndSharedFilesAreReported) {
  // Taken as a path, this name would climb two folders up. The check compares the parent folder of
  // the result, which holds whatever the separators are replaced with.
  BaseList2D* escaping = AddAsset("../../escape/Me.tif");
  host_testing::SetSubstanceOutput(escaping, 1, Vector(1, 1, 1));
  const std::string file = File(Exported(AddShader(escaping, 1)));
  const std::string cache = folder.Path("projects/a/tex/substance_cache");
  EXPECT_EQ(fs::path(file).parent_path().string(), cache) << file;
  EXPECT_TRUE(fs::exists(file));

  // Other names stay as the user typed them; only folder separators are replaced.
  const struct {
    // The name as typed and the file expected for channel 1. The second row is a\b/c, where both
    // kinds of separator become underscores, giving a_b_c_1.tif; dots, spaces, '#' and '-' are
    // kept.
    const char* name;
    const char* file;
  } kNames[] = {{"Brushed Metal.v2", "Brushed Metal.v2_1.tif"},
                {"a\\b/c", "a_b_c_1.tif"},
                {"#Rust-01", "#Rust-01_1.tif"}};
  for (const auto& row : kNames) {
    BaseList2D* named = AddAsset(row.name);
    host_testing::SetSubstanceOutput(named, 1, Vector(1, 1, 1));
    EXPECT_EQ(File(Exported(AddShader(named, 1))), (fs::path(cache) / row.file).string()) << row.name;
  }

  // A second asset named Metal writes the first one's file.
  Exported();
  // The first Metal has just been exported, so its file has an owner when the twin arrives with
  // the same name and channel, and so the same path.
  BaseList2D* twin = AddAsset("Metal");
  host_testing::SetSubstanceOutput(twin, 2, Vector(1, 0, 0));
  Exported(AddShader(twin, 2));
  EXPECT_EQ(ConsoleCount("Substance assets 'Metal' and 'Metal' write the same texture file"), 1);
}

TEST_F(SubstanceShader, TwoRenderJobsWriteOneFileOnce) {
  // Both translators are made on the main thread, so just the file lookup runs at the same time.
  auto first = std::make_unique<SubstanceShaderTranslator>(shader, &context);
  auto second = std::make_unique<SubstanceShaderTranslator>(shader, &context);
  std::string files[2];
  // Each thread writes its own array element, and both are joined before the strings are read, so
  // the results need no lock.
  std::thread a([&] { files[0] = FilenameToStdString(first->GetTextureFilename()); });
  std::thread b([&] { files[1] = FilenameToStdString(second->GetTextureFilename()); });
  a.join();
  b.join();
  EXPECT_EQ(files[0], files[1]);
  EXPECT_FALSE(files[0].empty());
  // Whichever job comes first renders the channel; the other must wait for that file and take it,
  // not ask the host again.
  EXPECT_EQ(host_testing::SubstanceBitmapRequests(), 1);
}

TEST_F(SubstanceShader, RendersTheCachedTextureAndItsRewrite) {
  auto translator = Exported();
  const std::string picture = folder.Path("render.exr");
  EXPECT_EQ(RenderTexturedQuadCentre(universe, translator->GetNode(), picture), Vector(0, 1, 0));

  // The asset turns blue: the export rewrites the file, and the renderer reads it anew.
  translator->StoreDirtySnapshot();
  host_testing::SetSubstanceOutput(asset, 2, Vector(0, 0, 1));
  asset->SetDirty(DIRTYFLAGS_DATA);
  translator->Export(0);
  // The node, the universe and the texture's path are the same as in the first render. Green here
  // would mean that the renderer still used the picture it had loaded before.
  EXPECT_EQ(RenderTexturedQuadCentre(universe, translator->GetNode(), picture), Vector(0, 0, 1));
}

TEST_F(SubstanceShader, ANodeMaterialsNodeHasTheLibraryMakeAShaderForItsAsset) {
  // Declared first, so it is destroyed last and outlives the graph and nodes that are used below.
  const NodeSpaceModule started(NodeSpaceModule::Nodes::ShaderNodes);
  BaseMaterial* nodeMaterial = OstrelShaderNetwork::AllocMaterial(0, String("Nodes"));
  doc->InsertMaterial(nodeMaterial);
  const maxon::GraphModelRef graph = nodeMaterial->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  maxon::GraphNode substance;
  {
    // The node and its parameters are set inside one transaction and committed before the factory
    // sees the node.
    maxon::GraphTransaction edit = graph.BeginTransaction().GetValue();
    substance = OstrelShaderNetwork::AddGraphShaderNode(graph, "c4d_substance_shader");
    OstrelGraphShaderNode wrapped(substance, false);
    wrapped.SetLink(OstrelShaderParam("asset"), asset);
    wrapped.SetInt32(OstrelShaderParam("channel"), 2);
    wrapped.SetString(OstrelShaderParam("color_space"), String("sRGB"));
    ASSERT_TRUE(edit.Commit());
  }
  std::unique_ptr<AbstractShaderTranslator> translator(CreateGraphShaderTranslator(substance, nodeMaterial, &context));
  ASSERT_NE(translator, nullptr);
  EXPECT_TRUE(translator->IsA("SubstanceShaderTranslator"));
  translator->Init();
  translator->EnsureNode();
  translator->Export(0);
  ASSERT_NE(translator->GetNode(), nullptr);
  // The path is the one the classic shader gets, since it depends on the asset and the channel and
  // not on the kind of material.
  const std::string file = folder.Path("projects/a/tex/substance_cache/Metal_2.tif");
  EXPECT_STREQ(OxNodeGetStr(translator->GetNode(), OtString("filename")).c_str(), file.c_str());
  EXPECT_EQ(PixelOf(file), Vector(0, 1, 0));
  // The expected keyword is taken from the context's colour manager, so the test does not depend
  // on how "sRGB" is spelled there.
  EXPECT_EQ(OxNodeGetStr(translator->GetNode(), OtString("color_space")).str(),
            context.GetColorManager().ResolveColorSpaceKeyword("sRGB"));
}

}  // namespace

}  // namespace substance_shader_translator_test
