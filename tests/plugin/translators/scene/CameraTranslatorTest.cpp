// The camera translator: entry choice, lenses, fixed views, depth of field and dirty tests.
#include <cmath>
#include <memory>
#include <string>

#include "support/TranslatorFixture.h"
#include "c4d_basedraw.h"
#include "host_testing_objects.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/scene/CameraTranslator.h"
#include "plugin/translators/scene/StereoCameraTranslator.h"
#include "plugin/util/maths/Units.h"

namespace camera_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// A matrix of unit axes at a position.
Matrix At(Float x, Float y, Float z) {
  Matrix m;
  m.off = Vector(x, y, z);
  return m;
}

class CameraTranslatorTest : public TranslatorTest {
protected:
  CameraObject* AddCamera(Int32 projection = Pperspective) {
    auto* camera = static_cast<CameraObject*>(Add(Ocamera, "Camera"));
    camera->SetProjection(projection);
    return camera;
  }
  // A translator of the camera with its node made and exported at step 0.
  CameraTranslator* Translate(BaseObject* camera) {
    auto* translator = new CameraTranslator(camera, &context);
    translator->Init();
    graph.AddTranslator(translator);
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    translator->Export(0);
    return translator;
  }
  static OtVector2 Vec2(OtNode* node, const char* name) { return OxNodeGetVec2(node, name); }
  static float Key(OtNode* node, const char* name, uint32_t key = 0) {
    OtArray* array = OxNodeGetArray(node, name);
    return array ? OxArrayGetFlt(array, key) : NAN;
  }
  static OtMatrix MatrixKey(OtNode* node, uint32_t key = 0) {
    OtArray* array = OxNodeGetArray(node, "matrix");
    return array ? OxArrayGetMtx(array, key) : OtMatrix();
  }
};

TEST_F(CameraTranslatorTest, EntryByProjection) {
  struct Case {
    Int32 projection;
    const char* entry;
  } cases[] = {{0, "persp_camera"},  {1, "ortho_camera"},  {2, "ortho_camera"}, {7, "ortho_camera"},
               {8, "persp_camera"},  {11, "persp_camera"}, {12, "ortho_camera"}, {13, "ortho_camera"},
               {-1, "persp_camera"}, {14, "persp_camera"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.projection);
    CameraTranslator translator(AddCamera(c.projection), &context);
    EXPECT_EQ(std::string(translator.GetNodeEntryName()), c.entry);
  }
  CameraTranslator noElement(nullptr, &context);
  EXPECT_EQ(std::string(noElement.GetNodeEntryName()), "persp_camera");
}

TEST_F(CameraTranslatorTest, PerspectiveLensAndFilmOffsets) {
  CameraObject* camera = AddCamera();
  CameraTranslator* translator = Translate(camera);
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, "persp_camera"));
  EXPECT_EQ(OxNodeGetName(node).str(), "/Camera");
  EXPECT_NEAR(Key(node, "fov"), 53.13f, 0.01f);  // focal length and aperture 36
  EXPECT_FLOAT_EQ(Vec2(node, "screen_window_min").x, -1.0f);
  EXPECT_FLOAT_EQ(Vec2(node, "screen_window_min").y, -1.0f);
  EXPECT_FLOAT_EQ(Vec2(node, "screen_window_max").x, 1.0f);
  EXPECT_FLOAT_EQ(Vec2(node, "screen_window_max").y, 1.0f);

  camera->GetDataInstance()->SetFloat(CAMERAOBJECT_FILM_OFFSET_X, 0.25);
  camera->GetDataInstance()->SetFloat(CAMERAOBJECT_FILM_OFFSET_Y, 0.1);
  translator->Export(0);
  EXPECT_FLOAT_EQ(Vec2(node, "screen_window_min").x, -0.5f);
  EXPECT_FLOAT_EQ(Vec2(node, "screen_window_min").y, -1.2f);
  EXPECT_FLOAT_EQ(Vec2(node, "screen_window_max").x, 1.5f);
  EXPECT_FLOAT_EQ(Vec2(node, "screen_window_max").y, 0.8f);
}

TEST_F(CameraTranslatorTest, DepthOfFieldOffStillFocuses) {
  CameraObject* camera = AddCamera();
  camera->GetDataInstance()->SetFloat(CAMERAOBJECT_TARGETDISTANCE, 250.0);
  context.SetUnitScale(0.01);
  OtNode* node = Translate(camera)->GetNode();
  EXPECT_FLOAT_EQ(Key(node, "focus_distance"), 2.5f);
  EXPECT_FLOAT_EQ(Key(node, "aperture_size"), 0.0f);
  EXPECT_EQ(OxNodeGetInt(node, "aperture_blades"), 0);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "aperture_rotation"), 0.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "aperture_blade_curvature"), 0.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "aperture_aspect_ratio"), 1.0f);
}

TEST_F(CameraTranslatorTest, FocusObjectBesideTheAxisCountsAlongIt) {
  CameraObject* camera = AddCamera();
  BaseObject* target = Add(Onull, "Target");
  target->SetMg(At(300, 0, 400));  // 500 away, 400 along the viewing axis (+z)
  camera->GetDataInstance()->SetLink(CAMERAOBJECT_TARGETOBJECT, target);
  OtNode* node = Translate(camera)->GetNode();
  EXPECT_FLOAT_EQ(Key(node, "focus_distance"), 400.0f);
}

TEST_F(CameraTranslatorTest, DepthOfFieldFromTheTag) {
  CameraObject* camera = AddCamera();
  BaseTag* tag = camera->MakeTag(kOstrelObjectTagId);
  ASSERT_NE(tag, nullptr);
  // The tag holds the aperture's mode, size and f-number; the camera its own f-number. A
  // size or f-number on the camera object is none of the user's.
  BaseContainer* settings = tag->GetDataInstance();
  settings->SetBool(1100, true);
  struct Case {
    Int32 mode;
    float expected;
  } cases[] = {{0, 3.0f}, {1, static_cast<float>(ApertureRadius(doc, 36.0, 4.0))}, {2, static_cast<float>(ApertureRadius(doc, 36.0, 8.0))}, {9, 1.5f}};
  settings->SetFloat(ParamIdHash("persp_camera.aperture_size"), 3.0);
  settings->SetFloat(1192, 4.0);
  camera->GetDataInstance()->SetFloat(ParamIdHash("persp_camera.aperture_size"), 5.0);
  camera->GetDataInstance()->SetFloat(1192, 6.0);
  camera->GetDataInstance()->SetFloat(1201, 8.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    settings->SetInt32(1191, c.mode);
    CameraTranslator translator(camera, &context);
    translator.EnsureNode();
    translator.PrepareMotionKeys(1);
    translator.Export(0);
    EXPECT_FLOAT_EQ(Key(translator.GetNode(), "aperture_size"), c.expected);
  }
}

TEST_F(CameraTranslatorTest, OrthographicWindowsAndFixedViews) {
  CameraObject* camera = AddCamera(Pparallel);
  OtNode* node = Translate(camera)->GetNode();
  ASSERT_TRUE(OxNodeIs(node, "ortho_camera"));
  EXPECT_NEAR(Vec2(node, "screen_window_min").x, -512.2f, 1e-3f);
  EXPECT_NEAR(Vec2(node, "screen_window_min").y, -512.2f, 1e-3f);
  EXPECT_NEAR(Vec2(node, "screen_window_max").x, 512.2f, 1e-3f);
  EXPECT_NEAR(Vec2(node, "screen_window_max").y, 512.2f, 1e-3f);

  // Fixed views through the document's view, which looks through the camera (as a render's
  // view does, with or without an editor showing it): the camera's position, pulled 10000
  // units back along the view's axis.
  struct Case {
    Int32 projection;
    int axis;
    float far;
  } cases[] = {{2, 0, -10000}, {3, 0, 10000}, {4, 2, 10000}, {5, 2, -10000}, {6, 1, 10000}, {7, 1, -10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.projection);
    CameraObject* fixed = AddCamera(c.projection);
    fixed->SetMg(At(10, 20, 30));
    doc->GetActiveBaseDraw()->SetSceneCamera(fixed);
    OtMatrix m = MatrixKey(Translate(fixed)->GetNode());
    const float expected[3] = {10, 20, -30};
    for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(m[3][axis], axis == c.axis ? c.far : expected[axis]) << axis;
  }

  CameraObject* isometric = AddCamera(12);
  OtMatrix m = MatrixKey(Translate(isometric)->GetNode());
  EXPECT_FLOAT_EQ(m[0][0], -0.7071f);
  EXPECT_FLOAT_EQ(m[2][2], -0.57735f);
  EXPECT_FLOAT_EQ(m[3][0], 10000.0f);
  EXPECT_FLOAT_EQ(m[3][2], -10000.0f);
  CameraObject* dimetric = AddCamera(13);
  m = MatrixKey(Translate(dimetric)->GetNode());
  EXPECT_FLOAT_EQ(m[1][1], 0.94396812f);
  EXPECT_NEAR(m[3][1], 0.33003664f * 10000.0f, 0.01f);
}

TEST_F(CameraTranslatorTest, TagChoosesTheEntry) {
  CameraObject* camera = AddCamera(Pparallel);
  BaseTag* tag = camera->MakeTag(kOstrelObjectTagId);
  tag->GetDataInstance()->SetBool(101002, true);
  tag->GetDataInstance()->SetInt32(101001, ParamIdHash("cyl_camera"));
  CameraTranslator* translator = Translate(camera);
  ASSERT_NE(translator->GetNode(), nullptr);
  EXPECT_TRUE(OxNodeIs(translator->GetNode(), "cyl_camera"));

  tag->GetDataInstance()->SetInt32(101001, 12345);  // not a camera entry
  CameraTranslator unknown(camera, &context);
  EXPECT_EQ(std::string(unknown.GetNodeEntryName()), "");
  unknown.EnsureNode();
  EXPECT_EQ(unknown.GetNode(), nullptr);
}

TEST_F(CameraTranslatorTest, TheTagsOwnLensParametersReachTheNode) {
  // A lens without a writer of its own takes its settings from the tag.
  CameraObject* cylinder = AddCamera();
  BaseContainer* chosen = cylinder->MakeTag(kOstrelObjectTagId)->GetDataInstance();
  chosen->SetBool(101002, true);
  chosen->SetInt32(101001, ParamIdHash("cyl_camera"));
  // The tag holds its angles in radians; the renderer gets degrees.
  chosen->SetFloat(ParamIdHash("cyl_camera.horizontal_fov"), 120.0 * 0.017453292519943295);
  EXPECT_NEAR(OxNodeGetFlt(Translate(cylinder)->GetNode(), "horizontal_fov"), 120.0f, 1e-4f);
  // A fisheye's angle is the tag's too: the camera's focal length gives none.
  CameraObject* fisheye = AddCamera();
  BaseContainer* wide = fisheye->MakeTag(kOstrelObjectTagId)->GetDataInstance();
  wide->SetBool(101002, true);
  wide->SetInt32(101001, ParamIdHash("fisheye_camera"));
  wide->SetFloat(ParamIdHash("fisheye_camera.fov"), 150.0 * 0.017453292519943295);
  EXPECT_NEAR(OxNodeGetFlt(Translate(fisheye)->GetNode(), "fov"), 150.0f, 1e-3f);

  // Depth of field on: the aperture's shape comes from the tag.
  CameraObject* camera = AddCamera();
  BaseContainer* tag = camera->MakeTag(kOstrelObjectTagId)->GetDataInstance();
  tag->SetBool(1100, true);
  tag->SetInt32(ParamIdHash("persp_camera.aperture_blades"), 6);
  // The tag's stored window does not undo the camera's film offsets.
  camera->GetDataInstance()->SetFloat(CAMERAOBJECT_FILM_OFFSET_X, 0.25);
  OtNode* node = Translate(camera)->GetNode();
  EXPECT_EQ(OxNodeGetInt(node, "aperture_blades"), 6);
  EXPECT_FLOAT_EQ(OxNodeGetVec2(node, "screen_window_min").x, -0.5f);
}

TEST_F(CameraTranslatorTest, ShutterUnlessTheTagKeepsItsOwn) {
  context.SetShutter(-0.25f, 0.25f);
  CameraObject* camera = AddCamera();
  OtNode* node = Translate(camera)->GetNode();
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "shutter_start"), -0.25f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "shutter_end"), 0.25f);

  CameraObject* kept = AddCamera();
  BaseContainer* own = kept->MakeTag(kOstrelObjectTagId)->GetDataInstance();
  own->SetBool(1190, true);
  own->SetFloat(ParamIdHash("persp_camera.shutter_end"), 0.5);
  node = Translate(kept)->GetNode();
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "shutter_start"), 0.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "shutter_end"), 0.5f);
}

TEST_F(CameraTranslatorTest, MovesAndFocusChangesMakeItDirty) {
  CameraObject* camera = AddCamera();
  BaseObject* target = Add(Onull, "Target");
  camera->GetDataInstance()->SetLink(CAMERAOBJECT_TARGETOBJECT, target);
  CameraTranslator* translator = Translate(camera);
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirty());

  // By the framework's meanings: a new focus is data, a move is the matrix.
  target->SetMg(At(0, 0, 50));
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyData));
  EXPECT_FALSE(translator->IsDirtyFor(kDirtyMatrix));
  translator->StoreDirtySnapshot();

  camera->SetMg(At(5, 0, 0));
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyMatrix));
}

// A stereoscopic camera gets a node per eye from the host's eye query; the camera object
// stays mapped to the camera's own translator.
TEST_F(CameraTranslatorTest, StereoCameraExportsOneNodePerEye) {
  CameraObject* camera = AddCamera();
  camera->SetStereoMode(CAMERA_STEREO_OFFAXIS);
  BaseContainer* settings = camera->GetDataInstance();
  settings->SetFloat(CAMERAOBJECT_STEREO_EYESEPARATION, 10.0);
  settings->SetFloat(CAMERAOBJECT_STEREO_ZEROPARALLAX, 100.0);
  camera->SetMg(At(0, 0, -500));
  CameraTranslator* translator = Translate(camera);
  ASSERT_EQ(translator->GetStereoTranslators().size(), 2u);
  EXPECT_EQ(context.FindTranslator(camera), translator);

  struct Case {
    const char* node;
    float x;
    float windowMinX;  // focal 36, aperture 36: the film shifts by 5 / 100 of a width
  } cases[] = {{"/Camera_left", -5.0f, -1.0f + 0.1f}, {"/Camera_right", 5.0f, -1.0f - 0.1f}};
  for (int eye = 0; eye < 2; ++eye) {
    SCOPED_TRACE(cases[eye].node);
    StereoCameraTranslator* stereo = translator->GetStereoTranslators()[eye];
    EXPECT_TRUE(stereo->IsA("StereoCameraTranslator"));
    EXPECT_EQ(stereo->GetEyeIndex(), eye);
    EXPECT_TRUE(graph.Contains(stereo));
    stereo->EnsureNode();
    stereo->PrepareMotionKeys(1);
    stereo->Export(0);
    OtNode* node = stereo->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(OxNodeGetName(node).str(), cases[eye].node);
    EXPECT_FLOAT_EQ(MatrixKey(node)[3][0], cases[eye].x);
    EXPECT_FLOAT_EQ(MatrixKey(node)[3][2], 500.0f);
    EXPECT_NEAR(Vec2(node, "screen_window_min").x, cases[eye].windowMinX, 1e-5f);
  }

  // A failed query falls back to the camera's own matrix and film offsets.
  hosttest::FailStereoEye(camera, 0);
  StereoCameraTranslator* left = translator->GetStereoTranslators()[0];
  left->Export(0);
  hosttest::ResetStereoEyes();
  EXPECT_FLOAT_EQ(MatrixKey(left->GetNode())[3][0], 0.0f);
  EXPECT_FLOAT_EQ(Vec2(left->GetNode(), "screen_window_min").x, -1.0f);

  // Back to mono outside a batch: the relinking drops both eyes from the camera and the
  // graph and deletes them with their nodes (nothing would apply a queued removal).
  const size_t registered = graph.Size();
  camera->SetStereoMode(CAMERA_STEREO_MONO);
  translator->SetLinksValid(false);
  translator->Relink();
  EXPECT_TRUE(translator->GetStereoTranslators().empty());
  EXPECT_EQ(graph.Size(), registered - 2);
  for (const char* name : {"/Camera_left", "/Camera_right"})
    EXPECT_EQ(OxNodeLookUpByName(universe, name), nullptr) << name;
}

// The job's default camera, made when the view's camera is no camera object, stands where
// its source stands now and tracks no focus object.
TEST_F(CameraTranslatorTest, DefaultCameraFollowsItsSource) {
  BaseObject* source = Add(Onull, "View rig");
  source->SetMg(At(1, 2, 3));
  BaseObject* defaultCamera = context.GetDefaultCamera(source);
  ASSERT_NE(defaultCamera, nullptr);
  BaseObject* focus = Add(Onull, "Focus");
  defaultCamera->GetDataInstance()->SetLink(CAMERAOBJECT_TARGETOBJECT, focus);
  CameraTranslator* translator = Translate(defaultCamera);
  EXPECT_TRUE(translator->IsDefaultCamera());
  EXPECT_EQ(translator->GetElementName(), String("ObjectCamera"));
  EXPECT_FALSE(translator->RefreshElement());
  EXPECT_FALSE(translator->IsCameraStale());
  translator->StoreDirtySnapshot();

  // The focus object is not followed; the source is.
  focus->SetMg(At(0, 0, 40));
  translator->InvalidateDirtyState();
  EXPECT_FALSE(translator->IsDirty());
  source->SetMg(At(7, 2, 3));
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyMatrix));
  translator->Export(0);
  EXPECT_FLOAT_EQ(MatrixKey(translator->GetNode())[3][0], 7.0f);

  defaultCamera->GetDataInstance()->SetLink(99887769, nullptr);
  EXPECT_TRUE(translator->IsCameraStale());
}

}  // namespace

}  // namespace camera_translator_test
