// The change-handler registry, the collection of graph edits and the reactions queued on the
// main thread.
#include <gtest/gtest.h>

#include <thread>

#include "NodeMaterialGraphFixture.h"
#include "plugin/shader/node/NodeChangeCollection.h"
#include "plugin/shader/node/NodeChangeReactions.h"
#include "plugin/shader/node/NodeSystemChangedHandlerSuspension.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/HashName.h"

namespace node_system_observer_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using namespace node_graph_test;

// Follows a graph edit from its commit to the main-thread job it causes. A registration subscribes
// one handler per graph; a commit calls it at once and moves its modification stamp, and only
// changes that have a reaction queue a job. The tests look at each stage by itself: the registry's
// counts, the collector's change set, the queue and the values after the jobs have run. They
// register the handler themselves, often after building their nodes, so that the preparation
// queues nothing. The registry outlives a single test, so the fixture's TearDown clears it.
class NodeSystemObserverTest : public NodeMaterialGraphTest<> {
protected:
  NodeSystemObserverRegistry& registry = GetNodeSystemObserverRegistry();

  // Null while the graph has no handler. The shared pointer keeps a handler alive even after its
  // registration is gone.
  std::shared_ptr<OstrelNodeSystemChangedHandler> Handler() {
    return std::dynamic_pointer_cast<OstrelNodeSystemChangedHandler>(registry.GetHandler(graph));
  }
  // Asks the node system's manager, not the registry, so a subscription left behind after the
  // registry has forgotten the graph would still be counted.
  maxon::Int CommitObservers() {
    return maxon::GetManager(graph).GetValue().ObservableTransactionCommitted(true).GetValue().GetObserverCount();
  }
};

// Code that compares these ids relies on them standing for the entry names; a renamed entry or a
// mistyped id is reported here by name.
TEST(ShaderTypeIdsTest, EveryTypeIsTheHashOfItsEntryName) {
  const std::pair<Int32, const char*> rows[] = {
      {EntryIds::kImage, "image"},           {EntryIds::kNoise, "noise"},
      {EntryIds::kObject, "object"},         {EntryIds::kStandardSurface, "standard_surface"},
      {EntryIds::kVectorToRgb, "vector_to_rgb"}, {EntryIds::kUvTransform, "uv_transform"},
      {EntryIds::kLayerFloat, "layer_float"}, {EntryIds::kLayerRgba, "layer_rgba"},
      {EntryIds::kSubstanceShader, "c4d_substance_shader"}, {EntryIds::kAovWriteFloat, "aov_write_float"},
      {EntryIds::kOpenPbrSurface, "openpbr_surface"}, {EntryIds::kLightBlocker, "light_blocker"},
      {EntryIds::kCellNoise, "cell_noise"},  {EntryIds::kLayerShader, "layer_shader"},
      {EntryIds::kColorCorrect, "color_correct"}, {EntryIds::kDisplacement, "displacement"},
      {EntryIds::kAovWriteRgb, "aov_write_rgb"}, {EntryIds::kAovWriteInt, "aov_write_int"},
      {EntryIds::kReference, "reference"},   {EntryIds::kAovWriteVector, "aov_write_vector"},
      {EntryIds::kTriplanar, "triplanar"},   {EntryIds::kAovWriteRgba, "aov_write_rgba"},
  };
  // The cast brings the hash to the signed 32-bit type of the ids before the two are compared.
  for (const auto& [type, name] : rows) EXPECT_EQ(type, static_cast<Int32>(HashName(name))) << name;
}

// The answer depends on type and port together: "scale" is watched on a noise but not on a
// uv_transform, which has "scale_frame" instead. Letter case counts, as "Color_correct.gamma"
// shows. A color_correct node accepts even the made-up port "anything", while the unknown type
// 12345 has no watched "scale".
TEST(WatchedShaderPortsTest, PortsWithReactionsByShaderType) {
  const struct {
    Int32 type;
    const char* port;
    bool watched;
  } rows[] = {
      {EntryIds::kImage, "color_correct.gamma", true}, {EntryIds::kImage, "Color_correct.gamma", false},
      {EntryIds::kImage, "filename", true},            {EntryIds::kImage, "multiply", false},
      {EntryIds::kNoise, "scale", true},               {EntryIds::kUvTransform, "scale", false},
      {EntryIds::kUvTransform, "scale_frame", true},   {EntryIds::kStandardSurface, "material_type", true},
      {EntryIds::kStandardSurface, "base_color", false}, {EntryIds::kOpenPbrSurface, "base_metalness", true},
      {EntryIds::kColorCorrect, "anything", true},     {EntryIds::kDisplacement, "mode", true},
      {EntryIds::kAovWriteRgba, "aov_name", true},     {EntryIds::kSubstanceShader, "asset", true},
      {EntryIds::kObject, "param", true},              {12345, "scale", false},
  };
  for (const auto& row : rows) EXPECT_EQ(IsWatchedShaderPort(row.type, maxon::Id(row.port)), row.watched) << row.port;
}

TEST_F(NodeSystemObserverTest, RegistrationsOfOneGraphShareOneHandlerUntilTheLastGoes) {
  for (int i = 0; i < 3; ++i) RegisterNodeSystemChangedHandler(graph);
  const NodeSystemChangedHandlerRef handler = registry.GetHandler(graph);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(registry.GetRegistrationCount(graph), 3);
  // Three registrations share one subscription, so a commit calls the handler once and not three
  // times.
  EXPECT_EQ(CommitObservers(), 1);
  UnregisterNodeSystemChangedHandler(graph);
  UnregisterNodeSystemChangedHandler(graph);
  // With one registration left it must be the very same handler object, not a replacement.
  EXPECT_EQ(registry.GetHandler(graph), handler);
  UnregisterNodeSystemChangedHandler(graph);
  EXPECT_EQ(registry.GetHandler(graph), nullptr);
  EXPECT_FALSE(registry.HasObservation(graph));
  EXPECT_EQ(CommitObservers(), 0);  // unsubscribed from the node system
  // Unregistering what is not registered (also no graph) changes nothing and says nothing.
  UnregisterNodeSystemChangedHandler(graph);
  UnregisterNodeSystemChangedHandler(maxon::GraphModelRef());
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(NodeSystemObserverTest, AGraphWithoutOwnerIsNotRegistered) {
  // A graph that no material owns: its material is gone.
  BaseMaterial* gone = OstrelShaderNetwork::AllocMaterial(0, String("Gone"));
  // Taken before the material is freed, because the material is the way to its graph. The
  // reference outlives the owner, and registering it must leave neither a count nor a handler.
  const maxon::GraphModelRef orphan = gone->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  BaseMaterial::Free(gone);
  RegisterNodeSystemChangedHandler(orphan);
  EXPECT_EQ(registry.GetRegistrationCount(orphan), 0);
  EXPECT_EQ(registry.GetHandler(orphan), nullptr);
  EXPECT_TRUE(hosttest::ConsoleLines().empty());
}

TEST_F(NodeSystemObserverTest, EveryCommitCallsTheHandlerWithTheMainView) {
  RegisterNodeSystemChangedHandler(graph);
  const auto handler = Handler();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->GetModificationStamp(), graph.GetModificationStamp());  // Initialize took the stamp
  maxon::GraphNode surface;
  Edit([&] { surface = Add("standard_surface"); });
  // No main-thread jobs were run, yet the stamp has caught up: the handler is called during the
  // commit, and only the reactions wait for the main thread.
  EXPECT_EQ(handler->GetModificationStamp(), graph.GetModificationStamp());
  UnregisterNodeSystemChangedHandler(graph);
}

TEST_F(NodeSystemObserverTest, ADestroyedManagerTakesTheObservationAndALaterRegistrationMakesItAgain) {
  RegisterNodeSystemChangedHandler(graph);
  host_testing::DestroyNodeSystemManager(graph);
  EXPECT_FALSE(registry.HasObservation(graph));
  // The count belongs to the callers, who have not unregistered yet, so it survives the manager.
  // Handler and observation do not.
  EXPECT_EQ(registry.GetRegistrationCount(graph), 1);
  EXPECT_EQ(registry.GetHandler(graph), nullptr);
  // The graph has a node system again: the next registration watches it again.
  RegisterNodeSystemChangedHandler(graph);
  EXPECT_EQ(registry.GetRegistrationCount(graph), 2);
  const auto handler = Handler();
  ASSERT_NE(handler, nullptr);
  // Shows that the new handler is really subscribed, as its stamp moves with a fresh commit.
  Edit([&] { Add("noise"); });
  EXPECT_EQ(handler->GetModificationStamp(), graph.GetModificationStamp());
}

TEST_F(NodeSystemObserverTest, ASuspensionIsOneFlagThatTheFirstEndClears) {
  RegisterNodeSystemChangedHandler(graph);
  const auto handler = Handler();
  {
    NodeSystemChangedHandlerSuspension outer(graph);
    EXPECT_TRUE(handler->IsSuspended());
    // A commit meanwhile only moves the stamp: nothing is queued.
    maxon::GraphNode surface;
    Edit([&] { surface = Add("openpbr_surface"); });
    // Without the suspension this edit would queue the preset job. The stamp still moves, so the
    // edit is not made up for once the suspension ends.
    Edit([&] { SetPort(surface, "material_type", maxon::Data(Int64(2))); });
    EXPECT_EQ(host_testing::GetPendingMainThreadJobCount(), 0);
    EXPECT_EQ(handler->GetModificationStamp(), graph.GetModificationStamp());
    {
      NodeSystemChangedHandlerSuspension inner(graph);
      EXPECT_TRUE(handler->IsSuspended());
    }
    EXPECT_FALSE(handler->IsSuspended()) << "the flag is not a count";
  }
  EXPECT_FALSE(handler->IsSuspended());
  // Set twice and cleared once, the flag must end up clear, just as with the nested guards.
  SetNodeSystemChangedHandlerSuspended(graph, true);
  SetNodeSystemChangedHandlerSuspended(graph, true);
  EXPECT_TRUE(handler->IsSuspended());
  SetNodeSystemChangedHandlerSuspended(graph, false);
  EXPECT_FALSE(handler->IsSuspended());
}

TEST_F(NodeSystemObserverTest, RegistrationIdsGoOnAfterTheRegistryIsCleared) {
  RegisterNodeSystemChangedHandler(graph);
  // Clearing drops the registrations but not this counter, so an id given out earlier cannot later
  // stand for a different registration. The one registration after Clear uses up exactly one id.
  const UInt64 next = registry.GetNextRegistrationId();
  registry.Clear();
  EXPECT_EQ(registry.GetHandler(graph), nullptr);
  EXPECT_EQ(registry.GetRegistrationCount(graph), 0);
  EXPECT_EQ(CommitObservers(), 0);
  RegisterNodeSystemChangedHandler(graph);
  EXPECT_EQ(registry.GetNextRegistrationId(), next + 1);
}

TEST_F(NodeSystemObserverTest, ValueChangesWithoutReactionQueueNothing) {
  maxon::GraphNode surface;
  Edit([&] { surface = Add("standard_surface"); });
  // Registered after the surface is added, because a new surface has a reaction of its own and
  // would leave a job in the queue.
  RegisterNodeSystemChangedHandler(graph);
  Edit([&] { SetPort(surface, "base_color", Rgb(1, 0, 0)); });
  EXPECT_EQ(host_testing::GetPendingMainThreadJobCount(), 0);
}

TEST_F(NodeSystemObserverTest, CollectorKeepsWatchedPortsOnceAndSkipsMetaChangesOfTheRoot) {
  maxon::GraphNode pbr, image, surface;
  Edit([&] {
    pbr = Add("openpbr_surface");
    image = Add("image");
    surface = Add("standard_surface");
  });
  // Taken after the nodes are added, so the listing below covers the second transaction only.
  const Int since = graph.GetModificationStamp();
  // Four edits with different outcomes: the two writes to "material_type" merge into one entry,
  // "base_color" has no reaction, and the wire is recorded as a connection instead of a changed
  // port.
  Edit([&] {
    SetPort(pbr, "material_type", maxon::Data(Int64(2)));
    SetPort(pbr, "material_type", maxon::Data(Int64(3)));
    SetPort(pbr, "base_color", Rgb(0, 1, 0));
    Wire(image, "output", surface, "base_color");
  });
  // No handler is registered here. The test feeds the collector itself with the nodes and flags
  // the graph lists as modified since the stamp.
  NodeChangeCollector collector(graph.GetRoot());
  ASSERT_TRUE(maxon::GetModificationsSince(
      graph, since, [&](const maxon::GraphNode& node, auto flags) { return collector.Collect(node, flags); }, true));
  const NodeChangeSet& set = collector.GetSet();
  ASSERT_EQ(set.changedPorts.size(), 1u);
  EXPECT_EQ(set.changedPorts.begin()->second, std::vector<maxon::Id>{maxon::Id("material_type")});
  ASSERT_EQ(set.connectedInputs.size(), 1u);
  EXPECT_EQ(Text(set.connectedInputs[0].sourceNode), Text(image.GetPath()));
  EXPECT_EQ(Text(set.connectedInputs[0].targetNode), Text(surface.GetPath()));
  EXPECT_EQ(set.connectedInputs[0].targetPort, maxon::Id("base_color"));
  // The same wire is also noted from its source side, by the path of the image node whose output
  // changed.
  EXPECT_EQ(set.imageOutputChanges, std::vector<maxon::NodePath>{image.GetPath()});
  EXPECT_TRUE(collector.AnyChanged());

  NodeChangeCollector rootOnly(graph.GetRoot());
  ASSERT_TRUE(rootOnly.Collect(graph.GetRoot(), maxon::GraphModelInterface::DIRECT_META_ATTRIBUTE));
  EXPECT_FALSE(rootOnly.AnyChanged());
  // The flag ignored on the root does count on another node. The set stays empty all the same, so
  // AnyChanged can be true when there is nothing to react to.
  ASSERT_TRUE(rootOnly.Collect(surface, maxon::GraphModelInterface::DIRECT_META_ATTRIBUTE));
  EXPECT_TRUE(rootOnly.AnyChanged());
  EXPECT_TRUE(rootOnly.GetSet().IsEmpty());
}

TEST_F(NodeSystemObserverTest, AnInputWithTwoConnectionsOrNoneRecordsNothing) {
  maxon::GraphNode a, b, mix;
  Edit([&] {
    a = Add("image");
    b = Add("image");
    mix = Add("mix_shader");
    Wire(a, "output", mix, "shader1");
  });
  // The first wire is committed before this stamp, so the listing covers only what happens to the
  // input afterwards.
  const Int since = graph.GetModificationStamp();
  Edit([&] {
    Wire(b, "output", mix, "shader1");  // the input now has two
    // Takes away the wires of the input. It is still listed as modified, but has no source that
    // could be recorded.
    ASSERT_TRUE(PortOf(mix, "shader1").RemoveConnections(maxon::PORT_DIR::INPUT, maxon::WIRES_ALL_MASK));
  });
  NodeChangeCollector collector(graph.GetRoot());
  ASSERT_TRUE(maxon::GetModificationsSince(
      graph, since, [&](const maxon::GraphNode& node, auto flags) { return collector.Collect(node, flags); }, true));
  EXPECT_TRUE(collector.GetSet().connectedInputs.empty());
}

TEST_F(NodeSystemObserverTest, AMaterialTypeEditRunsThePresetInOneUndoNoneJobWithoutAResetAfterIt) {
  maxon::GraphNode pbr;
  Edit([&] {
    pbr = Add("openpbr_surface");
    // The surface is wired to the end node before registering, so the root is taken and no job for
    // a free root can mix with the preset's.
    Wire(pbr, "output", end, "shader");
  });
  RegisterNodeSystemChangedHandler(graph);
  (void)host_testing::TakeTransactionUndoModes();
  // Exactly one job is expected. The undo record was emptied just before, so what it holds
  // afterwards stems from this edit and its job.
  Edit([&] { SetPort(pbr, "material_type", maxon::Data(Int64(2))); });  // metal
  ASSERT_EQ(host_testing::GetPendingMainThreadJobCount(), 1);
  EXPECT_EQ(host_testing::RunMainThreadJobs(), 1);
  EXPECT_EQ(Value<Float64>(pbr, "base_metalness"), 1.0);
  EXPECT_EQ(Value<Int64>(pbr, "material_type"), 2);  // the preset's own edits reset nothing
  // A single entry means that the whole preset went through one transaction, with undo mode 0.
  EXPECT_EQ(host_testing::TakeTransactionUndoModes(), std::vector<Int64>{0});
  EXPECT_EQ(host_testing::GetPendingMainThreadJobCount(), 0);
  // A flag left set would make the handler skip the hand edit that follows.
  EXPECT_FALSE(Handler()->IsSuspended());

  // A hand edit of a preset parameter resets the material type.
  Edit([&] { SetPort(pbr, "base_metalness", maxon::Data(0.5)); });
  EXPECT_EQ(host_testing::RunMainThreadJobs(), 1);
  EXPECT_EQ(Value<Int64>(pbr, "material_type"), 0);
  UnregisterNodeSystemChangedHandler(graph);
}

TEST_F(NodeSystemObserverTest, UniformScaleKeepsTheComponentsEqual) {
  maxon::GraphNode noise;
  Edit([&] {
    noise = Add("noise");
    // Switched on before the handler is registered, so the edit of "scale" is the only one that
    // can cause a reaction.
    SetPort(noise, "uniform_scale", maxon::Data(true));
  });
  RegisterNodeSystemChangedHandler(graph);
  // The second component differs from the other two, so its 3 is copied to all of them.
  Edit([&] { SetPort(noise, "scale", maxon::Data(Vector(1, 3, 1))); });
  host_testing::RunMainThreadJobs();
  EXPECT_EQ(Value<Vector>(noise, "scale"), Vector(3, 3, 3));
}

TEST_F(NodeSystemObserverTest, AQueuedJobOutlivesTheHandlersRegistrationAndAGoneManagerStopsIt) {
  maxon::GraphNode pbr;
  Edit([&] { pbr = Add("openpbr_surface"); });
  RegisterNodeSystemChangedHandler(graph);
  Edit([&] { SetPort(pbr, "material_type", maxon::Data(Int64(2))); });
  // The job is already queued and has to run without the registry's help; the metalness of 1.0
  // afterwards shows that it did.
  UnregisterNodeSystemChangedHandler(graph);  // the handler's last registration goes first
  EXPECT_EQ(host_testing::RunMainThreadJobs(), 1);
  EXPECT_EQ(Value<Float64>(pbr, "base_metalness"), 1.0);

  RegisterNodeSystemChangedHandler(graph);
  Edit([&] { SetPort(pbr, "material_type", maxon::Data(Int64(0))); });
  Edit([&] { SetPort(pbr, "base_metalness", maxon::Data(0.25)); });
  // Had this preset been applied, the metalness would be 1.0 as above. The 0.25 written just
  // before tells whether the job did anything.
  Edit([&] { SetPort(pbr, "material_type", maxon::Data(Int64(2))); });
  // Destroyed after the commits, so the job is waiting in the queue when the manager it needs
  // disappears.
  host_testing::DestroyNodeSystemManager(graph);
  host_testing::RunMainThreadJobs();
  EXPECT_EQ(Value<Float64>(pbr, "base_metalness"), 0.25);  // nothing applied
}

TEST_F(NodeSystemObserverTest, EditsOfAnInactiveDocumentAndRefusedListingsAreSkippedForGood) {
  maxon::GraphNode pbr;
  Edit([&] { pbr = Add("openpbr_surface"); });
  RegisterNodeSystemChangedHandler(graph);
  BaseDocument* other = BaseDocument::Alloc();
  InsertBaseDocument(other);
  SetActiveDocument(other);
  // Committed while another document is active: the handler lets the edit pass without a job.
  Edit([&] { SetPort(pbr, "material_type", maxon::Data(Int64(2))); });
  SetActiveDocument(doc);
  // "base_color" has no reaction of its own, so a job found now could come only from the earlier
  // edit of "material_type".
  Edit([&] { SetPort(pbr, "base_color", Rgb(0, 0, 1)); });  // the skipped edit is not replayed
  EXPECT_EQ(host_testing::GetPendingMainThreadJobCount(), 0);
  EXPECT_EQ(Handler()->GetModificationStamp(), graph.GetModificationStamp());

  // Refused for a single commit: the handler is called but cannot learn what changed, so it
  // reports an error and queues nothing.
  host_testing::RefuseModificationListing(true);
  Edit([&] { SetPort(pbr, "material_type", maxon::Data(Int64(3))); });
  host_testing::RefuseModificationListing(false);
  EXPECT_EQ(host_testing::GetPendingMainThreadJobCount(), 0);
  const std::vector<std::string> lines = hosttest::ConsoleLines();
  ASSERT_FALSE(lines.empty());
  // Searching backwards from position 0 tests for a prefix; the rest of the message is left open.
  EXPECT_EQ(lines.back().rfind("[tamrik] ERROR | Node system change handler failed: Node: ", 0), 0u) << lines.back();
  // The fixture's TearDown kills only its own document, so this one is removed here.
  KillDocument(other);
  SetActiveDocument(doc);
}

TEST_F(NodeSystemObserverTest, AnAddedNodeFeedsAFreeShaderRootOnly) {
  RegisterNodeSystemChangedHandler(graph);
  maxon::GraphNode first, second;
  Edit([&] { first = Add("standard_surface"); });
  host_testing::RunMainThreadJobs();
  OstrelGraphShaderNetwork snapshot;
  ASSERT_FALSE(snapshot.Read(material, OstrelGraphShaderNetwork::READ_ALL, false, false, false).IsError());
  // The test never wires the node to the end node, so finding it at the shader root is the
  // reaction's work.
  EXPECT_EQ(Text(snapshot.GetShaderRootNode()), Text(first.GetPath()));
  Edit([&] { second = Add("standard_surface"); });
  host_testing::RunMainThreadJobs();
  ASSERT_FALSE(snapshot.Read(material, OstrelGraphShaderNetwork::READ_ALL, false, false, false).IsError());
  EXPECT_EQ(Text(snapshot.GetShaderRootNode()), Text(first.GetPath()));  // the root was taken
}

TEST_F(NodeSystemObserverTest, CommitsOnAnotherThreadReachTheHandlerWhileRegistrationsChange) {
  RegisterNodeSystemChangedHandler(graph);
  BaseDocument* elsewhere = BaseDocument::Alloc();
  BaseMaterial* second = OstrelShaderNetwork::AllocMaterial(0, String("Second"));
  // Gives the second graph an owner. A graph without one is not registered, and the loop below
  // would then leave the registry unchanged.
  elsewhere->InsertMaterial(second);
  const maxon::GraphModelRef other = second->GetGraph(NodeSpaceIds::NODESPACE).GetValue();
  std::thread editor([&] {
    for (int i = 0; i < 50; ++i) Edit([&] { Add("noise"); });
  });
  for (int i = 0; i < 50; ++i) {
    // Each round makes and drops the only registration of the other graph, so the registry keeps
    // changing while commits on the first graph notify their handler from the second thread.
    RegisterNodeSystemChangedHandler(other);
    UnregisterNodeSystemChangedHandler(other);
  }
  // Joined before the stamps are compared, so that no commit can still move one of them.
  editor.join();
  EXPECT_EQ(Handler()->GetModificationStamp(), graph.GetModificationStamp());
  // The added nodes may have queued reactions. They are dropped unrun, as the test is about
  // delivery and not about their effect.
  host_testing::DiscardMainThreadJobs();
  // Never inserted among the host's documents, so it is freed directly, and its material goes with
  // it.
  BaseDocument::Free(elsewhere);
}

}  // namespace

}  // namespace node_system_observer_test
