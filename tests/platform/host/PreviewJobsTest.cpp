// The host's preview job of node graphs: the subject's node space names the provider, which
// is initialised on the calling thread and computes each iteration on a job thread of its
// own until its last iteration is done.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_hosttypes.h"
#include "host_testing_previews.h"
#include "hostapp/viewport_material.h"
#include "maxon/nodespaces.h"

namespace preview_jobs_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

const maxon::Id kSpace("test.previewspace");
const maxon::Id kBareSpace("test.barespace");
const maxon::Id kProvider("test.previewprovider");
const maxon::Id kExchange("test.materialexchange");

// What the provider of the current test saw.
struct Calls {
  Int64 iterations = 2;  // the number the provider reports
  bool progresses = true;
  std::thread::id initializedOn;
  std::vector<std::thread::id> computedOn;
  std::vector<bool> withLiveJob;
};
Calls* current = nullptr;

// The registered factory takes no arguments, so an instance can't be handed the test's record and
// reaches it through the global `current` instead. `SetUp` points that at the fixture's `calls`
// and `TearDown` clears it, so a provider must not run outside a test's body.
class RecordingProvider : public maxon::PreviewImageProviderInterface {
public:
  maxon::Result<void> Initialize(maxon::DataDictionary&, const maxon::Data&) override {
    current->initializedOn = std::this_thread::get_id();
    return maxon::OK;
  }
  maxon::Result<void> ComputeIteration(const JobRef& job) override {
    // Pushed without a lock, so these records hold only as long as the iterations of a run do not
    // overlap and the test reads them after the run has returned.
    current->computedOn.push_back(std::this_thread::get_id());
    current->withLiveJob.push_back(job && !job.IsCancelled());
    ++_done;
    return maxon::OK;
  }
  maxon::Result<maxon::PreviewImageProviderOutput> TakeOutput() override {
    maxon::PreviewImageProviderOutput output;
    // `done` is the index of the last finished iteration, not a number of them. With a count of 2
    // the outputs read 0 and then 1, and 1 is the last. With `progresses` clear it stays at 0
    // however many iterations ran.
    output.done = current->progresses ? _done : 0;
    output.count = current->iterations;
    return output;
  }

private:
  // Starts at -1 so that the first finished iteration brings it to index 0.
  Int64 _done = -1;
};

// The viewport's material exchange of the test space: one parameter of its own value, one that
// a texture feeds; it records the texture ids of the request it configures.
std::vector<maxon::Id> g_requestedTextures;

class TexturedExchange : public maxon::MaterialExchangeInterface {
public:
  maxon::Result<void> Initialize(const maxon::GraphModelRef&, const maxon::NodePath&, const maxon::NodePath&) override {
    return maxon::OK;
  }
  maxon::Result<maxon::DataDictionary> GetMaterialParameters() override {
    maxon::DataDictionary parameters;
    // The flag in the middle is clear here, which marks the parameter as fed by a texture. The one
    // below sets it and so stands for its own value of 1.5.
    parameters.Set(maxon::Id("base.color"), maxon::PackMaterialParameter({maxon::Data(Float64(0.5)), false, 1}));
    parameters.Set(maxon::Id("specular.ior"), maxon::PackMaterialParameter({maxon::Data(Float64(1.5)), true, 1}));
    return parameters;
  }
  maxon::Result<void> ConfigureTextureProviderRequest(maxon::DataDictionary* request) override {
    const maxon::Data* ids = request->Find(maxon::PREVIEWIMAGEREQUEST_TEXTUREIDS);
    // A request with no ids, or with ids of another type, leaves the global as it was, so a test
    // has to clear it before it looks.
    if (ids && ids->GetTypedPtr<std::vector<maxon::Id>>()) g_requestedTextures = *ids->GetTypedPtr<std::vector<maxon::Id>>();
    // Names the provider in the request itself, as the space registered for this exchange has no
    // callback that would do it.
    request->Set(maxon::PREVIEWIMAGEREQUEST_PROVIDER, maxon::Data(kProvider));
    return maxon::OK;
  }
};

class PreviewJobs : public ::testing::Test {
protected:
  void SetUp() override {
    current = &calls;
    auto space = std::make_shared<maxon::NodeSpaceObject>();
    space->id = kSpace;
    // Captures the fixture and reads `providerClass` at each call, so a test can change the
    // provider after `SetUp` without registering the space again.
    space->configurePreviewImageRequest = [this](maxon::DataDictionary* request) -> maxon::Result<void> {
      request->Set(maxon::PREVIEWIMAGEREQUEST_PROVIDER, maxon::Data(providerClass));
      return maxon::OK;
    };
    // Both handles are kept as members, so they last through the test body and go with the
    // fixture.
    spaceHandle = std::move(maxon::MaterialNodeSpaces::Register(kSpace, space)).GetValue();
    providerHandle = std::move(maxon::PreviewImageProviderClasses::Register(
                                   kProvider, [] { return std::make_unique<RecordingProvider>(); }))
                         .GetValue();
    doc = BaseDocument::Alloc();
    material = BaseMaterial::Alloc(Mmaterial);
    doc->InsertMaterial(material);
    ASSERT_TRUE(material->AddNodeSpace(kSpace));
    // The material gets a graph of this space too, although no space object is registered under
    // the id. Requests on it therefore have a valid subject but nothing that names a provider.
    ASSERT_TRUE(material->AddNodeSpace(kBareSpace));
  }
  void TearDown() override {
    // Only the document is freed; the material was inserted into it and must not be freed a second
    // time here.
    BaseDocument::Free(doc);
    current = nullptr;
  }
  // Sets the subject alone, the root of the material's graph in the given space. The provider is
  // left out on purpose: it has to come from the space's callback.
  maxon::DataDictionary Request(const maxon::Id& space) const {
    maxon::DataDictionary request;
    request.Set(maxon::PREVIEWIMAGEREQUEST_SUBJECT,
                maxon::GraphNodeToData(material->GetGraph(space).GetValue().GetRoot()));
    return request;
  }

  Calls calls;
  maxon::Id providerClass = kProvider;
  maxon::RegistrationHandle spaceHandle, providerHandle;
  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
};

TEST_F(PreviewJobs, EveryIterationRunsInAJobOfItsOwnUntilTheLastIsDone) {
  const host_testing::PreviewImageRun run = host_testing::RunPreviewImageRequest(Request(kSpace));
  EXPECT_FALSE(run.error.IsError()) << run.error.GetMessage().GetUtf8();
  ASSERT_EQ(run.outputs.size(), 2u);
  EXPECT_EQ(run.outputs[1].done, 1);
  EXPECT_EQ(calls.initializedOn, std::this_thread::get_id());
  // Two iterations were reported, so two calls are expected. The ids are compared with the test's
  // thread only, not with each other, since a thread id may be used again once its thread has
  // ended.
  ASSERT_EQ(calls.computedOn.size(), 2u);
  for (const std::thread::id& thread : calls.computedOn) EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(calls.withLiveJob, (std::vector<bool>{true, true}));
}

// The first three runs fail before an iteration starts, each lacking a further link of the chain
// from subject to space to provider class. The last run does start and has to end by itself.
TEST_F(PreviewJobs, RunsThatCannotStartOrStopProgressing) {
  EXPECT_TRUE(host_testing::RunPreviewImageRequest(maxon::DataDictionary()).error.IsError()) << "no subject";
  const host_testing::PreviewImageRun bare = host_testing::RunPreviewImageRequest(Request(kBareSpace));
  EXPECT_TRUE(bare.error.IsError()) << "a space that makes no previews";
  providerClass = maxon::Id("test.unknownprovider");
  EXPECT_TRUE(host_testing::RunPreviewImageRequest(Request(kSpace)).error.IsError()) << "an unknown provider class";
  // Checked before the stalled run, which computes iterations and would fill the list.
  EXPECT_TRUE(calls.computedOn.empty());

  providerClass = kProvider;
  calls.iterations = 3;
  calls.progresses = false;
  // Three iterations are promised, but the first output says 0 and so does the second. That repeat
  // ends the run after two outputs, and it counts as an end rather than an error.
  const host_testing::PreviewImageRun stalled = host_testing::RunPreviewImageRequest(Request(kSpace));
  EXPECT_FALSE(stalled.error.IsError());
  EXPECT_EQ(stalled.outputs.size(), 2u) << "an iteration that completes nothing ends the run";
}

}  // namespace

}  // namespace preview_jobs_test

namespace preview_jobs_test {
namespace {

// The viewport asks the space's exchange for the parameters, and for textures of only those a
// texture feeds (flag clear), through the provider the exchange's request names.
TEST_F(PreviewJobs, TheViewportAsksForTheTexturesOfTheParametersATextureFeeds) {
  hostapp::ViewportMaterialView view;
  std::string error;
  // The space is registered and the material has its graph, but the space's data holds no exchange
  // class, so this error comes from the exchange lookup.
  EXPECT_FALSE(hostapp::ShowMaterialInViewport(*material, kSpace, 64, view, error));
  EXPECT_EQ(error, "the node space names no material exchange class");
  EXPECT_FALSE(hostapp::ShowMaterialInViewport(*material, maxon::Id("test.nospace"), 64, view, error));
  // `rfind` with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(error.rfind("the material has no graph of the node space", 0), 0u) << error;

  const maxon::RegistrationHandle exchange = std::move(maxon::MaterialExchangeClasses::Register(
                                                           kExchange, [] { return std::make_unique<TexturedExchange>(); }))
                                                 .GetValue();
  // Registers the space that `SetUp` left out, with an exchange class and no preview callback, so
  // the provider can be reached only through the exchange.
  auto space = std::make_shared<maxon::NodeSpaceObject>();
  space->id = kBareSpace;
  space->data.Set(maxon::NODESPACE_MATERIALEXCHANGECLASS, maxon::Data(kExchange));
  const maxon::RegistrationHandle bare = std::move(maxon::MaterialNodeSpaces::Register(kBareSpace, space)).GetValue();
  g_requestedTextures.clear();
  ASSERT_TRUE(hostapp::ShowMaterialInViewport(*material, kBareSpace, 64, view, error)) << error;
  EXPECT_EQ(view.parameters.GetCount(), 2);
  // `specular.ior` is missing because its flag is set: it has a value of its own and needs no
  // texture.
  EXPECT_EQ(g_requestedTextures, std::vector<maxon::Id>{maxon::Id("base.color")});
  EXPECT_EQ(calls.computedOn.size(), 2u) << "the provider ran its iterations";
  // `TakeOutput` fills in only the two numbers, so the call succeeds with both parameters and no
  // texture.
  EXPECT_TRUE(view.textures.empty()) << "the provider gave no image";
}

}  // namespace
}  // namespace preview_jobs_test
