// Instances in the picture: an instancer object of another plug-in places two copies of its
// child sphere left and right of the middle; the core's ray caster draws them where the
// camera sees them, and not the hidden sphere they copy.
#include <gtest/gtest.h>

#include <vector>

#include "support/SphereScene.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_hosttypes.h"
#include "c4d_registry.h"
#include "plugin/render/Renderer.h"
#include "plugin/util/documents/OstrelRequest.h"

namespace render_instances_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

constexpr Int32 kPairInstancer = 1999412;

// Answers the instancer requests: two instances of its first child at x -120 and 120.
struct PairInstancer : ObjectData {
  static NodeData* Alloc() { return NewObjClear<PairInstancer>(); }
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    if (type != MSG_OSTREL_REQUEST) return true;
    auto* request = static_cast<BaseContainer*>(data);
    BaseObject* child = static_cast<BaseObject*>(node)->GetDown();
    switch (request->GetInt32(OSTREL_REQUEST_CODE)) {
      case 1058: request->SetInt32(OSTREL_REQUEST_ANSWER1, 2); break;
      case 1059: request->SetVoid(OSTREL_REQUEST_ANSWER2, new BaseObject*[2]{child, child}); break;
      case 1060: {
        BaseContainer buffers;
        buffers.SetVoid(1, new Matrix[2]{MatrixMove(Vector(-120, 0, 0)), MatrixMove(Vector(120, 0, 0))});
        request->SetInt32(OSTREL_REQUEST_ANSWER1, 2);
        request->SetContainer(OSTREL_REQUEST_ANSWER2, buffers);
        break;
      }
      default: break;
    }
    return true;
  }
};

class RenderInstancesTest : public testsupport::SphereSceneTest {};

TEST_F(RenderInstancesTest, TwoInstancesOfAHiddenSphereAppearWhereTheyArePlaced) {
  if (!FindPlugin(kPairInstancer))
    RegisterObjectPlugin(kPairInstancer, String("Pair"), OBJECT_GENERATOR, &PairInstancer::Alloc, String(), nullptr, 0);
  // The scene's own sphere becomes the prototype under the instancer.
  BaseObject* marker = BaseObject::Alloc(kPairInstancer);
  marker->GetDataInstance()->SetInt32(900000000, 128974629);
  doc->InsertObject(marker, nullptr, nullptr);
  sphere->Remove();
  sphere->GetDataInstance()->SetFloat(PRIM_SPHERE_RAD, 40.0);
  sphere->InsertUnder(marker);

  Renderer renderer;
  PrepareFrame(renderer, RenderContext::kPictureViewer);
  ASSERT_EQ(renderer.render(), 0);
  // Camera at z -400 with the default field of view: x = ±120 falls about 14 pixels either
  // side of the middle column.
  const std::vector<float> row = ImageRow(testsupport::kSceneHeight / 2);
  const auto alpha = [&](Int32 x) { return row[static_cast<size_t>(x) * 4 + 3]; };
  const Int32 middle = testsupport::kSceneWidth / 2;
  EXPECT_GT(alpha(middle - 14), 0.5f);
  EXPECT_GT(alpha(middle + 14), 0.5f);
  EXPECT_LT(alpha(middle), 0.5f);  // the prototype itself is not drawn
}

}  // namespace

}  // namespace render_instances_test
