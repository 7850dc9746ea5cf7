// Scene updates of the interactive renderer: the change queue, the classification into full
// and imager-only updates, and the restart that re-exports only what changed into the same
// universe.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "IPRendererFixture.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_hosttypes.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/PendingChanges.h"

namespace ip_renderer_updates_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// A queued translator of a given class and update flags; never exported.
class QueuedTranslator : public AbstractTranslator {
public:
  // A null class name adds none, which gives the plain translator that the case tables use next to
  // the imager ones. The update flags passed here are the bits the classification later reads, so
  // each case chooses them exactly.
  QueuedTranslator(const char* className, Int32 updateFlags) : AbstractTranslator("QueuedTranslator", nullptr, nullptr) {
    if (className) AddClassName(className);
    AddUpdateFlags(0);
    AddUpdateFlags(updateFlags);
    SetDirtyTracking(false);
  }
  const char* GetNodeEntryName() override { return "lambert"; }
};

// One row of queued changes. The classification test checks all of it, while the update-kind test
// reuses it only as input for Queue, which reads nothing but the queued list, so name and expected
// go unchecked there.
struct ClassificationCase {
  const char* name;
  // Translators queued: class name (null: a plain one), flags, and set ('a', 'r', 'u').
  std::vector<std::tuple<const char*, Int32, char>> queued;
  // Answer of ClassifyPendingChanges: 2 for a change that concerns imagers only, 1 for an imager
  // change that needs more than that (bit 256, an added or a removed imager), 0 for an empty queue
  // or when anything else is queued as well.
  Int32 expected;
};

// The pending record holds raw pointers to translators that this fixture owns. Whoever empties the
// owned list must clear the record first, or the record would keep pointers to deleted
// translators.
class IPRendererUpdatesTest : public IPRendererTest {
protected:
  // Queues directly into the pending record, as the queue operations do.
  void Queue(const ClassificationCase& c) {
    PendingChanges& pending = ipr->GetGraph().GetPendingChanges();
    for (const auto& [className, flags, set] : c.queued) {
      // The vector may move its unique_ptrs when it grows, but the translators themselves stay
      // where they are, so pointers queued earlier remain valid.
      owned.push_back(std::make_unique<QueuedTranslator>(className, flags));
      AbstractTranslator* t = owned.back().get();
      if (set == 'a') pending.QueueAdd(t);
      if (set == 'r') pending.QueueRemove(t);
      if (set == 'u') pending.QueueUpdate(t);
    }
  }
  void TearDown() override {
    // The owned translators die with the fixture object, after TearDown. Clearing the record here
    // keeps the singleton renderer from holding their addresses into the base tear-down and the
    // next test.
    if (ipr) ipr->GetGraph().GetPendingChanges().Clear();
    IPRendererTest::TearDown();
  }

  // Fetched while the fixture is constructed, so the instance exists before SetUp runs.
  IPRenderer* ipr = IPRenderer::GetInstance();
  std::vector<std::unique_ptr<QueuedTranslator>> owned;
};

TEST_F(IPRendererUpdatesTest, ClassifiesQueuedChanges) {
  const char* kImager = "OstrelImagerTranslator";
  const ClassificationCase cases[] = {
      {"nothing queued", {}, 0},
      {"an imager updated", {{kImager, kDirtyData, 'u'}}, 2},
      {"an imager updated with every bit (256 among them)", {{kImager, 0xffffff, 'u'}}, 1},
      {"imager-only bits 128", {{nullptr, 128, 'u'}}, 2},
      {"imager restart bit 256", {{nullptr, 256, 'u'}}, 1},
      {"an imager added", {{kImager, 0xffffff, 'a'}}, 1},
      {"an imager removed", {{kImager, 0xffffff, 'r'}}, 1},
      {"geometry and imager", {{nullptr, 0xffffff, 'u'}, {kImager, 0xffffff, 'u'}}, 0},
      {"bits 128 and 256 together are no imager-only word", {{nullptr, 384, 'u'}}, 0},
  };
  // Each case starts from an empty record, since a translator left over from the row before would
  // change the answer: an imager update alone gives 2, together with a plain geometry update it
  // gives 0. The record is cleared before its translators are deleted.
  for (const ClassificationCase& c : cases) {
    ipr->GetGraph().GetPendingChanges().Clear();
    owned.clear();
    Queue(c);
    EXPECT_EQ(ipr->ClassifyPendingChanges(), c.expected) << c.name;
  }
}

TEST_F(IPRendererUpdatesTest, QueueOperationsIgnoreNullAndKeepAnAdditionAnAddition) {
  ipr->QueueTranslatorAddition(nullptr);
  ipr->QueueTranslatorRemoval(nullptr);
  ipr->QueueTranslatorUpdate(nullptr, 1);
  ipr->QueueObjectUpdate(nullptr, 1);
  ipr->QueueElementRemoval(doc->GetFirstObject());  // not translated: nothing
  EXPECT_FALSE(ipr->HasPendingChanges());

  owned.push_back(std::make_unique<QueuedTranslator>(nullptr, 1));
  AbstractTranslator* t = owned.back().get();
  ipr->QueueTranslatorAddition(t);
  // The translator is already queued as an addition, so this update must not move it to the
  // updated set or list it in both.
  ipr->QueueTranslatorUpdate(t, 1);
  const PendingChanges& pending = ipr->GetGraph().GetPendingChanges();
  EXPECT_TRUE(pending.Added().Contains(t));
  EXPECT_FALSE(pending.Updated().Contains(t));
  EXPECT_TRUE(ipr->HasPendingChanges());
}

TEST_F(IPRendererUpdatesTest, UpdateKindFollowsTheClassificationAndThePass) {
  // Only updates are queued here: an added translator would pass to the graph's ownership.
  // A pass that keeps rendering until it is interrupted.
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_DURING_PASS});
  ipr->Start();
  ASSERT_TRUE(ipr->IsActive());

  struct Step {
    const char* name;
    ClassificationCase queued;
    bool rendering;
    Int32 updateKind;
    bool imagerOnly;
  };
  // The same queue leads to different kinds depending on whether a pass is running. Bit 256 forces
  // a full render during a pass, but after the render it becomes a post-processing update that
  // counts as imager-only. A plain data change of an imager stays imager-only in both situations.
  const Step steps[] = {
      {"imager updated while rendering", {"", {{"OstrelImagerTranslator", kDirtyData, 'u'}}, 2}, true,
       IPRenderer::kImagerUpdate, true},
      {"imager updated after the render", {"", {{"OstrelImagerTranslator", kDirtyData, 'u'}}, 2}, false,
       IPRenderer::kPostProcessingUpdate, true},
      {"imager restart bit while rendering", {"", {{nullptr, 256, 'u'}}, 1}, true, IPRenderer::kFullRender, false},
      {"imager restart bit after the render", {"", {{nullptr, 256, 'u'}}, 1}, false, IPRenderer::kPostProcessingUpdate,
       true},
      {"geometry updated", {"", {{nullptr, 0xffffff, 'u'}}, 0}, true, IPRenderer::kFullRender, false},
  };
  // Every step restarts once and then stops and starts again, so the next step finds a fresh job.
  // Translators of earlier steps stay in the owned list until the fixture goes.
  for (const Step& step : steps) {
    if (step.rendering) {
      // The pass need not have begun by the time Start returns, so the step waits for it before
      // queueing.
      ASSERT_TRUE(WaitFor([&] { return ipr->IsRendering(); })) << step.name;
    } else {
      // No wait follows the interrupt: rendering has to be over by the time the call returns.
      ipr->InterruptRender();
      ASSERT_FALSE(ipr->IsRendering());
    }
    Queue(step.queued);
    ipr->RestartWithChanges();
    EXPECT_EQ(ipr->GetUpdateKind(), step.updateKind) << step.name;
    EXPECT_EQ(ipr->IsImagerOnlyUpdates(), step.imagerOnly) << step.name;
    // Preset to the opposite of the expected value, so a hint that was never set on the session
    // cannot pass by accident.
    bool hint = !step.imagerOnly;
    EXPECT_TRUE(OxRenderGetHintBool(ipr->GetContext()->GetRenderSession(), "imager_only_updates", hint)) << step.name;
    EXPECT_EQ(hint, step.imagerOnly) << step.name;
    ipr->Stop(false);
    ipr->Start();
  }
}

TEST_F(IPRendererUpdatesTest, RestartIfChangedWaitsWhilePausedAndResumeApplies) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_UPDATE_FINISHED});
  ipr->Start();
  ipr->TogglePause();
  BaseObject* light = doc->SearchObject(String("Sun"));
  ASSERT_NE(light, nullptr);
  ipr->QueueObjectUpdate(light, kDirtyData);
  ASSERT_TRUE(ipr->HasPendingChanges());
  // Taken after the start and the pause, so the comparison below sees only what RestartIfChanged
  // does.
  const int restarts = OxTestingGetRenderCounts().restart;
  ipr->RestartIfChanged();
  EXPECT_TRUE(ipr->HasPendingChanges());
  EXPECT_EQ(OxTestingGetRenderCounts().restart, restarts);
  // Resuming has to apply the waiting changes by itself, as no further RestartIfChanged call is
  // made.
  ipr->TogglePause();
  EXPECT_FALSE(ipr->HasPendingChanges());
  EXPECT_TRUE(ipr->IsRunning());
}

// Both ways a shader says its texture changed beyond what the running universe can take
// (an image node's colour space, a bitmap's texture) ask the scene hook for a full restart,
// and the restart's fresh job asks for none.
TEST_F(IPRendererUpdatesTest, ATextureChangeOfAShaderAsksForAFullRestart) {
  using Ask = void (*)(RenderContext&);
  // The lambdas capture nothing and therefore convert to plain function pointers, which lets one
  // loop run both requests.
  const struct {
    const char* name;
    Ask ask;
  } cases[] = {
      {"texture change (image node colour space)", [](RenderContext& c) { c.SetTimeDependentShaders(true); }},
      {"restart request (bitmap texture)", [](RenderContext& c) { c.RequestRestart(); }},
  };
  for (const auto& c : cases) {
    Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_UPDATE_FINISHED});
    ipr->Start();
    ASSERT_NE(ipr->GetContext(), nullptr) << c.name;
    // The flag must be clear before the request, otherwise the check after it would prove nothing.
    EXPECT_FALSE(ipr->NeedsFullRestart()) << c.name;
    c.ask(*ipr->GetContext());
    EXPECT_TRUE(ipr->NeedsFullRestart()) << c.name;
    ipr->Restart();
    EXPECT_FALSE(ipr->NeedsFullRestart()) << c.name << ": the restarted job starts clear";
    ipr->Stop();
  }
}

TEST_F(IPRendererUpdatesTest, AColourEditReexportsOnlyThatMaterialIntoTheSameUniverse) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_UPDATE_FINISHED});
  ipr->Start();
  ASSERT_TRUE(WaitFor([&] { return !ipr->IsRendering(); }));
  // Universe and session are remembered by address. Equal addresses after the restart show that
  // the job was updated in place and not built anew.
  OtUniverse* universe = ipr->GetContext()->GetUniverse();
  OtRenderSession* session = ipr->GetContext()->GetRenderSession();
  BaseMaterial* red = doc->GetFirstMaterial();
  ASSERT_NE(red, nullptr);
  AbstractTranslator* material = ipr->GetGraph().FindByElement(red);
  ASSERT_NE(material, nullptr);
  std::set<OtNode*> materialNodes;
  // The nodes are collected before the edit and form the set that the restart may write to.
  material->CollectNodes(&materialNodes);
  ASSERT_FALSE(materialNodes.empty());

  red->SetParameter(DescID(MATERIAL_COLOR_COLOR), GeData(Vector(0.1, 0.1, 0.8)), DESCFLAGS_SET_NONE);
  // The first export wrote the whole scene. Resetting the record here leaves only the writes of
  // the restart to be checked.
  OxTestingResetParameterWrites();
  ipr->QueueObjectUpdate(red, kDirtyData);
  ipr->RestartWithChanges();

  EXPECT_EQ(ipr->GetContext()->GetUniverse(), universe);
  EXPECT_EQ(ipr->GetContext()->GetRenderSession(), session);
  // The initial Start does not count as a restart, so the single one comes from
  // RestartWithChanges.
  EXPECT_EQ(OxTestingGetRenderCounts().restart, 1);
  const std::vector<const OtNode*> written = OxTestingWrittenNodes();
  // Without this check the loop below would also pass if nothing had been exported at all.
  EXPECT_FALSE(written.empty());
  // The options node is allowed besides the material's own nodes, as a restart may write to it
  // too.
  OtNode* options = OxUniverseGetOptions(universe);
  for (const OtNode* node : written)
    EXPECT_TRUE(materialNodes.count(const_cast<OtNode*>(node)) || node == options) << OxNodeGetName(node).c_str();
  EXPECT_FALSE(ipr->HasPendingChanges());
}

}  // namespace

TEST_F(IPRendererUpdatesTest, AMovedLightReexportsOnlyThatLight) {
  Script({OX_RENDER_UPDATE_BEFORE_PASS, OX_RENDER_UPDATE_AFTER_PASS, OX_RENDER_UPDATE_FINISHED});
  ipr->Start();
  ASSERT_TRUE(WaitFor([&] { return !ipr->IsRendering(); }));
  BaseObject* sun = doc->SearchObject(String("Sun"));
  ASSERT_NE(sun, nullptr);
  AbstractTranslator* light = ipr->GetGraph().FindByElement(sun);
  ASSERT_NE(light, nullptr);
  std::set<OtNode*> lightNodes;
  light->CollectNodes(&lightNodes);
  ASSERT_FALSE(lightNodes.empty());
  // The set is ordered by address and not refilled, so its first element is the same node here and
  // in the reading after the restart.
  const OtMatrix before = OxNodeGetMatrix(*lightNodes.begin(), "matrix");

  Matrix moved = sun->GetMg();
  // Only the position changes and the axes keep their values, which is why the matrix bit alone is
  // queued and not the data bit.
  moved.off = Vector(300, 400, -400);
  sun->SetMg(moved);
  OxTestingResetParameterWrites();
  ipr->QueueObjectUpdate(sun, kDirtyMatrix);
  ipr->RestartWithChanges();

  OtNode* options = OxUniverseGetOptions(ipr->GetContext()->GetUniverse());
  for (const OtNode* node : OxTestingWrittenNodes())
    EXPECT_TRUE(lightNodes.count(const_cast<OtNode*>(node)) || node == options) << OxNodeGetName(node).c_str();
  const OtMatrix after = OxNodeGetMatrix(*lightNodes.begin(), "matrix");
  // A bytewise difference is enough here. It also shows that the light really was exported again,
  // which the loop above alone does not.
  EXPECT_NE(std::memcmp(&before, &after, sizeof(OtMatrix)), 0);

  // Stop leaves no render and no thread running.
  ipr->Stop(false);
  EXPECT_FALSE(OxRenderIsAnyActive());
  EXPECT_FALSE(ipr->GetTimerThread().IsRunning());
}

}  // namespace ip_renderer_updates_test
