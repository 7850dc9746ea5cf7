/*
 * Builds a small lit scene in a host document and provides the translators that turn its spheres
 * and lights into core nodes. SetUp installs the modules first, then fills the document, the
 * bitmap and the render call that the helpers share. PrepareFrame points a renderer's context at
 * that state before a test renders, and ImageRow reads the resulting pixels. TearDown releases the
 * render before the bitmap it was built on, and the document after both.
 */
#include "support/SphereScene.h"

#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_bitmap.h"
#include "c4d_hosttypes.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "host_testing_registry.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/render/AbstractRenderer.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/RendererVideoPost.h"

namespace testsupport {
namespace {

class SphereTranslator : public AbstractTranslator {
public:
  SphereTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("SphereTranslator", element, context) {}
  const char* GetNodeEntryName() override { return "sphere"; }
  void Export(Int32 step) override {
    auto* object = static_cast<BaseObject*>(GetElement());
    ExportMatrix(object->GetMg(), step);
    RenderContext* context = GetRenderContext();
    // A sphere without a stored radius counts as 100. The product is in core units: radius 100 at
    // a unit scale of 0.01 gives 1.
    OxNodeSetFlt(GetNode(), "radius", static_cast<float>(object->GetDataInstance()->GetFloat(PRIM_SPHERE_RAD, 100.0) * context->GetUnitScale()));
    // All spheres ask for the same base name, so the context has to make it unique to keep their
    // shaders apart.
    OtNode* shader = OxNode(context->GetUniverse(), "lambert", context->MakeUniqueName("/sphere_lambert").c_str());
    if (object->GetName() == String("red"))
      OxNodeSetRGB(shader, "Kd_color", 1.0f, 0.0f, 0.0f);
    else
      OxNodeSetRGB(shader, "Kd_color", 0.8f, 0.6f, 0.4f);
    OxNodeSetPtr(GetNode(), "shader", shader);
  }
};

class PointLightTranslator : public AbstractTranslator {
public:
  PointLightTranslator(BaseList2D* element, RenderContext* context)
      : AbstractTranslator("PointLightTranslator", element, context) {}
  const char* GetNodeEntryName() override { return "point_light"; }
  void Export(Int32 step) override {
    auto* object = static_cast<BaseObject*>(GetElement());
    ExportMatrix(object->GetMg(), step);
    // Bright enough at its distance to light the sphere well.
    const double distance = object->GetMg().off.GetLength() * GetRenderContext()->GetUnitScale();
    // Light from a point falls off with the square of the distance, so the factor distance²
    // cancels it at the origin, whatever the unit scale. For the light of SetUp, at (-300, 200,
    // -300), the length is about 469; at a scale of 0.01 that is 4.69, and the intensity about 44.
    OxNodeSetFlt(GetNode(), "intensity", static_cast<float>(2.0 * distance * distance));
  }
};

// Answers null for every type but spheres and lights, so a camera gets no translator from this
// module.
AbstractTranslator* SphereModuleFactory(BaseList2D* element, RenderContext* context, void*) {
  if (element->IsInstanceOf(Osphere)) return new SphereTranslator(element, context);
  if (element->IsInstanceOf(Olight)) return new PointLightTranslator(element, context);
  return nullptr;
}

}  // namespace

void InstallSphereSceneModules() {
  ASSERT_NO_FATAL_FAILURE(RegisterRendererVideoPostForProcess());
  // Drops the modules left from an earlier call, so that repeated set-ups don't pile up.
  ModuleManager::GetInstance().Clear();
  auto module = std::make_unique<Module>(maxon::String("sphere_scene"));
  module->SetTranslatorFactory(SphereModuleFactory, nullptr);
  // The unique pointer gives up the module here; the manager holds it from now on.
  ModuleManager::GetInstance().Add(module.release());
  RegisterBuiltinModule();
}

void SphereSceneTest::SetUp() {
  CoreTest::SetUp();
  OxEnd();  // the job begins the core itself, as in the host
  InstallSphereSceneModules();

  doc = BaseDocument::Alloc();
  RenderData* renderData = doc->GetActiveRenderData();
  renderData->GetDataInstance()->SetFloat(RDATA_XRES, kSceneWidth);
  renderData->GetDataInstance()->SetFloat(RDATA_YRES, kSceneHeight);
  // Allocating by this id needs the registration made in InstallSphereSceneModules above.
  videoPost = BaseVideoPost::Alloc(kRendererVideoPostId);
  // The scene's pictures are compared in the renderer's own linear values: no display view.
  videoPost->GetDataInstance()->SetBool(kApplyDisplayViewId, false);
  // The render data takes over the video post, as the document does the inserted objects; TearDown
  // therefore frees only the document.
  renderData->InsertVideoPostLast(videoPost);
  camera = BaseObject::Alloc(Ocamera);
  Matrix at;
  // An unrotated host camera looks along +Z, so moving it back is enough to face the origin.
  at.off = Vector(0, 0, -400);
  camera->SetMg(at);
  doc->InsertObject(camera, nullptr, nullptr);
  sphere = AddSphere("sphere", 0, 100);
  BaseObject* light = BaseObject::Alloc(Olight);
  Matrix lightAt;
  lightAt.off = Vector(-300, 200, -300);
  light->SetMg(lightAt);
  doc->InsertObject(light, nullptr, nullptr);
  doc->SetActiveObject(nullptr);
  doc->GetRenderBaseDraw()->SetSceneCamera(camera);

  image = MultipassBitmap::Alloc(kSceneWidth, kSceneHeight, COLORMODE_ARGBf);
  render = std::make_unique<Render>(*renderData->GetDataInstance(), image);
  // The last two values are inclusive edges: 47 and 35 for a picture of 48 x 36.
  render->GetInfoFrame() = {kSceneWidth, kSceneHeight, 0, 0, kSceneWidth - 1, kSceneHeight - 1};
  // The call holds plain pointers to the fixture's objects, so it is usable only until TearDown.
  call.doc = doc;
  call.render = render.get();
  call.thread = &hostThread;
}

void SphereSceneTest::TearDown() {
  render.reset();
  MultipassBitmap::Free(image);
  BaseDocument::Free(doc);
  ModuleManager::GetInstance().Clear();
  CoreTest::TearDown();
}

// The name also picks the colour at export. The document owns the returned object, so callers must
// not free it.
BaseObject* SphereSceneTest::AddSphere(const char* name, Float x, Float radius) {
  BaseObject* object = BaseObject::Alloc(Osphere);
  object->SetName(String(name));
  object->GetDataInstance()->SetFloat(PRIM_SPHERE_RAD, radius);
  Matrix at;
  at.off = Vector(x, 0, 0);
  object->SetMg(at);
  doc->InsertObject(object, nullptr, nullptr);
  return object;
}

void SphereSceneTest::PrepareFrame(AbstractRenderer& renderer, Int32 kind) {
  renderer.Reset();
  RenderContext* context = renderer.GetContext();
  context->SetRenderKind(kind);
  context->SetVideoPost(videoPost);
  renderer.SetupFromRenderCall(&call);
  // A negative id means no layer yet. Later frames of the same test reuse the first buffer; only
  // its id is handed to the context again.
  if (alphaLayer < 0) alphaLayer = render->AllocateBufferFX(VPBUFFER_POSTEFFECT, String("alpha"), 32, true);
  context->GetOwnDisplayData()->alphaLayerId = alphaLayer;
}

std::vector<float> SphereSceneTest::ImageRow(Int32 y) const {
  // Pixel x starts at index 4 * x: the row has 192 floats, and pixel 24 takes 96 to 99. A failed
  // read marks the test as failed but still returns a row of full length.
  std::vector<float> row(static_cast<size_t>(kSceneWidth) * 4);
  EXPECT_TRUE(image->GetLine(0, y, kSceneWidth, row.data()));
  return row;
}

}  // namespace testsupport
