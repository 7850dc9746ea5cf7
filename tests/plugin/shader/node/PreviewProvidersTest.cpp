// The swatch, viewport texture and gradient preview providers of node materials.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "NodeMaterialGraphFixture.h"
#include "c4d_general.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/preview/OstrelGradientPreviewProvider.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shader/preview/OstrelShaderPreviewProvider.h"
#include "plugin/shader/preview/OstrelViewportTextureProvider.h"
#include "plugin/shader/preview/ViewportTextureRequest.h"
#include "plugin/shader/preview/ViewportValueReaders.h"
#include "support/RegistryFixture.h"
#include "support/ScopedHostRoot.h"

namespace preview_providers_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;

namespace {

using namespace node_graph_test;

// The host is asked for its startup folder on each call, so the path follows whatever root is in
// force at that moment. TearDown deletes this folder with all its contents.
fs::path PreviewFolder() { return fs::path(GeGetStartupPath().GetString().GetUtf8()) / "library" / "materialpreview"; }

// Fixture for the swatch tests, which the viewport tests extend. A test builds nodes with Edit,
// describes the picture it wants through Request, passes that to a provider's Initialize and
// ComputeIteration, and looks up the result of TakeOutput with Image.
class PreviewProviderTest : public NodeMaterialGraphTest<RegistryTest> {
protected:
  // The preview scenes are written below host folders of the fixture's own.
  testsupport::ScopedHostRoot hostRoot_;
  // The classifications and preview scenes the providers read, before the node space
  // registers its nodes.
  void BeforeNodeSpaceStarts() override {
    // Each entry feeds one rule of the scene choice. noise names a scene of its own, which must
    // win over the texture scene; bump2d names one with a path part, which must be refused;
    // normal_map is the texture whose output needs a converter.
    AddMetadata(R"(
node standard_surface
c4d_classification STRING "surface"
node image
c4d_classification STRING "texture"
node noise
c4d_classification STRING "texture"
c4d_preview_scene STRING "Ostrel Plane"
node bump2d
c4d_preview_scene STRING "../Ostrel Plane"
node normal_map
c4d_classification STRING "texture"
)");
  }
  // The base set-up comes first because it prepares the material and graph. The shader registry
  // and the node space are shared instances that outlive a test, so both are dropped here to keep
  // one test's entries from reaching the next.
  void SetUp() override {
    NodeMaterialGraphTest<RegistryTest>::SetUp();
    C4DOxShaders::GetInstance(false)->Reset();
    C4DOxShaders::GetInstance(true);
    OstrelNodeSpace::GetInstance()->Free();
    // Cleared last, so that tests which count console lines see their own output and none from the
    // set-up.
    hosttest::ClearConsole();
  }
  // hostRoot_ is a member and is destroyed only after TearDown, so PreviewFolder() still resolves
  // to the folder WriteScenes filled.
  void TearDown() override {
    OstrelNodeSpace::GetInstance()->Free();
    fs::remove_all(PreviewFolder());
    NodeMaterialGraphTest<RegistryTest>::TearDown();
    C4DOxShaders::GetInstance(false)->Reset();
  }

  // Writes a minimal document with a single null object for each name. A scene left out of the
  // list counts as missing, which is how tests reach the fallback scene. The folder is created
  // first because an ofstream does not create directories.
  static void WriteScenes(std::initializer_list<const char*> names) {
    fs::create_directories(PreviewFolder());
    for (const char* name : names)
      std::ofstream(PreviewFolder() / (std::string(name) + ".c4d")) << R"({"objects": [{"type": "null", "name": "o"}]})";
  }

  // Asks for a square picture, so size 2 means four pixels. No scene type and no progression
  // threshold are set: tests add those they need, and without a threshold the shader provider
  // plans two iterations.
  maxon::DataDictionary Request(const maxon::GraphNode& subject, Int64 size = 4) {
    maxon::DataDictionary request;
    request.Set(maxon::PREVIEWIMAGEREQUEST_SUBJECT, maxon::GraphNodeToData(subject));
    request.Set(maxon::PREVIEWIMAGEREQUEST_TEXTURESIZE, maxon::IntVector2ToData({size, size}));
    return request;
  }

  // The default id is the key under which the swatch and gradient providers file their single
  // picture; viewport images are filed under their texture ids. A missing image is recorded as a
  // failure and an empty one returned, since a fatal assertion cannot be used in a function that
  // returns a value.
  static maxon::PreviewImageProviderOutputImage Image(const maxon::PreviewImageProviderOutput& output,
                                                      const maxon::Id& id = maxon::Id()) {
    const auto it = output.images.find(id);
    EXPECT_NE(it, output.images.end()) << id.GetCString();
    return it == output.images.end() ? maxon::PreviewImageProviderOutputImage() : it->second;
  }
};

// Initialize alone settles the scene, the kind and whether the preview is progressive, so no
// iteration is run here.
TEST_F(PreviewProviderTest, TheRequestChoosesKindSceneAndIterations) {
  // No knot scene is written, so the row asking for MatPreviewKnot has to fall back to the sphere.
  WriteScenes({"Ostrel Sphere", "Ostrel Rounded Cube", "Ostrel Plane", "Ostrel Shaderball", "Ostrel Texture",
               "Ostrel Hair", "Ostrel Volume"});
  maxon::GraphNode surface, image, noise, bump, hair, volume;
  // Only the surface is wired to the end node, because the row that previews the whole material
  // starts from the graph's root. The other nodes are previewed as subjects in their own right and
  // need no wire.
  Edit([&] {
    surface = Add("standard_surface");
    Wire(surface, "output", end, "shader");
    image = Add("image");
    noise = Add("noise");
    bump = Add("bump2d");
    hair = Add("standard_hair");
    volume = Add("standard_volume");
  });
  // In these rows kind 1 is a surface or whole material, 2 a texture, 3 hair and 4 a volume. Kind
  // 2 is the one expected not to be progressive.
  struct Case {
    const char* what;
    maxon::GraphNode subject;
    UInt32 sceneType;
    bool viewport;
    const char* scene;
    Int32 kind;
    bool progressive;
  };
  // The scene type matters for surfaces only: image, noise, hair and the viewport row all ask for
  // a cube and none gets it. For bump2d the plane scene does exist in the folder, so expecting the
  // sphere proves that "../Ostrel Plane" was rejected and not cut down to its last part.
  const Case cases[] = {
      {"the material, cube", graph.GetRoot(), maxon::MatPreviewCube, false, "Ostrel Rounded Cube", 1, true},
      {"a port of the surface, plane", PortOf(surface, "base"), maxon::MatPreviewPlane, false, "Ostrel Plane", 1, true},
      {"cylinder takes the preference", surface, maxon::MatPreviewCylinder, false, "Ostrel Sphere", 1, true},
      {"user scene takes the preference", surface, maxon::MatPreviewUser, false, "Ostrel Sphere", 1, true},
      {"object", surface, maxon::MatPreviewObject, false, "Ostrel Shaderball", 1, true},
      {"a knot scene that is missing", surface, maxon::MatPreviewKnot, false, "Ostrel Sphere", 1, true},
      {"a texture", image, maxon::MatPreviewCube, false, "Ostrel Texture", 2, false},
      {"the entry's own scene", noise, maxon::MatPreviewCube, false, "Ostrel Plane", 2, false},
      {"a scene name leaving the folder", bump, maxon::MatPreviewCube, false, "Ostrel Sphere", 2, false},
      {"a viewport request", surface, maxon::MatPreviewCube, true, "Ostrel Texture", 2, false},
      {"the renderer's hair shader", hair, maxon::MatPreviewCube, false, "Ostrel Hair", 3, true},
      {"the renderer's volume shader", volume, maxon::MatPreviewSphere, false, "Ostrel Volume", 4, true},
  };
  for (const Case& c : cases) {
    maxon::DataDictionary request = Request(c.subject);
    request.Set(maxon::PREVIEWIMAGEREQUEST_SCENETYPE, maxon::UInt32ToData(c.sceneType));
    // A viewport request turns the same surface that gave kind 1 above into a kind 2 preview on
    // the texture scene.
    if (c.viewport) {
      request.Set(NodeSpaceIds::PREVIEW_REQUEST_VIEWPORT, maxon::Data(true));
      request.Set(maxon::PREVIEWIMAGEREQUEST_PROGRESSIONTHRESHOLD, maxon::Data(Int64(0)));
    }
    OstrelShaderPreviewProvider provider;
    ASSERT_TRUE(provider.Initialize(request, maxon::Data())) << c.what;
    EXPECT_TRUE(provider.HasPreviewMaterial()) << c.what;
    EXPECT_EQ(provider.GetSceneName().GetUtf8(), c.scene) << c.what;
    EXPECT_EQ(provider.GetPreviewKind(), c.kind) << c.what;
    EXPECT_EQ(provider.IsProgressive(), c.progressive) << c.what;
    EXPECT_TRUE(provider.FlipsRows()) << c.what;
  }
}

// An empty request is not an error: Initialize succeeds without a material, and the iterations
// still deliver a picture.
TEST_F(PreviewProviderTest, WithoutAUsableSubjectTheSwatchIsTheDefaultPicture) {
  OstrelShaderPreviewProvider provider;
  maxon::DataDictionary request = maxon::DataDictionary();
  ASSERT_TRUE(provider.Initialize(request, maxon::Data()));
  EXPECT_FALSE(provider.HasPreviewMaterial());
  EXPECT_TRUE(provider.IsProgressive());  // a missing threshold asks for two iterations
  ASSERT_TRUE(provider.ComputeIteration(JobRef()));
  maxon::Result<maxon::PreviewImageProviderOutput> output = provider.TakeOutput();
  ASSERT_TRUE(output);
  // done is the zero-based index of the iteration just finished. With a count of 2, the first
  // output reports 0 and is incomplete, and the second reports 1 and is complete.
  EXPECT_EQ(output.GetValue().done, 0);
  EXPECT_EQ(output.GetValue().count, 2);
  EXPECT_FALSE(Image(output.GetValue()).complete);
  // TakeOutput hands the image over, so a second call before the next iteration succeeds with an
  // empty set and does not repeat the picture.
  EXPECT_TRUE(provider.TakeOutput().GetValue().images.empty()) << "taken once";
  ASSERT_TRUE(provider.ComputeIteration(JobRef()));
  output = provider.TakeOutput();
  EXPECT_EQ(output.GetValue().done, 1);
  EXPECT_TRUE(Image(output.GetValue()).complete);
}

TEST_F(PreviewProviderTest, AMissingSceneGivesTheErrorColourDecodedToLinear) {
  // No folder holds the scene: not the host's, nor the plug-in's own.
  const fs::path noScenes = fs::path(GeGetStartupWritePath().GetString().GetUtf8()) / "plugin_without_scenes";
  // The folder has to exist but stay empty, so that the search in the plug-in's own folder finds
  // nothing either. WriteScenes is not called, which leaves the host's folder without scenes as
  // well.
  fs::create_directories(noScenes);
  // Read before SetModuleFolder replaces it, since this is the value to put back.
  const std::string pluginFolder = GeGetPluginPath().GetString().GetUtf8();
  hosttest::SetModuleFolder(noScenes.string());
  // A failed ASSERT returns from the test body at once. Restoring in a destructor puts the module
  // folder back on that path too, so later tests do not search the empty folder.
  struct Restore {
    std::string folder;
    ~Restore() { hosttest::SetModuleFolder(folder); }
  } restore{pluginFolder};
  const maxon::GraphNode surface = [&] {
    maxon::GraphNode made;
    Edit([&] {
      made = Add("standard_surface");
      Wire(made, "output", end, "shader");
    });
    return made;
  }();
  // The subject is the graph's root, so the surface must be wired to the end node. A threshold of
  // 0 asks for a single iteration, which is why the first output is already complete with a count
  // of 1.
  maxon::DataDictionary request = Request(graph.GetRoot(), 2);
  request.Set(maxon::PREVIEWIMAGEREQUEST_PROGRESSIONTHRESHOLD, maxon::Data(Int64(0)));
  OstrelShaderPreviewProvider provider;
  ASSERT_TRUE(provider.Initialize(request, maxon::Data()));
  ASSERT_TRUE(provider.ComputeIteration(JobRef()));
  const maxon::Result<maxon::PreviewImageProviderOutput> output = provider.TakeOutput();
  ASSERT_TRUE(output);
  EXPECT_EQ(output.GetValue().done, 0);
  EXPECT_EQ(output.GetValue().count, 1);
  const maxon::PreviewImageProviderOutputImage image = Image(output.GetValue());
  EXPECT_TRUE(image.complete);
  ASSERT_EQ(image.pixels->pixels.size(), 4u);
  for (const auto& pixel : image.pixels->pixels) {
    // The values match the sRGB decoding of 250/255 and 10/255: ((250/255 + 0.055) / 1.055)^2.4 is
    // about 0.95597, and (10/255) / 12.92 is about 0.0030353. The second is so small that it gets
    // a tighter tolerance.
    EXPECT_NEAR(pixel[0], 0.95597f, 1e-5);
    EXPECT_NEAR(pixel[1], 0.0030353f, 1e-6);
    EXPECT_EQ(pixel[2], 0.0f);
    EXPECT_EQ(pixel[3], 1.0f);
  }
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  // Must be fatal, because lines.back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  // The scene choice asked first and was told the scene is missing; the iteration's request
  // meets the cached miss, which answers no document with code 0.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[tamrik] ERROR | Material preview scene not found: Ostrel Sphere"),
            lines.end());
  EXPECT_EQ(lines.back(), "[tamrik] ERROR | Node (Node Material) preview scene not loaded: Ostrel Sphere (error code: 0)");
  EXPECT_FALSE(provider.HasPreviewMaterial()) << "freed after the last iteration";
  (void)surface;
}

// Cancellation is not a failure: ComputeIteration succeeds, but no image is stored, the material
// is freed and the provider leaves the shared set. The job is cancelled before the call, so the
// outcome does not depend on timing.
TEST_F(PreviewProviderTest, ACancelledJobGivesNoImageAndLeavesTheSet) {
  maxon::GraphNode surface;
  Edit([&] { surface = Add("standard_surface"); });
  OstrelShaderPreviewProvider provider;
  maxon::DataDictionary request = Request(surface);
  ASSERT_TRUE(provider.Initialize(request, maxon::Data()));
  const JobRef job = JobRef::Create();
  job.Cancel();
  ASSERT_TRUE(provider.ComputeIteration(job));
  EXPECT_TRUE(provider.TakeOutput().GetValue().images.empty());
  EXPECT_FALSE(ShaderPreviewProviderSet::Contains(&provider));
  EXPECT_FALSE(provider.HasPreviewMaterial());
}

// The size is not checked until the iteration: Initialize accepts -1 by 4, and ComputeIteration
// returns the error and logs it exactly once.
TEST_F(PreviewProviderTest, ANegativeSizeIsAnError) {
  maxon::DataDictionary request;
  request.Set(maxon::PREVIEWIMAGEREQUEST_TEXTURESIZE, maxon::IntVector2ToData({-1, 4}));
  OstrelShaderPreviewProvider provider;
  ASSERT_TRUE(provider.Initialize(request, maxon::Data()));
  EXPECT_FALSE(provider.ComputeIteration(JobRef()));
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 can match only at the start, so this compares the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(lines[0].rfind("[tamrik] ERROR | OstrelShaderPreviewProvider::ComputeIteration failed: ", 0), 0u);
}

// The preview works on a copy of the material, so a converter can be put behind the normal map
// without changing the graph the user edits.
TEST_F(PreviewProviderTest, AVectorOutputIsShownThroughAConverterOnTheCopy) {
  maxon::GraphNode map;
  Edit([&] { map = Add("normal_map"); });
  OstrelShaderPreviewProvider provider;
  maxon::DataDictionary request = Request(map);
  ASSERT_TRUE(provider.Initialize(request, maxon::Data()));
  ASSERT_TRUE(provider.HasPreviewMaterial());
  const std::string start = provider.GetPreviewMaterial()->GetDataInstance()->GetString(77777770).GetUtf8();
  EXPECT_EQ(start, "vector_to_rgb") << "the converter renders as the surface";
  EXPECT_EQ(OstrelShaderNetwork::GetGraphEndNode(graph).IsValid(), true);
  // The map was never wired to the end node, so the user's material has no root shader. A
  // converter or wire added to the original instead of the copy would raise this count above 0.
  OstrelGraphShaderNetwork original;
  ASSERT_FALSE(original.Read(material, OstrelGraphShaderNetwork::READ_ALL, false, false, false).IsError());
  EXPECT_EQ(original.GetShaderRootNode().GetCount(), 0) << "the user's graph is not touched";
}

// The previewed material refers to Other, and Other refers back. Copying has to follow the first
// link and stop at the second, since the previewed material already has its copy; otherwise the
// two would be copied without end.
TEST_F(PreviewProviderTest, MaterialsThatReferenceEachOtherAreCopiedOnce) {
  BaseMaterial* other = OstrelShaderNetwork::AllocMaterial(0, String("Other"));
  // The document owns the material from here on, so the test does not free it.
  doc->InsertMaterial(other);
  const maxon::GraphModelRef otherGraph = other->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  maxon::GraphNode here;
  Edit([&] {
    here = Add("reference");
    OstrelGraphShaderNode(here).SetLink(OstrelShaderParam(REFERENCE_NODE_MATERIAL, "ref"), other);
  });
  // The second graph needs an Edit of its own: both the transaction and the new node are given
  // otherGraph, not the fixture's graph.
  Edit([&] {
    OstrelGraphShaderNode(Add("reference", otherGraph)).SetLink(OstrelShaderParam(REFERENCE_NODE_MATERIAL, "ref"), material);
  }, otherGraph);
  OstrelShaderPreviewProvider provider;
  maxon::DataDictionary request = Request(here);
  ASSERT_TRUE(provider.Initialize(request, maxon::Data()));
  // Only Other counts as an extra object; the previewed material's copy is held separately and
  // must not show up here a second time.
  ASSERT_EQ(provider.GetExtraObjects().size(), 1u);
  EXPECT_EQ(provider.GetExtraObjects()[0]->GetName().GetUtf8(), "Other");
  // The copy of Other refers back to the previewed copy, not to the user's material, which
  // the preview document does not hold.
  auto* otherCopy = static_cast<BaseMaterial*>(provider.GetExtraObjects()[0]);
  const maxon::GraphModelRef copyGraph = otherCopy->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  OstrelGraphShaderNetwork copied;
  // READ_NODE_PATHS fills nodePaths, which the loop below uses to visit the nodes of the copied
  // graph. Nodes without a material link give null and are skipped.
  ASSERT_FALSE(copied.Read(otherCopy, OstrelGraphShaderNetwork::READ_NODE_PATHS, false, false, false).IsError());
  std::vector<BaseList2D*> links;
  for (const maxon::NodePath& path : copied.nodePaths)
    if (BaseList2D* link = OstrelGraphShaderNode(copyGraph.GetNode(path)).GetLink(OstrelShaderParam(REFERENCE_NODE_MATERIAL, "ref")))
      links.push_back(link);
  // Comparing the whole list checks two things at once: there is exactly one link, and it points
  // to the previewed copy.
  EXPECT_EQ(links, std::vector<BaseList2D*>{provider.GetPreviewMaterial()});
}

// ReleaseAll acts while the provider is still alive. The provider must then report that it has no
// material, and not keep a pointer to a freed one.
TEST_F(PreviewProviderTest, ReleaseAllFreesTheMaterialsTheRecordsHold) {
  maxon::GraphNode surface;
  Edit([&] { surface = Add("standard_surface"); });
  OstrelShaderPreviewProvider provider;
  maxon::DataDictionary request = Request(surface);
  ASSERT_TRUE(provider.Initialize(request, maxon::Data()));
  ASSERT_TRUE(provider.HasPreviewMaterial());
  ShaderPreviewProviderSet::ReleaseAll();
  EXPECT_FALSE(provider.HasPreviewMaterial());
  EXPECT_FALSE(ShaderPreviewProviderSet::Contains(&provider));
}

// Adds the smallest graph with a texture on a surface: the image feeds base_color and the surface
// feeds the end node. The viewport provider creates one channel provider for each linked channel
// asked for and gathers their pictures under the texture ids.
class ViewportTextureProviderTest : public PreviewProviderTest {
protected:
  // The base set-up has to run first, as Edit and Add need the graph it prepares.
  void SetUp() override {
    PreviewProviderTest::SetUp();
    Edit([&] {
      surface = Add("standard_surface");
      image = Add("image");
      Wire(image, "output", surface, "base_color");
      Wire(surface, "output", end, "shader");
    });
  }
  // The ids say which textures are wanted, while the link keys say what each channel is connected
  // to; a channel needs both. Base colour and alpha share the image's output, and an empty path,
  // as for the specular colour and by default the normal, means not linked.
  maxon::DataDictionary TextureRequest(std::vector<maxon::Id> ids, const maxon::NodePath& normal = {}) {
    maxon::DataDictionary request = Request(surface, 2);
    request.Set(maxon::PREVIEWIMAGEREQUEST_TEXTUREIDS, maxon::Data(ids));
    const maxon::NodePath imageOut = PortOf(image, "output").GetPath();
    request.Set(ViewportLinkRequestKey(ViewportChannel::BaseColor), maxon::Data(imageOut));
    request.Set(ViewportLinkRequestKey(ViewportChannel::Alpha), maxon::Data(imageOut));
    request.Set(ViewportLinkRequestKey(ViewportChannel::SpecularColor), maxon::Data(maxon::NodePath()));
    request.Set(ViewportLinkRequestKey(ViewportChannel::Normal), maxon::Data(normal));
    return request;
  }
  maxon::GraphNode surface, image;
};

// Six ids give two providers. Base colour and alpha are linked; the specular colour and both
// normals have empty links, and "other" is no known channel, so these four are passed over without
// an error.
TEST_F(ViewportTextureProviderTest, OneProviderPerLinkedChannelAndOneImageEach) {
  namespace keys = ViewportKeys;
  OstrelViewportTextureProvider provider;
  maxon::DataDictionary request = TextureRequest(
      {keys::BASE_COLOR, keys::ALPHA, keys::SPECULAR_COLOR, maxon::Id("other"), keys::SPECULAR_NORMAL, keys::BASE_NORMAL});
  ASSERT_TRUE(provider.Initialize(request, maxon::Data()));
  EXPECT_EQ(provider.GetChannelProviderCount(), 2u);
  // The host's request is written in place: it is left as set for the last channel.
  const maxon::Data* subject = request.Find(maxon::PREVIEWIMAGEREQUEST_SUBJECT);
  ASSERT_NE(subject, nullptr);
  EXPECT_EQ(maxon::GraphNodeFromData(*subject).GetValue().GetPath(), PortOf(image, "output").GetPath());
  const maxon::Data* viewport = request.Find(NodeSpaceIds::PREVIEW_REQUEST_VIEWPORT);
  ASSERT_NE(viewport, nullptr);
  EXPECT_TRUE(viewport->Get<bool>().GetValue());
  const maxon::Data* threshold = request.Find(maxon::PREVIEWIMAGEREQUEST_PROGRESSIONTHRESHOLD);
  ASSERT_NE(threshold, nullptr);
  EXPECT_EQ(threshold->Get<Int64>().GetValue(), 0);
  ASSERT_TRUE(provider.ComputeIteration(JobRef()));
  const maxon::Result<maxon::PreviewImageProviderOutput> output = provider.TakeOutput();
  ASSERT_TRUE(output) << "a missing normal image drops only the normals";
  EXPECT_EQ(output.GetValue().images.size(), 2u);
  EXPECT_TRUE(Image(output.GetValue(), keys::BASE_COLOR).complete);
  EXPECT_TRUE(Image(output.GetValue(), keys::ALPHA).complete);
  // Taking the output also drops the channel providers, so the next call succeeds with no images.
  EXPECT_EQ(provider.GetChannelProviderCount(), 0u);
  EXPECT_TRUE(provider.TakeOutput().GetValue().images.empty());
}

// Both normal ids are served by one provider. The pixel pointers are compared, not the colours, so
// two equal renderings would not pass.
TEST_F(ViewportTextureProviderTest, TheTwoNormalsShareOneImage) {
  namespace keys = ViewportKeys;
  OstrelViewportTextureProvider provider;
  maxon::DataDictionary request = TextureRequest({keys::BASE_NORMAL, keys::SPECULAR_NORMAL}, PortOf(image, "output").GetPath());
  ASSERT_TRUE(provider.Initialize(request, maxon::Data()));
  EXPECT_EQ(provider.GetChannelProviderCount(), 1u);
  ASSERT_TRUE(provider.ComputeIteration(JobRef()));
  const maxon::PreviewImageProviderOutput output = provider.TakeOutput().GetValue();
  EXPECT_EQ(Image(output, keys::BASE_NORMAL).pixels, Image(output, keys::SPECULAR_NORMAL).pixels);

  // The specular normal alone must also get a provider, so the sharing may not depend on the base
  // normal being asked for.
  OstrelViewportTextureProvider alone;
  maxon::DataDictionary aloneRequest = TextureRequest({keys::SPECULAR_NORMAL}, PortOf(image, "output").GetPath());
  ASSERT_TRUE(alone.Initialize(aloneRequest, maxon::Data()));
  EXPECT_EQ(alone.GetChannelProviderCount(), 1u);
}

TEST_F(ViewportTextureProviderTest, NoSubjectNoProvidersAndCancellationClearsThem) {
  namespace keys = ViewportKeys;
  // The links stay valid here and only the subject is an empty node, which is enough for no
  // provider to be made.
  maxon::DataDictionary request = TextureRequest({keys::BASE_COLOR});
  request.Set(maxon::PREVIEWIMAGEREQUEST_SUBJECT, maxon::GraphNodeToData(maxon::GraphNode()));
  OstrelViewportTextureProvider none;
  ASSERT_TRUE(none.Initialize(request, maxon::Data()));
  EXPECT_EQ(none.GetChannelProviderCount(), 0u);

  OstrelViewportTextureProvider provider;
  maxon::DataDictionary colour = TextureRequest({keys::BASE_COLOR});
  ASSERT_TRUE(provider.Initialize(colour, maxon::Data()));
  const JobRef job = JobRef::Create();
  job.Cancel();
  // Unlike the shader provider, which frees its material on a cancelled job, this one returns
  // success and keeps its channel provider.
  ASSERT_TRUE(provider.ComputeIteration(job));
  EXPECT_EQ(provider.GetChannelProviderCount(), 1u) << "cancelled before the iteration: left in place";
}

// ---- gradient strips

class GradientPreviewTest : public NodeMaterialGraphTest<> {
protected:
  // mode is the text of the interpolation id. bias shifts the middle of the way to the next knot,
  // with 0.5 leaving a linear segment straight.
  struct Knot {
    double position;
    maxon::ColorA color;
    double bias;
    const char* mode;
  };
  // A ramp whose gradient holds exactly the given knots (a new ramp starts with two).
  maxon::GraphNode Gradient(const std::vector<Knot>& knots) {
    // The knots are children of the gradient port. The starting ones are collected before the
    // first is removed, so the list being walked does not change. An ASSERT inside the lambdas
    // leaves only that lambda, not the test.
    maxon::GraphNode port;
    Edit([&] {
      port = PortOf(Add("ramp_rgb"), "gradient");
      std::vector<maxon::GraphNode> starting;
      ASSERT_TRUE(port.GetChildren(starting, maxon::NODE_KIND::ALL_MASK));
      ASSERT_EQ(starting.size(), 2u) << "a new ramp's knots";
      for (const maxon::GraphNode& knot : starting) ASSERT_TRUE(knot.Remove());
      for (const Knot& knot : knots) {
        const maxon::GraphNode added = port.AddPort(maxon::Id()).GetValue();
        auto set = [&](const char* name, const maxon::Data& value) {
          ASSERT_TRUE(added.FindChild(maxon::Id(name), maxon::NODE_KIND::ALL_MASK).GetValue().SetValue(
              maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE, value));
        };
        set("position", maxon::Data(knot.position));
        set("color", maxon::Data(knot.color));
        set("bias", maxon::Data(knot.bias));
        set("interpolation", maxon::Data(maxon::Id(knot.mode)));
      }
    });
    return port;
  }
  // Runs the provider once and returns the red channel, which is enough because the tests use grey
  // colours only. An error from Initialize, ComputeIteration or TakeOutput is passed on, so a test
  // can check its message.
  maxon::Result<std::vector<float>> Strip(const maxon::GraphNode& port, Int64 width, maxon::FloatRange range,
                                          bool withRange = true) {
    maxon::DataDictionary request;
    request.Set(maxon::PREVIEWIMAGEREQUEST_SUBJECT, maxon::GraphNodeToData(port));
    // The height of 7 is deliberate: the strip is expected to be one pixel high whatever height is
    // asked for.
    request.Set(maxon::PREVIEWIMAGEREQUEST_TEXTURESIZE, maxon::IntVector2ToData({width, 7}));
    if (withRange) request.Set(maxon::PREVIEWIMAGEREQUEST_URANGE, maxon::FloatRangeToData(range));
    OstrelGradientPreviewProvider provider;
    if (maxon::Result<void> initialized = provider.Initialize(request, maxon::Data()); !initialized) return initialized.GetError();
    if (maxon::Result<void> computed = provider.ComputeIteration(JobRef()); !computed) return computed.GetError();
    // The first iteration uses up the gradient copied by Initialize, so a second must fail. The
    // finished pixels remain, and TakeOutput can hand them out repeatedly, unlike in the shader
    // provider.
    EXPECT_FALSE(provider.ComputeIteration(JobRef())) << "the copy is consumed";
    maxon::Result<maxon::PreviewImageProviderOutput> output = provider.TakeOutput();
    if (!output) return output.GetError();
    const maxon::PreviewImageProviderOutputImage image = output.GetValue().images.at(maxon::Id());
    EXPECT_EQ(image.height, 1);
    EXPECT_TRUE(image.complete);
    EXPECT_EQ(provider.TakeOutput().GetValue().images.at(maxon::Id()).pixels, image.pixels) << "the same pixels again";
    std::vector<float> red;
    for (const auto& pixel : image.pixels->pixels) red.push_back(pixel[0]);
    return red;
  }
};

// Pixel i is sampled at start + (i + 0.5) / width * (end - start). Four pixels over 0 to 1
// therefore fall on 0.125, 0.375, 0.625 and 0.875.
TEST_F(GradientPreviewTest, PixelsAreTheGradientAtTheirCentres) {
  const maxon::ColorA black{0, 0, 0, 1}, white{1, 1, 1, 1};
  struct Case {
    const char* what;
    std::vector<Knot> knots;
    Int64 width;
    maxon::FloatRange range;
    bool withRange;
    std::vector<float> red;
  };
  // With bias 0 a segment starts halfway: at 0.25 the value is 0.5 + 0.25 / 2 = 0.625. Blend holds
  // the left colour up to the bias, then rises: at 0.625 it is (0.625 - 0.5) / 0.5 = 0.25. In the
  // cubicbias row the sample at 0 lies one whole segment before the knot at 0.5, and -1.75 shows
  // the curve is not clamped. The left knot's mode rules a segment, so an unknown mode on the last
  // knot does no harm.
  const Case cases[] = {
      {"linear", {{0, black, 0.5, "linearknot"}, {1, white, 0.5, "linearknot"}}, 4, {0, 1}, true, {0.125f, 0.375f, 0.625f, 0.875f}},
      {"no knots", {}, 2, {0, 1}, true, {0, 0}},
      {"one knot", {{0.3, white, 0.5, "linearknot"}}, 2, {0, 1}, true, {1, 1}},
      {"none holds the left colour", {{0, black, 0.5, "none"}, {1, white, 0.5, "linearknot"}}, 2, {0, 1}, true, {0, 0}},
      {"no range: all at 0", {{0, black, 0.5, "linearknot"}, {1, white, 0.5, "linearknot"}}, 3, {}, false, {0, 0, 0}},
      {"inverted range: all at 0", {{0, white, 0.5, "linearknot"}, {1, black, 0.5, "linearknot"}}, 2, {1, 0}, true, {1, 1}},
      {"bias 0 jumps to the middle", {{0, black, 0, "linearknot"}, {1, white, 0.5, "linearknot"}}, 2, {0, 1}, true, {0.625f, 0.875f}},
      {"blend from the bias", {{0, black, 0.5, "blend"}, {1, white, 0.5, "blend"}}, 4, {0, 1}, true, {0, 0, 0.25f, 0.75f}},
      {"cubicbias continues before the first knot",
       {{0.5, black, 0.5, "cubicbias"}, {1, white, 0.5, "linearknot"}}, 1, {-0.5, 0.5}, true, {-1.75f}},
      {"after the last knot", {{0, black, 0.5, "linearknot"}, {0.5, white, 0.5, "linearknot"}}, 2, {0, 2}, true, {1, 1}},
      {"an unknown mode on the last knot", {{0, black, 0.5, "linearknot"}, {1, white, 0.5, "wobble"}}, 2, {0, 1}, true,
       {0.25f, 0.75f}},
  };
  for (const Case& c : cases) {
    const maxon::Result<std::vector<float>> red = Strip(Gradient(c.knots), c.width, c.range, c.withRange);
    ASSERT_TRUE(red) << c.what;
    ASSERT_EQ(red.GetValue().size(), c.red.size()) << c.what;
    for (size_t i = 0; i < c.red.size(); ++i) EXPECT_NEAR(red.GetValue()[i], c.red[i], 1e-5) << c.what << " pixel " << i;
  }
}

// A gradient written through the shader node (as a converted material's ramp is) holds knot
// colours without alpha; they show as written.
TEST_F(GradientPreviewTest, KnotsWrittenAsClassicGradientKnotsShowTheirColours) {
  maxon::GraphNode ramp;
  Edit([&] {
    ramp = Add("ramp_rgb");
    ::Gradient* classic = ::Gradient::Alloc();
    // Each knot's grey equals its position, so the strip should read back its own sample
    // positions, 0.25 and 0.75 for two pixels. Vector has no alpha, which is the case under test.
    for (const double at : {0.0, 1.0}) {
      GradientKnot knot;
      knot.pos = at;
      knot.col = Vector(at, at, at);
      knot.interpolation = 3;  // linear
      classic->InsertKnot(knot);
    }
    // The classic gradient is freed right after this call, so the strip below can only show what
    // the graph itself holds.
    OstrelGraphShaderNode(ramp).SetGradient(OstrelShaderParam("gradient"), classic);
    ::Gradient::Free(classic);
  });
  const maxon::Result<std::vector<float>> red = Strip(PortOf(ramp, "gradient"), 2, {0, 1});
  ASSERT_TRUE(red);
  ASSERT_EQ(red.GetValue().size(), 2u);
  EXPECT_NEAR(red.GetValue()[0], 0.25f, 1e-5);
  EXPECT_NEAR(red.GetValue()[1], 0.75f, 1e-5);
}

// An unknown mode on the first knot governs a segment and fails the strip, while the table above
// accepts it on the last knot.
TEST_F(GradientPreviewTest, FailuresOfTheStrip) {
  const maxon::ColorA black{0, 0, 0, 1}, white{1, 1, 1, 1};
  const maxon::Result<std::vector<float>> unknown =
      Strip(Gradient({{0, black, 0.5, "wobble"}, {1, white, 0.5, "linearknot"}}), 2, {0, 1});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.GetError().GetMessage().GetUtf8(), "Unknown gradient interpolation mode.");

  // An empty request has no subject, so Initialize fails. The calls after it must return errors of
  // their own and not touch the gradient or buffer that was never made.
  OstrelGradientPreviewProvider provider;
  maxon::DataDictionary request = maxon::DataDictionary();
  EXPECT_FALSE(provider.Initialize(request, maxon::Data()));
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  // One line for the whole test: the unknown mode above was reported only through the returned
  // error, and only the failed Initialize wrote to the console.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[tamrik] ERROR | Failed to initialize gradient preview: ", 0), 0u);
  const maxon::Result<maxon::PreviewImageProviderOutput> none = provider.TakeOutput();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.GetError().GetMessage().GetUtf8(), "Illegal state: Condition _gradientBufferRef != nullptr not fulfilled. ");
  EXPECT_EQ(provider.ComputeIteration(JobRef()).GetError().GetMessage().GetUtf8(), maxon::kGraphNodeWithoutGraph);
}

}  // namespace

}  // namespace preview_providers_test
