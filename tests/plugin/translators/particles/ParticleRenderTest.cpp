// A particle group rendered by the core: its particles show as spheres where the camera
// sees them.
#include <gtest/gtest.h>

#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "c4d_particles.h"
#include "plugin/render/Renderer.h"
#include "support/SphereScene.h"

namespace particle_render_test {  // this file's helpers and tests, apart from its neighbours'

using namespace testsupport;

namespace {

class ParticleRenderTest : public SphereSceneTest {};

TEST_F(ParticleRenderTest, ParticlesShowAsSpheresLeftAndRightOfTheMiddle) {
  // The scene's own sphere goes; two particles of radius 40 take its place left and right.
  BaseObject::Free(sphere);
  auto* group = static_cast<ParticleGroupObject*>(BaseObject::Alloc(Oparticlegroup));
  group->ResizePoints(2);
  group->GetPointW()[0] = Vector(-150, 0, 0);
  group->GetPointW()[1] = Vector(150, 0, 0);
  group->SetParticleIds({1, 2});
  auto* radius = static_cast<VariableTag*>(group->MakeTag(Tvertexmap));
  radius->SetName(String("radius"));
  radius->Resize(2);
  static_cast<Float32*>(radius->GetLowlevelDataAddressW())[0] = 40.0f;
  static_cast<Float32*>(radius->GetLowlevelDataAddressW())[1] = 40.0f;
  doc->InsertObject(group, nullptr, nullptr);

  Renderer renderer;
  PrepareFrame(renderer, RenderContext::kPictureViewer);
  ASSERT_EQ(renderer.render(), 0);

  // Along the middle row: two separate discs, one on either side, nothing in the middle
  // or at the edges.
  const std::vector<float> row = ImageRow(kSceneHeight / 2);
  std::vector<Int32> runs;  // start of each covered run
  for (Int32 x = 0; x < kSceneWidth; ++x) {
    const bool covered = row[static_cast<size_t>(x) * 4 + 3] > 0.5f;
    const bool before = x > 0 && row[static_cast<size_t>(x - 1) * 4 + 3] > 0.5f;
    if (covered && !before) runs.push_back(x);
  }
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_LT(runs[0], kSceneWidth / 2);
  EXPECT_GT(runs[1], kSceneWidth / 2);
  EXPECT_LT(row[static_cast<size_t>(kSceneWidth / 2) * 4 + 3], 0.5f);
  EXPECT_LT(row[3], 0.5f);
  EXPECT_LT(row[static_cast<size_t>(kSceneWidth - 1) * 4 + 3], 0.5f);
}

}  // namespace

}  // namespace particle_render_test
